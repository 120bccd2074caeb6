#pragma once

#include "platform/TextFileEncoding.h"
#include "platform/TextUtils.h"

#include <cstdint>
#include <string>

namespace barvik {

class PublishedObject;

// The program's translator. German texts are the keys; a language file in the data directory holds
// key and translation per line. A text it does not translate comes from the file of that name that
// the installation ships, where there is one: an upgrade brings new translations and keeps a site's
// own. Every translatable text looked up that neither file holds yet is recorded, and SaveNewTexts
// writes it back into the data directory's file with an empty translation for the translator to fill.
class tTranslate {
public:
    static constexpr std::uint8_t kFormDictionary = 0;    // captions, hints, titles, item texts
    static constexpr std::uint8_t kMessageDictionary = 1; // messages of the memo and the logs

    explicit tTranslate(bool readOnly);

    // Selects a language and loads its files; "STD" (and the empty code) means no translation.
    // Returns the code in force: the given one, or "STD" when a file could not be loaded.
    std::string SetLanguage(const std::string& code, bool reportMode);
    // The text to show for text; with second set, second is the key and text only the fallback.
    std::string TranslateText(const std::string& text, std::uint8_t kind, const std::string& second = "");
    // Looks the text up and replaces it by its translation, keeping its leading and trailing blanks;
    // records a missing translatable text. True when a translation was applied.
    bool LookupText(std::string& text, std::uint8_t kind);
    // Writes back the dictionaries that grew, unless their files changed since they were loaded.
    void SaveNewTexts();
    // Puts a freshly created window into the selected language: its caption and hint, and of every
    // component it owns the caption, hint, item texts and dialog title. Once per window instance.
    void TranslateForm(PublishedObject& form);

    // True under "STD" (or no language at all): windows stay untranslated and nothing is saved.
    bool IsUntranslated() const;

    std::int32_t FormCountAtLoad = 0;
    std::int32_t MessageCountAtLoad = 0;
    std::int64_t FormFileDate = -1;
    std::int64_t MessageFileDate = -1;
    const bool ReadOnly;
    StringList FormTranslations;
    StringList FormKeys;
    StringList MessageTranslations;
    StringList MessageKeys;
    std::string Language;
    bool ReportMode = false;

private:
    void TranslateProperty(PublishedObject& object, std::string_view name);
    void TranslateStringsProperty(PublishedObject& component, std::string_view name);
    void ClearDictionaries();
    // The shipped file's translation of the key, or nullptr when it does not hold the key.
    const std::string* ShippedTranslation(std::uint8_t kind, const std::string& key) const;

    // The files in use, named when the language was selected, so that saving at exit writes where
    // the texts came from even when the program file has been replaced meanwhile.
    std::string formFile_;
    std::string messageFile_;
    TextFileEncoding formFileEncoding_ = TextFileEncoding::Cp1252;
    TextFileEncoding messageFileEncoding_ = TextFileEncoding::Cp1252;
    // The shipped files' records, read only.
    StringList shippedFormKeys_;
    StringList shippedFormTranslations_;
    StringList shippedMessageKeys_;
    StringList shippedMessageTranslations_;
};

} // namespace barvik
