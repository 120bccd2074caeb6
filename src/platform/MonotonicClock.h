#pragma once

#include <cstdint>
#include <functional>

namespace barvik {

// Milliseconds of a clock that only runs forward, whatever the PC's clock does (end of summer
// time, a time server's correction); for measuring intervals. Tests may put another in its place.
std::int64_t MonotonicMilliseconds();
void SetMonotonicClock(std::function<std::int64_t()> clock); // an empty function restores the system's

} // namespace barvik
