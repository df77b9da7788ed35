#pragma once
// The clock the program reads: the current moment as a day number with milliseconds,
// a millisecond tick count and the local zone's offset from UTC. Tests fix it.

#include <cstdint>

namespace rtl {

struct TFixedClock {
  double Now = 0;               // day number since 1899-12-30, time of day as fraction
  std::uint64_t TickCount = 0;  // milliseconds
  int UtcOffsetMinutes = 0;     // local time minus UTC
};

double Now();           // local date and time
double Date();          // today, without time of day
int CurrentYear();      // year of Now()
std::uint64_t GetTickCount();
int UtcOffsetMinutes();  // at the current moment

// From now on every reading returns these values (until UseSystemClock).
void SetFixedClock(const TFixedClock& clock);
void UseSystemClock();

// Fixes the clock for a scope and goes back to what was there before.
class TFixedClockGuard {
 public:
  explicit TFixedClockGuard(const TFixedClock& clock);
  ~TFixedClockGuard();
  TFixedClockGuard(const TFixedClockGuard&) = delete;
  TFixedClockGuard& operator=(const TFixedClockGuard&) = delete;

 private:
  bool hadFixed_;
  TFixedClock saved_;
};

}  // namespace rtl
