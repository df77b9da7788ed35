/*
 * Reads the system clock unless a test has fixed it. Now, GetTickCount and UtcOffsetMinutes first
 * check the shared optional from Fixed() and return its fields when one is set. Now turns local
 * wall time into the day numbers of DateTime.h.
 */
#include "rtl/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include "rtl/DateTime.h"

namespace rtl {

namespace {

std::optional<TFixedClock>& Fixed() {
  static std::optional<TFixedClock> fixed;
  return fixed;
}

}  // namespace

// localtime_r works in whole seconds, so the milliseconds are split off first and added back
// through EncodeTime.
double Now() {
  if (Fixed()) return Fixed()->Now;
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  double date = 0;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
  // Leap seconds (tm_sec 60) are folded into the last second of the minute.
  return date + EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                           static_cast<int>(ms % 1000));
}

double Date() { return std::floor(Now()); }

int CurrentYear() {
  int y = 0, m = 0, d = 0;
  DecodeDate(Now(), y, m, d);
  return y;
}

// The origin of steady_clock is unspecified; only differences between ticks carry meaning.
std::uint64_t GetTickCount() {
  if (Fixed()) return Fixed()->TickCount;
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// tm_gmtoff is in seconds east of UTC: 3600 gives 60.
int UtcOffsetMinutes() {
  if (Fixed()) return Fixed()->UtcOffsetMinutes;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

void SetFixedClock(const TFixedClock& clock) { Fixed() = clock; }
void UseSystemClock() { Fixed().reset(); }

// Saving both the presence and the value lets nested guards restore in reverse order.
TFixedClockGuard::TFixedClockGuard(const TFixedClock& clock)
    : hadFixed_(Fixed().has_value()), saved_(Fixed().value_or(TFixedClock{})) {
  SetFixedClock(clock);
}

TFixedClockGuard::~TFixedClockGuard() {
  if (hadFixed_)
    SetFixedClock(saved_);
  else
    UseSystemClock();
}

}  // namespace rtl
