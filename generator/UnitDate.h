// The date that a generated unit's header carries.
#pragma once

#include <string>

namespace velmora {

struct TUnitDate {
    int Year = 1970;
    int Month = 1;  // 1 to 12
    int Day = 1;    // 1 to 31
};

// Today's local date; when the environment variable SOURCE_DATE_EPOCH holds a number
// of seconds since 1 January 1970, that instant's date in UTC instead, so that a
// build or a test gets the same unit every time.
TUnitDate UnitDate();

// "d mmm yyyy": the day without a leading zero, the English three-letter month name
// whatever the locale, the four-digit year ("5 Mar 2024").
std::string FormatUnitDate(const TUnitDate& date);

}  // namespace velmora
