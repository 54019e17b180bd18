// The kit's display state, coordinates, rectangles and keyboard. Lines are in kit_lines.cpp, text
// in kit_text.cpp.
#include "graphics/kit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>

#include "graphics/kit_internal.h"
#include "platform/interrupt.h"

namespace hydral {

using kit_detail::clampCoordinate;
using kit_detail::floorDiv;
using kit_detail::roundDiv;

namespace {

// Each row is mode code, width, height and number of colours. Codes must be positive, since
// initDisplay looks up the absolute value, and unique, since the first match wins.
constexpr std::array<DisplayModeInfo, 18> kDisplayModes = {{
    {0x6, 640, 200, 2},
    {0x8, 720, 348, 2},
    {0x10, 720, 352, 2},
    {0x13, 640, 200, 16},
    {0x20, 640, 400, 16},
    {0x42, 640, 400, 2},
    {0x80, 640, 400, 2},
    {0x82, 640, 400, 16},
    {0x100, 640, 352, 2},
    {0x200, 640, 350, 16},
    {0x210, 640, 200, 16},
    {0x230, 640, 350, 16},
    {0x232, 640, 480, 16},
    {0x233, 640, 480, 2},
    {0x800, 720, 350, 2},
    {0x801, 360, 350, 4},
    {0x4000, 640, 400, 2},
    {0x2, 736, 1008, 2},
}};

// Serves as the mask of a palette number, as the pen a new mode starts with, and as the XOR value
// that inverts a pixel (1 becomes 14).
constexpr std::uint8_t kColourBits = 15;
// The least time between two unforced presents, and also the longest single rest in holdFrame, so
// a larger value makes held frames slower to notice keys.
constexpr auto kPresentInterval = std::chrono::milliseconds(16);
// Looking at the clock can cost more than the drawing operation that asks for a present (in the
// web page the clock is the browser's, a call out of the program), so an unforced request looks
// only once in so many; drawing operations are far quicker than 16 ms / 16.
constexpr int kRequestsPerClockLook = 16;

// Wraps instead of rejecting: 17 gives 1, and -1 gives 15.
std::uint8_t colourIndex(int colour) {
    return static_cast<std::uint8_t>(colour & kColourBits);
}

}  // namespace

const DisplayModeInfo* findDisplayMode(int code) {
    for (const auto& mode : kDisplayModes)
        if (mode.code == code) return &mode;
    return nullptr;
}

Kit::Kit(Display& display, KeyChain& keys) : display_(display), keys_(keys) {
    resetDashPatterns();
}

// --- display -----------------------------------------------------------------------------

std::uint16_t Kit::adaptorReport() const {
    return kAdaptorReport;
}

// An unknown code returns false before any state changes, so the mode in use carries on. INT_MIN
// has no positive counterpart for abs, so it becomes 0, which is not in the table. Success resets
// the pen, background, coordinates, dashes, font and alignment, so callers must set their own
// again afterwards.
bool Kit::initDisplay(int modeCode) {
    // The negated code asks for the top-left origin; it is the only origin this kit has.
    const int code = modeCode == std::numeric_limits<int>::min() ? 0 : std::abs(modeCode);
    const DisplayModeInfo* mode = findDisplayMode(code);
    if (mode == nullptr) return false;
    frame_.resize(mode->width, mode->height, mode->colours);
    pen_ = kColourBits;
    background_ = 0;
    virtualOn_ = false;
    penAt_ = {};
    resetDashPatterns();
    dashStyle_ = 0;
    lineContinues_ = false;
    strokeFontCurrent_ = false;
    textWidth_ = 8;
    textHeight_ = 8;
    alignH_ = kAlignLeft;
    alignV_ = kAlignBaseline;
    return true;
}

// Other page numbers are just remembered; choosing the graphics page puts the frame on the display
// at once, whatever the time since the last present.
void Kit::displayPage(int page) {
    page_ = page;
    if (page_ == kGraphicsPage) present(true);
}

void Kit::setPenColour(int colour) {
    pen_ = colourIndex(colour);
}
void Kit::setBackgroundColour(int colour) {
    background_ = colourIndex(colour);
}

// The last valid pixel, not the width: 639 on a 640-pixel screen.
std::int16_t Kit::screenMaxX() const {
    return static_cast<std::int16_t>(frame_.width - 1);
}
std::int16_t Kit::screenMaxY() const {
    return static_cast<std::int16_t>(frame_.height - 1);
}
Rect Kit::screenRect() const {
    return {0, 0, screenMaxX(), screenMaxY()};
}

// The pen is kept in device pixels, so it stays where it is on the screen while the coordinates
// penPosition reports for it change.
void Kit::setVirtualRect(const Rect& rect) {
    virtual_ = rect;
    virtualOn_ = true;
    lineContinues_ = false;
}

void Kit::virtualOff() {
    virtualOn_ = false;
    lineContinues_ = false;
}

// --- coordinates -------------------------------------------------------------------------
// A virtual rectangle maps its corners onto the screen's corners; points between are rounded
// to the nearest pixel. A rectangle of zero width or height maps everything to its edge.

std::int32_t Kit::toDeviceX(int x) const {
    if (!virtualOn_) return clampCoordinate(x);
    // Worked in 64 bits, as the difference of two ints and its product with the screen size can
    // overflow 32. With left 0, right 1000 and a 640-pixel screen, x = 250 gives 250 * 639 / 1000
    // = 159.75, so pixel 160.
    const std::int64_t span = std::int64_t{virtual_.right} - virtual_.left;
    return clampCoordinate(roundDiv((std::int64_t{x} - virtual_.left) * screenMaxX(), span));
}

std::int32_t Kit::toDeviceY(int y) const {
    if (!virtualOn_) return clampCoordinate(y);
    const std::int64_t span = std::int64_t{virtual_.bottom} - virtual_.top;
    return clampCoordinate(roundDiv((std::int64_t{y} - virtual_.top) * screenMaxY(), span));
}

// Scales a length, not a position, so the rectangle's left edge is not subtracted.
std::int32_t Kit::scaleDX(int dx) const {
    if (!virtualOn_) return dx;
    const std::int64_t span = std::int64_t{virtual_.right} - virtual_.left;
    return clampCoordinate(roundDiv(std::int64_t{dx} * screenMaxX(), span));
}

std::int32_t Kit::scaleDY(int dy) const {
    if (!virtualOn_) return dy;
    const std::int64_t span = std::int64_t{virtual_.bottom} - virtual_.top;
    return clampCoordinate(roundDiv(std::int64_t{dy} * screenMaxY(), span));
}

void Kit::setPen(std::int64_t x, std::int64_t y) {
    penAt_ = {clampCoordinate(x), clampCoordinate(y)};
}

// The inverse of toDeviceX and toDeviceY, but rounding can lose a unit when the rectangle is finer
// than the screen: with 0..1000 over 640 pixels, x = 251 is stored as pixel 160 and comes back as
// 250.
void Kit::penPosition(std::int16_t& x, std::int16_t& y) const {
    if (!virtualOn_) {
        x = static_cast<std::int16_t>(penAt_.x);
        y = static_cast<std::int16_t>(penAt_.y);
        return;
    }
    const std::int64_t spanX = std::int64_t{virtual_.right} - virtual_.left;
    const std::int64_t spanY = std::int64_t{virtual_.bottom} - virtual_.top;
    x = static_cast<std::int16_t>(
        clampCoordinate(virtual_.left + roundDiv(std::int64_t{penAt_.x} * spanX, screenMaxX())));
    y = static_cast<std::int16_t>(
        clampCoordinate(virtual_.top + roundDiv(std::int64_t{penAt_.y} * spanY, screenMaxY())));
}

// Corners may come in either order, or be swapped by a flipped virtual rectangle; the box is
// sorted, with both edges inclusive. It may still lie off the screen.
Kit::PixelBox Kit::toDeviceBox(const Rect& rect) const {
    PixelBox box{toDeviceX(rect.left), toDeviceY(rect.top), toDeviceX(rect.right),
                 toDeviceY(rect.bottom)};
    if (box.right < box.left) std::swap(box.left, box.right);
    if (box.bottom < box.top) std::swap(box.top, box.bottom);
    return box;
}

// False means that nothing of the box is on the screen, and its edges are then crossed and must
// not be used: 700..720 on a 640-pixel screen becomes 700..639.
bool Kit::clipToScreen(PixelBox& box) const {
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, frame_.width - 1);
    box.bottom = std::min(box.bottom, frame_.height - 1);
    return box.left <= box.right && box.top <= box.bottom;
}

