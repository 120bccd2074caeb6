#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace barvik::fuzz {

// A file of this fuzzing process in the temporary directory, holding the input of one run: the
// readers under test take files, not bytes.
std::string FuzzFilePath(std::string_view name);
void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Ends the run as a finding, with the text saying which property broke.
[[noreturn]] void Broken(const std::string& what);

} // namespace barvik::fuzz
