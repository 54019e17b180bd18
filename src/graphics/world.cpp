/*
 * Maps world values through the current window to pixels and passes them to the kit for drawing.
 * The transforms share one path, scaled and then toPixel, so positions and distances are rounded
 * alike. The pen belongs to the kit, and the relative routines start from wherever the previous
 * call left it. The drawing area and the window in World must be set before the results mean
 * anything.
 */
#include "graphics/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/numeric.h"

namespace hydral {

namespace {

// Rounds to a 32-bit float the way the hardware does (values past the float range become
// infinite), without the undefined behaviour of converting an out-of-range double.
float toFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// T(v): round to float, then truncate toward zero to 16 bits.
std::int16_t toPixel(double v) {
    return toInt16(toFloat(v));
}

// numerator / range, with a window of no extent giving 0.
std::int16_t scaled(double numerator, float range) {
    if (range == 0.0f) return 0;
    return toPixel(numerator / static_cast<double>(range));
}

constexpr int kLineStyleDash[10] = {0, 0, 4, 7, 6, 5, 3, 2, 4, 4};

}  // namespace

void setWorldWindow(World& world, float xMin, float xMax, float yMin, float yMax) {
    // The ranges are stored beside the limits and the transforms divide by them, so changing a
    // limit without this function would leave the scale stale.
    world.window = {xMin, xMax, yMin, yMax, xMax - xMin, yMax - yMin};
}

std::int16_t screenX(const World& world, float x) {
    // With a window of 0 to 24 and a plotWidth of 639, x = 6 gives 6 * 639 / 24 = 159.75, so pixel
    // 159.
    const WorldWindow& w = world.window;
    return scaled((static_cast<double>(x) - static_cast<double>(w.xMin)) *
                      static_cast<double>(world.area.plotWidth),
                  w.xRange);
}

std::int16_t screenY(const World& world, float y) {
    // Measured down from yMax because pixel rows grow downward: in a window of 0 to 200 with
    // plotHeight 474, y = 50 gives 355.5, so row 355.
    const WorldWindow& w = world.window;
    return scaled((static_cast<double>(w.yMax) - static_cast<double>(y)) *
                      static_cast<double>(world.area.plotHeight),
                  w.yRange);
}

std::int16_t screenDX(const World& world, float d) {
    return scaled(static_cast<double>(world.area.plotWidth) * static_cast<double>(d),
                  world.window.xRange);
}

std::int16_t screenDY(const World& world, float d) {
    return scaled(-static_cast<double>(world.area.plotHeight) * static_cast<double>(d),
                  world.window.yRange);
}

void moveToWorld(World& world, float x, float y) {
    world.kit.moveTo(screenX(world, x), screenY(world, y));
}

void moveByWorld(World& world, float dx, float dy) {
    // Each distance is truncated on its own, so a chain of relative moves can drift some pixels
    // from the position moveToWorld would give.
    world.kit.moveBy(screenDX(world, dx), screenDY(world, dy));
}

void lineToWorld(World& world, float x, float y) {
    world.kit.lineTo(screenX(world, x), screenY(world, y));
}

void lineByWorld(World& world, float dx, float dy) {
    world.kit.lineBy(screenDX(world, dx), screenDY(world, dy));
}

void polylineWorld(World& world, std::span<const WorldPoint> points) {
    // The min keeps the offset within an empty span, where subspan(1) would be undefined.
    for (const WorldPoint& point : points.subspan(std::min<std::size_t>(points.size(), 1)))
        lineToWorld(world, point.x, point.y);
}

void frameToWorld(World& world, float x, float y) {
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    world.kit.penPosition(penX, penY);
    world.kit.frameRect({penX, penY, screenX(world, x), screenY(world, y)});
}

void outlineBy(World& world, float dx, float dy) {
    // Converted once and then negated, so the return sides cancel the first two exactly.
    const std::int16_t across = screenDX(world, dx);
    const std::int16_t down = screenDY(world, dy);
    world.kit.lineBy(across, 0);
    world.kit.lineBy(0, down);
    world.kit.lineBy(-across, 0);
    world.kit.lineBy(0, -down);
}

int dashStyleForLineStyle(int index) {
    if (index < 0 || index > 9) return 0;
    return kLineStyleDash[index];
}

void selectLineStyle(World& world, int index, int, int) {
    world.kit.selectDashStyle(dashStyleForLineStyle(index));
}

// The kit counts across from 0 and up from the baseline.
void setLabelAlign(World& world, int h, int v) {
    // The vertical codes run the opposite way: kLabelBaseline gives kAlignBaseline, and kLabelTop
    // gives kAlignBaseline + 3.
    world.kit.setTextAlign(h - kLabelLeft + kAlignLeft, kLabelBaseline - v + kAlignBaseline);
}

void drawLabel(World& world, const char* text, int n) {
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    world.kit.penPosition(penX, penY);
    // The kit places the text at the pen, so the pen is raised for the label and put back
    // afterwards.
    world.kit.moveBy(0, screenDY(world, 2.0f));
    world.kit.drawText(text, 0, n);
    world.kit.moveTo(penX, penY);
}

void drawCrossMarker(World& world, float dx, float dy) {
    // Half arms are converted and then doubled, which keeps both sides equal. At 26.625 pixels per
    // x-unit the half is 26 and the whole 52, where converting 2 units directly would give 53.
    const int sx = screenDX(world, 1.0f);
    const int sy = screenDY(world, 4.0f);
    world.kit.moveBy(screenDX(world, dx), screenDY(world, dy));
    // sy is negative for an ordinary window, so this goes down to the foot of the upright, which
    // is then drawn upward. The later moves cancel these offsets and bring the pen back to the
    // centre.
    world.kit.moveBy(0, -sy);
    world.kit.lineBy(0, 2 * sy);
    world.kit.moveBy(-sx, -sy);
    world.kit.lineBy(2 * sx, 0);
    world.kit.moveBy(-sx, 0);
}

void clearGraphicsScreen(World& world) {
    // Virtual coordinates go off first because plotHeight is in real pixels; they stay off
    // afterwards.
    world.kit.virtualOff();
    Rect area = world.kit.screenRect();
    area.bottom = world.area.plotHeight;
    world.kit.eraseRect(area);
}

}  // namespace hydral