// --- pixels ------------------------------------------------------------------------------

void Kit::plot(std::int32_t x, std::int32_t y, std::uint8_t colour) {
    // Without this check x = 640 on a 640-pixel row would colour the first pixel of the next row.
    if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) return;
    frame_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.width) +
                  static_cast<std::size_t>(x)] = colour;
}

void Kit::paintBox(const PixelBox& area, std::uint8_t colour) {
    PixelBox box = area;
    if (!clipToScreen(box)) return;
    const auto width = static_cast<std::size_t>(frame_.width);
    for (std::int32_t y = box.top; y <= box.bottom; ++y) {
        auto row = frame_.pixels.begin() +
                   static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width);
        // The box includes its right edge while std::fill stops before its end, hence the + 1.
        std::fill(row + box.left, row + box.right + 1, colour);
    }
}

namespace {

// An inclusive range of columns or rows; the default, 0 to -1, is empty.
struct CellSpan {
    int first = 0;
    int last = -1;
};

// Cuts a range to 0..count - 1: 78..82 of 80 columns gives 78..79. A range wholly outside comes
// out with last below first, and the loops over it do nothing.
CellSpan clampSpan(std::int64_t first, std::int64_t last, int count) {
    return {static_cast<int>(std::max<std::int64_t>(first, 0)),
            static_cast<int>(std::min<std::int64_t>(last, count - 1))};
}

// Clears the record of which character stands in a cell; the pixels and the mark are left alone.
void forgetCells(Framebuffer& frame, CellSpan columns, CellSpan rows) {
    for (int row = rows.first; row <= rows.last; ++row)
        for (int column = columns.first; column <= columns.last; ++column)
            frame
                .cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.columns) +
                       static_cast<std::size_t>(column)]
                .ch = 0;
}

}  // namespace

