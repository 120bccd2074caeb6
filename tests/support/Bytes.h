#pragma once

#include <cstddef>
#include <string>

namespace barvik::test {

// The bytes of a literal, NUL bytes included: Bytes("A\0B") is three bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

} // namespace barvik::test
