#pragma once
// Our graphics kit: the drawing and keyboard operations the program relies on, done in software
// over one indexed-colour Framebuffer. Pixel coordinates are 16-bit, origin top-left, y downward;
// colours are palette numbers, -1 meaning every colour bit set. A Display only presents the
// framebuffer and delivers keys.
//
// Choices of this kit (the program relies on none of them beyond what is said at each operation):
// - Dash styles 1..7 start as the kit's own patterns (pixels on, off, ...):
//     1: 1,1   2: 2,2   3: 4,4   4: 10,5   5: 1,3   6: 8,3,2,3,2,3   7: 12,4
//   defineDashStyle replaces one; initDisplay restores them all.
// - The dash phase runs on across consecutive lines (a polyline keeps its rhythm, and the shared
//   corner pixel is not plotted or counted twice); a move, a text, a new or redefined style or
//   initDisplay starts the pattern afresh.
// - Built-in text records its character in the nearest text cell. Erasing or filling any part of a
//   cell forgets it; inverting forgets only cells it covers entirely, so the cursor mark (the
//   bottom eighth of a cell) leaves the character in the screen log. Lines never forget cells.
// - Rectangles given with right < left or bottom < top are taken with their corners swapped.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/stroke_font.h"
#include "platform/display.h"
#include "platform/framebuffer.h"
#include "platform/key_chain.h"
#include "platform/keys.h"

namespace hydral {

struct Rect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

struct DisplayModeInfo {
    int code;  // the mode code (hexadecimal in the mode table)
    int width;
    int height;
    int colours;
};

// The display modes the kit offers; nullptr for an unknown code.
const DisplayModeInfo* findDisplayMode(int code);

// Thrown by the kit's key waits and presents when the user interrupts: Control-C (the signal or
// the key), the window closed, a scripted <C-C>, the headless key script used up. It unwinds the
// dialogue to the top of the program, which ends the interrupt road there; every display closes
// on the way. It derives from no standard exception, so no handler for those stops it on the way.
// The kit throws it only before it hands a frame to the display, never in the middle of one, and
// never while another exception unwinds (a destructor that draws cannot end the program).
struct Interrupted {};

// displayPage's page of the graphics (0 is the text screen).
inline constexpr int kGraphicsPage = 256;

// fillRect's pattern that paints the background colour (any other paints the pen colour).
inline constexpr int kBackgroundFill = 0;

// setTextAlign's codes: where the pen stands against the text, across and up.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCentre = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignBaseline = 0;
inline constexpr int kAlignBottom = 1;
inline constexpr int kAlignMiddle = 2;
inline constexpr int kAlignTop = 3;

// Something that wants to see the screen each time the program waits for a key
// (the --screen-log writer, tests).
using KeyWaitObserver = std::function<void(const Framebuffer&)>;

// Adaptor report bits (hexadecimal masks of the mode-choice rules). Ours reports a VGA-class
// display: the EGA family (200) with the 640x480 modes (100) on a colour (20), enhanced-resolution
// (40) monitor. It leaves out the monochrome bit (10), which would choose the 2-colour 640x480
// mode, and the CGA (4) and Hercules (8) bits, which would send the rules to the 640x350 mode.
inline constexpr std::uint16_t kAdaptorEga = 0x200;
inline constexpr std::uint16_t kAdaptorVga = 0x100;
inline constexpr std::uint16_t kAdaptorEnhancedMonitor = 0x40;
inline constexpr std::uint16_t kAdaptorColourMonitor = 0x20;
inline constexpr std::uint16_t kAdaptorReport =
    kAdaptorEga | kAdaptorVga | kAdaptorEnhancedMonitor | kAdaptorColourMonitor;

class Kit {
  public:
    // keys: where the keys come from (the kit only asks it); both outlive the kit.
    Kit(Display& display, KeyChain& keys);

