/*
 * Converts UTF-16 text to and from bytes in a code page given by number, and reads and writes
 * whole files as bytes. UTF-8 and both UTF-16 byte orders are handled here directly. Any other
 * code page goes through iconv under the name "CP" followed by the number: RunIconv drives the
 * conversion piece by piece, and a callback decides what invalid input becomes. DecodeTextAuto
 * chooses the encoding of unknown bytes by trying a byte-order mark first, then strict UTF-8, then
 * the caller's fallback code page.
 */
#include "rtl/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "rtl/Strings.h"

namespace rtl {

namespace {

static_assert(std::endian::native == std::endian::little,
              "UTF-16 texts are handed to iconv as UTF-16LE bytes");

constexpr char16_t kReplacement = 0xFFFD;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string DecodeUtf16(std::string_view b, bool bigEndian) {
  std::u16string out;
  out.reserve(b.size() / 2 + 1);
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    // The byte order only decides which byte of each pair is the high one; a trailing odd byte
    // adds one U+FFFD.
    const auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
    out += static_cast<char16_t>((hi << 8) | lo);
  }
  if (b.size() % 2) out += kReplacement;
  return out;
}

std::string EncodeUtf16(std::u16string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    // Each unit is split into its high and low bytes and written in the requested order, so 0x20AC
    // becomes AC 20 in little-endian.
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

struct IconvCloser {
  // unique_ptr calls this only for a non-null handle, and OpenIconv turns iconv_open's failure
  // value into null, so a failed open is never closed.
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// Code page 1252 becomes "CP1252".
std::string CodePageName(int codePage) { return "CP" + std::to_string(codePage); }

IconvHandle OpenIconv(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(cd);
}

// Runs iconv over the whole input; `onInvalid` decides what an unconvertible or
// invalid input unit becomes: it appends a replacement and returns how many input
// bytes to skip, or returns 0 to give up.
template <typename OnInvalid>
bool RunIconv(iconv_t cd, std::string_view in, std::string& out, OnInvalid onInvalid) {
  out.clear();
  // A bounded piece at a time (a full one comes back as E2BIG and the loop goes on): a
  // piece the size of a large file would hold it twice more while it is converted.
  std::string chunk(std::min<size_t>(in.size() * 2 + 16, size_t{1} << 16), '\0');
  // iconv takes a non-const input pointer, hence the cast.
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outp = chunk.data();
    size_t outLeft = chunk.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // errno is saved at once because the append below may change it.
    const int err = errno;
    out.append(chunk.data(), chunk.size() - outLeft);
    // Full success leaves inLeft at zero and ends the loop; E2BIG means the chunk filled up, and
    // the next pass starts with an empty chunk.
    if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
    // EILSEQ marks an invalid sequence and EINVAL one cut off at the end of the input; any other
    // error gives up.
    if (err != EILSEQ && err != EINVAL) return false;
    const size_t skip = onInvalid(std::string_view(inp, inLeft), out);
    // A skip of zero, or one larger than the remaining input, gives up, so the callback can never
    // move past the end.
    if (skip == 0 || skip > inLeft) return false;
    inp += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  }
  // Stateful encodings may still hold a shift sequence.
  char* outp = chunk.data();
  size_t outLeft = chunk.size();
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  out.append(chunk.data(), chunk.size() - outLeft);
  return true;
}

std::string EncodeWithIconv(std::u16string_view s, int codePage) {
  std::string out;
  // A text of ASCII alone (what the program writes most) needs no converter.
  if (KeepsAscii(codePage) &&
      std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; })) {
    out.resize(s.size());
    std::transform(s.begin(), s.end(), out.begin(), [](char16_t c) { return static_cast<char>(c); });
    return out;
  }
  IconvHandle cd = OpenIconv(CodePageName(codePage), "UTF-16LE");
  // The text's own memory is read as UTF-16LE bytes, which holds only on the little-endian
  // machines the static_assert requires.
  const std::string_view in(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  const bool ok = cd && RunIconv(static_cast<iconv_t>(cd.get()), in, out,
                                 [](std::string_view rest, std::string& o) -> size_t {
                                   // Each unconvertible character becomes one '?'.
                                   o += '?';
                                   // A whole surrogate pair is one character.
                                   if (rest.size() >= 4) {
                                     const char16_t c = static_cast<char16_t>(
                                         static_cast<unsigned char>(rest[0]) |
                                         (static_cast<unsigned char>(rest[1]) << 8));
                                     const char16_t d = static_cast<char16_t>(
                                         static_cast<unsigned char>(rest[2]) |
                                         (static_cast<unsigned char>(rest[3]) << 8));
                                     if (IsHigh(c) && IsLow(d)) return 4;
                                   }
                                   // A single unit skips two bytes, and fewer than two remaining
                                   // bytes are skipped all at once.
                                   return rest.size() >= 2 ? 2 : rest.size();
                                 });
  // When no converter opens or the conversion fails, the partial output is dropped and rebuilt
  // below.
  if (ok) return out;
  // No converter: keep what 7-bit ASCII can hold.
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    out += c < 0x80 ? static_cast<char>(c) : '?';
    // A surrogate pair becomes a single '?', the same as on the converter path.
    if (IsHigh(c) && i + 1 < s.size() && IsLow(s[i + 1])) ++i;
  }
  return out;
}

