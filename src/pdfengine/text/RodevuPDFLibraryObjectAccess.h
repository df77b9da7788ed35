// Typed access to PDF objects for the colour, function and inline-image code, until the
// object model offers it itself: code asks for the kind it needs and gets nullptr for any
// other kind, and the decoded bytes of a stream come through the document's reading
// routine when one is given.
#pragma once

#include <functional>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

// The decoded bytes of Stream as read under the reference Ref (whose object and
// generation numbers make the key in a protected file); the stream is not changed.
using TPDFStreamBytesEvent = std::function<std::string(TPDFStream* Stream, TPDFIndRef* Ref)>;

inline TPDFNumeric* ToNumeric(TPDFObject* Obj) {
  return Obj && Obj->SpyType == 'n' ? static_cast<TPDFNumeric*>(Obj) : nullptr;
}
inline TPDFString* ToPDFString(TPDFObject* Obj) {
  return Obj && Obj->SpyType == 's' ? static_cast<TPDFString*>(Obj) : nullptr;
}
inline TPDFName* ToName(TPDFObject* Obj) { return Obj && Obj->SpyType == 'N' ? static_cast<TPDFName*>(Obj) : nullptr; }
inline TPDFArray* ToArray(TPDFObject* Obj) {
  return Obj && Obj->SpyType == 'A' ? static_cast<TPDFArray*>(Obj) : nullptr;
}
inline TPDFDictionary* ToDictionary(TPDFObject* Obj) {
  return Obj && Obj->SpyType == 'D' ? static_cast<TPDFDictionary*>(Obj) : nullptr;
}
inline TPDFStream* ToStream(TPDFObject* Obj) {
  return Obj && Obj->SpyType == 'S' ? static_cast<TPDFStream*>(Obj) : nullptr;
}
inline TPDFIndRef* ToIndRef(TPDFObject* Obj) {
  return Obj && Obj->SpyType == 'I' ? static_cast<TPDFIndRef*>(Obj) : nullptr;
}

// Obj with an indirect reference replaced by what Lookup gives for it (by the
// reference's own Obj when Lookup is empty); any other object as it is.
inline TPDFObject* ResolveObject(TPDFObject* Obj, const TPDFFindObjectEvent& Lookup) {
  TPDFIndRef* ref = ToIndRef(Obj);
  if (!ref) return Obj;
  return Lookup ? Lookup(ref) : ref->Obj();
}

}  // namespace pdfengine