// A cell counts as soon as one pixel of it is in the box, since its character is then no longer
// whole: with 8-pixel cells, box 7..8 touches columns 0 and 1. The cell size check also guards the
// divisions.
void Kit::forgetCellsTouched(const PixelBox& area) {
    PixelBox box = area;
    if (!clipToScreen(box) || frame_.cellWidth <= 0 || frame_.cellHeight <= 0) return;
    forgetCells(
        frame_,
        clampSpan(box.left / frame_.cellWidth, box.right / frame_.cellWidth, frame_.columns),
        clampSpan(box.top / frame_.cellHeight, box.bottom / frame_.cellHeight, frame_.rows));
}

void Kit::toggleMarksOfCellsTouched(const PixelBox& area) {
    PixelBox box = area;
    if (!clipToScreen(box) || frame_.cellWidth <= 0 || frame_.cellHeight <= 0) return;
    const CellSpan columns =
        clampSpan(box.left / frame_.cellWidth, box.right / frame_.cellWidth, frame_.columns);
    const CellSpan rows =
        clampSpan(box.top / frame_.cellHeight, box.bottom / frame_.cellHeight, frame_.rows);
    for (int row = rows.first; row <= rows.last; ++row)
        for (int column = columns.first; column <= columns.last; ++column) {
            TextCell& cell = frame_.cells[static_cast<std::size_t>(row) *
                                              static_cast<std::size_t>(frame_.columns) +
                                          static_cast<std::size_t>(column)];
            cell.marked = !cell.marked;
        }
}

// Takes just the cells that lie wholly inside the box, by rounding the first edge up and the last
// one down. With 8-pixel cells, box 4..20 gives first = 1 and last = 21 / 8 - 1 = 1, so column 1
// (pixels 8..15) alone.
void Kit::forgetCellsCovered(const PixelBox& area) {
    PixelBox box = area;
    if (!clipToScreen(box) || frame_.cellWidth <= 0 || frame_.cellHeight <= 0) return;
    const int cw = frame_.cellWidth;
    const int ch = frame_.cellHeight;
    forgetCells(
        frame_,
        clampSpan(-floorDiv(-box.left, cw), floorDiv(box.right + 1, cw) - 1, frame_.columns),
        clampSpan(-floorDiv(-box.top, ch), floorDiv(box.bottom + 1, ch) - 1, frame_.rows));
}

// --- rectangles --------------------------------------------------------------------------

