/*
 * Reads and edits name=value entries of a StringList, splitting each at its first '=' and matching
 * names with SameText. Lookups scan from the front, so with duplicate names only the first counts.
 */
#include "platform/NameValueList.h"

#include "platform/TextCompare.h"

namespace barvik {

std::string NamePart(std::string_view entry) { return std::string(entry.substr(0, entry.find('='))); }

std::string ValuePart(std::string_view entry)
{
    const std::size_t sign = entry.find('=');
    // A value may itself contain '=': for "a=b=c" the value is "b=c".
    return sign == std::string_view::npos ? "" : std::string(entry.substr(sign + 1));
}

int IndexOfName(const StringList& list, std::string_view name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (SameText(NamePart(list[i]), name))
            return static_cast<int>(i);
    return -1;
}

std::string ValueOfName(const StringList& list, std::string_view name)
{
    const int index = IndexOfName(list, name);
    return index < 0 ? "" : ValuePart(list[index]);
}

void SetNameValue(StringList& list, const std::string& name, const std::string& value)
{
    const int index = IndexOfName(list, name);
    if (index < 0)
        list.push_back(name + "=" + value);
    else
        list[index] = name + "=" + value;
}

} // namespace barvik
