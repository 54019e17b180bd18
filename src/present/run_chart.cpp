#include "present/run_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "model/blood_pressure.h"
#include "model/numeric.h"
#include "model/run_length.h"
#include "model/unit_round_trip.h"
#include "present/world_text.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// The world window of the chart: the drawing area is 180 units across and 550 up.
constexpr float kWorldLeft = -60.0f;
constexpr float kWorldRight = 120.0f;
constexpr float kWorldBottom = -200.0f;
constexpr float kWorldTop = 350.0f;

// The axes: 108 units of time (whatever the span) and 300 mm Hg, from (0, 30).
constexpr float kChartXOrigin = 0.0f;
constexpr float kChartYOrigin = 30.0f;
constexpr float kTimeAxisLength = 108.0f;
constexpr float kValueAxisHeight = 300.0f;
constexpr float kTimeTick = 18.0f;
constexpr float kValueTick = 50.0f;

// --- where everything stands on the page, world units ----------------------------------------
// Moves between the items of a group stay relative moves (a relative move is rounded to pixels on
// its own, so it can land a pixel away from the absolute point); their steps are the differences
// of the positions named here, all exact in float.

// The frame round the page, from the left edge under the change marks to just inside the top
// right corner.
constexpr WorldPoint kFrameFrom{-59.9f, -23.0f};
constexpr WorldPoint kFrameTo{119.9f, 349.9f};

// The column left of the graph: product name, legend, time box, preset box, change marks caption.
constexpr float kLeftMargin = -58.0f;
constexpr WorldPoint kProductNameAt{-42.5f, 330.0f};
constexpr float kLegendTitleY = 280.0f;
constexpr float kLegendPressureY = 230.0f;
constexpr float kLegendSystolicY = 205.0f;
constexpr float kLegendDiastolicY = 155.0f;
constexpr float kLegendHeartRateY = 117.5f;
// The legend's samples: a bar whose marks stand beside the systolic and diastolic captions, and a
// heart-rate marker beside its caption.
constexpr WorldPoint kLegendBarTop{-28.0f, 188.75f};
constexpr float kLegendBarHeight = 50.0f;
constexpr float kLegendMarkerY = 107.5f;

// A caption box: 44 x 30, its text one unit in from the left. The clock is written into the gap
// of the time box's caption.
constexpr float kCaptionBoxWidth = 44.0f;
constexpr float kCaptionBoxHeight = 30.0f;
constexpr float kTextInset = 1.0f;  // text starts this far inside its box
constexpr float kTimeBoxY = 60.0f;
constexpr float kPresetBoxY = 30.0f;
constexpr WorldPoint kClockAt{-50.0f, kTimeBoxY};

// The value labels left of the value axis, the time labels under the time axis, the caption of
// the time axis's unit at its far end.
constexpr WorldPoint kValueLabelsAt{-7.0f, kChartYOrigin};
constexpr WorldPoint kTimeLabelsAt{-2.5f, 12.0f};
constexpr WorldPoint kTimeLabelWipeAt{50.0f, 12.0f};  // centre of the blanks over the old labels
constexpr int kTimeLabelWipe = 52;
constexpr WorldPoint kTimeUnitAt{110.0f, -10.0f};
// The value labels step in plain world units: any hours scale of at least 1 gives that, and this
// is the 3-day page's (prepareRunChart then sets the page's own).
constexpr float kValueLabelsHoursScale = 1.5f;

// The eight value boxes under the graph, their values one unit in, their headings below them.
constexpr int kValueBoxes = kSelectedCodeCount;
constexpr float kValueBoxWidth = 20.0f;
constexpr float kValueBoxHeight = 45.0f;
constexpr WorldPoint kValueBoxesAt{-50.0f, -110.0f};
constexpr WorldPoint kBoxValuesAt{-49.0f, -100.0f};
constexpr WorldPoint kBoxHeadingsAt{-50.0f, -135.0f};
constexpr int kHeadingLength = 73;

