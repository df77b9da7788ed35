#pragma once
// UTF-16 text helpers. Positions that come from statement text are 1-based and
// clamped the way the statement code expects, so no caller ever slices out of range.

#include <string>
#include <string_view>

namespace rtl {

// UTF-8 <-> UTF-16. Malformed input never fails: a byte that does not start a valid
// sequence, and an unpaired surrogate, each become U+FFFD.
std::u16string FromUtf8(std::string_view s);
std::string ToUtf8(std::u16string_view s);
// Strict reading: false (with `out` incomplete) at the first malformed sequence.
bool TryFromUtf8(std::string_view s, std::u16string& out);
// Widens plain ASCII (source literals, numbers); bytes above 0x7F become U+FFFD.
std::u16string FromAscii(std::string_view s);

// 1-based position of the first `sub` in `s`, 0 when absent or when `sub` is empty.
int Pos(std::u16string_view sub, std::u16string_view s);
// The same, searching from position `offset` (below 1 counts as 1).
int PosEx(std::u16string_view sub, std::u16string_view s, int offset);
// 1-based position of the last `c` in `s`, 0 when absent.
int LastPos(char16_t c, std::u16string_view s);
// `count` units from position `index` (below 1 counts as 1); empty past the end.
std::u16string Copy(std::u16string_view s, int index, int count);
// Everything from position `index` (below 1 counts as 1).
std::u16string CopyFrom(std::u16string_view s, int index);
// Removes `count` units from `index`; an index outside the text removes nothing.
void Delete(std::u16string& s, int index, int count);
// Inserts `sub` before position `index`, clamped to 1 .. length + 1.
void Insert(std::u16string_view sub, std::u16string& s, int index);

// Trimming strips every unit up to U+0020 (blanks and control characters).
std::u16string Trim(std::u16string_view s);
std::u16string TrimLeft(std::u16string_view s);
std::u16string TrimRight(std::u16string_view s);

// Case mapping by the Unicode simple (one-to-one) mappings, so the length never
// changes and positions found in the mapped text hold in the original.
char16_t UpCase(char16_t c);
std::u16string UpperCase(std::u16string_view s);
std::u16string LowerCase(std::u16string_view s);
// Only a-z / A-Z change.
std::u16string AsciiUpperCase(std::u16string_view s);
std::u16string AsciiLowerCase(std::u16string_view s);

bool SameText(std::u16string_view a, std::u16string_view b);  // ignores case
int CompareText(std::u16string_view a, std::u16string_view b);  // <0, 0, >0, ignores case

bool StartsStr(std::u16string_view prefix, std::u16string_view s);
bool EndsStr(std::u16string_view suffix, std::u16string_view s);
bool ContainsStr(std::u16string_view s, std::u16string_view sub);  // false for an empty sub
bool StartsText(std::u16string_view prefix, std::u16string_view s);  // ignores case
bool ContainsText(std::u16string_view s, std::u16string_view sub);  // ignores case

enum ReplaceFlags : unsigned {
  rfFirst = 0,
  rfReplaceAll = 1,
  rfIgnoreCase = 2,
};
// Replaces the first (or every) occurrence of `from`; the search goes on after each
// replacement, never into it. An empty `from` leaves the text unchanged.
std::u16string StringReplace(std::u16string_view s, std::u16string_view from,
                             std::u16string_view to, unsigned flags);
// Shorthands for the common cases.
std::u16string ReplaceFirst(std::u16string_view s, std::u16string_view from,
                            std::u16string_view to);
std::u16string ReplaceAll(std::u16string_view s, std::u16string_view from,
                          std::u16string_view to);
std::u16string RemoveAll(std::u16string_view s, std::u16string_view what);
// StringReplace in place; a text without `from` is neither copied nor changed. True when
// `from` was found.
bool ReplaceIn(std::u16string& s, std::u16string_view from, std::u16string_view to,
               unsigned flags = rfReplaceAll);

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace rtl
