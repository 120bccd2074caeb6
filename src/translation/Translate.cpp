/*
 * Keeps two dictionaries per language, one for form texts and one for message texts. Each is made
 * of the data directory's lists plus a shipped file's lists, which are only read. SetLanguage must
 * run first: it clears and loads every list and records the sizes of the own lists. LookupText
 * appends unknown keys to the own lists, and SaveNewTexts writes them back only when the lists
 * grew past the recorded sizes. In report mode the report file serves as the form dictionary, and
 * the message dictionary stays empty.
 */
#include "translation/Translate.h"

#include "platform/FileLookup.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCompare.h"
#include "translation/LanguageFile.h"
#include "translation/TextForms.h"

#include <algorithm>

namespace barvik {
namespace {

constexpr const char* kNoTranslation = "STD";

std::size_t CountLeadingBlanks(const std::string& text)
{
    // Counts spaces only; a text made only of spaces counts in full.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? text.size() : first;
}

std::size_t CountTrailingBlanks(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? text.size() : text.size() - 1 - last;
}

// The translation of the key in the lists, or nullptr when they do not hold the key.
const std::string* FindTranslation(const StringList& keys, const StringList& translations, const std::string& key)
{
    // The first key that SameText matches wins, and translations is read at the same position.
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, key); });
    return found == keys.end() ? nullptr : &translations[static_cast<std::size_t>(found - keys.begin())];
}

// The records of the shipped file named like the data directory's file; a shipped file that is
// missing or cannot be read only leaves its texts untranslated.
void LoadShippedFile(const std::string& dataFile, StringList& keys, StringList& translations)
{
    const std::string shippedDirectory = ShippedDirectory();
    if (shippedDirectory.empty())
        return;
    std::int64_t date = 0;
    TextFileEncoding encoding = TextFileEncoding::Cp1252;
    try {
        // The file is loaded read-only, so a missing shipped file is not created; it only yields
        // no records.
        LoadLanguageFile(FindFileIgnoringCase(shippedDirectory + ExtractFileName(dataFile)), true, keys, translations,
                         date, encoding);
    } catch (...) {
        // Records appended before a failure are dropped too, so a shipped dictionary is loaded
        // either whole or not at all.
        keys.clear();
        translations.clear();
    }
}

} // namespace

tTranslate::tTranslate(bool readOnly) : ReadOnly(readOnly) {}

bool tTranslate::IsUntranslated() const { return Language.empty() || Language == kNoTranslation; }

void tTranslate::ClearDictionaries()
{
    FormKeys.clear();
    FormTranslations.clear();
    MessageKeys.clear();
    MessageTranslations.clear();
    shippedFormKeys_.clear();
    shippedFormTranslations_.clear();
    shippedMessageKeys_.clear();
    shippedMessageTranslations_.clear();
}

const std::string* tTranslate::ShippedTranslation(std::uint8_t kind, const std::string& key) const
{
    // Every kind other than the form dictionary reads the message lists.
    return kind == kFormDictionary ? FindTranslation(shippedFormKeys_, shippedFormTranslations_, key)
                                   : FindTranslation(shippedMessageKeys_, shippedMessageTranslations_, key);
}