// The change panel at the top right: a header box over a number column and a value column, then
// a row of both per change.
constexpr WorldPoint kChangePanelAt{84.0f, 316.0f};  // lower left of the header box
constexpr float kChangeNumberWidth = 10.0f;
constexpr float kChangeValueWidth = 25.0f;
constexpr float kChangePanelWidth = kChangeNumberWidth + kChangeValueWidth;
constexpr float kChangeRowHeight = 30.0f;
// The change marks under the time axis: each number a little left of its hour, so it stands about
// on it, and marks of the same hour side by side.
constexpr WorldPoint kChangeMarksCaptionAt{kLeftMargin, -16.0f};
constexpr float kChangeMarkY = -18.0f;
constexpr float kChangeMarkShift = 1.25f;
constexpr float kChangeMarkSpacing = 2.5f;

// The marks of a pressure bar stand a little right of its line.
constexpr float kPressureMarkShift = 0.2f;

// Pages, like the daily totals, begin at 06:00, where the simulation begins on day 1.
constexpr std::int16_t kMorningHour = 6;

// Stored for a point whose pressures cannot be computed: no value, rather than a made-up one.
constexpr float kNoPressure = std::numeric_limits<float>::quiet_NaN();

void colour(RunChart& chart, std::int16_t role) {
    chart.rows.setTextColour(role);
}

void foreground(RunChart& chart) {
    colour(chart, chart.colours.foreground);
}

bool clockAtSubjectStart(const RunSettings& settings) {
    return settings.day == 1 && settings.hour == kMorningHour && settings.minute == 0;
}

// The length of the coming run in hours.
float runHours(const RunChart& chart) {
    return runLengthHours(chart.patient.state, chart.patient.settings.iterationsPerRun);
}

float pageX(const ChartFrame& frame, float time) {
    return (time - static_cast<float>(frame.pageStartHour)) * frame.hoursScale + frame.xOrigin;
}

float pageY(const ChartFrame& frame, float value) {
    return value * frame.valueScale + frame.yOrigin;
}

// The bar of one point, from its systolic pressure down to its diastolic. A point without
// pressures (no heart rate, so no stroke volume) has no bar.
void drawPointBar(RunChart& chart, float x, float systolic, float diastolic) {
    if (std::isnan(systolic) || std::isnan(diastolic)) return;
    moveToWorld(chart.world, x, pageY(chart.frame, systolic));
    setLabelAlign(chart.world, kLabelCentre, kLabelMiddle);
    drawPressureBar(chart, (systolic - diastolic) * chart.frame.valueScale);
    setLabelAlign(chart.world, kLabelLeft, kLabelBottom);
}

// Redraws the stored points from replayStart to newest; heart-rate markers are not joined. The
// next point is then joined to the newest.
void replayStoredPoints(RunChart& chart) {
    StoredSeries& series = chart.series;
    if (series.oldest == 0 || !isRingIndex(series.replayStart) || !isRingIndex(series.newest))
        return;
    for (const std::int16_t k : ringFrom(series, series.replayStart)) {
        const SeriesPoint& p = series.point(k);
        const float x = pageX(chart.frame, p.time);
        drawPointBar(chart, x, p.systolic, p.diastolic);
        moveToWorld(chart.world, x, pageY(chart.frame, p.heartRate));
        colour(chart, chart.colours.plot2);
        drawCrossMarker(chart.world, 0.0f, 0.0f);
        foreground(chart);
    }
    series.lastTime = series.point(series.newest).time;
    series.lastHeartRate = series.point(series.newest).heartRate;
}

void drawClock(RunChart& chart) {
    const RunSettings& s = chart.patient.settings;
    LabelText<9> text;
    text.writer.i(2, s.day).x(2).i(2, s.hour).text(":").i(2, s.minute);
    setLabelAlign(chart.world, kLabelLeft, kLabelBottom);
    moveToWorld(chart.world, kClockAt.x, kClockAt.y);
    drawText(chart.world, text);
}

