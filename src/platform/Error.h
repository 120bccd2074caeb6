#pragma once

#include <stdexcept>
#include <string>

namespace barvik {

// An error whose text is meant for the user (German) or names what failed and where.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file operation the system refused; the path and the system's reason are kept apart so that
// each caller can build its own message around them.
class FileError : public Error {
public:
    FileError(std::string path, int errorNumber);
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }
    int ErrorNumber() const { return errorNumber_; }

private:
    std::string path_;
    std::string reason_;
    int errorNumber_;
};

// Refusals of Barvik's own, told like the system's errno values.
inline constexpr int kErrorForeignLink = 100001;    // a symbolic link Barvik does not follow
inline constexpr int kErrorNotRegularFile = 100002; // a FIFO, a device or a socket where a file belongs
inline constexpr int kErrorLinkedDirectory = 100003; // a link where Barvik's own directory belongs
inline constexpr int kErrorLinkNotFollowed = 100004; // a link in a directory where Barvik follows none

// The German text for an errno value, as the user should read it.
std::string SystemErrorText(int errorNumber);

} // namespace barvik
