#include "page/race_form.h"

#include "page/chart_scale.h"

#include <algorithm>

namespace talmira::tools {

namespace {

// The viewBox: the points formStep apart, inset by formInset so that the stroke's round ends
// stay inside it.
constexpr int64_t formStep = 10;
constexpr int64_t formInset = 5;
constexpr int64_t formWidth = formStep * (int64_t{formTurns} - 1) + 2 * formInset;
constexpr int64_t formHeight = 30;

}  // namespace

RaceForm raceForm(const std::vector<StandingsRow>& history, const std::vector<TurnPlace>& places,
                  int32_t race) {
  RaceForm form;
  for (size_t i = 0; i < history.size(); ++i) {
    if (history[i].race != race) continue;
    const TurnPlace place = places[i];
    if (form.bestPlace == 0 || place.place < form.bestPlace) {
      form.bestPlace = place.place;
      form.bestShared = place.shared;
    } else if (place.place == form.bestPlace) {
      form.bestShared = form.bestShared && place.shared;
    }
    if (place.place == 1) ++form.turnsAtTop;
  }
  // The last formTurns scores, found back from the end.
  for (size_t i = history.size(); i-- > 0 && form.scores.size() < formTurns;) {
    if (history[i].race == race) form.scores.push_back(history[i].score);
  }
  std::reverse(form.scores.begin(), form.scores.end());
  return form;
}

std::string formSvg(const std::vector<int16_t>& scores) {
  std::string svg = "<svg class=\"form\" aria-hidden=\"true\" viewBox=\"0 0 " +
                    std::to_string(formWidth) + ' ' + std::to_string(formHeight) +
                    "\"><polyline points=\"";
  const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
  const int64_t plotHeight = formHeight - 2 * formInset;
  const size_t count = scores.size();
  for (size_t i = 0; i < count; ++i) {
    const int64_t x = formWidth - formInset - formStep * static_cast<int64_t>(count - 1 - i);
    // A flat line runs through the middle.
    const int64_t y = *lowest == *highest ? formHeight / 2
                                          : formHeight - formInset -
                                                scaled(scores[i], *lowest, *highest, plotHeight);
    if (i > 0) svg += ' ';
    svg += std::to_string(x) + ',' + std::to_string(y);
    // A lone point is a line of no length, which the round end of the stroke shows as a dot.
    if (count == 1) svg += ' ' + std::to_string(x) + ',' + std::to_string(y);
  }
  return svg + "\"/></svg>";
}

}  // namespace talmira::tools
