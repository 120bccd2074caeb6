#pragma once

#include "platform/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The small objects behind the month calendar's DayNames, MonthNames and Colors, and its list of
// valid dates. They need no widget, so the calendar's rules and their tests stay free of Qt.
namespace barvik {

// A colour as settings files store it: $00BBGGRR, so 255 is red.
using TColor = std::uint32_t;

// An object whose every effective change is announced through OnChange.
class TGraphicsObject {
public:
    virtual ~TGraphicsObject() = default;
    // Copies all values of an object of the same class, without OnChange. Any other class throws
    // Error and leaves this object as it was.
    virtual void Assign(const TGraphicsObject& source) = 0;
    virtual const char* ClassName() const = 0;

    std::function<void(TGraphicsObject& sender)> OnChange;

protected:
    void Changed();
    // Stores the value and calls Changed, unless the slot holds it already.
    void Store(std::string& slot, std::string value);
    // Throws unless source is of the same class as this object.
    template <typename Same>
    const Same& SameClass(const TGraphicsObject& source) const;
};

// The first count characters of a UTF-8 text.
std::string LeftChars(std::string_view text, std::size_t count);

// Two-character day names, indexed 1 = Monday ... 7 = Sunday; from the regional settings at creation.
class TDayName : public TGraphicsObject {
public:
    static constexpr std::size_t kMaxLength = 2;
    TDayName();
    const std::string& Name(int weekday) const { return names_.at(static_cast<std::size_t>(weekday - 1)); }
    // Cut to two characters; an equal name changes nothing.
    void SetName(int weekday, std::string_view name);
    void Assign(const TGraphicsObject& source) override;
    const char* ClassName() const override { return "TDayName"; }

private:
    std::array<std::string, 7> names_;
};

// Month names of at most 15 characters, indexed 1 = January ... 12 = December; from the regional
// settings at creation.
class TMonthName : public TGraphicsObject {
public:
    static constexpr std::size_t kMaxLength = 15;
    TMonthName();
    const std::string& Name(int month) const { return names_.at(static_cast<std::size_t>(month - 1)); }
    void SetName(int month, std::string_view name);
    void Assign(const TGraphicsObject& source) override;
    const char* ClassName() const override { return "TMonthName"; }

private:
    std::array<std::string, 12> names_;
};

// The calendar's text and arrow colours.
class TCalendarColors : public TGraphicsObject {
public:
    enum Role { ColorArrow, ColorDates, ColorWeekEnd, ColorTitle, ColorValid };
    TColor Color(Role role) const { return colors_.at(role); }
    void SetColor(Role role, TColor color);
    void Assign(const TGraphicsObject& source) override;
    const char* ClassName() const override { return "TCalendarColors"; }

private:
    std::array<TColor, 5> colors_{0x000000, 0x000000, 0x0000FF, 0x800000, 0xFF0000};
};

// The date of one entry of the valid-date list.
struct tDateObject {
    TDateTime Value = 0;
};

// The dates a calendar with OnlyValidDates lets the user pick, in the order they were added. Each
// entry keeps its text (a date in the short date format) and its date; the list owns both.
class TValidDates {
public:
    struct Entry {
        std::string Text;
        tDateObject Date;
    };
    // The text is the date in the process's short date format.
    void Add(TDateTime date);
    void Add(std::string text, TDateTime date);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    // Some entry holds this day.
    bool Contains(TDateTime date) const;
    // Position of the first entry holding this day, -1 when there is none.
    int IndexOf(TDateTime date) const;

private:
    std::vector<Entry> entries_;
};

} // namespace barvik
