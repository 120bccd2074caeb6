#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace barvik::fuzz {

// Ends the run as a finding, with the text saying which property broke.
[[noreturn]] inline void Broken(const std::string& what)
{
    std::fprintf(stderr, "Eigenschaft verletzt: %s\n", what.c_str());
    std::abort();
}

} // namespace barvik::fuzz