void Kit::frameRect(const Rect& rect) {
    const PixelBox box = toDeviceBox(rect);
    drawSolidLine({box.left, box.top}, {box.right, box.top});
    drawSolidLine({box.right, box.top}, {box.right, box.bottom});
    drawSolidLine({box.right, box.bottom}, {box.left, box.bottom});
    drawSolidLine({box.left, box.bottom}, {box.left, box.top});
    present(false);
}

void Kit::eraseRect(const Rect& rect) {
    const PixelBox box = toDeviceBox(rect);
    paintBox(box, background_);
    forgetCellsTouched(box);
    present(false);
}

void Kit::fillRect(const Rect& rect, int pattern) {
    const PixelBox box = toDeviceBox(rect);
    // Any pattern other than kBackgroundFill paints solid in the pen colour.
    paintBox(box, pattern == kBackgroundFill ? background_ : pen_);
    forgetCellsTouched(box);
    present(false);
}

void Kit::invertRect(const Rect& rect) {
    PixelBox box = toDeviceBox(rect);
    // The loops below index pixels directly, so the box has to be clipped first.
    if (!clipToScreen(box)) return;
    const auto width = static_cast<std::size_t>(frame_.width);
    for (std::int32_t y = box.top; y <= box.bottom; ++y)
        for (std::int32_t x = box.left; x <= box.right; ++x)
            frame_.pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] ^=
                kColourBits;
    // The cursor mark inverts a sliver of a cell: the character under it is still there, and
    // the cell says it is marked (inverting it again takes the mark away).
    toggleMarksOfCellsTouched(box);
    // A cell inverted as a whole also loses its character. A second inversion brings back the
    // pixels and the mark, but not the character record.
    forgetCellsCovered(box);
    present(false);
}

void Kit::protectRect(const Rect&) {}
void Kit::showPointer() {}

// --- fonts -------------------------------------------------------------------------------

int Kit::loadFont(const std::string& path, std::vector<std::uint8_t>& buffer, std::size_t size) {
    // Returns the number of bytes read, or one of these negative codes. The font is checked here
    // but does not become current; that takes setFont with the filled buffer.
    constexpr int kCannotOpen = -1;
    constexpr int kCannotRead = -2;
    constexpr int kNotAFont = -3;
    std::error_code error;
    // On some systems a directory opens as a stream, so the path has to name a regular file. The
    // error_code overload reports failure without throwing.
    if (!std::filesystem::is_regular_file(path, error)) return kCannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return kCannotOpen;
    buffer.assign(size, 0);
    in.read(reinterpret_cast<char*>(buffer.data()),
            static_cast<std::streamsize>(std::min<std::size_t>(
                size, static_cast<std::size_t>(std::numeric_limits<std::streamsize>::max()))));
    // The size asked for is an upper limit: a shorter file sets the stream's fail state but not
    // bad, so the count decides and the buffer shrinks to it.
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    buffer.resize(got);
    if (in.bad() || got == 0) return kCannotRead;
    StrokeFont font;
    if (!parseStrokeFont(buffer.data(), buffer.size(), font)) return kNotAFont;
    return static_cast<int>(std::min<std::size_t>(got, std::numeric_limits<int>::max()));
}

// A null or unusable buffer switches the stroke font off; it does not keep the former one in use.
void Kit::setFont(const std::vector<std::uint8_t>* buffer) {
    strokeFontCurrent_ =
        buffer != nullptr && parseStrokeFont(buffer->data(), buffer->size(), strokeFont_);
}

void Kit::setTextSize(int width, int height) {
    textWidth_ = width;
    textHeight_ = height;
}

void Kit::setTextFace(int) {}

void Kit::setTextAlign(int horizontal, int vertical) {
    // Out-of-range values go to the nearest end, which relies on the alignment constants being in
    // ascending order from kAlignLeft and kAlignBaseline.
    alignH_ = std::clamp(horizontal, kAlignLeft, kAlignRight);
    alignV_ = std::clamp(vertical, kAlignBaseline, kAlignTop);
}

// --- keyboard ----------------------------------------------------------------------------

void Kit::startEvents() {}
void Kit::stopEvents() {}

// A pending Control-C (the signal handler only sets a flag) becomes the Interrupted exception
// here, the next time the kit presents or reads a key.
void Kit::answerPendingInterrupt() {
    if (interruptRequested()) interrupt();
}