std::string tTranslate::SetLanguage(const std::string& code, bool reportMode)
{
    // A language code names files beside the program: a code that could name anything else
    // ("../x", "/etc/...") is no language.
    const bool isName = std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    // An empty or rejected code becomes "STD"; "STD" itself passes the check and means no
    // translation too.
    Language = code.empty() || !isName ? kNoTranslation : code;
    ReportMode = reportMode;
    // The lists are cleared before loading because LoadLanguageFile appends to them.
    ClearDictionaries();
    if (!IsUntranslated()) {
        formFile_ = FindFileIgnoringCase(ReportMode ? ReportLanguageFileName(Language) : FormLanguageFileName(Language));
        messageFile_ = FindFileIgnoringCase(MessageLanguageFileName(Language));
        try {
            LoadLanguageFile(formFile_, ReadOnly, FormKeys, FormTranslations, FormFileDate, formFileEncoding_);
            if (!ReportMode)
                LoadLanguageFile(messageFile_, ReadOnly, MessageKeys, MessageTranslations, MessageFileDate,
                                 messageFileEncoding_);
        } catch (...) {
            // Translation never stops the program: without its files it shows the German texts.
            Language = kNoTranslation;
            ClearDictionaries();
        }
    }
    // This is checked again because a failed load above has switched to "STD"; shipped files are
    // read only for a language whose own files loaded.
    if (!IsUntranslated()) {
        LoadShippedFile(formFile_, shippedFormKeys_, shippedFormTranslations_);
        if (!ReportMode)
            LoadShippedFile(messageFile_, shippedMessageKeys_, shippedMessageTranslations_);
    }
    // The sizes are taken after loading (0 when untranslated), so SaveNewTexts writes only when
    // lookups have added keys.
    FormCountAtLoad = static_cast<std::int32_t>(FormKeys.size());
    MessageCountAtLoad = static_cast<std::int32_t>(MessageKeys.size());
    return Language;
}

bool tTranslate::LookupText(std::string& text, std::uint8_t kind)
{
    if (ReportMode)
        kind = kFormDictionary;
    if (!IsTranslatable(text))
        return false;
    StringList* keys = nullptr;
    StringList* translations = nullptr;
    if (kind == kFormDictionary) {
        keys = &FormKeys;
        translations = &FormTranslations;
    } else if (kind == kMessageDictionary) {
        keys = &MessageKeys;
        translations = &MessageTranslations;
    } else {
        return false;
    }

    const std::string key = EncodeLineBreaks(Trim(text));
    const std::string* own = FindTranslation(*keys, *translations, key);
    const std::string* shipped = ShippedTranslation(kind, key);
    // The key is recorded with an empty translation, so a later lookup finds it and does not add
    // it twice. Keys that the shipped file holds are never recorded.
    if (own == nullptr && shipped == nullptr) {
        keys->push_back(key);
        translations->emplace_back();
        return false;
    }
    // A filled own translation wins; an empty or missing one gives way to the shipped one. With no
    // shipped record, the empty own translation is taken and nothing is applied.
    const std::string& translation = own != nullptr && !own->empty() ? *own : shipped != nullptr ? *shipped : *own;
    if (translation.empty())
        return false;
    // The spaces trimmed from the key are put back: "  Name " translated as "Nom" becomes "  Nom
    // ".
    text = std::string(CountLeadingBlanks(text), ' ') + DecodeLineBreaks(translation) +
           std::string(CountTrailingBlanks(text), ' ');
    return true;
}

std::string tTranslate::TranslateText(const std::string& text, std::uint8_t kind, const std::string& second)
{
    if (text.empty())
        return text;
    if (second.empty()) {
        std::string result = text;
        LookupText(result, kind);
        return result;
    }
    std::string result = second;
    LookupText(result, kind);
    // When the lookup leaves second unchanged, text is returned as the fallback; a translation
    // equal to second also gives text.
    return result == second ? text : result;
}

void tTranslate::SaveNewTexts()
{
    if (IsUntranslated() || ReadOnly)
        return;
    // WriteLanguageFile still refuses when the file changed since loading or when writing would
    // lose translations.
    if (FormKeys.size() > static_cast<std::size_t>(FormCountAtLoad))
        WriteLanguageFile(formFile_, FormKeys, FormTranslations, FormFileDate, formFileEncoding_);
    if (MessageKeys.size() > static_cast<std::size_t>(MessageCountAtLoad) && !ReportMode)
        WriteLanguageFile(messageFile_, MessageKeys, MessageTranslations, MessageFileDate, messageFileEncoding_);
}

} // namespace barvik
