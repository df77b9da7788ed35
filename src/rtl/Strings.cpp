/*
 * Converts text between UTF-8 and UTF-16, and searches, slices, trims, case-maps and replaces
 * within UTF-16 texts using 1-based positions that are clamped so no slice goes out of range. Case
 * mapping goes through MapCase, which uses a fixed C.UTF-8 locale or a Latin-1 fallback, and
 * through MapUnitsAt, which keeps every result the same length as its input. Because lengths never
 * change, a position found in a mapped copy also holds in the original. CompareText walks the
 * upper-case forms of both texts through TUpperUnits without allocating. The ignore-case search
 * and replace functions search upper-cased copies but copy the pieces they keep from the original
 * text.
 */
#include "rtl/Strings.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

namespace rtl {

namespace {

// U+FFFD, which every malformed byte and every lone surrogate becomes.
constexpr char16_t kReplacement = 0xFFFD;

// Writes one unit below 0x10000 and a surrogate pair above it: U+1F600 minus 0x10000 is 0xF600,
// whose top ten bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Picks one to four bytes by the code point's range; ToUtf8 replaces lone surrogates with U+FFFD
// before they reach this.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The C.UTF-8 locale carries the full Unicode simple case mappings and does not
// depend on the user's environment, so results are the same on every machine.
locale_t CaseLocale() {
  // Created once, on first use; when the locale cannot be created this stays null and MapCase
  // falls back to its Latin-1 arithmetic.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

char32_t MapCase(char32_t c, bool upper) {
  // ASCII maps by arithmetic without touching the locale, which is the common case for statement
  // text.
  if (c < 0x80) {
    if (upper && c >= U'a' && c <= U'z') return c - 32;
    if (!upper && c >= U'A' && c <= U'Z') return c + 32;
    return c;
  }
  locale_t loc = CaseLocale();
  if (loc == static_cast<locale_t>(0)) {
    // Without the locale, Latin-1 still maps (the letters statements use most).
    if (upper && ((c >= 0xE0 && c <= 0xFE && c != 0xF7))) return c - 32;
    // 0xD7 and 0xF7 lie inside the letter ranges but are not letters, so both are excluded.
    if (!upper && ((c >= 0xC0 && c <= 0xDE && c != 0xD7))) return c + 32;
    return c;
  }
  // The locale may map to a value that cannot stand in the caller's unit count, so every caller
  // checks the result before using it.
  wint_t r = upper ? towupper_l(static_cast<wint_t>(c), loc)
                   : towlower_l(static_cast<wint_t>(c), loc);
  return static_cast<char32_t>(r);
}

// The case-mapped form of the unit or surrogate pair at s[i], into out[]; returns how
// many units it took (and wrote). A pair maps as one character and only to another
// pair, a lone surrogate stays, so the length never changes.
size_t MapUnitsAt(std::u16string_view s, size_t i, bool upper, char16_t out[2]) {
  const char16_t c = s[i];
  if (c < 0x80) {
    out[0] = static_cast<char16_t>(MapCase(c, upper));
    return 1;
  }
  // Only a high surrogate followed by a low one is a pair; the code point is rebuilt from its two
  // ten-bit halves before it is mapped.
  if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
    const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                        (static_cast<char32_t>(s[i + 1]) - 0xDC00);
    char32_t m = MapCase(cp, upper);
    // The mapping is written back only when it stays supplementary, so two units always produce
    // two units.
    if (m >= 0x10000 && m <= 0x10FFFF) {
      m -= 0x10000;
      out[0] = static_cast<char16_t>(0xD800 + (m >> 10));
      out[1] = static_cast<char16_t>(0xDC00 + (m & 0x3FF));
    } else {
      out[0] = c;
      out[1] = s[i + 1];
    }
    return 2;
  }
  out[0] = c;
  // A lone surrogate is half a character, so it is copied unmapped.
  if (IsHighSurrogate(c) || IsLowSurrogate(c)) return 1;
  const char32_t m = MapCase(c, upper);
  // A BMP character whose mapping leaves the BMP or lands among the surrogates keeps its own unit,
  // so one unit stays one unit.
  if (m < 0x10000 && !(m >= 0xD800 && m <= 0xDFFF)) out[0] = static_cast<char16_t>(m);
  return 1;
}

std::u16string MapString(std::u16string_view s, bool upper) {
  // The result is sized to the input, and each piece is written at the same offset it came from;
  // this works only because mapping never changes the length.
  std::u16string out(s.size(), u'\0');
  for (size_t i = 0; i < s.size();) i += MapUnitsAt(s, i, upper, &out[i]);
  return out;
}

// Walks a text's upper-case form unit by unit without making it.
class TUpperUnits {
 public:
  explicit TUpperUnits(std::u16string_view s) : s_(s) {}
  bool Next(char16_t& c) {
    // k_ == n_ means the buffered units are used up, which is also the state at the start when
    // both are zero; the next one or two units are then mapped into units_.
    if (k_ == n_) {
      if (i_ >= s_.size()) return false;
      n_ = MapUnitsAt(s_, i_, true, units_);
      i_ += n_;
      k_ = 0;
    }
    c = units_[k_++];
    return true;
  }

