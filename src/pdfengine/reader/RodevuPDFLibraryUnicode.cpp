/*
 * Converts text between UTF-8 and UTF-16 through one shared loop. A decoder reads one code point
 * and moves an index forward. IsValid checks the code point against the destination's highest
 * value and the Unicode non-characters, and an encoder appends it. Each public converter clears
 * the destination, rejects forms it cannot use, writes a byte-order mark first when asked, then
 * runs Convert. Convert records the length of that mark so error mode 0 can cut the output back to
 * the mark alone.
 */
#include "pdfengine/reader/RodevuPDFLibraryUnicode.h"

namespace pdfengine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kBOM = 0xFEFF;

// Exchanges the two bytes of a unit, so 0xFEFF reads as 0xFFFE.
char16_t Swap(char16_t u) { return static_cast<char16_t>((u >> 8) | (u << 8)); }

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One code point from UTF-8 at i; advances i by the bytes the malformed-input rules
// consume.
char32_t DecodeUTF8(const std::string& s, size_t& i, uint8_t errorMode) {
  const size_t n = s.size();
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  // The number of bytes after the lead byte; a lead byte in the last position gives 0. Callers
  // only decode while i < n, so this never underflows.
  const size_t r = n - i - 1;
  if (b < 0x80) {
    ++i;
    return b;
  }
  // Bytes 0x80–0xC1 (continuations and overlong two-byte leads) and 0xF5–0xFF cannot start a
  // sequence, so one byte is consumed.
  if (b < 0xC2 || b > 0xF4) {
    ++i;
    return kReplacement;
  }
  if (b <= 0xDF) {
    if (r < 1) {
      ++i;
      return kReplacement;
    }
    const unsigned char c1 = at(i + 1);
    // Both bytes are consumed before the check, so a bad second byte and its lead give a single
    // U+FFFD.
    i += 2;
    if (!IsContinuation(c1)) return kReplacement;
    return (static_cast<char32_t>(b & 0x1F) << 6) | (c1 & 0x3F);
  }
  if (b <= 0xEF) {
    if (r < 2) {
      ++i;
      return kReplacement;
    }
    const unsigned char c1 = at(i + 1);
    // After E0 the second byte must be at least A0, which rejects overlong forms. After ED it must
    // be at most 9F, which rejects the surrogates D800–DFFF.
    const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
    if (c1 < lo || c1 > hi) {
      // Skipping keeps the lead byte as the Latin-1 character it would be.
      if (errorMode == 2) {
        ++i;
        return b;
      }
      // Outside error mode 2, the lead byte and the bad second byte are consumed together.
      i += 2;
      return kReplacement;
    }
    const unsigned char c2 = at(i + 2);
    i += 3;
    if (!IsContinuation(c2)) return kReplacement;
    return (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(c1 & 0x3F) << 6) | (c2 & 0x3F);
  }
  // A truncated four-byte sequence consumes the lead and one byte when exactly three bytes remain
  // (r == 2), otherwise only the lead.
  if (r < 3) {
    i += r == 2 ? 2 : 1;
    return kReplacement;
  }
  const unsigned char c1 = at(i + 1);
  // After F0 the second byte starts at 90, which rejects overlong forms. After F4 it stops at 8F,
  // which keeps results at U+10FFFF or below.
  const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
  const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
  if (c1 < lo || c1 > hi) {
    i += 2;
    return kReplacement;
  }
  const unsigned char c2 = at(i + 2);
  if (!IsContinuation(c2)) {
    i += 3;
    return kReplacement;
  }
  const unsigned char c3 = at(i + 3);
  i += 4;
  if (!IsContinuation(c3)) return kReplacement;
  return (static_cast<char32_t>(b & 0x07) << 18) | (static_cast<char32_t>(c1 & 0x3F) << 12) |
         (static_cast<char32_t>(c2 & 0x3F) << 6) | (c3 & 0x3F);
}

// One code point from UTF-16 (form 1..4) at i.
char32_t DecodeUTF16(const std::u16string& s, size_t& i, uint8_t form) {
  // Forms 2, 4 and above are byte-swapped.
  const bool swapped = form == 2 || form >= 4;
  const auto unit = [&](size_t k) { return swapped ? Swap(s[k]) : s[k]; };
  const char16_t u = unit(i);
  ++i;
  if (u < 0xD800 || u > 0xDFFF) return u;
  // In UCS-2 forms every surrogate is invalid. A lone low surrogate, or a high surrogate at the
  // end of the input, also gives U+FFFD.
  if (form >= 3 || u >= 0xDC00 || i >= s.size()) return kReplacement;
  const char16_t next = unit(i);
  ++i;
  if (next < 0xDC00 || next > 0xDFFF) return kReplacement;
  // Example: D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = U+1F600.
  return ((static_cast<char32_t>(u) & 0x3FF) << 10) + (next & 0x3FF) + 0x10000;
}

