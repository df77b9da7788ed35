// Statement text from any file goes through the date, amount, keyword and payee
// routines; none of them may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/Strings.h"
#include "transactions/AmountHelper.h"
#include "transactions/DateHelper.h"
#include "transactions/MatchHelper.h"
#include "transactions/ParserCommons.h"

namespace {
// Longer texts only repeat work: page texts and lines are far shorter.
constexpr size_t kMaxInput = 16384;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::u16string text =
      rtl::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  TDate d1 = 0, d2 = 0;
  TDateHelper::ConvertDate(text, d1, 0);
  TDateHelper::FindDateRange(text, d1, d2);
  std::u16string a, b;
  TDateHelper::TwoDatesTogether(text, a, b);
  TAmountHelper::ConvertAmount(text);
  TAmountHelper::isThisAmount(text);
  CleanupPayee(text);
  ExtractCheckFromMemo(text);
  // The first line is also tried as a keyword list against the rest.
  const size_t eol = text.find(u'\n');
  if (eol != std::u16string::npos)
    TMatchHelper::Match(text.substr(eol + 1), text.substr(0, eol), false, true);
  return 0;
}
