#include "transactions/ParserCommons.h"

std::u16string CleanupText(const std::u16string& s) {
  std::u16string out = s;
  for (auto& c : out) {
    if (c == 0x00B7 || c == 0x2022)
      c = u'-';
    else if (c == 0x2018)
      c = u'\'';
  }
  return out;
}
