#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace barvik::test {

// Starts "<dir>/barvik" with the arguments as a child process in dir, without a display, as cron or
// systemd would; its standard output and error go to the files named (relative to dir).
pid_t StartProgramWithoutDisplay(const std::string& dir, const std::vector<std::string>& arguments,
                                 const std::string& output = "/dev/null", const std::string& errors = "/dev/null");

} // namespace barvik::test
