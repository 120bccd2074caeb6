// The language-file reader and writer: any bytes load; what the writer makes of the texts loads
// again to the same keys and translations (but for NUL characters, which the writer drops).
#include "FuzzCheck.h"
#include "translation/LanguageFile.h"

#include <algorithm>
#include <cstdint>

namespace {

// What the file should hold after writing: the writer drops NUL characters, and a key left empty
// is no record.
void WithoutNuls(barvik::StringList& keys, barvik::StringList& translations)
{
    barvik::StringList writtenKeys;
    barvik::StringList writtenTranslations;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::erase(keys[i], '\0');
        std::erase(translations[i], '\0');
        if (keys[i].empty())
            continue;
        writtenKeys.push_back(keys[i]);
        writtenTranslations.push_back(translations[i]);
    }
    keys = std::move(writtenKeys);
    translations = std::move(writtenTranslations);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace barvik;
    StringList keys;
    StringList translations;
    TextFileEncoding encoding =
        ParseLanguageFile(std::string_view(reinterpret_cast<const char*>(data), size), keys, translations);
    const TextFileEncoding read = encoding;
    const std::string written = LanguageFileBytes(keys, translations, encoding);

    StringList reloadedKeys;
    StringList reloadedTranslations;
    // A Windows-1252 file whose bytes are also valid UTF-8 is read as UTF-8, by design; such a file
    // may turn into one when the writer leaves out what made it invalid UTF-8 before.
    if (ParseLanguageFile(written, reloadedKeys, reloadedTranslations) != read)
        return 0;
    WithoutNuls(keys, translations);
    if (reloadedKeys != keys)
        fuzz::Broken("die Schlüssel ändern sich beim Schreiben und Laden");
    if (reloadedTranslations != translations)
        fuzz::Broken("die Übersetzungen ändern sich beim Schreiben und Laden");
    return 0;
}
