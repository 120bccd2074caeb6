#pragma once

#include <string>
#include <string_view>

namespace barvik {

// The running program's file (full path), e.g. "/opt/barvik/barvik".
std::string ProgramFile();
// Tests and tools that play the program from another place set its file here.
void SetProgramFile(std::string path);
// The environment variable that names the directory of Barvik's files in an installation.
inline constexpr const char* kDataDirectoryVariable = "BARVIK_DATA_DIR";
// Where Barvik keeps its files (settings, language files, Linear file, Log/), ending in "/": the
// directory named by BARVIK_DATA_DIR (relative to the current directory unless absolute), else the
// program file's directory. A program file set by SetProgramFile wins over the variable.
std::string ProgramDirectory();
// The environment variable that names the directory of the language files an installation ships,
// which the launcher sets: its texts stand in for those missing in the data directory's files.
inline constexpr const char* kShippedDirectoryVariable = "BARVIK_SHIPPED_DIR";
// That directory, ending in "/", or empty text when there is none (a program copied into a folder).
std::string ShippedDirectory();
// The program file's name without directory.
std::string ProgramFileName();

// The current directory, ending in "/".
std::string CurrentDirectory();

std::string IncludeTrailingPathDelimiter(std::string path);
std::string ExtractFileDir(std::string_view path);  // without the final "/"
// The directory a path lies in, to open or look at: ExtractFileDir, or "." for a bare file name.
std::string DirectoryOf(const std::string& path);
std::string ExtractFileName(std::string_view path);
// Replaces the extension of the file name (from its last "." on) by ext, or appends ext.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

} // namespace barvik
