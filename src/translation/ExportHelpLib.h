#pragma once

#include "platform/ByteReader.h"

#include <string>

namespace barvik {

// Fields of semicolon-separated text files. Only the double quote, ";", CR, LF and NUL are special.

// Prepares one value for writing: NULs go, CR LF becomes LF, quotes are doubled, and the value is
// quoted when it needs it (separator, line break, quote, "ID", empty, a number with a leading zero,
// a trailing blank or control character).
std::string QuoteCsvField(const std::string& value);

// Turns a field as read back into its value: drops the enclosing quotes, undoubles quotes, removes
// CR and turns LF into CR LF. A field without enclosing quotes comes back unchanged.
std::string UnquoteCsvField(const std::string& field);

// Reads one raw field (quotes included) from the stream. endOfLine is set when the field ended at a
// line end outside quotes (CR LF, CR or LF) or at the end of the stream, endOfFile at the end of
// the stream. Every call
// consumes at least one byte or ends at the end of the stream.
std::string ReadCsvField(ByteReader& stream, bool& endOfLine, bool& endOfFile, char separator);

} // namespace barvik
