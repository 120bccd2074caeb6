/*
 * Implements the calendar's small settings objects so that OnChange fires only on a real change.
 * Setters pass through Store, or through a comparison in SetColor, and skip equal values. Assign
 * copies a same-class object's values wholesale after SameClass checks the type, and does not
 * announce it. Day and month names start from the format settings and are cut with LeftChars,
 * which counts UTF-8 characters rather than bytes. TValidDates keeps its entries in the order
 * added and matches them by whole day in a linear scan.
 */
#include "controls/LumoDtMisc.h"

#include "controls/CalendarDates.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"

namespace barvik {

void TGraphicsObject::Changed()
{
    if (OnChange)
        OnChange(*this);
}

template <typename Same>
const Same& TGraphicsObject::SameClass(const TGraphicsObject& source) const
{
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing
    // std::bad_cast, so the check below can throw this program's own Error.
    const auto* same = dynamic_cast<const Same*>(&source);
    if (same == nullptr)
        throw Error(std::string("Ungültige Typumwandlung: ") + source.ClassName() + " kann nicht an " + ClassName() +
                    " zugewiesen werden");
    return *same;
}

std::string LeftChars(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    // Each step takes one lead byte and then skips the bytes of the form 10xxxxxx that follow it,
    // so a two-byte character counts once; a count of 0 gives an empty text and a count past the
    // end gives the whole text.
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos; // continuation bytes of the same character
    }
    return std::string(text.substr(0, pos));
}

void TGraphicsObject::Store(std::string& slot, std::string value)
{
    // Setting the value a slot already holds fires nothing.
    if (value == slot)
        return;
    slot = std::move(value);
    Changed();
}

TDayName::TDayName()
{
    const auto& shortNames = FormatSettings().ShortDayNames; // Sunday first
    // ShortDayNames starts on Sunday, so weekday % 7 maps 1..6 to the same index and 7 to 0;
    // names_[6] gets Sunday's name.
    for (int weekday = 1; weekday <= 7; ++weekday)
        names_[static_cast<std::size_t>(weekday - 1)] = LeftChars(shortNames[static_cast<std::size_t>(weekday % 7)], kMaxLength);
}

void TDayName::SetName(int weekday, std::string_view name)
{
    // at() throws std::out_of_range for a weekday outside 1..7 before anything is stored; the name
    // is cut before the comparison, so a name whose first two characters are equal changes
    // nothing.
    Store(names_.at(static_cast<std::size_t>(weekday - 1)), LeftChars(name, kMaxLength));
}

// Replaces the array directly, bypassing Store, so no OnChange fires; SameClass throws before
// names_ is touched.
void TDayName::Assign(const TGraphicsObject& source) { names_ = SameClass<TDayName>(source).names_; }

TMonthName::TMonthName()
{
    const auto& longNames = FormatSettings().LongMonthNames;
    for (std::size_t i = 0; i < names_.size(); ++i)
        names_[i] = LeftChars(longNames[i], kMaxLength);
}

void TMonthName::SetName(int month, std::string_view name)
{
    Store(names_.at(static_cast<std::size_t>(month - 1)), LeftChars(name, kMaxLength));
}

void TMonthName::Assign(const TGraphicsObject& source) { names_ = SameClass<TMonthName>(source).names_; }

void TCalendarColors::SetColor(Role role, TColor color)
{
    // at() rejects a role outside the array before the write below, which can then index without a
    // check.
    if (colors_.at(role) == color)
        return;
    colors_[role] = color;
    Changed();
}

void TCalendarColors::Assign(const TGraphicsObject& source) { colors_ = SameClass<TCalendarColors>(source).colors_; }

void TValidDates::Add(TDateTime date)
{
    Add(FormatDateTime(FormatSettings().ShortDateFormat, DecodeDateTime(date)), date);
}

// Only the whole day is kept, so any time of day is dropped; duplicates are not rejected, and
// IndexOf finds the first of them.
void TValidDates::Add(std::string text, TDateTime date) { entries_.push_back({std::move(text), {WholeDay(date)}}); }

bool TValidDates::Contains(TDateTime date) const { return IndexOf(date) >= 0; }

int TValidDates::IndexOf(TDateTime date) const
{
    // The query is truncated the same way, so a date with a time of day still matches its entry.
    const TDateTime day = WholeDay(date);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Date.Value == day)
            return static_cast<int>(i);
    return -1;
}

} // namespace barvik
