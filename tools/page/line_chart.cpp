#include "page/line_chart.h"

#include "page/chart_scale.h"
#include "page/html_text.h"
#include "page/race_marks.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace talmira::tools {

namespace {

constexpr int64_t chartWidth = 540;
constexpr int64_t top = 12;
constexpr int64_t bottom = 38;        // the turn ticks and the axis' name
constexpr int64_t glyphWidth = 8;     // an average glyph of the 13-unit text, to leave room for it
constexpr int64_t labelGap = 15;      // the least distance between two labels' baselines
constexpr int64_t longestLabel = 24;  // in glyphs; a longer one ends in an ellipsis

int64_t glyphCount(const std::string& text) {
  // UTF-8: every byte that is not a continuation byte begins a character.
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The label as it fits the margin: a name longer than the host's 20 bytes can only come from an
// edited history, and shows in full in the titles and the legend.
std::string fittedLabel(const std::string& label) {
  if (glyphCount(label) <= longestLabel) return label;
  int64_t glyphs = 0;
  size_t cut = 0;
  for (; cut < label.size(); ++cut) {
    if ((static_cast<unsigned char>(label[cut]) & 0xC0) != 0x80 && ++glyphs == longestLabel) break;
  }
  return label.substr(0, cut) + "\xe2\x80\xa6";
}

std::string number(int64_t value) { return std::to_string(value); }

// The parts one after the other, with no string between them made and thrown away.
void append(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) out += part;
}

struct Frame {
  int64_t left = 0;
  int64_t right = 0;  // the plot's right edge; the labels stand beyond it
  int64_t plotBottom = 0;
};

Frame frameOf(const LineChart& chart, const std::vector<PlottedSeries>& series) {
  int64_t widestTick = 1;
  for (const ValueTick& tick : chart.ticks) {
    widestTick = std::max(widestTick, glyphCount(tick.label));
  }
  int64_t widestLabel = 1;
  for (const PlottedSeries& s : series) widestLabel = std::max(widestLabel, glyphCount(s.label));
  Frame frame;
  frame.left = widestTick * glyphWidth + 14;
  frame.right = chartWidth - 26 - std::min(widestLabel, longestLabel) * glyphWidth;
  frame.plotBottom = top + chart.plotHeight;
  return frame;
}

int64_t turnX(const LineChart& chart, const Frame& frame, int16_t turn) {
  if (chart.firstTurn == chart.lastTurn) return (frame.left + frame.right) / 2;
  return frame.left + scaled(turn, chart.firstTurn, chart.lastTurn, frame.right - frame.left);
}

int64_t valueY(const LineChart& chart, const Frame& frame, int64_t value) {
  return frame.plotBottom - scaled(value, chart.low, chart.high, chart.plotHeight);
}

std::string axes(const LineChart& chart, const Frame& frame) {
  std::string svg = "<g class=\"axis\">\n";
  for (const ValueTick& tick : chart.ticks) {
    const std::string y = number(valueY(chart, frame, tick.value));
    append(svg, {"<line class=\"grid\" x1=\"", number(frame.left), "\" y1=\"", y, "\" x2=\"",
                 number(frame.right), "\" y2=\"", y, "\"/><text x=\"", number(frame.left - 6),
                 "\" y=\"", number(valueY(chart, frame, tick.value) + 4), "\" text-anchor=\"end\">",
                 tick.label, "</text>\n"});
  }
  const int64_t span = int64_t{chart.lastTurn} - chart.firstTurn;
  const int64_t step = niceStep(std::max<int64_t>(span, 1), 6);
  const std::string tickTop = number(frame.plotBottom);
  const std::string tickBottom = number(frame.plotBottom + 5);
  for (int64_t turn : stepsBetween(chart.firstTurn, chart.lastTurn, step)) {
    const std::string x = number(turnX(chart, frame, static_cast<int16_t>(turn)));
    append(svg, {"<line x1=\"", x, "\" y1=\"", tickTop, "\" x2=\"", x, "\" y2=\"", tickBottom,
                 "\"/><text x=\"", x, "\" y=\"", number(frame.plotBottom + 18),
                 "\" text-anchor=\"middle\">", number(turn), "</text>\n"});
  }
  svg += "<line x1=\"" + number(frame.left) + "\" y1=\"" + tickTop + "\" x2=\"" +
         number(frame.right) + "\" y2=\"" + tickTop + "\"/><text x=\"" +
         number((frame.left + frame.right) / 2) + "\" y=\"" + number(frame.plotBottom + 34) +
         "\" text-anchor=\"middle\">Turn</text>\n</g>\n";
  return svg;
}

// Markers drawn smaller where the turns stand close, so that a line's points stay apart.
std::string markerDefinitions(const LineChart& chart, const Frame& frame,
                              const std::vector<PlottedSeries>& series) {
  const int64_t span = int64_t{chart.lastTurn} - chart.firstTurn;
  const int64_t spacing = span == 0 ? frame.right - frame.left : (frame.right - frame.left) / span;
  const std::string scale = spacing >= 14  ? ""
                            : spacing >= 7 ? " transform=\"scale(0.6)\""
                                           : " transform=\"scale(0.4)\"";
  std::string svg = "<defs>";
  for (const PlottedSeries& s : series) {
    append(svg, {"<path id=\"", chart.id, "-m", number(s.race), "\" d=\"", raceMarkerPath(s.race),
                 "\"", scale, "/>"});
  }
  return svg + "</defs>\n";
}

bool endsEarly(const LineChart& chart, const PlottedSeries& s) {
  return s.points.back().turn != chart.lastTurn;
}

// The baselines of the labels in the margin, of the races at the last turn: each at its last
// point, pushed apart to labelGap and kept within the plot's height.
std::vector<int64_t> labelPositions(const LineChart& chart, const Frame& frame,
                                    const std::vector<PlottedSeries>& series) {
  std::vector<size_t> order;
  std::vector<int64_t> wanted(series.size(), 0);
  for (size_t i = 0; i < series.size(); ++i) {
    if (series[i].points.empty() || endsEarly(chart, series[i])) continue;
    wanted[i] = valueY(chart, frame, series[i].points.back().value);
    order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return wanted[a] < wanted[b]; });
  std::vector<int64_t> placed = wanted;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0) placed[order[k]] = std::max(placed[order[k]], placed[order[k - 1]] + labelGap);
  }
  for (size_t k = order.size(); k-- > 0;) {
    const int64_t limit = k + 1 < order.size() ? placed[order[k + 1]] - labelGap : frame.plotBottom;
    placed[order[k]] = std::min(placed[order[k]], limit);
  }
  return placed;
}

