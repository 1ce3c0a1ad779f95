/*
 * Converts between date text and seconds by way of a day count. parse checks the fixed positions
 * from left to right, turns the date into days with daysFromCivil and adds the clock and fraction.
 * format goes the other way, splitting the seconds into days and a time within the day, then
 * calling civilFromDays. The two calendar helpers are inverses and share the same 400-year eras of
 * 146097 days, counted from 1 March.
 */
#include "Platform/PlistDateText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace veltrane {

namespace {

    bool isDigit(char character)
    {
        return character >= '0' && character <= '9';
    }

    // The two digits at `at`, or -1.
    int twoDigits(std::string_view text, std::size_t at)
    {
        if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1]))
            return -1;
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    }

    bool isLeapYear(std::int64_t year)
    {
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    int daysInMonth(std::int64_t year, int month)
    {
        static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // The month must be 1 to 12, as it indexes the table; parse tests that earlier in the same
        // condition.
        return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
    }

    // Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
    std::int64_t daysFromCivil(std::int64_t year, int month, int day)
    {
        // January and February count as the end of the year before, which puts the leap day last
        // in the year.
        year -= month <= 2;
        const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
        const std::int64_t yearOfEra = year - era * 400;
        // Months are numbered from March as 0, and (153 * m + 2) / 5 gives the days before month
        // m. For 1970-01-01 the year is 1969, the era 4 and the year of the era 369; day of year
        // 306 makes day of era 135080, and 584388 + 135080 - 719468 is 0.
        const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 719468;
    }

    void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day)
    {
        days += 719468;
        // Division truncates toward zero, so negative days are shifted first to round down to the
        // era that contains them.
        const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
        const std::int64_t dayOfEra = days - era * 146097;
        // The corrections take out the leap days before dividing by 365, so the last day of a leap
        // year does not spill into the next year.
        const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
        day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
        month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
        year = yearOfEra + era * 400 + (month <= 2);
    }

    // ".ddd" before the Z: the fraction of a second, or nothing when it is malformed.
    std::optional<double> fractionOf(std::string_view text)
    {
        if (text.empty())
            return 0.0;
        if (text.size() < 2 || text.front() != '.')
            return std::nullopt;
        double fraction = 0, scale = 0.1;
        for (char digit : text.substr(1)) {
            if (!isDigit(digit))
                return std::nullopt;
            fraction += (digit - '0') * scale;
            scale /= 10;
        }
        return fraction;
    }

} // namespace

std::optional<double> PlistDateText::parse(std::string_view text)
{
    // The shortest form, "YYYY-MM-DDZ", has 11 characters; this also makes the fixed indexes below
    // valid.
    if (text.size() < 11 || text.back() != 'Z')
        return std::nullopt;
    text.remove_suffix(1);
    int century = twoDigits(text, 0), yearInCentury = twoDigits(text, 2);
    if (century < 0 || yearInCentury < 0 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int year = century * 100 + yearInCentury, month = twoDigits(text, 5), day = twoDigits(text, 8);
    // A malformed month or day arrives as -1 and fails the lower bounds here.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    // Hour, minute and second each come only after the one before.
    int clock[3] = { 0, 0, 0 };
    // Each part read moves this on by 3, through 13 and 16 to 19, so 19 means the seconds were
    // read. "2024-05-01T10:30Z" stops at 16, the end of the text, and is accepted; leftover
    // characters anywhere else are refused.
    std::size_t at = 10;
    static constexpr char separators[] = { 'T', ':', ':' };
    for (int part = 0; part < 3 && at < text.size() && text[at] == separators[part]; ++part) {
        clock[part] = twoDigits(text, at + 1);
        if (clock[part] < 0)
            return std::nullopt;
        at += 3;
    }
    // A fraction only after the seconds.
    auto fraction = at == 19 ? fractionOf(text.substr(at)) : (at == text.size() ? std::optional(0.0) : std::nullopt);
    if (!fraction || clock[0] > 23 || clock[1] > 59 || clock[2] > 59)
        return std::nullopt;
    auto whole = daysFromCivil(year, month, day) * 86400 + clock[0] * 3600 + clock[1] * 60 + clock[2];
    return static_cast<double>(whole) + *fraction;
}

std::string PlistDateText::format(double secondsSince1970)
{
    // NaN is handled apart and the rest clamped because converting a double outside the integer's
    // range is undefined.
    double clamped = std::isnan(secondsSince1970) ? 0 : std::clamp(std::floor(secondsSince1970), earliest, latest);
    auto seconds = static_cast<std::int64_t>(clamped);
    // Days round down, so times before 1970 keep a positive time of day: -1 second is day -1 with
    // 86399 seconds in it, or 1969-12-31T23:59:59Z.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    std::int64_t inDay = seconds - days * 86400;
    std::int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(year), month, day,
        static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

} // namespace veltrane
