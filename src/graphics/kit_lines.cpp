// Pen moves and lines: Bresenham with inclusive end points, clipped pixel by pixel to the screen,
// in the pen colour and the current dash style.
#include <algorithm>
#include <cstdlib>

#include "graphics/kit.h"
#include "graphics/kit_internal.h"

namespace hydral {

namespace {

struct DefaultDash {
    std::uint8_t lengths[Kit::kMaxDashLengths];
    int count;
};

// The kit's own patterns of styles 1..7 (pixels on, off, on, ...). The program redefines 7.
constexpr DefaultDash kDefaultDashes[Kit::kDashStyles] = {
    {{1, 1}, 2},              // 1: every other pixel
    {{2, 2}, 2},              // 2: dots
    {{4, 4}, 2},              // 3: short dashes
    {{10, 5}, 2},             // 4: long dashes
    {{1, 3}, 2},              // 5: sparse dots
    {{8, 3, 2, 3, 2, 3}, 6},  // 6: dash, dot, dot
    {{12, 4}, 2},             // 7: until the program defines its dash-dot
};

}  // namespace

void Kit::resetDashPatterns() {
    dashes_[0] = {};
    for (int style = 1; style <= kDashStyles; ++style) {
        const DefaultDash& dash = kDefaultDashes[style - 1];
        std::copy(dash.lengths, dash.lengths + kMaxDashLengths, dashes_[style].lengths);
        dashes_[style].count = dash.count;
    }
}

void Kit::defineDashStyle(int style, int count, const std::uint8_t* lengths) {
    if (style < 1 || style > kDashStyles || count < 1 || count > kMaxDashLengths ||
        lengths == nullptr)
        return;
    // A pattern of nothing but zero lengths would never advance: keep the old one.
    if (std::all_of(lengths, lengths + count, [](std::uint8_t n) { return n == 0; })) return;
    DashPattern& dash = dashes_[style];
    dash = {};
    std::copy(lengths, lengths + count, dash.lengths);
    dash.count = count;
    if (style == dashStyle_) selectDashStyle(style);
}

void Kit::selectDashStyle(int style) {
    dashStyle_ = (style >= 1 && style <= kDashStyles) ? style : 0;
    restartDash();
}

void Kit::restartDash() {
    dashIndex_ = 0;
    dashRemaining_ = dashStyle_ == 0 ? 0 : dashes_[dashStyle_].lengths[0];
    dashLit_ = true;
    lineContinues_ = false;
    advanceDash(0);  // steps over leading zero lengths
}

bool Kit::dashOn() const {
    return dashStyle_ == 0 || dashLit_;
}

// The lengths alternate on and off through the repeated pattern, so an odd count swaps the
// meaning of its lengths on every repeat ({5} is 5 on, 5 off).
void Kit::advanceDash(std::int64_t pixels) {
    if (dashStyle_ == 0) return;
    const DashPattern& dash = dashes_[dashStyle_];
    std::int64_t period = 0;
    for (int k = 0; k < dash.count; ++k) period += dash.lengths[k];
    if (dash.count % 2 != 0) period *= 2;
    if (pixels > period) pixels %= period;
    while (pixels >= dashRemaining_) {
        pixels -= dashRemaining_;
        dashIndex_ = (dashIndex_ + 1) % dash.count;
        dashRemaining_ = dash.lengths[dashIndex_];
        dashLit_ = !dashLit_;
    }
    dashRemaining_ -= static_cast<int>(pixels);
}

void Kit::moveTo(int x, int y) {
    setPen(toDeviceX(x), toDeviceY(y));
    restartDash();
}

void Kit::moveBy(int dx, int dy) {
    setPen(std::int64_t{penAt_.x} + scaleDX(dx), std::int64_t{penAt_.y} + scaleDY(dy));
    restartDash();
}

void Kit::lineTo(int x, int y) {
    const Point from = penAt_;
    setPen(toDeviceX(x), toDeviceY(y));
    drawLine(from, penAt_, lineContinues_);
    lineContinues_ = true;
    present(false);
}

void Kit::lineBy(int dx, int dy) {
    const Point from = penAt_;
    setPen(std::int64_t{penAt_.x} + scaleDX(dx), std::int64_t{penAt_.y} + scaleDY(dy));
    drawLine(from, penAt_, lineContinues_);
    lineContinues_ = true;
    present(false);
}

void Kit::drawLine(Point from, Point to, bool continuing) {
    const std::int32_t dx = std::abs(to.x - from.x);
    const std::int32_t dy = std::abs(to.y - from.y);
    // A dashed line that goes on from the last one starts on the shared corner pixel, which that
    // line has already plotted and counted.
    const bool skipFirst = continuing && dashStyle_ != 0;
    const std::int64_t pixels = std::int64_t{std::max(dx, dy)} + (skipFirst ? 0 : 1);
    const bool offScreen = std::max(from.x, to.x) < 0 || std::max(from.y, to.y) < 0 ||
                           std::min(from.x, to.x) >= frame_.width ||
                           std::min(from.y, to.y) >= frame_.height;
    if (offScreen) {
        advanceDash(pixels);
        return;
    }
    const std::int32_t sx = from.x < to.x ? 1 : -1;
    const std::int32_t sy = from.y < to.y ? 1 : -1;
    std::int32_t error = dx - dy;
    Point at = from;
    bool first = true;
    for (;;) {
        if (!(first && skipFirst)) {
            if (dashOn()) plot(at.x, at.y, pen_);
            advanceDash(1);
        }
        first = false;
        if (at.x == to.x && at.y == to.y) break;
        const std::int32_t twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            at.x += sx;
        }
        if (twice < dx) {
            error += dx;
            at.y += sy;
        }
    }
}

void Kit::drawSolidLine(Point from, Point to) {
    const int style = dashStyle_;
    dashStyle_ = 0;
    drawLine(from, to, false);
    dashStyle_ = style;
}

}  // namespace hydral
