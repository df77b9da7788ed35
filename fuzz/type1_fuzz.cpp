// Any bytes read as a Type 1 program: as PFB segments, and as both the clear text and
// the encrypted portion of a FontFile stream. The font dictionary, Subrs and
// CharStrings are read without crashing, hanging or reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

using namespace pdfengine;

namespace {
constexpr size_t kMaxInput = 1 << 18;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TPDFType1Decoder pfb;
  pfb.LoadPFBFromString(bytes);
  pfb.DecodeFontDict();
  pfb.DecodeEncryptedPortion();
  pfb.GetCharStringName(0);

  TPDFType1Decoder portions;
  portions.FClearTextPortion = bytes;
  portions.DecodeFontDict();
  // The bytes once as they are and once as the plain text of an eexec portion.
  portions.FEncryptedPortion = bytes;
  portions.DecodeEncryptedPortion();
  std::string encrypted(4, '\0');
  encrypted += bytes;
  uint16_t r = 55665;
  for (auto& c : encrypted) {
    const uint8_t cipher = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ (r >> 8));
    r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    c = static_cast<char>(cipher);
  }
  portions.FEncryptedPortion = encrypted;
  portions.DecodeEncryptedPortion();
  portions.GetEncoding();
  return 0;
}
