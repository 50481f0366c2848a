// A chart of one value of every race by turn, as inline SVG: the frame, the ticks, one group
// per race with its lines, its points and their titles, and for each race of the last turn a
// label beside its line's end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

struct PlottedPoint {
  size_t turnIndex = 0;  // points at adjacent indices of the chart's turns are joined
  int16_t turn = 0;
  int64_t value = 0;  // higher is drawn higher
  // The point's title on hover, "NAME, turn N: WHAT": the race's name at that turn, UTF-8, and
  // the value as the title names it.
  std::string_view name;
  std::string what;
};
struct PlottedSeries {
  int32_t race = 0;
  std::string_view label;  // UTF-8
  std::vector<PlottedPoint> points;
};
struct ValueTick {
  int64_t value = 0;
  std::string label;
};
struct LineChart {
  std::string id;     // the SVG's id, and the prefix of its markers' ids
  std::string label;  // UTF-8: the chart in one sentence, for a screen reader
  int16_t firstTurn = 0;
  int16_t lastTurn = 0;
  int64_t low = 0;  // the value axis, low at the bottom
  int64_t high = 0;
  std::vector<ValueTick> ticks;
  int32_t plotHeight = 0;
};

// Appends the chart to `out`. The chart's label, the titles and the races' labels are escaped
// here; the other strings are the caller's own ASCII. Every race's group is hidden from screen
// readers, whom the chart's label and a table of the figures serve.
void appendLineChartSvg(std::string& out, const LineChart& chart,
                        const std::vector<PlottedSeries>& series);

}  // namespace talmira::tools
