#pragma once
// The run chart: systolic/diastolic pressure bars and the heart-rate line plotted against
// simulated time while a run proceeds, eight value boxes under the graph, a legend, a time box,
// the preset patient's number, and a panel of the interventions with their marks under the time
// axis.
//
// All drawing is in world units: x from -60 (left edge of the drawing area) to 120 (right edge),
// y from -200 (bottom) to 350 (top). The time axis runs 108 units from the origin at (0, 30); the
// value axis 300 units up from it, one unit per mm Hg (and per beat/min). A page spans 12 hours
// to 24 days; hoursScale x span is always the 108 units of the axis.
#include <cstdint>

#include "graphics/colour_roles.h"
#include "graphics/world.h"
#include "model/run_model.h"
#include "present/stored_series.h"
#include "screen/text_screen.h"

namespace hydral {

// The plot frame: where value 0 and the page's first hour stand, and the scales.
struct ChartFrame {
    float xOrigin = 0.0f;     // 0 on the run chart (the replot puts its own origin here)
    float yOrigin = 0.0f;     // 30 on the run chart
    float hoursScale = 0.0f;  // world x units per simulated hour
    float valueScale = 0.0f;  // world y units per mm Hg; always 1
    std::int16_t pageStartHour = 0;
    std::int16_t pageEndHour = 0;
};

// The timescale state. The last two fields remember, between runs, the span last requested (0 at
// program start) and the span last chosen, so that a repeated request changes nothing and a page
// break keeps the latest span.
struct ChartScale {
    std::int16_t labelCount = 0;  // always 7 once chosen
    float labelStep = 0.0f;       // hours (2, 4, 12) or days (1, 2, 4) between time labels
    bool pageDrawn = false;       // from newChartPage to the end of the next prepareRunChart
    float hoursScale = 0.0f;
    float requestedTimescale = 0.0f;  // -1 none pending, 0 automatic, else a span in hours
    float lastRequest = 0.0f;
    float chosenSpan = 0.0f;
};

// The menu's timescale requests: automatic, 12 hr, 24 hr, 3 day, 6 day, 12 day, 24 day.
inline constexpr float kTimescaleRequests[7] = {0.0f, 5.0f, 11.0f, 35.0f, 71.0f, 100.0f, 250.0f};
inline constexpr float kNoTimescaleRequest = -1.0f;
inline constexpr float kAutomaticTimescale = 0.0f;

// Display modes 3 and 4 write text instead of the chart: one line of the selected values, or a
// listing of all variables. displayIteration calls these with the model state already in the
// unit set shown (SI when V100 is 1) and stores the point itself afterwards.
class TabulatedOutput {
  public:
    virtual ~TabulatedOutput() = default;
    virtual void showSelectedValues() = 0;  // display mode 3
    virtual void listAllVariables() = 0;    // display mode 4
};

// The records the chart reads and writes, and what it draws with. Owned by the program's one
// long-lived state object; the chart keeps nothing of its own.
struct RunChart {
    World& world;
    TextRows& rows;
    const ColourRoles& colours;
    Patient& patient;  // model state, reference tables (for the unit set), run settings
    StoredSeries& series;
    ChartFrame& frame;
    ChartScale& scale;
    TabulatedOutput* tables = nullptr;  // display modes 3 and 4; nothing is shown when null
};

// The fixed texts of the chart.
inline constexpr char kProductName[] = "Hydral";
inline constexpr char kLegendTitle[] = "Plotted Variables";
inline constexpr char kLegendPressure[] = "Blood Pressure(mmHg)";
inline constexpr char kLegendSystolic[] = " Systolic :";
inline constexpr char kLegendDiastolic[] = " Diastolic:";
inline constexpr char kLegendHeartRate[] = "Heart Rate ";
inline constexpr char kTimeBoxCaption[] = "Day          hr:min";
inline constexpr char kPresetCaption[] = "Preset Subject ";
inline constexpr char kCalculatingPreset[] = " Calculating values for Preset Subject";
inline constexpr char kHoursCaption[] = "Hours";
inline constexpr char kDaysCaption[] = "Days ";
inline constexpr char kStandardHeading[] =
    "  In -Fluid- Out   Mean BP  (Na)-Plasma-(K)   (Na)-Urine-(K)   Bl. Urea  ";
inline constexpr char kChangesCaption[] = "Factor Changes";
inline constexpr char kChangeNumberCaption[] = "No.";
inline constexpr char kChangeValueCaption[] = "Value";
inline constexpr char kNoFluids[] = "No fluids";
inline constexpr char kFluids[] = "Fluids   ";
inline constexpr char kChangeMarkCaption[] = "Tabulated changes --->";
inline constexpr char kPressureMark[] = "x";

// Clears the drawing area and draws the static page: frame, axes with value labels, product
// name, legend, time box and the preset's number. Nothing in display modes 3 and 4.
void newChartPage(RunChart& chart);

// The value a selected code stands for: the model variable 1..120; anything else (which the
// change options never store) shows and stores 0 rather than reading outside the state.
float selectedValue(const ModelState& state, int code);

// Before every run: chooses the timescale, starts a new page when the coming run would end more
// than an hour past the page, labels the time axis, draws the value boxes with their headings and
// the change panel. Nothing but the table line count in display modes 3 and 4.
void prepareRunChart(RunChart& chart);

// After each iteration the print code selects: plots the point (modes 1 and 2) or hands it to the
// tabulated output (modes 3 and 4), and stores it in every mode.
void displayIteration(RunChart& chart);

// The time box shows the clock, and nothing else is drawn: at a death, whose iteration is not
// shown, the chart then tells the hour of death that the listing and the tables tell. Nothing in
// display modes 3 and 4.
void showChartTime(RunChart& chart);

// Asks the next chart-mode displayIteration to redraw the stored points of the page. Drops the
// changes and the points that lie later than the clock (after a backtrack).
void requestChartReplay(const RunSettings& settings, const ChartFrame& frame, StoredSeries& series);
void requestChartReplay(RunChart& chart);

// Picks the page span for a requested span r (hours): 12 hr, 24 hr, 3, 6, 12 or 24 days. Sets
// the scales and label steps and pageEndHour from pageStartHour; returns the span.
float chooseTimescale(ChartFrame& frame, ChartScale& scale, float requested);

// A pressure bar h world units down from the pen, an "x" at each end; the pen ends where it began.
void drawPressureBar(RunChart& chart, float h);

struct AxisTicks {
    std::int16_t timeTicks;
    std::int16_t valueTicks;
};
// The two axes from the frame's origin, with a plus marker at every tick.
AxisTicks drawAxes(RunChart& chart, float x1, float x2, float y1, float y2, float xTick,
                   float yTick);

// n numbers (F5.1) from (x, y), stepping the value by sx + sy and the position by the steps in
// world units (days are 24 hours wide when the hours scale is below 1).
void drawAxisLabels(RunChart& chart, float x, float y, float v, float sx, float sy, std::int16_t n);

// The panel of interventions at the right and their numbers under the time axis.
void drawChangePanel(RunChart& chart);

}  // namespace hydral
