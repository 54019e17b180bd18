#include "present/replot.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "present/world_text.h"

namespace hydral {

namespace {

// The world window of the page and its layout.
constexpr float kReplotXMin = 0.0f;
constexpr float kReplotYMin = 0.0f;
constexpr float kReplotXMax = 720.0f;
constexpr float kReplotYMax = 480.0f;
constexpr float kLegendX = 450.0f;
constexpr float kLegendY = 410.0f;
constexpr float kRectWidth = 300.0f;
constexpr float kRectHeight = 280.0f;
constexpr float kColumnStep = 10.0f;
constexpr float kReplotLineStep = 20.0f;
constexpr float kReplotXOrigin = 100.0f;
constexpr float kReplotYOrigin = 185.0f;
// The codes the user types for slots 1..4: the replot's own 0, 1 and 2 for time and the two
// pressures, and the heart rate's own code.
constexpr std::array<std::int16_t, kHeartRateSlot> kFixedCodes{0, 1, 2, kHeartRate};

// The page's frame: from the left edge under the horizontal axis's bar labels to just inside the
// top right corner.
constexpr float kOuterFrameLeft = 0.1f;
constexpr float kOuterFrameBottom = 160.0f;
constexpr float kOuterFrameRight = 719.9f;
constexpr float kOuterFrameTop = 479.9f;

// The title stands right of the plot rectangle, level with its top.
constexpr float kTitleX = 460.0f;
constexpr float kTitleY = 465.0f;

// The horizontal axis's caption beside the rectangle's foot, in layout units: "X-axis" two lines
// up, its code and range three quarters of a line up and two columns further left; each bar's
// label three and a half columns left of the bar and a quarter line under the foot.
constexpr float kXCaptionLines = 2.0f;
constexpr float kXRangeLines = 0.75f;
constexpr float kXRangeIndentColumns = 2.0f;
constexpr float kXBarLabelColumns = 3.5f;
constexpr float kXBarLabelDropLines = 0.25f;
// A reference bar stops one unit short of the rectangle's far side.
constexpr float kBarShortfall = 1.0f;
// A horizontal bar's label stands left of the rectangle, a little above its bar.
constexpr float kYBarLabelDX = -60.0f;
constexpr float kYBarLabelDY = 5.0f;

// A curve's legend line, from the legend column's left end: its code in front, then the sample
// of its symbol or line (the line a little under the text), then its vertical range. Curve n's
// line is n + 1.5 lines under the legend's top: below the caption and its blank line.
constexpr float kLegendCodeDX = -20.0f;
constexpr float kLegendSampleDX = 30.0f;
constexpr float kLegendSampleLineDY = -10.0f;
constexpr float kLegendRangeDX = 80.0f;
constexpr float kFirstCurveLines = 1.5f;

// The symbol of a scatter diagram is centred a little right of and below its point.
constexpr float kSymbolDX = 2.4f;
constexpr float kSymbolDY = -2.0f;

constexpr float kSampleLineLength = 40.0f;

constexpr int kBlankCaptionLength = 27;
constexpr int kXCaptionLength = 8;
constexpr int kXRangeLength = 31;

// Into [low, high]; a value that is not a number goes to the low edge, like a zero-width axis.
float clampInto(float value, float low, float high) {
    if (!(value >= low)) return low;
    if (value > high) return high;
    return value;
}

// Where a reference bar stands along an axis. An axis of zero width has no scale: the only bar
// it accepts (at its one value) goes to the axis's start, where the points of such an axis go.
float barPosition(float b, float low, float high, float length, float origin) {
    if (high == low) return origin;
    return (b - low) / (high - low) * length + origin;
}

}  // namespace

void setReplotLayout(PlotWindow& window, ChartFrame& frame) {
    window.fixedCodes = kFixedCodes;
    window.legendX = kLegendX;
    window.legendY = kLegendY;
    window.rectWidth = kRectWidth;
    window.rectHeight = kRectHeight;
    window.columnStep = kColumnStep;
    window.lineStep = kReplotLineStep;
    window.xMin = kReplotXMin;
    window.yMin = kReplotYMin;
    window.xMax = kReplotXMax;
    window.yMax = kReplotYMax;
    frame.xOrigin = kReplotXOrigin;
    frame.yOrigin = kReplotYOrigin;
}

void drawReplotFrame(ReplotPage& page) {
    World& w = page.world;
    const PlotWindow& win = page.window;
    const ChartFrame& frame = page.frame;

    clearGraphicsScreen(w);
    setWorldWindow(w, win.xMin, win.xMax, win.yMin, win.yMax);
    moveToWorld(w, kOuterFrameLeft, kOuterFrameBottom);
    frameToWorld(w, kOuterFrameRight, kOuterFrameTop);
    moveToWorld(w, frame.xOrigin, frame.yOrigin);
    frameToWorld(w, frame.xOrigin + win.rectWidth, frame.yOrigin + win.rectHeight);

    setLabelAlign(w, kLabelLeft, kLabelTop);
    moveToWorld(w, kTitleX, kTitleY);
    drawText(w, kReplotTitle);
    moveToWorld(w, win.legendX, win.legendY);
    drawText(w, kReplotLegendCaption);
    moveToWorld(w, win.legendX, win.legendY - win.lineStep);
    drawBlanks<kBlankCaptionLength>(w);
}

void drawXAxisCaption(ReplotPage& page) {
    World& w = page.world;
    const PlotWindow& win = page.window;
    const ChartFrame& frame = page.frame;

    const std::int16_t code = codeOfSlot(win, page.settings, win.xSlot);
    LabelText<kXRangeLength> range;
    if (code == 0) {
        range.writer.text(kReplotTimeCode);
    } else {
        range.writer.text("(").i(3, code).text(kReplotCodeArrow);
    }
    range.writer.f(10, 3, win.xLow).f(10, 3, win.xHigh);

    moveToWorld(w, win.legendX, frame.yOrigin + kXCaptionLines * win.lineStep);
    drawText(w, kReplotXCaption);
    moveToWorld(w, win.legendX, frame.yOrigin + win.lineStep);
    drawBlanks<kXCaptionLength>(w);
    moveToWorld(w, win.legendX - kXRangeIndentColumns * win.columnStep,
                frame.yOrigin + kXRangeLines * win.lineStep);
    drawText(w, range);

    for (const float b : win.xBars.inUse()) {
        const float x = barPosition(b, win.xLow, win.xHigh, win.rectWidth, frame.xOrigin);
        moveToWorld(w, x, frame.yOrigin);
        if (x != frame.xOrigin) selectLineStyle(w, kDashedLine, 0, 0);
        if (x == frame.xOrigin + win.rectWidth) selectLineStyle(w, kSolidLine, 0, 0);
        lineByWorld(w, 0.0f, win.rectHeight - kBarShortfall);
        moveToWorld(w, x - kXBarLabelColumns * win.columnStep,
                    frame.yOrigin - kXBarLabelDropLines * win.lineStep);
        LabelText<6> label;
        label.writer.f(6, 1, b);
        drawText(w, label);
    }
    selectLineStyle(w, kSolidLine, 0, 0);
}

void drawYAxisBars(ReplotPage& page, float yLow, float yHigh) {
    World& w = page.world;
    const PlotWindow& win = page.window;
    const ChartFrame& frame = page.frame;

    for (const float b : win.yBars.inUse()) {
        const float y = barPosition(b, yLow, yHigh, win.rectHeight, frame.yOrigin);
        moveToWorld(w, frame.xOrigin, y);
        if (y != frame.yOrigin) selectLineStyle(w, kDashedLine, 0, 0);
        if (y == frame.yOrigin + win.rectHeight) selectLineStyle(w, kSolidLine, 0, 0);
        lineByWorld(w, win.rectWidth - kBarShortfall, 0.0f);
        moveToWorld(w, frame.xOrigin + kYBarLabelDX, y + kYBarLabelDY);
        LabelText<6> label;
        label.writer.f(6, 1, b);
        drawText(w, label);
    }
    selectLineStyle(w, kSolidLine, 0, 0);
}

std::int16_t curveColour(const ColourRoles& colours, int curve) {
    constexpr int kPlotColours = 5;
    const int n = curve >= 1 ? (curve - 1) % kPlotColours + 1 : 1;
    return colours.plot(n);
}

void drawCurveLegend(ReplotPage& page, float yLow, float yHigh, char symbol) {
    World& w = page.world;
    const PlotWindow& win = page.window;

    const float yL =
        win.legendY - (static_cast<float>(win.curveNumber) + kFirstCurveLines) * win.lineStep;
    moveToWorld(w, win.legendX + kLegendCodeDX, yL);
    LabelText<5> code;
    code.writer.text("(").i(3, codeOfSlot(win, page.settings, win.ySlot)).text(")");
    drawText(w, code);

    page.rows.setTextColour(curveColour(page.colours, win.curveNumber));
    if (win.lineStyle == kScatterStyle) {
        moveToWorld(w, win.legendX + kLegendSampleDX, yL);
        drawLabel(w, &symbol, 1);
    } else {
        moveToWorld(w, win.legendX + kLegendSampleDX, yL + kLegendSampleLineDY);
        selectLineStyle(w, win.lineStyle - 1, 0, 0);
        lineByWorld(w, kSampleLineLength, 0.0f);
        selectLineStyle(w, kSolidLine, 0, 0);
    }
    moveToWorld(w, win.legendX + kLegendRangeDX, yL);
    LabelText<20> range;
    range.writer.f(10, 3, yLow).f(10, 3, yHigh);
    drawText(w, range);
}

void plotCurve(ReplotPage& page, std::span<const float> xs, std::span<const float> ys, int n,
               float yLow, float yHigh, char symbol) {
    World& w = page.world;
    const PlotWindow& win = page.window;
    const ChartFrame& frame = page.frame;

    n = std::min({n, static_cast<int>(xs.size()), static_cast<int>(ys.size()), kReplotData});
    if (n < 1) return;

    std::array<WorldPoint, kReplotData> placed{};
    const float xLow = win.xLow;
    const float xHigh = win.xHigh;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        float x = xHigh == xLow ? frame.xOrigin
                                : (xs[k] - xLow) * win.rectWidth / (xHigh - xLow) + frame.xOrigin;
        float y = yHigh == yLow ? frame.yOrigin
                                : (ys[k] - yLow) * win.rectHeight / (yHigh - yLow) + frame.yOrigin;
        placed[k] = {clampInto(x, frame.xOrigin, frame.xOrigin + win.rectWidth),
                     clampInto(y, frame.yOrigin, frame.yOrigin + win.rectHeight)};
    }
    const std::span<const WorldPoint> points =
        std::span<const WorldPoint>(placed).first(static_cast<std::size_t>(n));