    // --- display -------------------------------------------------------------------------
    // Bit set of the display hardware found: a VGA-class display.
    std::uint16_t adaptorReport() const;
    // Mode code, negated for the top-left origin (the only origin we offer). Resets the drawing
    // state: built-in font, virtual coordinates off, pen at (0, 0), solid lines. False for an
    // unknown mode.
    bool initDisplay(int modeCode);
    void displayPage(int page);  // kGraphicsPage, or 0 text
    void setPenColour(int colour);
    void setBackgroundColour(int colour);
    std::int16_t screenMaxX() const;
    std::int16_t screenMaxY() const;
    Rect screenRect() const;
    void setVirtualRect(const Rect& rect);
    void virtualOff();

    // --- fonts and text ------------------------------------------------------------------
    // Reads at most size bytes of the stroked font file into buffer. Not negative on success,
    // negative if the file cannot be opened or read or is not a font.
    int loadFont(const std::string& path, std::vector<std::uint8_t>& buffer, std::size_t size);
    // nullptr: the built-in font. The kit keeps its own copy of a stroked font, so the caller may
    // release the buffer afterwards; a buffer that is not a valid font leaves the built-in font.
    void setFont(const std::vector<std::uint8_t>* buffer);
    void setTextSize(int width, int height);  // the stroked font's cell, in (virtual) pixels
    void setTextFace(int face);  // 128: the plain face, the only one there is: nothing to select
    void setTextAlign(int horizontal, int vertical);        // kAlignLeft .., kAlignBaseline ..
    void drawText(const char* text, int first, int count);  // opaque, pen advances
    void drawString(const char* text);

    // --- pen and lines -------------------------------------------------------------------
    void moveTo(int x, int y);
    void moveBy(int dx, int dy);
    void lineTo(int x, int y);
    void lineBy(int dx, int dy);
    void penPosition(std::int16_t& x, std::int16_t& y) const;
    void defineDashStyle(int style, int count, const std::uint8_t* lengths);  // style 1..7
    void selectDashStyle(int style);                                          // 0 solid

    // --- rectangles ----------------------------------------------------------------------
    void frameRect(const Rect& rect);
    void eraseRect(const Rect& rect);              // background colour
    void fillRect(const Rect& rect, int pattern);  // kBackgroundFill, or others: pen colour
    void invertRect(const Rect& rect);             // every colour bit flipped
    void protectRect(const Rect& rect);            // no pointer is drawn: nothing to protect
    void showPointer();

    // --- keyboard ------------------------------------------------------------------------
    // Keys are delivered whenever they are asked for: there is no queue to start or stop.
    void startEvents();
    void stopEvents();
    // Next key, from the key chain. Presents the frame and tells the key-wait observer before
    // waiting (the chain hears of the wait first). Returns false if wait is not set and no key is
    // pending. An interrupt (a scripted <C-C>, the display's, or the interrupt flag set by the
    // signal handler) throws Interrupted and answers the flag. Presents answer a pending flag
    // too, so Control-C is heard while a long run draws. While the chain replays a saved
    // session, presents only remember the frame: the replay is seen where it ends.
    bool keyEvent(bool wait, KeyEvent& event);
    void setKeyWaitObserver(KeyWaitObserver observer);
    KeyChain& keys() { return keys_; }
    // Keeps the frame on the display for a while, as a paced run does between its points: keys
    // typed meanwhile are kept by the chain for the key waits to come and the interrupt is heard
    // (Interrupted). cutShort, when given, is asked about every 16 ms and ends the wait early.
    void showFor(std::chrono::milliseconds duration, const std::function<bool()>& cutShort = {});
    // Keeps the frame on the display, as showFor does, until letGo says so (a run the user holds
    // at a point); it is asked about every 16 ms. The frame is presented once, at the start.
    void showUntil(const std::function<bool()>& letGo);

    // The frame as it stands, said in words from text row firstRow on, for a display that shows
    // no pixels (Display::describe). Nothing during a replay, which is not seen.
    void describe(int firstRow, const std::vector<std::string>& lines);

