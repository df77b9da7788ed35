/*
 * Small string and number helpers; each works on its arguments alone and keeps no state.
 */
#include "transactions/utils_cmd.h"

#include <cstdint>

#include "rtl/Numbers.h"
#include "rtl/Strings.h"

std::u16string FixSpace(const std::u16string& s) {
  std::u16string out = s;
  for (auto& c : out)
    if (c == 0x00A0) c = u' ';
  return out;
}

bool between(int value, int low, int high) { return low <= value && value <= high; }

std::u16string FNV1aHash(const std::u16string& s) {
  // This is the 32-bit FNV offset basis; each UTF-8 byte is XORed in before the multiply by the
  // FNV prime, and the unsigned product wraps modulo 2^32.
  std::uint32_t hash = 2166136261u;
  for (unsigned char b : rtl::ToUtf8(s)) {
    hash ^= b;
    hash *= 16777619u;
  }
  return rtl::IntToStr(hash);
}

int mymaxint(int a, int b) { return a > b ? a : b; }

std::u16string iif(bool condition, const std::u16string& a, const std::u16string& b) {
  return condition ? a : b;
}

std::u16string join(const std::u16string& separator, const rtl::TStringList& list,
                    TPrepareFunction prepare) {
  std::u16string out;
  for (int i = 0; i < list.Count(); ++i) {
    // The separator goes only between items, so an empty list gives an empty string and a single
    // item comes back alone.
    if (i > 0) out += separator;
    out += prepare ? prepare(list[i]) : list[i];
  }
  return out;
}
