#pragma once
// The graph of stored results: any of the twelve quantities of the stored points plotted against
// any other, on a page of its own with a plot rectangle, a legend column of up to five coloured
// curves, axis ranges and reference bars. This is the drawing; the questions that choose what is
// drawn belong to the dialogue.
//
// World units: x 0..720 across the drawing area, y 0..480 up. The plot rectangle is 300 x 280
// with its lower left corner at the frame's origin (100, 185); the legend column starts at
// (450, 410), one line every 20 units down.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/colour_roles.h"
#include "graphics/world.h"
#include "model/run_records.h"
#include "present/run_chart.h"
#include "present/stored_series.h"
#include "screen/text_screen.h"

namespace hydral {

inline constexpr int kReplotBars = 10;               // reference bars per axis
inline constexpr int kReplotData = kSeriesRingSize;  // values per axis: one per stored point

// Slots of the stored quantities: 1 time, 2 systolic, 3 diastolic, 4 heart rate, 7..14 the eight
// tabulated variables. 5 and 6 hold nothing.
inline constexpr std::int16_t kTimeSlot = 1;
inline constexpr std::int16_t kSystolicSlot = 2;
inline constexpr std::int16_t kDiastolicSlot = 3;
inline constexpr std::int16_t kHeartRateSlot = 4;
inline constexpr std::int16_t kFirstTabulatedSlot = 7;
inline constexpr std::int16_t kLastSlot = 14;
inline constexpr std::int16_t kNoSlot = 0;

// The reference bars of one axis: up to ten values of the axis, in the order they were typed.
struct ReferenceBars {
    std::array<float, kReplotBars> values{};
    std::int16_t count = 0;

    std::span<const float> inUse() const {
        return std::span<const float>(values).first(
            static_cast<std::size_t>(std::clamp<int>(count, 0, kReplotBars)));
    }
};

// The replot's layout, axis choices and the curve being added.
struct PlotWindow {
    float xMin = 0.0f;
    float yMin = 0.0f;
    float xMax = 0.0f;
    float yMax = 0.0f;
    float legendX = 0.0f;  // left end and top of the legend column
    float legendY = 0.0f;
    float rectWidth = 0.0f;  // the plot rectangle, world units
    float rectHeight = 0.0f;
    ReferenceBars xBars;      // the vertical reference bars, at values of the horizontal axis
    ReferenceBars yBars;      // the horizontal ones
    float columnStep = 0.0f;  // horizontal layout unit
    float lineStep = 0.0f;    // vertical layout unit
    std::int16_t xSlot = kTimeSlot;
    std::int16_t ySlot = kTimeSlot;
    float xLow = 0.0f;  // range of the horizontal axis
    float xHigh = 0.0f;
    std::int16_t curveNumber = 1;  // the curve being added, from 1
    std::int16_t lineStyle = 2;    // plotting style of that curve, 1..10 (1 is the scatter)
    std::array<std::int16_t, kHeartRateSlot> fixedCodes{};  // codes of slots 1..4
};

// The page's fixed texts.
inline constexpr char kReplotTitle[] = "Hydral stored results";
inline constexpr char kReplotLegendCaption[] = "Y-axis          - Range -  ";
inline constexpr char kReplotXCaption[] = "X-axis  ";
inline constexpr char kReplotTimeCode[] = "T(hr)  --> ";
inline constexpr char kReplotCodeArrow[] = ")  --> ";

// The plotting styles: 1 a scatter diagram of one symbol, 2..10 a connecting line in line style
// (style - 1), 2 being the solid line.
inline constexpr std::int16_t kScatterStyle = 1;
inline constexpr std::int16_t kSolidStyle = 2;
inline constexpr std::int16_t kLastStyle = 10;
// Line styles of the reference bars: solid on the rectangle's far edge, dashed inside it.
inline constexpr int kSolidLine = 1;
inline constexpr int kDashedLine = 2;

// What the replot draws with and on: the world routines, the text rows (for the pen colour), the
// colours, the chart's frame (whose origin the replot takes over), its own window record and the
// run settings (the selected codes name the tabulated slots).
struct ReplotPage {
    World& world;
    TextRows& rows;
    const ColourRoles& colours;
    ChartFrame& frame;
    PlotWindow& window;
    const RunSettings& settings;
};

// The fixed codes, the layout and the world window (0, 0, 720, 480); the plot rectangle's corner
// (100, 185) becomes the frame's origin. The run chart's next page sets its own origin again.
void setReplotLayout(PlotWindow& window, ChartFrame& frame);

// Clears the drawing area and draws the empty page in the colour in force: the outer frame, the
// plot rectangle, the title and the legend's caption.
void drawReplotFrame(ReplotPage& page);

// The horizontal axis's caption with its code and range beside the plot, and its vertical bars.
void drawXAxisCaption(ReplotPage& page);

// The horizontal bars at the vertical axis's values, each labelled at the left of the rectangle.
void drawYAxisBars(ReplotPage& page, float yLow, float yHigh);

// The colour of curve n: plot1..plot5 for curves 1..5; later curves take the five again in turn
// (curve 6 plot1, curve 7 plot2, ...), told apart by their line style or symbol.
std::int16_t curveColour(const ColourRoles& colours, int curve);

// The legend line of the curve being added (window.curveNumber, window.lineStyle, window.ySlot):
// its code, a sample of its symbol or line, and its vertical range; then the pen stays in the
// curve's colour for plotCurve.
void drawCurveLegend(ReplotPage& page, float yLow, float yHigh, char symbol);

// The curve itself through the first n points, in the pen colour and window.lineStyle. Points
// outside the ranges (and values that are not numbers) are drawn on the rectangle's edge; an axis
// of zero width puts every point on its low edge.
void plotCurve(ReplotPage& page, std::span<const float> xs, std::span<const float> ys, int n,
               float yLow, float yHigh, char symbol);

// The code the user types for a slot: 0, 1, 2, 56 for slots 1..4, the selected code for 7..14
// (looked up afresh), 0 for anything else.
std::int16_t codeOfSlot(const PlotWindow& window, const RunSettings& settings, int slot);

// The slot of a typed code: the selected codes first (a code that is also fixed takes the
// tabulated slot), then the fixed codes; kNoSlot when nothing is stored for it.
std::int16_t slotOfCode(const PlotWindow& window, const RunSettings& settings, int code);

// Quantity `slot` of a stored point (0 for the slots that hold nothing).
float storedQuantity(const SeriesPoint& point, int slot);

// The values of one slot for every stored point, oldest first, with their smallest and largest
// (starting from 10000 and -10000). count is 0 when nothing is stored.
struct StoredValues {
    std::array<float, kReplotData> data{};
    std::int16_t count = 0;
    float minimum = 10000.0f;
    float maximum = -10000.0f;
};
void readStoredValues(const StoredSeries& series, int slot, StoredValues& values);

}  // namespace hydral
