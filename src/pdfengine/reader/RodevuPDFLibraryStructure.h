// The in-memory form of PDF objects and the store that owns them, with the parser that
// turns object text into objects and the decoder chain that undoes a stream's filters.
//
// Ownership: every object belongs to exactly one TPDFStructure (FOwner) and is freed
// only by it (RemoveObject, Clear, or the structure's destruction). Containers hold
// plain pointers to objects of the same structure and free nothing themselves; several
// containers may share an object. Keys stored through TPDFDictionary::Add are shared
// "common" name objects; keys made by the parser belong to their dictionary alone.
//
// The parser never raises and never reports a syntax error: it builds what it can read
// and stops at the first text it does not understand. The stream decoder never raises
// either: a filter that fails yields an empty text. Positions in object texts are
// 1-based, as the PDF engine counts them throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"

namespace pdfengine {

class TPDFStructure;
class TPDFObject;
class TPDFBoolean;
class TPDFNumeric;
class TPDFString;
class TPDFIndRef;
class TPDFName;
class TPDFDictionary;
class TPDFArray;
class TPDFStream;

// Answers an indirect reference of a structure (Sender is the reference). The reading
// road never sets one: references are resolved by the document instead.
using TIndObjLookupEvent = std::function<void(void* Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj)>;
// Asks a document writer for the number of a new indirect object; never used on the
// reading road.
using TNewIndObjEvent = std::function<void(void* Sender, int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj)>;
// Resolves an indirect reference to the document's object; nullptr when there is none.
using TPDFFindObjectEvent = std::function<TPDFObject*(TPDFIndRef* Ref)>;
// Decrypts (or encrypts back) the stored bytes of Source in place with the key of the
// object Ref names.
using TPDFCryptStreamEvent = std::function<void(TPDFStream* Source, TPDFIndRef* Ref)>;
// The decoded bytes of Stream as read under the reference Ref (whose object and
// generation numbers make the key in a protected file); the stream is not changed.
using TPDFStreamBytesEvent = std::function<std::string(TPDFStream* Stream, TPDFIndRef* Ref)>;

enum class TPDFStringMode { smLiteral, smHex };

// ---- Objects ----

class TPDFObject {
 public:
  explicit TPDFObject(TPDFStructure* AOwner) : FOwner(AOwner) {}
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  // Changed since creation (containers: or any item or value changed).
  virtual bool GetHasChanged() const { return FChanged; }
  bool HasChanged() const { return GetHasChanged(); }
  // The object in PDF syntax.
  virtual std::string Output() const = 0;
  // Asks the owner to remove this object (containers first offer their children).
  virtual void Purge();
  // Adds Offset to the object numbers of the references inside.
  virtual void ShiftIndRef(int32_t Offset) { (void)Offset; }
  // Whether AObject is a direct child (item, key, value).
  virtual bool HasChild(const TPDFObject* AObject) const {
    (void)AObject;
    return false;
  }

  void Own(int32_t ObjNum, int32_t GenNum);
  void SetChanged(bool HasChanged) { FChanged = HasChanged; }

  TPDFStructure* FOwner;
  bool FIsIndirect = false;
  int32_t FIndObjNum = 0;
  int32_t FIndGenNum = 0;
  bool FChanged = false;
  // One-letter tag of the kind: 'B' 'n' 's' 'N' 'A' 'D' 'S' 'I' and '0' for null.
  char SpyType = 0;
};

class TPDFBoolean : public TPDFObject {
 public:
  static constexpr char Kind = 'B';
  explicit TPDFBoolean(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }
  bool AsBoolean() const { return FValue; }
  // Does not mark the object changed.
  void SetTo(bool Value) { FValue = Value; }
  std::string Output() const override { return FValue ? "true" : "false"; }

  bool FValue = false;
};

class TPDFNumeric : public TPDFObject {
 public:
  static constexpr char Kind = 'n';
  explicit TPDFNumeric(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }
  double AsDouble() const { return FValue; }
  // Rounded half to even; 0 when the value does not fit a 32-bit integer.
  int32_t AsInteger() const;
  void SetTo(double Value);
  // With the owner's PDFPrecNum decimals.
  std::string Output() const override;