std::string seriesGroup(const LineChart& chart, const Frame& frame, const PlottedSeries& s,
                        int64_t labelY) {
  std::string svg =
      "<g class=\"race " + raceColourClass(s.race) + "\" data-race=\"" + number(s.race) + "\">\n";
  // One polyline for each run of points at adjacent turns; a lone point is its marker alone.
  for (size_t begin = 0; begin < s.points.size();) {
    size_t end = begin + 1;
    while (end < s.points.size() && s.points[end].turnIndex == s.points[end - 1].turnIndex + 1) {
      ++end;
    }
    if (end - begin > 1) {
      svg += "<polyline points=\"";
      for (size_t i = begin; i < end; ++i) {
        if (i > begin) svg += ' ';
        append(svg, {number(turnX(chart, frame, s.points[i].turn)), ",",
                     number(valueY(chart, frame, s.points[i].value))});
      }
      svg += "\"/>\n";
    }
    begin = end;
  }
  const std::string href = "#" + chart.id + "-m" + number(s.race);
  for (const PlottedPoint& point : s.points) {
    append(svg, {"<use href=\"", href, "\" x=\"", number(turnX(chart, frame, point.turn)),
                 "\" y=\"", number(valueY(chart, frame, point.value)), "\"><title>",
                 escapeHtml(point.title), "</title></use>\n"});
  }
  // A race gone before the last turn is named in the legend: a label where its line ends would
  // stand among the lines and the labels of those that go on.
  if (endsEarly(chart, s)) return svg + "</g>\n";
  const int64_t labelX = frame.right + 12;
  svg += "<path class=\"key\" d=\"" + std::string(raceMarkerPath(s.race)) +
         "\" transform=\"translate(" + number(labelX) + ' ' + number(labelY) + ")\"/><text x=\"" +
         number(labelX + 10) + "\" y=\"" + number(labelY + 4) + "\">" +
         escapeHtml(fittedLabel(s.label)) + "</text>\n</g>\n";
  return svg;
}

}  // namespace

std::string lineChartSvg(const LineChart& chart, const std::vector<PlottedSeries>& series) {
  const Frame frame = frameOf(chart, series);
  const int64_t height = frame.plotBottom + bottom;
  std::string svg = "<svg id=\"" + chart.id + "\" class=\"chart\" viewBox=\"0 0 " +
                    number(chartWidth) + ' ' + number(height) + "\" role=\"img\" aria-label=\"" +
                    chart.label + "\">\n" + markerDefinitions(chart, frame, series) +
                    axes(chart, frame);
  const std::vector<int64_t> labels = labelPositions(chart, frame, series);
  for (size_t i = 0; i < series.size(); ++i) {
    if (!series[i].points.empty()) svg += seriesGroup(chart, frame, series[i], labels[i]);
  }
  return svg + "</svg>\n";
}

}  // namespace talmira::tools
