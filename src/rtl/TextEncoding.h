#pragma once
// Text encodings for files the program reads and writes: UTF-8 (with or without its
// byte-order mark), UTF-16 with a byte-order mark, and the Windows code pages by number
// (1250, 1252, 1255, 932 ...). Code pages go through the C library's iconv.

#include <string>
#include <string_view>

namespace rtl {

inline constexpr int cpUtf8 = 65001;
inline constexpr int cpUtf16LE = 1200;
inline constexpr int cpUtf16BE = 1201;
inline constexpr int cpWestern = 1252;

// Whether a text of 7-bit ASCII alone is written byte for byte in this code page (without
// a byte-order mark).
bool KeepsAscii(int codePage);

// Whether the C library can convert to and from this code page.
bool CodePageAvailable(int codePage);

// Encodes the text; a character the code page cannot hold becomes "?" (one per
// character, a surrogate pair counting as one). With `withBom` a UTF-8 or UTF-16 text
// starts with its byte-order mark. An unknown code page writes "?" for everything
// outside 7-bit ASCII.
std::string EncodeText(std::u16string_view s, int codePage, bool withBom = false);

// Strict decoding: false when a byte sequence is not valid in the code page.
bool TryDecodeText(std::string_view bytes, int codePage, std::u16string& out);
// Lenient decoding: every invalid sequence becomes U+FFFD.
std::u16string DecodeText(std::string_view bytes, int codePage);

// The code page a byte-order mark at the start names (cpUtf8, cpUtf16LE, cpUtf16BE),
// 0 without one; `bomLength` gets the mark's length.
int DetectBom(std::string_view bytes, size_t& bomLength);

// How a file's text was read: by its byte-order mark, else as UTF-8 when every byte
// sequence is valid UTF-8, else in `fallbackCodePage` (an 8-bit code page). The
// result tells which one was used.
struct TDecodedText {
  std::u16string Text;
  int CodePage = cpUtf8;
  bool HadBom = false;
  bool FellBack = false;  // not valid UTF-8, read in the fallback code page
};
TDecodedText DecodeTextAuto(std::string_view bytes, int fallbackCodePage = cpWestern);

// Whole files as bytes. False when the file cannot be opened, read or written.
bool ReadFileBytes(const std::string& fileName, std::string& bytes);
bool WriteFileBytes(const std::string& fileName, std::string_view bytes);

}  // namespace rtl
