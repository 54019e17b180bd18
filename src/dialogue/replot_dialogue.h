#pragma once
// The replot of stored results, reached from the end-of-run option "5.Plot": the user picks a
// stored quantity for each axis, its scaling and reference bars, and a plotting style, and adds
// curves to one graph until going back to the model. It reads only the stored points; the model
// state and the ring stay as they were. The caller asks for a fresh chart page and a replay
// afterwards, since the graph has replaced the chart.
#include <array>
#include <cstdint>

#include "dialogue/ask_response.h"
#include "graphics/world.h"
#include "model/run_records.h"
#include "present/replot.h"
#include "present/run_chart.h"
#include "present/stored_series.h"

namespace hydral {

// The replot's own texts.
inline constexpr char kReplotNoData[] = " No data stored for this variable, try again";
inline constexpr char kReplotBarOutside[] =
    " This value is outside the range specified for the graph axis.  Try again";
// Shown instead of the questions when no point has been stored yet.
inline constexpr char kReplotNothingStored[] =
    " No results have been stored yet: run the model before plotting them";

// The two axes, as chooseAxisVariable is asked for them.
inline constexpr std::int16_t kXAxis = 1;  // horizontal
inline constexpr std::int16_t kYAxis = 2;  // vertical

// What the dialogue works with: the answers (text rows, colours, type-ahead), the world routines,
// the run settings (the selected codes), the store it plots from, and the chart's frame, whose
// origin the graph takes over until the next chart page.
struct ReplotDialogue {
    AnswerReader& answers;
    World& world;
    const RunSettings& settings;
    const StoredSeries& series;
    ChartFrame& frame;
};

// One axis's choice: the stored quantity, its range (in and out: the scaling "as specified
// previously" keeps it), the values of every stored point, and the reference bars. pageLost tells
// that the help page replaced the graph; quit that the user typed "*".
struct AxisChoice {
    std::int16_t slot = kTimeSlot;
    float low = 0.0f;
    float high = 100.0f;
    StoredValues values;
    ReferenceBars bars;
    bool pageLost = false;
    bool quit = false;
};

// Asks the variable, scaling and bars of kXAxis ("X-axis") or kYAxis ("Y-axis") and reads the
// stored values of the chosen quantity, oldest first.
void chooseAxisVariable(ReplotDialogue& dialogue, const PlotWindow& window, std::int16_t axis,
                        AxisChoice& choice);

// The whole dialogue, from the empty graph to "3.Return to model" or "*"; it ends with the screen
// cleared (text window from row 1) and left-top text alignment.
void replotStoredResults(ReplotDialogue& dialogue);

}  // namespace hydral