void drawBoxValues(RunChart& chart) {
    moveToWorld(chart.world, kBoxValuesAt.x, kBoxValuesAt.y);
    setLabelAlign(chart.world, kLabelLeft, kLabelBottom);
    for (std::int16_t code : chart.patient.settings.selectedCodes) {
        LabelText<8> text;
        text.writer.f(8, 1, selectedValue(chart.patient.state, code));
        drawText(chart.world, text);
        moveByWorld(chart.world, kValueBoxWidth, 0.0f);
    }
}

void updateChart(RunChart& chart, float t, float systolic, float diastolic, float heartRate) {
    drawClock(chart);
    if (chart.series.replayPending) replayStoredPoints(chart);
    chart.series.replayPending = false;

    const float x = pageX(chart.frame, t);
    drawPointBar(chart, x, systolic, diastolic);

    const float yHeartRate = pageY(chart.frame, heartRate);
    colour(chart, chart.colours.plot2);
    if (chart.series.lastTime >= 0.0f) {
        moveToWorld(chart.world, pageX(chart.frame, chart.series.lastTime),
                    pageY(chart.frame, chart.series.lastHeartRate));
        lineToWorld(chart.world, x, yHeartRate);
    } else {
        moveToWorld(chart.world, x, yHeartRate);
    }
    drawCrossMarker(chart.world, 0.0f, 0.0f);
    foreground(chart);

    drawBoxValues(chart);
}

void drawValueBoxes(RunChart& chart) {
    setLabelAlign(chart.world, kLabelLeft, kLabelBottom);
    moveToWorld(chart.world, kValueBoxesAt.x, kValueBoxesAt.y);
    colour(chart, chart.colours.prompt);
    for (int box = 0; box < kValueBoxes; ++box) {
        outlineBy(chart.world, kValueBoxWidth, kValueBoxHeight);
        moveByWorld(chart.world, kValueBoxWidth, 0.0f);
    }
    foreground(chart);

    moveToWorld(chart.world, kBoxHeadingsAt.x, kBoxHeadingsAt.y);
    colour(chart, chart.colours.help);
    if (!chart.series.customSet) {
        drawText(chart.world, kStandardHeading);
    } else {
        LabelText<kHeadingLength> heading;
        heading.writer.x(1);
        for (std::int16_t code : chart.patient.settings.selectedCodes)
            heading.writer.i(4, code).x(5);
        drawText(chart.world, heading);
    }
    foreground(chart);
}

}  // namespace

float selectedValue(const ModelState& state, int code) {
    return code >= 1 && code <= kVariableCount ? state.V(code) : 0.0f;
}

float chooseTimescale(ChartFrame& frame, ChartScale& scale, float requested) {
    struct Timescale {
        float span;
        float hoursScale;
        float labelStep;
    };
    const Timescale row = requested <= 6.0f     ? Timescale{12.0f, 9.0f, 2.0f}
                          : requested <= 12.0f  ? Timescale{24.0f, 4.5f, 4.0f}
                          : requested <= 36.0f  ? Timescale{72.0f, 1.5f, 12.0f}
                          : requested <= 72.0f  ? Timescale{144.0f, 0.75f, 1.0f}
                          : requested <= 110.0f ? Timescale{288.0f, 0.375f, 2.0f}
                                                : Timescale{576.0f, 0.1875f, 4.0f};
    frame.hoursScale = row.hoursScale;
    scale.hoursScale = row.hoursScale;
    scale.labelCount = 7;
    scale.labelStep = row.labelStep;
    scale.chosenSpan = row.span;
    frame.pageEndHour = toInt16(static_cast<float>(frame.pageStartHour) + row.span);
    return row.span;
}

void drawPressureBar(RunChart& chart, float h) {
    World& w = chart.world;
    colour(chart, chart.colours.plot1);
    moveByWorld(w, kPressureMarkShift, 0.0f);
    drawText(chart.world, kPressureMark);
    moveByWorld(w, -kPressureMarkShift, 0.0f);
    moveByWorld(w, 0.0f, -h);
    moveByWorld(w, kPressureMarkShift, 0.0f);
    drawText(chart.world, kPressureMark);
    moveByWorld(w, -kPressureMarkShift, 0.0f);
    lineByWorld(w, 0.0f, h);
    foreground(chart);
}

