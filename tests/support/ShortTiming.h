#pragma once

#include "download/Cs1504SerialDriver.h"

namespace barvik::test {

// Short waits for the fault cases of the serial driver, still long enough for the emulator to
// answer on a loaded machine.
inline constexpr Cs1504Timing kShortTiming{std::chrono::milliseconds(400), std::chrono::milliseconds(450),
                                          std::chrono::milliseconds(150), std::chrono::milliseconds(300)};

} // namespace barvik::test
