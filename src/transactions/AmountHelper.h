#pragma once
// Amounts as statements write them: currency signs and codes, thousands separators
// of several kinds, decimal commas, minus signs before or after, parentheses and
// debit/credit markers (DR, CR, OD, D, C, DB).

#include <string>

class TAmountHelper {
 public:
  // The amount of the text, 0 when it is none. Characters that cannot belong to a
  // number are dropped from both ends, so "ABC 12.00" gives 12.
  static double ConvertAmount(const std::u16string& s);
  // Whether the whole text is an amount ("ABC 12.00" is not); "" is not.
  static bool isThisAmount(const std::u16string& s);
  // The converter; `value` is 0 whenever the answer is false.
  static bool TryConvertAmount(const std::u16string& s, double& value, bool checking);
  // The clean-up TryConvertAmount applies first: upper-cased, currency and markers
  // turned into a sign.
  static std::u16string AmountCleanup(const std::u16string& s);
  // "0." + n zeros (at most 13) + ";-" + the same again.
  static std::u16string PrepareAmountFormat(unsigned char n);
};