AxisTicks drawAxes(RunChart& chart, float x1, float x2, float y1, float y2, float xTick,
                   float yTick) {
    World& w = chart.world;
    const ChartFrame& f = chart.frame;
    moveToWorld(w, f.xOrigin, f.yOrigin + y2);
    lineToWorld(w, f.xOrigin, f.yOrigin + y1);
    moveToWorld(w, f.xOrigin + x2, f.yOrigin);
    lineToWorld(w, f.xOrigin + x1, f.yOrigin);
    const std::int16_t nx = toInt16((x2 - x1) / xTick);
    for (int k = 0; k < nx; ++k) {
        moveByWorld(w, xTick, 0.0f);
        drawCrossMarker(w, 0.0f, 0.0f);
    }
    moveToWorld(w, f.xOrigin, f.yOrigin + y1);
    const std::int16_t ny = toInt16((y2 - y1) / yTick);
    for (int k = 0; k < ny; ++k) {
        moveByWorld(w, 0.0f, yTick);
        drawCrossMarker(w, 0.0f, 0.0f);
    }
    return {nx, ny};
}

void drawAxisLabels(RunChart& chart, float x, float y, float v, float sx, float sy,
                    std::int16_t n) {
    // Day labels step 24 hours of world width per day.
    const float f = chart.frame.hoursScale >= 1.0f ? 1.0f : 24.0f;
    moveToWorld(chart.world, x, y);
    for (int k = 0; k < n; ++k) {
        LabelText<5> text;
        text.writer.f(5, 1, v);
        drawText(chart.world, text);
        x = x + sx * chart.frame.hoursScale * f;
        y = y + sy * chart.frame.valueScale * f;
        moveToWorld(chart.world, x, y);
        v = v + sx + sy;
    }
}

void drawChangePanel(RunChart& chart) {
    World& w = chart.world;
    const StoredSeries& series = chart.series;
    const auto caption = [&chart](std::string_view text) {
        colour(chart, chart.colours.help);
        drawText(chart.world, text);
        foreground(chart);
    };

    moveToWorld(w, kChangePanelAt.x, kChangePanelAt.y);
    outlineBy(w, kChangePanelWidth, kChangeRowHeight);
    moveByWorld(w, kTextInset, 0.0f);
    caption(kChangesCaption);
    moveByWorld(w, -kTextInset, 0.0f);
    moveByWorld(w, 0.0f, -kChangeRowHeight);
    outlineBy(w, kChangeNumberWidth, kChangeRowHeight);
    moveByWorld(w, kTextInset, 0.0f);
    caption(kChangeNumberCaption);
    moveByWorld(w, -kTextInset, 0.0f);
    moveByWorld(w, kChangeNumberWidth, 0.0f);
    outlineBy(w, kChangeValueWidth, kChangeRowHeight);
    moveByWorld(w, kTextInset, 0.0f);
    caption(kChangeValueCaption);
    moveByWorld(w, -kTextInset, 0.0f);
    moveByWorld(w, -kChangeNumberWidth, -kChangeRowHeight);

    const int count = std::clamp<int>(series.changeCount, 0, kChangeLogSize);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        outlineBy(w, kChangeNumberWidth, kChangeRowHeight);
        const bool fluids = series.changes[i].factor == kFluidInstruction;
        if (!fluids) {
            moveByWorld(w, kTextInset, 0.0f);
            LabelText<3> number;
            number.writer.i(3, series.changes[i].factor);
            drawText(chart.world, number);
            moveByWorld(w, -kTextInset, 0.0f);
        }
        moveByWorld(w, kChangeNumberWidth, 0.0f);
        outlineBy(w, kChangeValueWidth, kChangeRowHeight);
        moveByWorld(w, kTextInset, 0.0f);
        if (fluids) {
            const bool cancelled = series.changes[i].value == static_cast<float>(kTherapyCancelled);
            drawText(chart.world, cancelled ? kNoFluids : kFluids);
        } else {
            LabelText<8> value;
            value.writer.f(8, 2, series.changes[i].value);
            drawText(chart.world, value);
        }
        moveByWorld(w, -kTextInset, 0.0f);
        moveByWorld(w, -kChangeNumberWidth, -kChangeRowHeight);
    }

    // Each change is numbered under the time axis where it was made; changes made at the same
    // time stand side by side.
    moveToWorld(w, kChangeMarksCaptionAt.x, kChangeMarksCaptionAt.y);
    caption(kChangeMarkCaption);
    float previousX = -1.0f;
    float offset = 0.0f;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (series.changes[i].time < static_cast<float>(chart.frame.pageStartHour)) continue;
        const float x = pageX(chart.frame, series.changes[i].time) - kChangeMarkShift;
        moveToWorld(w, x, kChangeMarkY);
        if (x == previousX) {
            offset = offset + kChangeMarkSpacing;
            moveByWorld(w, offset, 0.0f);
        } else {
            offset = 0.0f;
        }
        previousX = x;
        LabelText<1> number;
        number.writer.i(1, static_cast<long long>(i) + 1);
        drawText(chart.world, number);
    }
}

