#pragma once
// Strict number reading and the number formatting the program's patterns use.
// Reading accepts plain decimal only: no exponent, no inf or nan, no hexadecimal,
// no thousands separators.

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/FormatSettings.h"

namespace rtl {

// Optional leading blanks, an optional sign, then digits 0-9 and nothing else.
// False when the value does not fit.
bool TryStrToInt(std::u16string_view s, int& value);
bool TryStrToInt64(std::u16string_view s, std::int64_t& value);
int StrToIntDef(std::u16string_view s, int def);
std::u16string IntToStr(std::int64_t value);

// Optional blanks around, an optional sign, digits with at most one decimal
// separator (the one of the settings) and at least one digit.
bool TryStrToFloat(std::u16string_view s, double& value, const TFormatSettings& fs);
bool TryStrToFloat(std::u16string_view s, double& value);

// Number patterns: up to three sections "positive;negative;zero"; "0" a digit that
// is always written, "#" a digit written when needed, "." the decimal separator,
// "," anywhere among the integer digits turns on thousands grouping; other text
// before or after the digits (quoted or not) is copied. Values are rounded half
// away from zero on their shortest decimal form, so 2.675 with "0.00" gives 2.68.
// A negative value that rounds to zero is written with the positive (or zero)
// section, never as "-0.00".
std::u16string FormatFloat(std::u16string_view pattern, double value, const TFormatSettings& fs);
std::u16string FormatFloat(std::u16string_view pattern, double value);

}  // namespace rtl