  double FValue = 0;
};

class TPDFString : public TPDFObject {
 public:
  static constexpr char Kind = 's';
  explicit TPDFString(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }
  const std::string& AsString() const { return FValue; }
  // The bytes read as a PDF text string.
  std::u16string AsTextString() const;
  void SetTo(const std::string& Value);
  // Options: 0 encoder's choice and literal, 1 UTF-16 forced and literal, 2 encoder's
  // choice and hexadecimal, 3 UTF-16 forced and hexadecimal; other values change
  // nothing but the changed mark.
  void SetToTextString(const std::u16string& Value, int32_t Options);
  std::string Output() const override;

  std::string FValue;
  TPDFStringMode StringMode = TPDFStringMode::smLiteral;
};

class TPDFName : public TPDFObject {
 public:
  static constexpr char Kind = 'N';
  explicit TPDFName(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }
  void SetTo(const std::string& Value);
  std::string Output() const override;

  // The name's bytes without the slash, #xx already resolved.
  std::string FValue;
  // A dictionary key shared by the structure's dictionaries.
  bool FCommon = false;
};

class TPDFNull : public TPDFObject {
 public:
  static constexpr char Kind = '0';
  explicit TPDFNull(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }
  std::string Output() const override { return "null"; }
};

class TPDFIndRef : public TPDFObject {
 public:
  static constexpr char Kind = 'I';
  explicit TPDFIndRef(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }
  std::string Output() const override;
  void CopyRef(const TPDFIndRef* Source);
  // The referenced object through the owner's OnIndObjLookup; nullptr without one.
  TPDFObject* Obj();
  void ShiftIndRef(int32_t Offset) override { ObjNum += Offset; }

  int32_t GenNum = 0;
  int32_t ObjNum = 0;
};

// Items are 0-based; lookups out of range give nullptr and mutators out of range do
// nothing.
class TPDFArray : public TPDFObject {
 public:
  static constexpr char Kind = 'A';
  explicit TPDFArray(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }

  int32_t GetCount() const { return static_cast<int32_t>(Items.size()); }
  int32_t Count() const { return GetCount(); }
  TPDFObject* GetItem(int32_t Index) const;
  void Add(TPDFObject* Value);
  void Insert(int32_t Index, TPDFObject* Value);
  // Offers the old item to the owner for removal, then stores Obj.
  void Replace(int32_t Index, TPDFObject* Obj);
  void ReplaceNoKill(int32_t Index, TPDFObject* Obj);
  void Delete(int32_t Index);
  // The first item that is Obj, or (ByOutput) whose Output equals Obj's.
  void DeleteObj(TPDFObject* Obj, bool ByOutput);
  void Move(int32_t Index, int32_t NewPos);
  void Clear();
  // Room for Count more items without growing.
  void ReserveItems(int32_t Count);
  bool HasMatchingChild(const std::string& Test) const;
  int32_t ItemIndexMatch(const TPDFObject* AObject) const;
  bool AllItemsNumeric() const;

  bool GetHasChanged() const override;
  std::string Output() const override;
  void Purge() override;
  void ShiftIndRef(int32_t Offset) override;
  bool HasChild(const TPDFObject* AObject) const override;

  std::vector<TPDFObject*> Items;
};

struct TPDFEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

// Keys are compared byte for byte on the name without the slash; the first matching
// entry counts. Lookups are linear in insertion order.
class TPDFDictionary : public TPDFObject {
 public:
  static constexpr char Kind = 'D';
  explicit TPDFDictionary(TPDFStructure* AOwner) : TPDFObject(AOwner) { SpyType = Kind; }

