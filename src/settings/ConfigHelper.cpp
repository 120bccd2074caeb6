/*
 * Wraps a possibly null INI file in forgiving read and write helpers. With a null file, reads
 * return their defaults and writes do nothing. A missing key is written back with its default. A
 * boolean that cannot be parsed is overwritten with its default, and the callback is told.
 * Booleans go to text through BoolToText and back through StrToBoolStrict, so a default written
 * back always parses on the next read. Only IniResetEntry uses the callback; the other helpers
 * ignore it.
 */
#include "settings/ConfigHelper.h"

#include "platform/TextCompare.h"
#include "platform/TextUtils.h"

namespace barvik {

bool StrToBoolStrict(const std::string& text)
{
    // Trimming first lets " true " match "True". SameText ignores case, so "TRUE" and "true" both
    // give true.
    const std::string value = Trim(text);
    for (const char* yes : {"True", "-1", "1"})
        if (SameText(value, yes))
            return true;
    for (const char* no : {"False", "0"})
        if (SameText(value, no))
            return false;
    // Any other text, e.g. "yes" or "2", ends up here; IniReadBool catches the throw and resets
    // the entry.
    throw EConvertError("Ungütiger BooleanWert");
}

std::string BoolToText(bool flag) { return flag ? "True" : "False"; }

std::string IniReadString(TCustomIniFile* file, const ErrorCallback&, const std::string& section,
                          const std::string& key, const std::string& defaultValue)
{
    // An empty section or key returns the default without touching the file, so no entry with an
    // empty name is ever created.
    if (file == nullptr || section.empty() || key.empty())
        return defaultValue;
    // The sentinel, not the caller's default, is passed so that a missing key can be told apart
    // from one that merely holds the default value. A stored value equal to the sentinel is
    // treated as missing and overwritten.
    const std::string text = file->ReadString(section, key, kMissingKeySentinel);
    if (text == kMissingKeySentinel) {
        // Writing the default back makes the key present, so the next read finds it and does not
        // write again.
        file->WriteString(section, key, defaultValue);
        return defaultValue;
    }
    return text;
}

bool IniReadBool(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                 const std::string& key, bool defaultValue)
{
    try {
        // The default goes in as "True" or "False", so a missing key is written back in a form
        // StrToBoolStrict accepts.
        return StrToBoolStrict(IniReadString(file, callback, section, key, BoolToText(defaultValue)));
    } catch (...) {
        // catch (...) also catches failures from IniReadString. For example, a stored "ja" with
        // default true is overwritten with "True", and true is returned.
        IniResetEntry(file, callback, section, key, BoolToText(defaultValue));
        return defaultValue;
    }
}

void IniWriteString(TCustomIniFile* file, const ErrorCallback&, const std::string& section,
                    const std::string& key, const std::string& value)
{
    if (file != nullptr)
        file->WriteString(section, key, value);
}

void IniWriteBool(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                  const std::string& key, bool value)
{
    IniWriteString(file, callback, section, key, BoolToText(value));
}

void IniResetEntry(TCustomIniFile* file, const ErrorCallback& callback, const std::string& section,
                   const std::string& key, const std::string& value)
{
    if (file == nullptr)
        return;
    file->WriteString(section, key, value);
    // With an empty callback the entry is reset silently.
    if (callback)
        callback("Beim Lesen des Ini-Eintrag [" + section + "]" + key +
                 " trat ein Fehler aus. Der Eintrag wird auf den Standardwert zurückgesetzt. "
                 "Dieser Fehler wird beim nächsten Programmstart behoben.");
}

bool IniSectionExists(TCustomIniFile* file, const ErrorCallback&, const std::string& section)
{
    return file != nullptr && file->SectionExists(section);
}

void IniEraseSection(TCustomIniFile* file, const ErrorCallback&, const std::string& section)
{
    if (file != nullptr)
        file->EraseSection(section);
}

void IniDeleteKey(TCustomIniFile* file, const ErrorCallback&, const std::string& section, const std::string& key)
{
    if (file != nullptr)
        file->DeleteKey(section, key);
}

void IniReadSection(TCustomIniFile* file, const ErrorCallback&, const std::string& section, SectionView view,
                    StringList& list)
{
    list.clear();
    if (file == nullptr)
        return;
    // Writing a dummy "#" key and deleting it again leaves the section existing but empty.
    if (!file->SectionExists(section)) {
        file->WriteString(section, "#", "#");
        file->DeleteKey(section, "#");
    }
    file->ReadSectionValues(section, view, list);
}

} // namespace barvik