bool DecodeWithIconv(std::string_view bytes, int codePage, std::u16string& text, bool strict) {
  IconvHandle cd = OpenIconv("UTF-16LE", CodePageName(codePage));
  if (!cd) return false;
  std::string out;
  const bool ok = RunIconv(static_cast<iconv_t>(cd.get()), bytes, out,
                           [strict](std::string_view, std::string& o) -> size_t {
                             // Returning 0 makes RunIconv give up at the first invalid byte.
                             if (strict) return 0;
                             o += "\xFD\xFF";  // U+FFFD, little-endian
                             // Lenient reading skips one input byte for each replacement.
                             return 1;
                           });
  if (!ok) return false;
  // The output bytes are paired little-endian into units, and the halving drops any unpaired last
  // byte.
  text.assign(out.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                    (static_cast<unsigned char>(out[2 * i + 1]) << 8));
  return true;
}

}  // namespace

bool KeepsAscii(int codePage) {
  // These code pages are treated as writing ASCII unchanged, which lets EncodeWithIconv skip the
  // converter for text that is pure ASCII.
  return codePage == cpUtf8 || codePage == 1250 || codePage == 1252 || codePage == 1255;
}

bool CodePageAvailable(int codePage) {
  if (codePage == cpUtf8 || codePage == cpUtf16LE || codePage == cpUtf16BE) return true;
  // Any other code page counts as available when an encoder to it can be opened; the temporary
  // handle closes at once.
  return OpenIconv(CodePageName(codePage), "UTF-16LE") != nullptr;
}

std::string EncodeText(std::u16string_view s, int codePage, bool withBom) {
  switch (codePage) {
    case cpUtf8:
      // withBom affects only the three Unicode encodings; other code pages are written without a
      // mark.
      return (withBom ? std::string("\xEF\xBB\xBF") : std::string()) + ToUtf8(s);
    case cpUtf16LE:
      return (withBom ? std::string("\xFF\xFE") : std::string()) + EncodeUtf16(s, false);
    case cpUtf16BE:
      return (withBom ? std::string("\xFE\xFF") : std::string()) + EncodeUtf16(s, true);
    default:
      return EncodeWithIconv(s, codePage);
  }
}

bool TryDecodeText(std::string_view bytes, int codePage, std::u16string& out) {
  switch (codePage) {
    case cpUtf8:
      return TryFromUtf8(bytes, out);
    case cpUtf16LE:
    case cpUtf16BE:
      // An odd byte count fails here, whereas DecodeText would end the text with U+FFFD.
      if (bytes.size() % 2) return false;
      out = DecodeUtf16(bytes, codePage == cpUtf16BE);
      return true;
    default:
      return DecodeWithIconv(bytes, codePage, out, true);
  }
}

std::u16string DecodeText(std::string_view bytes, int codePage) {
  std::u16string out;
  switch (codePage) {
    case cpUtf8:
      return FromUtf8(bytes);
    case cpUtf16LE:
    case cpUtf16BE:
      return DecodeUtf16(bytes, codePage == cpUtf16BE);
    default:
      // When no converter exists for the code page, the bytes are read as lenient UTF-8 instead.
      if (!DecodeWithIconv(bytes, codePage, out, false)) out = FromUtf8(bytes);
      return out;
  }
}

int DetectBom(std::string_view bytes, size_t& bomLength) {
  bomLength = 0;
  // Returns the code page of a leading byte-order mark, or 0 with bomLength 0 when there is none.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bomLength = 3;
    return cpUtf8;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    bomLength = 2;
    return cpUtf16LE;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    bomLength = 2;
    return cpUtf16BE;
  }
  return 0;
}

TDecodedText DecodeTextAuto(std::string_view bytes, int fallbackCodePage) {
  TDecodedText result;
  size_t bomLength = 0;
  if (const int bom = DetectBom(bytes, bomLength)) {
    result.CodePage = bom;
    result.HadBom = true;
    // The mark is removed and the rest is decoded leniently, so bytes that start with a mark never
    // fall back.
    result.Text = DecodeText(bytes.substr(bomLength), bom);
    return result;
  }
  // Bytes that are valid UTF-8 throughout, plain ASCII included, are taken as UTF-8. Only an
  // invalid sequence sends them to the fallback, whose decode replaces the incomplete text left in
  // result.Text.
  if (TryFromUtf8(bytes, result.Text)) return result;
  result.CodePage = fallbackCodePage;
  result.FellBack = true;
  result.Text = DecodeText(bytes, fallbackCodePage);
  return result;
}

bool ReadFileBytes(const std::string& fileName, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
  if (!f) return false;
  // Room for the whole file at once: growing by doubling would hold it twice meanwhile.
  if (std::fseek(f.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(f.get());
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    std::rewind(f.get());
  }
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, n);
  // Success means no read error occurred; otherwise bytes may hold only part of the file. The FILE
  // is closed through unique_ptr on every return.
  return std::ferror(f.get()) == 0;
}

bool WriteFileBytes(const std::string& fileName, std::string_view bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  // Success needs every byte written and then flushed; opening with "wb" truncates an existing
  // file first.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return std::fflush(f.get()) == 0;
}

}  // namespace rtl
