/*
 * Starts the program in a child process with the arguments, run in the given directory, with no
 * display and its output sent to the given files, and returns the child's pid.
 */
#include "support/ProgramProcess.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace barvik::test {

pid_t StartProgramWithoutDisplay(const std::string& dir, const std::vector<std::string>& arguments,
                                 const std::string& output, const std::string& errors)
{
    const std::string program = dir + "/barvik";
    // execv takes an array of char* ending in nullptr; the arrays are built before fork, so the
    // child only changes directory, its environment and its streams before exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The directory is changed first, so relative output and error paths are taken in dir.
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (std::freopen(output.c_str(), "w", stdout) == nullptr || std::freopen(errors.c_str(), "w", stderr) == nullptr)
            _exit(127);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; the caller sees exit status 127, as for a failed chdir or
        // freopen.
        _exit(127);
    }
    return child;
}

} // namespace barvik::test