    moveToWorld(w, points[0].x, points[0].y);
    if (win.lineStyle == kScatterStyle) {
        setLabelAlign(w, kLabelCentre, kLabelMiddle);
        for (const WorldPoint& point : points) {
            moveToWorld(w, point.x + kSymbolDX, point.y + kSymbolDY);
            drawLabel(w, &symbol, 1);
        }
        setLabelAlign(w, kLabelLeft, kLabelTop);
    } else {
        selectLineStyle(w, win.lineStyle - 1, 0, 0);
        polylineWorld(w, points);
        selectLineStyle(w, kSolidLine, 0, 0);
    }
}

std::int16_t codeOfSlot(const PlotWindow& window, const RunSettings& settings, int slot) {
    if (slot >= kTimeSlot && slot <= kHeartRateSlot)
        return window.fixedCodes[static_cast<std::size_t>(slot - kTimeSlot)];
    if (slot >= kFirstTabulatedSlot && slot <= kLastSlot)
        return settings.selectedCodes[static_cast<std::size_t>(slot - kFirstTabulatedSlot)];
    return 0;
}

std::int16_t slotOfCode(const PlotWindow& window, const RunSettings& settings, int code) {
    for (std::size_t i = 0; i < settings.selectedCodes.size(); ++i)
        if (settings.selectedCodes[i] == code)
            return static_cast<std::int16_t>(static_cast<int>(i) + kFirstTabulatedSlot);
    for (std::size_t j = 0; j < window.fixedCodes.size(); ++j)
        if (window.fixedCodes[j] == code) return static_cast<std::int16_t>(j + kTimeSlot);
    return kNoSlot;
}

float storedQuantity(const SeriesPoint& point, int slot) {
    switch (slot) {
        case kTimeSlot:
            return point.time;
        case kSystolicSlot:
            return point.systolic;
        case kDiastolicSlot:
            return point.diastolic;
        case kHeartRateSlot:
            return point.heartRate;
        default:
            break;
    }
    if (slot >= kFirstTabulatedSlot && slot <= kLastSlot)
        return point.tabulated[static_cast<std::size_t>(slot - kFirstTabulatedSlot)];
    return 0.0f;
}

void readStoredValues(const StoredSeries& series, int slot, StoredValues& values) {
    values = StoredValues{};
    for (const std::int16_t k : ringFrom(series, series.oldest)) {
        const float v = storedQuantity(series.point(k), slot);
        values.data[static_cast<std::size_t>(values.count)] = v;
        values.count = static_cast<std::int16_t>(values.count + 1);
        if (v < values.minimum) values.minimum = v;
        if (v > values.maximum) values.maximum = v;
    }
}

}  // namespace hydral