 private:
  std::u16string_view s_;
  size_t i_ = 0, n_ = 0, k_ = 0;
  char16_t units_[2] = {};
};

// Length of the valid UTF-8 sequence at `i` (with its code point), 0 when invalid:
// overlong forms, encoded surrogates, values past U+10FFFF and cut sequences.
size_t Utf8Sequence(std::string_view b, size_t i, char32_t& cp) {
  const auto u = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
  const unsigned char c = u(i);
  size_t len;
  char32_t min;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > b.size()) return 0;
  // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is at
  // least min 0x800, so the sequence is 3 bytes long.
  for (size_t k = 1; k < len; ++k) {
    if ((u(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (u(i + k) & 0x3F);
  }
  // The lead-byte ranges cannot rule out overlong 3- and 4-byte forms, surrogates or values past
  // U+10FFFF, so the finished value is checked here.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Lenient reading turns every malformed byte into U+FFFD; strict reading stops there.
bool DecodeUtf8(std::string_view b, std::u16string& out, bool strict) {
  out.clear();
  // UTF-16 never needs more units than the UTF-8 input has bytes, so a single reservation covers
  // the whole output.
  out.reserve(b.size());
  size_t i = 0;
  while (i < b.size()) {
    if (static_cast<unsigned char>(b[i]) < 0x80) {  // the common case
      out.push_back(static_cast<char16_t>(b[i++]));
      continue;
    }
    char32_t cp;
    const size_t len = Utf8Sequence(b, i, cp);
    if (len == 0) {
      if (strict) return false;
      // Each bad byte gives one replacement, and reading resumes at the next byte, so a cut
      // sequence loses only its own bytes.
      out.push_back(kReplacement);
      ++i;
    } else {
      AppendCodePoint(out, cp);
      i += len;
    }
  }
  return true;
}

size_t FindFrom(std::u16string_view hay, std::u16string_view needle, size_t from) {
  // An empty needle is reported as absent, whereas std::u16string_view::find would match at
  // `from`; this is why Pos and PosEx return 0 for an empty sub.
  if (needle.empty() || from > hay.size()) return std::u16string_view::npos;
  return hay.find(needle, from);
}

}  // namespace

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  DecodeUtf8(s, out, false);
  return out;
}

bool TryFromUtf8(std::string_view s, std::u16string& out) { return DecodeUtf8(s, out, true); }

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // A valid pair becomes a single four-byte sequence and its second unit is skipped; a lone
    // surrogate of either kind becomes U+FFFD.
    if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                          (static_cast<char32_t>(s[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::u16string FromAscii(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned char b = static_cast<unsigned char>(c);
    out.push_back(b < 0x80 ? static_cast<char16_t>(b) : kReplacement);
  }
  return out;
}

int Pos(std::u16string_view sub, std::u16string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::u16string_view sub, std::u16string_view s, int offset) {
  if (offset < 1) offset = 1;
  // The offset is converted from 1-based to 0-based and the result back again: PosEx(u"b",
  // u"abab", 3) searches from index 2, finds index 3 and returns 4.
  size_t p = FindFrom(s, sub, static_cast<size_t>(offset - 1));
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int LastPos(char16_t c, std::u16string_view s) {
  size_t p = s.rfind(c);
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::u16string Copy(std::u16string_view s, int index, int count) {
  if (index < 1) index = 1;
  const size_t start = static_cast<size_t>(index) - 1;
  // substr clamps the count to what remains, so Copy(u"hello", 2, 10) gives u"ello".
  if (count <= 0 || start >= s.size()) return {};
  return std::u16string(s.substr(start, static_cast<size_t>(count)));
}

std::u16string CopyFrom(std::u16string_view s, int index) {
  if (index < 1) index = 1;
  const size_t start = static_cast<size_t>(index) - 1;
  if (start >= s.size()) return {};
  return std::u16string(s.substr(start));
}

void Delete(std::u16string& s, int index, int count) {
  // erase clamps the count too, so a count past the end removes everything from index to the end.
  if (index < 1 || count <= 0 || static_cast<size_t>(index) > s.size()) return;
  s.erase(static_cast<size_t>(index) - 1, static_cast<size_t>(count));
}

void Insert(std::u16string_view sub, std::u16string& s, int index) {
  if (index < 1) index = 1;
  // An index past the end appends: with s = u"ab" and index 9, sub goes in at offset 2.
  size_t at = std::min(static_cast<size_t>(index) - 1, s.size());
  s.insert(at, sub);
}

// Trimming the right side first leaves a shorter text for the left scan.
std::u16string Trim(std::u16string_view s) { return TrimLeft(TrimRight(s)); }

std::u16string TrimLeft(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return std::u16string(s.substr(i));
}

std::u16string TrimRight(std::u16string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] <= u' ') --n;
  return std::u16string(s.substr(0, n));
}

char16_t UpCase(char16_t c) {
  // A single surrogate unit is half of a character and cannot be mapped on its own.
  if (IsHighSurrogate(c) || IsLowSurrogate(c)) return c;
  char32_t m = MapCase(c, true);
  return (m < 0x10000 && !(m >= 0xD800 && m <= 0xDFFF)) ? static_cast<char16_t>(m) : c;
}

std::u16string UpperCase(std::u16string_view s) { return MapString(s, true); }
std::u16string LowerCase(std::u16string_view s) { return MapString(s, false); }

std::u16string AsciiUpperCase(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c -= 32;
  return out;
}

std::u16string AsciiLowerCase(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c += 32;
  return out;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  // Mapping keeps lengths, so texts of different lengths can never be equal and are rejected
  // without being walked.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

// String lists compare this way on every look-up, so it copies nothing.
int CompareText(std::u16string_view a, std::u16string_view b) {
  // The first differing upper-case unit decides the order; a text that runs out first sorts lower.
  // CompareText(u"ab", u"ABC") is -1, and CompareText(u"abc", u"ABD") is -1 because C is below D.
  TUpperUnits ua(a), ub(b);
  while (true) {
    char16_t ca = 0, cb = 0;
    const bool moreA = ua.Next(ca), moreB = ub.Next(cb);
    if (!moreA || !moreB) return moreA ? 1 : (moreB ? -1 : 0);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

bool StartsStr(std::u16string_view prefix, std::u16string_view s) {
  // When prefix is longer than s, substr returns less than the prefix, and the comparison is
  // false.
  return s.substr(0, prefix.size()) == prefix;
}

bool EndsStr(std::u16string_view suffix, std::u16string_view s) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool ContainsStr(std::u16string_view s, std::u16string_view sub) { return Pos(sub, s) > 0; }

bool StartsText(std::u16string_view prefix, std::u16string_view s) {
  return s.size() >= prefix.size() && SameText(prefix, s.substr(0, prefix.size()));
}

bool ContainsText(std::u16string_view s, std::u16string_view sub) {
  // An empty sub makes Pos return 0, so this is false.
  return Pos(UpperCase(sub), UpperCase(s)) > 0;
}

std::u16string StringReplace(std::u16string_view s, std::u16string_view from,
                             std::u16string_view to, unsigned flags) {
  // A `from` longer than the text cannot match, so the text is returned unchanged without any
  // search.
  if (from.empty() || s.size() < from.size()) return std::u16string(s);
  std::u16string upperS, upperFrom;
  std::u16string_view hay = s, needle = from;
  // The upper-cased copies keep the original lengths, so positions found in them slice s itself
  // and the kept text keeps its case.
  if (flags & rfIgnoreCase) {
    upperS = UpperCase(s);
    upperFrom = UpperCase(from);
    hay = upperS;
    needle = upperFrom;
  }
  std::u16string out;
  size_t start = 0;
  while (true) {
    size_t p = hay.find(needle, start);
    if (p == std::u16string_view::npos) break;
    out.append(s.substr(start, p - start));
    out.append(to);
    // The search resumes after the matched text and never inside `to`: ReplaceAll(u"aaa", u"a",
    // u"aa") gives u"aaaaaa".
    start = p + needle.size();
    if (!(flags & rfReplaceAll)) break;
  }
  out.append(s.substr(start));
  return out;
}

std::u16string ReplaceFirst(std::u16string_view s, std::u16string_view from,
                            std::u16string_view to) {
  return StringReplace(s, from, to, rfFirst);
}

std::u16string ReplaceAll(std::u16string_view s, std::u16string_view from,
                          std::u16string_view to) {
  return StringReplace(s, from, to, rfReplaceAll);
}

std::u16string RemoveAll(std::u16string_view s, std::u16string_view what) {
  return StringReplace(s, what, u"", rfReplaceAll);
}

bool ReplaceIn(std::u16string& s, std::u16string_view from, std::u16string_view to,
               unsigned flags) {
  if (flags & rfIgnoreCase) {
    // Presence is checked first on upper-cased copies, so a text without a match is never
    // reassigned.
    const bool found = !from.empty() && UpperCase(s).find(UpperCase(from)) != std::u16string::npos;
    if (found) s = StringReplace(s, from, to, flags);
    return found;
  }
  const size_t p = from.empty() ? std::u16string::npos : s.find(from);
  if (p == std::u16string::npos) return false;
  // Replace-all goes through StringReplace, while a single case-sensitive replacement edits s in
  // place at the position already found.
  if (flags & rfReplaceAll)
    s = StringReplace(s, from, to, flags);
  else
    s.replace(p, from.size(), to);
  return true;
}

}  // namespace rtl
