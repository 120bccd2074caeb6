#pragma once

#include <string>

namespace barvik {

// The program offers the serial ports COM1 to COM40.
inline constexpr int kComPortCount = 40;

// Which serial device stands for COM port n: [Com-Geräte] Com<n> in Setting.Ini, by default
// /dev/ttyS<n-1>. Reading it writes a missing entry back with its default.
inline constexpr const char* kPortDeviceSection = "Com-Geräte";
std::string DefaultPortPath(int port);
// Empty for port numbers below 1.
std::string ConfiguredPortPath(int port);

} // namespace barvik
