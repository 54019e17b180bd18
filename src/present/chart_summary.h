#pragma once
// The run chart in words, for whoever cannot see it: the time of the newest point, its pressures
// and heart rate, the eight value boxes with their captions, and what rose or fell during the run.
// Made from what the chart holds (the stored points, the selected codes) and the mean pressure of
// the model state, as plain lines of at most 79 characters, each with the leading blank of the
// program's own texts.
#include <string>
#include <vector>

#include "model/run_model.h"
#include "present/stored_series.h"

namespace hydral {

// The rows the summary fills: those below the chart's frame, above the message row.
inline constexpr int kChartSummaryRow = 18;
inline constexpr int kChartSummaryRows = 6;

// The summary after a run that began at runStartHours (hours since 00:00 of day 1). What rose
// or fell compares the newest point with the newest one stored at or before the run's start (the
// oldest in the ring when there is none). Box values are shown as the boxes show them (SI units
// when the patient is shown in SI). At most kChartSummaryRows lines; none when nothing is stored.
std::vector<std::string> chartSummary(const Patient& patient, const StoredSeries& series,
                                      float runStartHours);

}  // namespace hydral
