#pragma once
// The diagnostic log: plain lines appended to a string list when one is attached.
// The routines live in their own namespace because `log` would otherwise clash
// with the C library's logarithm.

#include <string>

#include "rtl/StringList.h"

namespace applog {

// Appends "<time of day in the long time format>:<text>".
void log(const std::u16string& text);
// Appends the number in decimal, without the time.
void log(int value);

// The list the log writes to; none (nullptr) by default, and then logging does
// nothing. The caller keeps ownership of the list.
void SetLogTarget(rtl::TStringList* target);
rtl::TStringList* LogTarget();

}  // namespace applog
