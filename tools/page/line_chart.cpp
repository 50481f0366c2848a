#include "page/line_chart.h"

#include "page/chart_scale.h"
#include "page/chart_text.h"
#include "page/html_text.h"
#include "page/race_marks.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace talmira::tools {

namespace {

// The style sheet draws the chart at the content's width, and no narrower than a width at which
// this text stays 11 CSS px high: the units of the viewBox are about CSS px on a desktop.
constexpr int64_t chartWidth = 720;
constexpr int64_t textSize = 13;  // the style sheet's font-size of the charts' text
constexpr int64_t top = 12;
constexpr int64_t bottom = 38;        // the turn ticks and the axis' name
constexpr int64_t labelGap = 15;      // the least distance between two labels' baselines
constexpr int64_t widestLabel = 208;  // a longer label ends in an ellipsis
// A label's y is its key's centre, its text's baseline 4 below: the text rises some 12 above
// the baseline and falls some 4 below it.
constexpr int64_t highestLabel = 12;  // the least y of a label
constexpr int64_t labelBelow = 8;     // from a label's y to the foot of its text

// A number's decimal digits, "-" before a negative one, appended with no string made for them.
void appendNumber(std::string& out, int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

// The parts one after the other, with no string between them made and thrown away: a text is
// appended as it is, a number as its digits.
struct Part {
  Part(std::string_view part) : text(part) {}             // NOLINT(google-explicit-constructor)
  Part(const char* part) : text(part) {}                  // NOLINT(google-explicit-constructor)
  Part(const std::string& part) : text(part) {}           // NOLINT(google-explicit-constructor)
  Part(int64_t value) : number(value), isNumber(true) {}  // NOLINT(google-explicit-constructor)
  std::string_view text;
  int64_t number = 0;
  bool isNumber = false;
};

void append(std::string& out, std::initializer_list<Part> parts) {
  for (const Part& part : parts) {
    if (part.isNumber) {
      appendNumber(out, part.number);
    } else {
      out += part.text;
    }
  }
}

struct Frame {
  int64_t left = 0;
  int64_t right = 0;  // the plot's right edge; the labels stand beyond it
  int64_t plotBottom = 0;
};

Frame frameOf(const LineChart& chart, const std::vector<PlottedSeries>& series) {
  int64_t widestTick = 1;
  for (const ValueTick& tick : chart.ticks) {
    widestTick = std::max(widestTick, textWidth(tick.label, textSize));
  }
  int64_t labels = 1;
  for (const PlottedSeries& s : series) {
    labels = std::max(labels, std::min(widestLabel, textWidth(s.label, textSize)));
  }
  Frame frame;
  frame.left = widestTick + 14;
  frame.right = chartWidth - 26 - labels;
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

void appendAxes(std::string& svg, const LineChart& chart, const Frame& frame) {
  svg += "<g class=\"axis\" aria-hidden=\"true\">\n";
  for (const ValueTick& tick : chart.ticks) {
    const int64_t y = valueY(chart, frame, tick.value);
    append(svg, {"<line class=\"grid\" x1=\"", frame.left, "\" y1=\"", y, "\" x2=\"", frame.right,
                 "\" y2=\"", y, "\"/><text x=\"", frame.left - 6, "\" y=\"", y + 4,
                 "\" text-anchor=\"end\">", tick.label, "</text>\n"});
  }
  const int64_t span = int64_t{chart.lastTurn} - chart.firstTurn;
  const int64_t step = niceStep(std::max<int64_t>(span, 1), 6);
  for (int64_t turn : stepsBetween(chart.firstTurn, chart.lastTurn, step)) {
    const int64_t x = turnX(chart, frame, static_cast<int16_t>(turn));
    append(svg, {"<line x1=\"", x, "\" y1=\"", frame.plotBottom, "\" x2=\"", x, "\" y2=\"",
                 frame.plotBottom + 5, "\"/><text x=\"", x, "\" y=\"", frame.plotBottom + 18,
                 "\" text-anchor=\"middle\">", turn, "</text>\n"});
  }
  append(svg, {"<line x1=\"", frame.left, "\" y1=\"", frame.plotBottom, "\" x2=\"", frame.right,
               "\" y2=\"", frame.plotBottom, "\"/><text x=\"", (frame.left + frame.right) / 2,
               "\" y=\"", frame.plotBottom + 34, "\" text-anchor=\"middle\">Turn</text>\n</g>\n"});
}

// Markers drawn smaller where the turns stand close, so that a line's points stay apart.
void appendMarkerDefinitions(std::string& svg, const LineChart& chart, const Frame& frame,
                             const std::vector<PlottedSeries>& series) {
  const int64_t span = int64_t{chart.lastTurn} - chart.firstTurn;
  const int64_t spacing = span == 0 ? frame.right - frame.left : (frame.right - frame.left) / span;
  const std::string scale = spacing >= 14  ? ""
                            : spacing >= 7 ? " transform=\"scale(0.6)\""
                                           : " transform=\"scale(0.4)\"";
  svg += "<defs>";
  for (const PlottedSeries& s : series) {
    append(svg, {"<path id=\"", chart.id, "-m", int64_t{s.race}, "\" d=\"", raceMarkerPath(s.race),
                 "\"", scale, "/>"});
  }
  svg += "</defs>\n";
}

bool endsEarly(const LineChart& chart, const PlottedSeries& s) {
  return s.points.back().turn != chart.lastTurn;
}

struct LabelPlaces {
  std::vector<int64_t> y;  // by series; the labels' y, about their text's middle
  int64_t lowest = 0;      // the greatest y that a label may take
};

// The labels in the margin, of the races at the last turn: in the order of their last values,
// the highest on top and equal values in slot order (their points may round to one pixel), each
// at its last point where it can be, pushed apart to labelGap, and all within the chart, which
// grows below the plot where they are too many for its height.
LabelPlaces labelPlaces(const LineChart& chart, const Frame& frame,
                        const std::vector<PlottedSeries>& series) {
  std::vector<size_t> order;
  LabelPlaces places{std::vector<int64_t>(series.size(), 0), frame.plotBottom};
  std::vector<int64_t>& placed = places.y;
  for (size_t i = 0; i < series.size(); ++i) {
    if (series[i].points.empty() || endsEarly(chart, series[i])) continue;
    placed[i] = valueY(chart, frame, series[i].points.back().value);
    order.push_back(i);
  }
  if (order.empty()) return places;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return series[a].points.back().value > series[b].points.back().value;
  });
  places.lowest =
      std::max(frame.plotBottom, highestLabel + static_cast<int64_t>(order.size() - 1) * labelGap);
  // Down from the top, each below the one above; up from the foot, each above the one below;
  // then down again from the highest place, which only labels too many for the plot reach.
  for (size_t k = 1; k < order.size(); ++k) {
    placed[order[k]] = std::max(placed[order[k]], placed[order[k - 1]] + labelGap);
  }
  for (size_t k = order.size(); k-- > 0;) {
    const int64_t limit = k + 1 < order.size() ? placed[order[k + 1]] - labelGap : places.lowest;
    placed[order[k]] = std::min(placed[order[k]], limit);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    const int64_t limit = k > 0 ? placed[order[k - 1]] + labelGap : highestLabel;
    placed[order[k]] = std::max(placed[order[k]], limit);
  }
  return places;
}

void appendSeriesGroup(std::string& svg, const LineChart& chart, const Frame& frame,
                       const PlottedSeries& s, int64_t labelY) {
  append(svg, {"<g class=\"race ", raceColourClass(s.race), "\" aria-hidden=\"true\" data-race=\"",
               int64_t{s.race}, "\">\n"});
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
        append(svg, {turnX(chart, frame, s.points[i].turn), ",",
                     valueY(chart, frame, s.points[i].value)});
      }
      svg += "\"/>\n";
    }
    begin = end;
  }
  for (const PlottedPoint& point : s.points) {
    append(svg, {"<use href=\"#", chart.id, "-m", int64_t{s.race}, "\" x=\"",
                 turnX(chart, frame, point.turn), "\" y=\"", valueY(chart, frame, point.value),
                 "\"><title>"});
    appendEscapedHtml(svg, point.name);
    append(svg, {", turn ", int64_t{point.turn}, ": "});
    appendEscapedHtml(svg, point.what);
    svg += "</title></use>\n";
  }
  // A race gone before the last turn is named in the legend: a label where its line ends would
  // stand among the lines and the labels of those that go on.
  if (endsEarly(chart, s)) {
    svg += "</g>\n";
    return;
  }
  // A label cut short keeps the whole name in its title.
  const int64_t labelX = frame.right + 12;
  const std::string fitted = fittedText(s.label, textSize, widestLabel);
  append(svg, {"<path class=\"key\" d=\"", raceMarkerPath(s.race), "\" transform=\"translate(",
               labelX, " ", labelY, ")\"/><text x=\"", labelX + 10, "\" y=\"", labelY + 4, "\">"});
  if (fitted != s.label) {
    svg += "<title>";
    appendEscapedHtml(svg, s.label);
    svg += "</title>";
  }
  appendEscapedHtml(svg, fitted);
  svg += "</text>\n</g>\n";
}

}  // namespace

void appendLineChartSvg(std::string& out, const LineChart& chart,
                        const std::vector<PlottedSeries>& series) {
  const Frame frame = frameOf(chart, series);
  const LabelPlaces labels = labelPlaces(chart, frame, series);
  const int64_t height = std::max(frame.plotBottom + bottom, labels.lowest + labelBelow);
  append(out, {"<svg id=\"", chart.id, "\" class=\"chart\" viewBox=\"0 0 ", chartWidth, " ", height,
               "\" role=\"img\" aria-label=\""});
  appendEscapedHtml(out, chart.label);
  out += "\">\n";
  appendMarkerDefinitions(out, chart, frame, series);
  appendAxes(out, chart, frame);
  for (size_t i = 0; i < series.size(); ++i) {
    if (!series[i].points.empty()) appendSeriesGroup(out, chart, frame, series[i], labels.y[i]);
  }
  out += "</svg>\n";
}

}  // namespace talmira::tools
