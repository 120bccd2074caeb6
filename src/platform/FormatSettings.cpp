/*
 * Builds the program's TFormatSettings from the user's locale. Date and time patterns from
 * nl_langinfo are translated from strftime fields into the program's pattern letters, and the date
 * and time separators are taken from the translated patterns. Number, currency, day and month
 * strings are copied directly. FormatSettings keeps one instance for the whole process, built on
 * first use. ForceGermanFormats changes that instance in place, so every later reader sees the
 * German values.
 */
#include "platform/FormatSettings.h"

#include <cctype>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace barvik {
namespace {

// Turns a strftime pattern such as "%d.%m.%Y" or "%H:%M:%S" into the program's own pattern form.
std::string ProgramPattern(const std::string& strftimePattern)
{
    std::string out;
    for (std::size_t i = 0; i < strftimePattern.size(); ++i) {
        // Plain characters, and a "%" at the very end, are copied unchanged.
        if (strftimePattern[i] != '%' || i + 1 == strftimePattern.size()) {
            out += strftimePattern[i];
            continue;
        }
        char field = strftimePattern[++i];
        // The E and O modifiers (and "-") are skipped, so the letter after them picks the field.
        if (field == 'E' || field == 'O' || field == '-') // modifiers
            field = i + 1 < strftimePattern.size() ? strftimePattern[++i] : field;
        switch (field) {
        case 'd': case 'e': out += "dd"; break;
        case 'm': out += "MM"; break;
        case 'y': out += "yy"; break;
        case 'Y': out += "yyyy"; break;
        case 'H': case 'I': out += "hh"; break;
        case 'M': out += "nn"; break;
        case 'S': out += "ss"; break;
        case 'p': out += "AM/PM"; break;
        case 'D': out += "MM/dd/yy"; break;
        case 'T': out += "hh:nn:ss"; break;
        case 'R': out += "hh:nn"; break;
        // Fields with no program equivalent, such as "%A", are dropped from the result.
        default: break;
        }
    }
    return out;
}

// The first character between two fields of a pattern, e.g. "." of "dd.MM.yyyy".
std::string SeparatorOf(const std::string& pattern, const std::string& fallback)
{
    // This finds the first character that is neither a letter nor a space. "hh:nn:ss AM/PM" gives
    // ":", and a pattern made only of letters and spaces gives the fallback.
    for (const char c : pattern)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ')
            return std::string(1, c);
    return fallback;
}

std::string WithoutSeconds(const std::string& longTime)
{
    const std::size_t seconds = longTime.find("ss");
    if (seconds == std::string::npos || seconds == 0)
        return longTime;
    std::string shorter = longTime;
    // This removes "ss" and the separator in front of it: "hh:nn:ss" becomes "hh:nn". A pattern
    // that starts with "ss" has no separator before it and is returned unchanged.
    shorter.erase(seconds - 1, 3);
    return shorter;
}

} // namespace

TFormatSettings FormatSettingsFromLocale()
{
    // The empty name takes the locale from the environment. When that cannot be built, the "C"
    // locale is used.
    locale_t locale = newlocale(LC_ALL_MASK, "", nullptr);
    if (locale == nullptr)
        locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const auto info = [locale](nl_item item) { return std::string(nl_langinfo_l(item, locale)); };

    TFormatSettings s;
    s.ShortDateFormat = ProgramPattern(info(D_FMT));
    s.LongTimeFormat = ProgramPattern(info(T_FMT));
    s.ShortTimeFormat = WithoutSeconds(s.LongTimeFormat);
    s.DateSeparator = SeparatorOf(s.ShortDateFormat, "/");
    s.TimeSeparator = SeparatorOf(s.LongTimeFormat, ":");
    s.DecimalSeparator = info(RADIXCHAR);
    s.ThousandSeparator = info(THOUSEP);
    s.CurrencyString = info(CRNCYSTR);
    // nl_langinfo marks the currency symbol's position with a leading "-" (before the value), "+"
    // (after it) or "." (in place of the radix character). The mark is removed so that only the
    // symbol remains.
    if (!s.CurrencyString.empty() && (s.CurrencyString[0] == '-' || s.CurrencyString[0] == '+' ||
                                      s.CurrencyString[0] == '.'))
        s.CurrencyString.erase(0, 1);
    for (int i = 0; i < 7; ++i)
        s.ShortDayNames[static_cast<std::size_t>(i)] = info(static_cast<nl_item>(ABDAY_1 + i));
    for (int i = 0; i < 12; ++i)
        s.LongMonthNames[static_cast<std::size_t>(i)] = info(static_cast<nl_item>(MON_1 + i));
    // The locale is freed only after every string has been copied, because the pointers
    // nl_langinfo_l returns belong to that locale.
    freelocale(locale);
    return s;
}

TFormatSettings& FormatSettings()
{
    // The static is built once, on the first call, and every caller shares it.
    static TFormatSettings settings = FormatSettingsFromLocale();
    return settings;
}

void ForceGermanFormats()
{
    TFormatSettings& s = FormatSettings();
    s.DateSeparator = ".";
    s.TimeSeparator = ":";
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
    s.ShortDateFormat = "dd.MM.yyyy";
    s.ShortTimeFormat = "hh:nn:ss";
    s.CurrencyString = "€";
}

} // namespace barvik