void newChartPage(RunChart& chart) {
    RunSettings& settings = chart.patient.settings;
    if (settings.displayMode >= kSelectedValuesOnly) {
        settings.tableLineCount = 0;
        return;
    }
    World& w = chart.world;
    chart.scale.pageDrawn = true;
    clearGraphicsScreen(w);
    setWorldWindow(w, kWorldLeft, kWorldRight, kWorldBottom, kWorldTop);

    moveToWorld(w, kFrameFrom.x, kFrameFrom.y);
    colour(chart, chart.colours.prompt);
    frameToWorld(w, kFrameTo.x, kFrameTo.y);
    foreground(chart);

    chart.frame.xOrigin = kChartXOrigin;
    chart.frame.yOrigin = kChartYOrigin;
    const AxisTicks ticks =
        drawAxes(chart, 0.0f, kTimeAxisLength, 0.0f, kValueAxisHeight, kTimeTick, kValueTick);
    chart.frame.hoursScale = kValueLabelsHoursScale;
    chart.frame.valueScale = 1.0f;

    setLabelAlign(w, kLabelCentre, kLabelMiddle);
    drawAxisLabels(chart, kValueLabelsAt.x, kValueLabelsAt.y, 0.0f, 0.0f, kValueTick,
                   static_cast<std::int16_t>(ticks.valueTicks + 1));

    setLabelAlign(w, kLabelLeft, kLabelTop);
    moveToWorld(w, kProductNameAt.x, kProductNameAt.y);
    drawText(chart.world, kProductName);

    moveToWorld(w, kLeftMargin, kLegendTitleY);
    drawText(chart.world, kLegendTitle);
    moveByWorld(w, 0.0f, kLegendPressureY - kLegendTitleY);
    colour(chart, chart.colours.help);
    drawText(chart.world, kLegendPressure);
    moveByWorld(w, 0.0f, kLegendSystolicY - kLegendPressureY);
    drawText(chart.world, kLegendSystolic);
    moveByWorld(w, 0.0f, kLegendDiastolicY - kLegendSystolicY);
    drawText(chart.world, kLegendDiastolic);
    moveByWorld(w, 0.0f, kLegendHeartRateY - kLegendDiastolicY);
    drawText(chart.world, kLegendHeartRate);
    foreground(chart);

    moveByWorld(w, kLegendBarTop.x - kLeftMargin, kLegendBarTop.y - kLegendHeartRateY);
    setLabelAlign(w, kLabelCentre, kLabelMiddle);
    drawPressureBar(chart, kLegendBarHeight);
    setLabelAlign(w, kLabelLeft, kLabelTop);
    moveByWorld(w, 0.0f, kLegendMarkerY - kLegendBarTop.y);
    colour(chart, chart.colours.plot2);
    drawCrossMarker(w, 0.0f, 0.0f);
    foreground(chart);

    moveToWorld(w, kLeftMargin, kTimeBoxY);
    setLabelAlign(w, kLabelLeft, kLabelBottom);
    outlineBy(w, kCaptionBoxWidth, kCaptionBoxHeight);
    moveByWorld(w, kTextInset, 0.0f);
    colour(chart, chart.colours.help);
    drawText(chart.world, kTimeBoxCaption);
    foreground(chart);

    if (chart.series.presetSubject != 0) {
        moveToWorld(w, kLeftMargin, kPresetBoxY);
        outlineBy(w, kCaptionBoxWidth, kCaptionBoxHeight);
        moveByWorld(w, kTextInset, 0.0f);
        colour(chart, chart.colours.help);
        LabelText<17> preset;
        preset.writer.text(kPresetCaption).i(2, chart.series.presetSubject);
        drawText(chart.world, preset);
        foreground(chart);
    }

    chart.series.lastTime = -1.0f;
}

