#pragma once

#include "platform/Error.h"
#include "settings/IniFiles.h"

#include <functional>
#include <string>

namespace barvik {

// Reading a key creates it with the caller's default when it is missing, and a boolean that cannot
// be understood is reset to its default with an error message, so a malformed settings file never
// stops the program. The file may be absent (closed): then reads give their defaults and writes do
// nothing.

using ErrorCallback = std::function<void(const std::string&)>;

class EConvertError : public Error {
public:
    using Error::Error;
};

// A stored value exactly equal to this counts as missing.
inline constexpr const char* kMissingKeySentinel = "#empty#";

// "True", "-1", "1" and "False", "0" in any letter case, with blanks and control characters at
// both ends ignored; anything else raises EConvertError "Ungütiger BooleanWert".
bool StrToBoolStrict(const std::string& text);
std::string BoolToText(bool flag);

std::string IniReadString(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                          const std::string& key, const std::string& defaultValue);
bool IniReadBool(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                 const std::string& key, bool defaultValue);
void IniWriteString(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                    const std::string& key, const std::string& value);
void IniWriteBool(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                  const std::string& key, bool value);
void IniResetEntry(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                   const std::string& key, const std::string& value);
bool IniSectionExists(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section);
void IniEraseSection(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section);
void IniDeleteKey(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                  const std::string& key);
// Fills the list with the section's lines in the view asked for; a missing section is created empty.
void IniReadSection(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                    SectionView view, StringList& list);

} // namespace barvik
