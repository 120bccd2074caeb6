// Runs a fuzz target on every input kept under its corpus directory (the seeds and every input that
// once found a fault), as libFuzzer would, but built with the ordinary compiler for the ordinary
// test run. A broken property aborts the run, and so fails the test.
#include "platform/FileHelpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs) {
        std::printf("%s\n", input.c_str());
        std::fflush(stdout); // the name shows even when the input aborts the run
        const std::string bytes = barvik::ReadFileBytes(input.string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "Keine Eingaben gefunden.\n");
        return 1;
    }
    return 0;
}