  int32_t GetCount() const { return static_cast<int32_t>(Entries.size()); }
  int32_t Count() const { return GetCount(); }
  // Key and Value nullptr out of range.
  TPDFEntry GetEntry(int32_t Index) const;
  int32_t FindIndexByKeyName(std::string_view Key) const;
  // With FollowRef a reference is replaced by its Obj (nullptr on the reading road,
  // where callers resolve references themselves).
  TPDFObject* FindValueByKeyName(std::string_view Key, bool FollowRef) const;
  // Stores Value under the structure's common name for KeyName, in place of an
  // existing entry or appended; nothing is stored when Value is this dictionary.
  void Add(const std::string& KeyName, TPDFObject* Value);
  // The /Type name's bytes; empty when it is missing or not a name.
  std::string DictType() const;
  int32_t IntValue(std::string_view Key, int32_t Default) const;

  // The value of Key with an indirect reference resolved through Lookup (through the
  // reference's own Obj when Lookup is empty); nullptr when Key is absent.
  TPDFObject* GetResolvedFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  // The same value when it is of the kind asked for; nullptr otherwise.
  TPDFBoolean* GetBooleanFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  TPDFNumeric* GetNumericFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  TPDFString* GetStringFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  TPDFName* GetNameFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  TPDFArray* GetArrayFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  TPDFDictionary* GetDictFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  TPDFStream* GetStreamFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const;
  std::string StringValue(std::string_view Key) const;
  void DeleteEntryByKeyName(std::string_view Key);
  void PurgeKey(std::string_view Key);
  void RemoveKeys() { Entries.clear(); }
  void RenameKey(std::string_view OldName, const std::string& NewName);
  void Clear();
  // Shares Dict's entries (a dictionary of another structure is copied through its text).
  void Assign(TPDFDictionary* Dict);
  void AddDict(TPDFDictionary* Dict);

  bool GetHasChanged() const override;
  std::string Output() const override;
  void Purge() override;
  void ShiftIndRef(int32_t Offset) override;
  bool HasChild(const TPDFObject* AObject) const override;

  // Stores Key and Value as the parser does: an existing key gets the new key object
  // and value in place, otherwise the pair is appended.
  void StoreEntry(TPDFName* Key, TPDFObject* Value);

  std::vector<TPDFEntry> Entries;

 private:
  // Dict itself when it belongs to this dictionary's structure, else a copy parsed from
  // its text into that structure; nullptr when there is none.
  TPDFDictionary* OwnCopy(TPDFDictionary* Dict) const;
};

class TPDFStream : public TPDFObject {
 public:
  static constexpr char Kind = 'S';
  // A new empty dictionary of the owner becomes the stream's dictionary.
  explicit TPDFStream(TPDFStructure* AOwner);
  TPDFStream(TPDFStructure* AOwner, std::string Content, TPDFDictionary* StreamDict);

  // Offers the old dictionary to the owner for removal.
  void SetDict(TPDFDictionary* NewDictionary);
  // Stores the bytes as they are and sets /Length to their count.
  void SetStream(std::string Value);
  // With Compress the bytes are deflated and /Filter becomes /FlateDecode; without,
  // /Filter is removed. /DecodeParms stays.
  void SetTo(const std::string& NewStream, bool Compress);
  void SetToTextString(const std::u16string& NewStream, bool Compress);
  // The whole of Stream from its start.
  void ReadFromStream(TZEVStream& Stream, bool Deflate);

  // The stored data with every filter of /Filter applied (indirect filter names
  // resolved through Lookup when given). The stream is not changed.
  std::string GetDecodedStreamWithLookup(const TPDFFindObjectEvent& Lookup) const;
  // Raw (the stored data as another source gives it, such as a decrypted copy) through
  // the filters of this stream's dictionary. Raw given as a temporary is handed on
  // without a copy when there is no filter to apply.
  std::string DecodeBytesWithLookup(const std::string& Raw, const TPDFFindObjectEvent& Lookup) const;
  std::string DecodeBytesWithLookup(std::string&& Raw, const TPDFFindObjectEvent& Lookup) const;
  std::string GetDecodedStream() const;
  std::u16string GetDecodedTextStream() const;

  std::string Output() const override;
  void Purge() override;
  void ShiftIndRef(int32_t Offset) override;
  bool HasChild(const TPDFObject* AObject) const override;