void prepareRunChart(RunChart& chart) {
    RunSettings& settings = chart.patient.settings;
    if (settings.displayMode >= kSelectedValuesOnly) {
        settings.tableLineCount = 0;
        return;
    }
    chart.rows.kit().showing(ScreenKind::Chart);
    World& w = chart.world;
    ChartFrame& frame = chart.frame;
    ChartScale& scale = chart.scale;

    // The chart's messages begin on the report row, cleared before every run.
    chart.rows.openTextWindow(kReportRow);
    if (settings.presetHistory == kPresetHistoryRunning) {
        chart.rows.setTextCursor(1, kReportRow);
        RecordWriter(chart.rows.lines()).text(kCalculatingPreset);
        foreground(chart);
        chart.rows.showLines(1, 1);
    }

    setLabelAlign(w, kLabelCentre, kLabelMiddle);
    bool scaleChanged = false;
    if (scale.requestedTimescale >= 0.0f) {
        const float requested = scale.requestedTimescale == kAutomaticTimescale
                                    ? runHours(chart)
                                    : scale.requestedTimescale;
        if (requested != scale.lastRequest) {
            scaleChanged = true;
            chooseTimescale(frame, scale, requested);
        }
        scale.lastRequest = requested;
        scale.requestedTimescale = kNoTimescaleRequest;
    }

    if (clockAtSubjectStart(settings)) {
        // The main program has drawn this page itself; it starts at 06:00 of day 1.
        frame.pageStartHour = kMorningHour;
        frame.pageEndHour = kMorningHour;
        chooseTimescale(frame, scale, scale.lastRequest);
    } else {
        if (scaleChanged) {
            // Same start hour, the new span.
            if (!scale.pageDrawn) newChartPage(chart);
            setLabelAlign(w, kLabelCentre, kLabelMiddle);
            requestChartReplay(chart);
            chart.series.lastTime = -1.0f;
        }
        // A run that would end more than an hour past the page starts a page at 06:00 today.
        const float runEnd = runHours(chart) + chartHours(settings);
        if (static_cast<float>(frame.pageEndHour) + 1.0f < runEnd) {
            if (!scale.pageDrawn) newChartPage(chart);
            setLabelAlign(w, kLabelCentre, kLabelMiddle);
            frame.pageStartHour =
                toInt16(static_cast<float>((settings.day - 1) * 24 + kMorningHour));
            requestChartReplay(chart);
            chart.series.lastTime = -1.0f;
            frame.pageEndHour = toInt16(static_cast<float>(frame.pageStartHour) + scale.chosenSpan);
        }
    }

    frame.hoursScale = scale.hoursScale;
    // Days are counted from day 1 06:00 = 1.0.
    const float firstLabel =
        frame.hoursScale < 1.0f
            ? (static_cast<float>(frame.pageStartHour) - static_cast<float>(kMorningHour)) / 24.0f +
                  1.0f
            : static_cast<float>(frame.pageStartHour);

    moveToWorld(w, kTimeLabelWipeAt.x, kTimeLabelWipeAt.y);
    drawBlanks<kTimeLabelWipe>(w);
    drawAxisLabels(chart, kTimeLabelsAt.x, kTimeLabelsAt.y, firstLabel, scale.labelStep, 0.0f,
                   scale.labelCount);
    scale.pageDrawn = false;

    moveToWorld(w, kTimeUnitAt.x, kTimeUnitAt.y);
    colour(chart, chart.colours.help);
    drawText(chart.world, frame.hoursScale > 1.0f ? kHoursCaption : kDaysCaption);
    foreground(chart);

    drawValueBoxes(chart);

    if (chart.series.changeCount > 0) drawChangePanel(chart);
}