    // What the screen now shows (the dialogue says so where it asks a question, starts a run
    // chart, shows a report or a table). The display hears of a change with the next frame it
    // is given; a replay tells it only where the replay ends.
    void showing(ScreenKind kind);

    // Text mode again: the display blanked and closed.
    void clearTextScreen();

    // Presents the frame if about 16 ms have passed since the last present (or always when forced).
    // A pending interrupt flag is answered first (Interrupted).
    void present(bool force = false);
    const Framebuffer& frame() const;
    // The frame as last presented (what the user last saw).
    const Framebuffer& lastShownFrame() const;

    static constexpr int kDashStyles = 7;
    static constexpr int kMaxDashLengths = 8;

  private:
    struct DashPattern {
        std::uint8_t lengths[kMaxDashLengths] = {};
        int count = 0;
    };
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    struct PixelBox {  // inclusive device pixels, already clipped or not
        std::int32_t left, top, right, bottom;
    };

    // showFor and showUntil: the frame held until the time or until done says so.
    void holdFrame(std::chrono::steady_clock::time_point until, const std::function<bool()>& done);

    // coordinate mapping (user -> device pixels and back)
    std::int32_t toDeviceX(int x) const;
    std::int32_t toDeviceY(int y) const;
    std::int32_t scaleDX(int dx) const;
    std::int32_t scaleDY(int dy) const;
    PixelBox toDeviceBox(const Rect& rect) const;
    bool clipToScreen(PixelBox& box) const;
    void setPen(std::int64_t x, std::int64_t y);

    // pixels
    void plot(std::int32_t x, std::int32_t y, std::uint8_t colour);
    void paintBox(const PixelBox& box, std::uint8_t colour);
    void forgetCellsTouched(const PixelBox& box);
    void forgetCellsCovered(const PixelBox& box);
    void toggleMarksOfCellsTouched(const PixelBox& box);

    // lines
    void resetDashPatterns();
    void restartDash();  // the current style's pattern from its first length
    void drawLine(Point from, Point to, bool continuing);
    void drawSolidLine(Point from, Point to);
    bool dashOn() const;
    void advanceDash(std::int64_t pixels);

    void answerPendingInterrupt();
    void interrupt();

    // text
    void drawBuiltinText(const char* text, int count);
    void drawBuiltinChar(std::uint8_t code, std::int32_t left, std::int32_t top);
    void drawGlyphRows(const std::uint8_t* rows, int glyphRows, std::int32_t left,
                       std::int32_t top);
    void recordCell(char ch, std::int32_t left, std::int32_t top);
    void drawStrokedText(const char* text, int count);

    Display& display_;
    KeyChain& keys_;
    Framebuffer frame_;
    Framebuffer shown_;
    int page_ = 0;

    std::uint8_t pen_ = 15;
    std::uint8_t background_ = 0;

    bool virtualOn_ = false;
    Rect virtual_{};

    Point penAt_{};  // device pixels

    DashPattern dashes_[kDashStyles + 1]{};
    int dashStyle_ = 0;
    int dashIndex_ = 0;      // which length of the pattern we are in
    int dashRemaining_ = 0;  // pixels left in that length
    bool dashLit_ = true;    // that length draws (on) or skips (off)
    bool lineContinues_ = false;

    StrokeFont strokeFont_{};
    bool strokeFontCurrent_ = false;
    int textWidth_ = 8;
    int textHeight_ = 8;
    int alignH_ = kAlignLeft;
    int alignV_ = kAlignBaseline;

    ScreenKind kind_ = ScreenKind::Unnamed;
    ScreenKind kindTold_ = ScreenKind::Unnamed;  // to the display

    KeyWaitObserver keyWaitObserver_;
    std::chrono::steady_clock::time_point lastPresent_{};
    int unforcedRequests_ = 0;  // since the clock was last looked at
};

}  // namespace hydral
