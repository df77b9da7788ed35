// Inline images (BI ... ID data EI) in content streams: the image dictionary is read into
// a record and the data is stepped over, so that the interpreter goes on with the
// operators after the image. The data can hold any bytes, "EI" among them; where the
// image ends is found per filter: by the JPEG markers, the ASCII85 end marker, the
// declared size, or the first "EI" that is followed by text (and, for Flate data, that
// closes data inflating to the declared size).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

struct TPDFInlineImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerComponent = 0;
  // A family name without "/" ("DeviceRGB"), "/DeviceGray" for an image mask, or a list
  // text such as "[ /Indexed /DeviceRGB 1 (...) ]".
  std::string ColorSpace;
  // The colour space resource a named colour space refers to; not owned.
  TPDFObject* ColorSpaceObj = nullptr;
  // A filter name, or a list text such as "[ /FlateDecode /RunLengthDecode ]".
  std::string Filter;
  std::string DecodeParms;
  // The image bytes as they stand in the content, from ImageStart to ImageEnd (1-based,
  // both included).
  std::string ImageData;
  int32_t ImageStart = 0;
  int32_t ImageEnd = 0;
  bool ImageMask = false;
  std::string Decode;
  int32_t TokPos = 0;
};

// Work done by one DecodeInlineImage call, for tests that prove the end searches linear.
struct TPDFInlineImageWork {
  int64_t BytesInflated = 0;  // compressed bytes handed to the inflater
  int64_t BytesOut = 0;       // bytes the inflater produced
};

// Reads the inline image whose dictionary starts at the 1-based Position (just after
// BI). True when the end of the data was found; Position is then past the data, at the
// "EI" or just after it. False (Position at the end of the content) for a dictionary
// without ID or data without an end. Named colour spaces are looked up in Resources
// (may be nullptr) through OnFindObject. The inflater looking for the end of Flate data
// stops at the declared size, and at most at ZEVDecodedStreamLimit().
bool DecodeInlineImage(std::string_view Content, int32_t& Position, TPDFInlineImage& Image, TPDFDictionary* Resources,
                       const TPDFFindObjectEvent& OnFindObject, TPDFInlineImageWork* Work = nullptr);

}  // namespace pdfengine