void displayIteration(RunChart& chart) {
    Patient& patient = chart.patient;
    const ModelState& state = patient.state;
    const RunSettings& settings = patient.settings;

    const std::optional<BloodPressures> pressures = bloodPressures(
        state.V(kMeanArterialPressure), state.V(kCardiacOutput), state.V(kHeartRate));
    const float systolic = pressures ? static_cast<float>(pressures->systolic) : kNoPressure;
    const float diastolic = pressures ? static_cast<float>(pressures->diastolic) : kNoPressure;
    const float heartRate = static_cast<float>(toInt16(state.V(kHeartRate)));
    const float t = chartHours(settings);

    {
        // The boxes and tables show the unit set chosen; the stored point keeps g and mg.
        const UnitRoundTrip shown(patient, UnitDirection::ToSi);
        switch (settings.displayMode) {
            case kFullListing:
                if (chart.tables != nullptr) chart.tables->listAllVariables();
                break;
            case kSelectedValuesOnly:
                if (chart.tables != nullptr) chart.tables->showSelectedValues();
                break;
            case kGraphsAndText:
            case kGraphsOnly:
                updateChart(chart, t, systolic, diastolic, heartRate);
                break;
            default:
                break;
        }
    }

    SeriesPoint point;
    point.time = t;
    point.systolic = systolic;
    point.diastolic = diastolic;
    point.heartRate = heartRate;
    for (std::size_t k = 0; k < point.tabulated.size(); ++k)
        point.tabulated[k] = selectedValue(patient.state, settings.selectedCodes[k]);
    storePoint(chart.series, point);
}

void showChartTime(RunChart& chart) {
    const std::int16_t mode = chart.patient.settings.displayMode;
    if (mode == kGraphsAndText || mode == kGraphsOnly) drawClock(chart);
}

void requestChartReplay(const RunSettings& settings, const ChartFrame& frame,
                        StoredSeries& series) {
    const float now = chartHours(settings);

    int kept = 0;
    const int count = std::clamp<int>(series.changeCount, 0, kChangeLogSize);
    while (kept < count && series.changes[static_cast<std::size_t>(kept)].time <= now) ++kept;
    series.changeCount = static_cast<std::int16_t>(kept);

    series.replayPending = true;
    if (!isRingIndex(series.oldest)) {
        series.replayPending = false;
        return;
    }
    const float pageStart = static_cast<float>(frame.pageStartHour);
    std::int16_t first = 0;
    std::int16_t last = 0;
    for (const std::int16_t k : ringFrom(series, series.oldest)) {
        const float time = series.point(k).time;
        if (time > now) break;
        last = k;
        if (first == 0 && pageStart <= time) first = k;
    }
    if (last == 0) {
        series.replayPending = false;
        return;
    }
    // Points later than now (a backtrack has gone back past them) leave the ring.
    series.newest = last;
    if (first != 0) {
        series.replayStart = first;
    } else {
        series.replayPending = false;  // nothing of the ring falls on the page
    }
}

void requestChartReplay(RunChart& chart) {
    requestChartReplay(chart.patient.settings, chart.frame, chart.series);
}

}  // namespace hydral