  TPDFDictionary* FDictionary = nullptr;
  // The data as stored in the file: still encoded (and encrypted, in a protected file).
  std::string FStream;
  void* FLinkedObject = nullptr;
};

// ---- Typed access ----
// Code asks for the kind it needs and gets nullptr for any other kind (and for nullptr),
// instead of testing SpyType and casting by hand.

template <typename T>
T* PDFObjectAs(TPDFObject* Obj) {
  return Obj && Obj->SpyType == T::Kind ? static_cast<T*>(Obj) : nullptr;
}
template <typename T>
const T* PDFObjectAs(const TPDFObject* Obj) {
  return Obj && Obj->SpyType == T::Kind ? static_cast<const T*>(Obj) : nullptr;
}

inline TPDFBoolean* ToBoolean(TPDFObject* Obj) { return PDFObjectAs<TPDFBoolean>(Obj); }
inline TPDFNumeric* ToNumeric(TPDFObject* Obj) { return PDFObjectAs<TPDFNumeric>(Obj); }
inline TPDFString* ToPDFString(TPDFObject* Obj) { return PDFObjectAs<TPDFString>(Obj); }
inline TPDFName* ToName(TPDFObject* Obj) { return PDFObjectAs<TPDFName>(Obj); }
inline TPDFArray* ToArray(TPDFObject* Obj) { return PDFObjectAs<TPDFArray>(Obj); }
inline TPDFDictionary* ToDictionary(TPDFObject* Obj) { return PDFObjectAs<TPDFDictionary>(Obj); }
inline TPDFStream* ToStream(TPDFObject* Obj) { return PDFObjectAs<TPDFStream>(Obj); }
inline TPDFIndRef* ToIndRef(TPDFObject* Obj) { return PDFObjectAs<TPDFIndRef>(Obj); }
inline const TPDFBoolean* ToBoolean(const TPDFObject* Obj) { return PDFObjectAs<TPDFBoolean>(Obj); }
inline const TPDFNumeric* ToNumeric(const TPDFObject* Obj) { return PDFObjectAs<TPDFNumeric>(Obj); }
inline const TPDFString* ToPDFString(const TPDFObject* Obj) { return PDFObjectAs<TPDFString>(Obj); }
inline const TPDFName* ToName(const TPDFObject* Obj) { return PDFObjectAs<TPDFName>(Obj); }
inline const TPDFArray* ToArray(const TPDFObject* Obj) { return PDFObjectAs<TPDFArray>(Obj); }
inline const TPDFDictionary* ToDictionary(const TPDFObject* Obj) { return PDFObjectAs<TPDFDictionary>(Obj); }
inline const TPDFStream* ToStream(const TPDFObject* Obj) { return PDFObjectAs<TPDFStream>(Obj); }
inline const TPDFIndRef* ToIndRef(const TPDFObject* Obj) { return PDFObjectAs<TPDFIndRef>(Obj); }

// Obj with an indirect reference replaced by what Lookup gives for it (by the
// reference's own Obj when Lookup is empty); any other object as it is. One reference
// is followed, so a reference that names a reference gives that reference.
TPDFObject* ResolveObject(TPDFObject* Obj, const TPDFFindObjectEvent& Lookup);

// ---- The object store and the parser ----

class TPDFStructure {
 public:
  TPDFStructure() { Clear(); }
  virtual ~TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  // Frees every object and restores the output settings.
  void Clear();
  // Takes Obj over.
  void AddObject(TPDFObject* Obj);
  void ReserveObjects(int32_t Count);
  int32_t GetObjectCount() const { return static_cast<int32_t>(Objects.size()); }
  // In creation order; nullptr out of range.
  TPDFObject* GetObject(int32_t Index) const;
  // Frees Obj unless it is a common name or some object of the structure still holds
  // it; an object of another structure is left alone.
  void RemoveObject(TPDFObject* Obj);

  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool Value);
  TPDFNumeric* NewNumeric(double Value);
  TPDFName* NewName(const std::string& Value);
  // The shared key object of a common name (see the list in the module), a new
  // common name otherwise.
  TPDFName* NewCommonName(const std::string& Value);
  TPDFString* NewString(const std::string& Value, TPDFStringMode Mode);
  TPDFString* NewTextString(const std::u16string& Value, int32_t Options);
  TPDFArray* NewArray();
  TPDFArray* NewArray(std::initializer_list<TPDFObject*> Value);
  TPDFArray* NewIntArray(const std::vector<int32_t>& Value);
  TPDFArray* NewDoubleArray(const std::vector<double>& Value);
  TPDFDictionary* NewDictionary();
  TPDFStream* NewStream(const std::string& Value, bool Compress);
  TPDFStream* NewStream(const TZEVByteArray& Value, bool Compress);
  TPDFStream* NewTextStream(const std::u16string& Value, bool Compress);
  // Keeps /Length of StreamDict as it is.
  TPDFStream* NewStreamWithDict(std::string Value, TPDFDictionary* StreamDict);
  TPDFIndRef* NewIndirectRef(int32_t ObjNum, int32_t GenNum);

