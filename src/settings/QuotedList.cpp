/*
 * Splits ";"-separated text into fields. TakeListField cuts one raw field, quotes included, off
 * the front. UnquoteField removes the quotes. SplitQuotedList repeats both until the text is used
 * up.
 */
#include "settings/QuotedList.h"

namespace barvik {

std::string TakeListField(std::string& text)
{
    std::string field;
    bool quoted = false;
    std::size_t next = 0;
    for (; next < text.size(); ++next) {
        const char c = text[next];
        if (c == '"') {
            // Each quote flips the state and is kept, so a doubled quote toggles twice and
            // survives for UnquoteField.
            quoted = !quoted;
            field += c;
        } else if (quoted) {
            field += c;
        } else if (c == ';') {
            // The separator is consumed: "a;b" returns "a" and leaves "b". "a;" leaves nothing, so
            // no empty last field follows.
            ++next;
            break;
        } else if (c != '\r' && c != '\n') {
            field += c;
        }
    }
    text.erase(0, next);
    return field;
}

std::string UnquoteField(const std::string& field)
{
    if (field.empty() || field.front() != '"' || field.back() != '"')
        return field;
    // A lone `"` is both its first and last character, so its inner text is empty.
    const std::string inner = field.size() == 1 ? "" : field.substr(1, field.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i; // a doubled quote stands for one
        // For example, "x\ny" becomes "x\r\ny".
        if (inner[i] == '\n')
            text += '\r';
        text += inner[i];
    }
    return text;
}

void SplitQuotedList(const std::string& text, StringList& list)
{
    list.clear();
    std::string rest = text;
    while (!rest.empty())
        list.push_back(UnquoteField(TakeListField(rest)));
}

} // namespace barvik
