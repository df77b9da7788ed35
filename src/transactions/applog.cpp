/*
 * Keeps one log target in a function-local static reached through Target(), shared by both log
 * overloads and SetLogTarget; while none is attached, each log call returns at once.
 */
#include "transactions/applog.h"

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Numbers.h"

namespace applog {

namespace {
rtl::TStringList*& Target() {
  static rtl::TStringList* target = nullptr;
  return target;
}
}  // namespace

void log(const std::u16string& text) {
  if (!Target()) return;
  Target()->Add(rtl::FormatDateTime(rtl::FormatSettings().LongTimeFormat, rtl::Now()) + u":" +
                text);
}

void log(int value) {
  if (!Target()) return;
  Target()->Add(rtl::IntToStr(value));
}

void SetLogTarget(rtl::TStringList* target) { Target() = target; }
rtl::TStringList* LogTarget() { return Target(); }

}  // namespace applog
