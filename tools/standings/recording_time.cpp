/*
 * Picks a count of seconds from the environment or the system clock and writes it as UTC text.
 * Both sources go through the same calendar arithmetic, and a given count is range-checked before
 * it gets there.
 */
#include "standings/recording_time.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace talmira::tools {

namespace {

// 9999-12-31T23:59:59Z, the last time that four digits of a year can write.
constexpr std::int64_t lastSecond = 253402300799;

// Holds for 0 to 99 only.
std::string twoDigits(std::int64_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::string utcTimeText(std::int64_t seconds) {
  constexpr std::int64_t day = 86400;
  std::int64_t days = seconds / day;
  std::int64_t inDay = seconds % day;
  // Division truncates toward zero, so -1 second gives day 0 and remainder -1; this makes it day
  // -1, second 86399.
  if (inDay < 0) {
    inDay += day;
    --days;
  }
  // The civil date of a count of days, in eras of 400 years from 0000-03-01, so that a leap day
  // ends its year.
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t ofEra = shifted - era * 146097;
  // Takes out the leap days before dividing by 365: day 1460, a 29 February, gives 1459 / 365 = 3,
  // still the fourth year.
  const std::int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
  const std::int64_t ofYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and each five from March span 153 days: day 31 gives 157 / 153 =
  // 1, April, and below 31 - 155 / 5 + 1 = 1.
  const std::int64_t fromMarch = (5 * ofYear + 2) / 153;
  const std::int64_t dayOfMonth = ofYear - (153 * fromMarch + 2) / 5 + 1;
  const std::int64_t month = fromMarch < 10 ? fromMarch + 3 : fromMarch - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  std::string year4 = std::to_string(year);
  year4.insert(0, year4.size() < 4 ? 4 - year4.size() : 0, '0');
  return year4 + "-" + twoDigits(month) + "-" + twoDigits(dayOfMonth) + "T" +
         twoDigits(inDay / 3600) + ":" + twoDigits(inDay / 60 % 60) + ":" + twoDigits(inDay % 60) +
         "Z";
}

bool recordingTime(std::string& time, std::string& wrongEpoch) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    time = utcTimeText(now.time_since_epoch().count());
    return true;
  }
  const std::string_view given = epoch;
  std::int64_t seconds = 0;
  for (const char c : given) {
    // Testing the bound before each multiplication keeps a long digit string from overflowing; the
    // last digit's result is tested after the loop.
    if (c < '0' || c > '9' || seconds > lastSecond) {
      wrongEpoch = given;
      return false;
    }
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds > lastSecond) {
    wrongEpoch = given;
    return false;
  }
  time = utcTimeText(seconds);
  return true;
}

}  // namespace talmira::tools