void Kit::interrupt() {
    // A second exception thrown while one unwinds would end the program on the spot; the request
    // stays pending instead.
    if (std::uncaught_exceptions() > 0) return;
    // Taken back before the throw, so that whoever catches the exception can present and read keys
    // again without the same request throwing once more.
    takeInterruptRequest();
    throw Interrupted{};
}

// A waiting read first forces a present, so the user sees everything drawn so far before being
// expected to type; a non-waiting read presents nothing. The event is written only when the result
// is true.
bool Kit::keyEvent(bool wait, KeyEvent& event) {
    answerPendingInterrupt();
    if (wait) {
        keys_.keyWait();
        present(true);
        if (keyWaitObserver_) keyWaitObserver_(frame_);
    }
    const KeyInput input = keys_.next(wait);
    switch (input.kind) {
        case InputKind::Key:
            event = input.key;
            return true;
        case InputKind::Interrupt:
            interrupt();
            // Reached when interrupt() returns because another exception is already unwinding.
            return false;
        case InputKind::None:
            break;
    }
    return false;
}

void Kit::setKeyWaitObserver(KeyWaitObserver observer) {
    keyWaitObserver_ = std::move(observer);
}

void Kit::showFor(std::chrono::milliseconds duration, const std::function<bool()>& cutShort) {
    // Set before the first present, so the time that present takes counts towards the duration.
    const auto until = std::chrono::steady_clock::now() + duration;
    holdFrame(until, cutShort);
}

// There is no deadline here, so letGo ends the hold; with an empty letGo, only the Interrupted
// exception does.
void Kit::showUntil(const std::function<bool()>& letGo) {
    holdFrame(std::chrono::steady_clock::time_point::max(), letGo);
}

void Kit::holdFrame(std::chrono::steady_clock::time_point until,
                    const std::function<bool()>& done) {
    present(true);
    for (;;) {
        answerPendingInterrupt();
        const InputKind typed = keys_.keepTypedAhead();
        if (typed == InputKind::Interrupt) interrupt();
        // Takes in all waiting keys before looking at the clock, so that keys typed during the
        // hold are kept for later reads.
        if (typed == InputKind::Key) continue;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until || (done && done())) return;
        // Rests in short steps so that keys, interrupts and done are looked at between them: 40 ms
        // left means rests of about 16, 16 and 8. Rounding up keeps a remainder under 1 ms from
        // becoming a rest of 0 and a busy loop.
        display_.rest(std::chrono::ceil<std::chrono::milliseconds>(
            std::min<std::chrono::steady_clock::duration>(until - now, kPresentInterval)));
    }
}

void Kit::describe(int firstRow, const std::vector<std::string>& lines) {
    if (!keys_.replaying()) display_.describe(frame_, firstRow, lines);
}

// Just noted here; the display hears of it with the next frame actually presented, so kind and
// picture change together.
void Kit::showing(ScreenKind kind) {
    kind_ = kind;
}

void Kit::clearTextScreen() {
    page_ = 0;
    display_.close();
}

// An unforced request may do nothing: 15 return at the counter, and the 16th still needs 16 ms
// since the last present. What was drawn stays in frame_ for a later present, so a caller that
// needs it seen now must force.
void Kit::present(bool force) {
    if (!force && ++unforcedRequests_ < kRequestsPerClockLook) return;
    unforcedRequests_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastPresent_ < kPresentInterval) return;
    lastPresent_ = now;
    // Comes before the copy, so an interrupt leaves shown_ at the frame shown before.
    answerPendingInterrupt();
    // Copied during a replay too, so lastShownFrame keeps up although the display gets nothing.
    shown_ = frame_;
    if (keys_.replaying()) return;  // a replay is seen only where it ends
    // kindTold_ is not updated during a replay, so a change made there is still told at the first
    // present after it.
    if (kind_ != kindTold_) {
        display_.showing(kind_);
        kindTold_ = kind_;
    }
    display_.present(shown_);
}

const Framebuffer& Kit::frame() const {
    return frame_;
}
// The copy made at the last present; frame() may already be ahead of it with drawing not yet
// presented.
const Framebuffer& Kit::lastShownFrame() const {
    return shown_;
}

}  // namespace hydral
