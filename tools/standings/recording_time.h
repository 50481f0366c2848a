// When a turn is recorded, as the history writes it: UTC to the second, "2027-01-01T13:05:00Z".
// SOURCE_DATE_EPOCH, where it is set and not empty, stands for the clock (the reproducible-builds
// convention), so that a test or a comparison of two systems gets the same bytes: seconds since
// 1970-01-01T00:00:00Z in decimal digits, up to the last second of the year 9999.
#pragma once

#include <cstdint>
#include <string>

namespace talmira::tools {

// The time of this recording; false with SOURCE_DATE_EPOCH's value where it is no such count.
bool recordingTime(std::string& time, std::string& wrongEpoch);

// Seconds since 1970-01-01T00:00:00Z as UTC text, by integer arithmetic alone.
std::string utcTimeText(std::int64_t seconds);

}  // namespace talmira::tools