  // The first name in creation order with these bytes; nullptr when none.
  TPDFName* FindName(std::string_view Name) const;
  void ShiftIndRef(int32_t Offset, bool ZeroGen);
  // Every reference becomes Offset + the index of its Output in AddedObjects (0 when
  // absent), generation 0.
  void ReplaceIndRef(const TVerorEDAStringList& AddedObjects, int32_t Offset);

  // One value from the 1-based StartPos; ObjectLength receives the characters consumed
  // (whitespace and comments before the value included). Never nullptr: a TPDFNull
  // when no value can be read.
  TPDFObject* DecodeWithLength(std::string_view Source, int64_t& ObjectLength, int64_t StartPos);
  TPDFObject* Decode(std::string_view Source);
  // The bytes of a literal string given with its parentheses.
  std::string DecodeString(std::string_view Source) const;
  // The same bytes into Out (replacing what it held), whose storage is reused.
  void DecodeString(std::string_view Source, std::string& Out) const;
  // The bytes of a hexadecimal string given with its angle brackets.
  std::string DecodeHex(std::string_view Source) const;
  // The object text laid out one token per line.
  std::string KillWhitespace(std::string_view OrigS) const;

  std::vector<std::unique_ptr<TPDFObject>> Objects;
  TIndObjLookupEvent FOnIndObjLookup;
  TNewIndObjEvent FOnNewIndObj;
  bool OldFormat = true;
  std::string PDFPrecision = "0.0000";
  int32_t PDFPrecNum = 4;
  // Keys of parsed dictionaries that a new key of theirs was compared with (or looked up
  // among), so far.
  int64_t FKeysCompared = 0;

 private:
  template <typename T>
  T* Make();
  template <typename T>
  TPDFArray* NewNumberArray(const std::vector<T>& Value);
};

// Whether Name is one of the keys that dictionaries of a structure share.
bool IsCommonName(std::string_view Name);

// A number object's value rounded (halves to even) to a 64-bit integer; Default for
// anything that is not a number and for values that do not fit.
int64_t ZEVNumberAsInt64(const TPDFObject* Value, int64_t Default);

// ---- Rectangles ----

enum class TPDFDimension { pdLeft, pdTop, pdWidth, pdHeight, pdRight, pdBottom };

// A view of a four-number box array; owns neither the array nor its numbers.
class TPDFRectangle {
 public:
  explicit TPDFRectangle(TPDFArray* AArray);

  bool IsRectangle() const { return FArray != nullptr; }
  // Swaps the values of inverted corners.
  void Fix();
  double GetLeft() const;
  double GetBottom() const;
  double GetRight() const;
  double GetTop() const;
  double GetWidth() const { return GetRight() - GetLeft(); }
  double GetHeight() const { return GetTop() - GetBottom(); }
  double GetDimension(TPDFDimension Dimension) const;
  void SetLeft(double Value);
  void SetBottom(double Value);
  void SetRight(double Value);
  void SetTop(double Value);

  TPDFArray* FArray = nullptr;
  TPDFNumeric* FLLX = nullptr;
  TPDFNumeric* FLLY = nullptr;
  TPDFNumeric* FURX = nullptr;
  TPDFNumeric* FURY = nullptr;
};

}  // namespace pdfengine
