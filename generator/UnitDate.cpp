/*
 * Takes the date from the environment's fixed instant or, failing that, from the clock, and spells
 * it with a built-in month table, so no locale setting affects the text.
 */
#include "generator/UnitDate.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace velmora {

namespace {

// The seconds of a SOURCE_DATE_EPOCH value: decimal digits only, nothing else.
bool ParseEpoch(const char* text, std::time_t& seconds) {
    // An unset variable arrives here as null; like an empty one, it makes UnitDate use the clock.
    if (!text || !*text) return false;
    std::int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value stays small enough that the next multiplication by
        // ten cannot overflow 64 bits.
        if (value > 253402300799) return false;  // beyond 31 Dec 9999: no four-digit year
    }
    seconds = static_cast<std::time_t>(value);
    return true;
}

}  // namespace

TUnitDate UnitDate() {
    std::tm parts{};
    std::time_t seconds = 0;
    if (ParseEpoch(std::getenv("SOURCE_DATE_EPOCH"), seconds)) {
#ifdef _WIN32
        gmtime_s(&parts, &seconds);
#else
        gmtime_r(&seconds, &parts);
#endif
    } else {
        seconds = std::time(nullptr);
#ifdef _WIN32
        localtime_s(&parts, &seconds);
#else
        localtime_r(&seconds, &parts);
#endif
    }
    // tm counts years from 1900 and months from 0: 124 and 2 become March 2024.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::string FormatUnitDate(const TUnitDate& date) {
    static constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month out of range prints as Jan, keeping the index inside the table.
    const int month = date.Month >= 1 && date.Month <= 12 ? date.Month : 1;
    std::string text = std::to_string(date.Day);
    text += ' ';
    text += kMonths[month - 1];
    text += ' ';
    text += std::to_string(date.Year);
    return text;
}

}  // namespace velmora