// A U+FFFD already in the source counts as invalid too, so ErrorMode decides what happens to it.
bool IsValid(char32_t c, char32_t highest) {
  if (c == kReplacement || c > highest) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  // Catches the last two code points of every plane, such as U+FFFE and U+1FFFF.
  if ((c & 0xFFFE) == 0xFFFE) return false;
  return c < 0xFDD0 || c > 0xFDEF;
}

void PutUTF16(std::u16string& d, char32_t c, bool swapped) {
  const auto put = [&](char16_t u) { d.push_back(swapped ? Swap(u) : u); };
  if (c <= 0xFFFF) {
    put(static_cast<char16_t>(c));
  } else {
    // Example: U+1F600 minus 0x10000 is 0xF600. Shifting right by 10 gives 0x3D, so the high unit
    // is D83D; the low 10 bits are 0x200, so the low unit is DE00.
    put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
}

void PutUTF8(std::string& d, char32_t c) {
  if (c < 0x80) {
    d.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    d.push_back(static_cast<char>(0xC0 | (c >> 6)));
    d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    d.push_back(static_cast<char>(0xE0 | (c >> 12)));
    d.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    d.push_back(static_cast<char>(0xF0 | (c >> 18)));
    d.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    d.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The loop shared by the three converters: Next reads a code point, Put writes one.
template <typename Source, typename Dest, typename Next, typename Put>
bool Convert(const Source& source, Dest& dest, char32_t highest, uint8_t bomOption, uint8_t errorMode,
             Next next, Put put) {
  const size_t markSize = dest.size();  // the byte-order mark written before, if any
  size_t i = 0;
  while (i < source.size()) {
    char32_t c = next(i);
    if (!IsValid(c, highest)) {
      // Mode 0 keeps only a byte-order mark written before the loop.
      if (errorMode == 0) {
        dest.resize(markSize);
        return false;
      }
      if (errorMode == 1) return false;
      if (errorMode == 2) continue;
      c = kReplacement;
    } else if (c == kBOM && bomOption == 1 && dest.empty()) {
      continue;
    }
    put(c);
  }
  return true;
}

// UTF-16 forms 1 and 2 reach U+10FFFF; the UCS-2 forms stop at U+FFFF.
char32_t HighestFor(uint8_t form) { return form == 1 || form == 2 ? 0x10FFFF : 0xFFFF; }

}  // namespace

bool ZEVUnicodeConvert8To16(const std::string& Source, std::u16string& Dest, uint8_t SourceForm,
                            uint8_t DestForm, uint8_t BOMOption, uint8_t ErrorMode) {
  Dest.clear();
  if (DestForm == 0) return false;
  const bool swapped = DestForm == 2 || DestForm >= 4;
  if (BOMOption == 2) PutUTF16(Dest, kBOM, swapped);
  // The mark is written before this check, so a nonzero SourceForm returns false with the mark
  // already in Dest.
  if (SourceForm != 0) return false;
  Dest.reserve(Dest.size() + Source.size());
  return Convert(
      Source, Dest, HighestFor(DestForm), BOMOption, ErrorMode,
      [&](size_t& i) { return DecodeUTF8(Source, i, ErrorMode); },
      [&](char32_t c) { PutUTF16(Dest, c, swapped); });
}

bool ZEVUnicodeConvert16To16(const std::u16string& Source, std::u16string& Dest, uint8_t SourceForm,
                             uint8_t DestForm, uint8_t BOMOption, uint8_t ErrorMode) {
  Dest.clear();
  if (SourceForm == 0 || DestForm == 0) return false;
  const bool swapped = DestForm == 2 || DestForm >= 4;
  if (BOMOption == 2) PutUTF16(Dest, kBOM, swapped);
  Dest.reserve(Dest.size() + Source.size());
  return Convert(
      Source, Dest, HighestFor(DestForm), BOMOption, ErrorMode,
      [&](size_t& i) { return DecodeUTF16(Source, i, SourceForm); },
      [&](char32_t c) { PutUTF16(Dest, c, swapped); });
}

bool ZEVUnicodeConvert16To8(const std::u16string& Source, std::string& Dest, uint8_t SourceForm,
                            uint8_t DestForm, uint8_t BOMOption, uint8_t ErrorMode) {
  Dest.clear();
  if (SourceForm == 0 || DestForm != 0) return false;
  if (BOMOption == 2) PutUTF8(Dest, kBOM);
  Dest.reserve(Dest.size() + Source.size());
  return Convert(
      Source, Dest, 0x10FFFF, BOMOption, ErrorMode,
      [&](size_t& i) { return DecodeUTF16(Source, i, SourceForm); }, [&](char32_t c) { PutUTF8(Dest, c); });
}

}  // namespace pdfengine
