#pragma once
// Our graphics kit: the drawing and keyboard operations the program relies on, done in software
// over one indexed-colour Framebuffer. Pixel coordinates are 16-bit, origin top-left, y downward;
// colours are palette numbers, -1 meaning every colour bit set. A Display only presents the
// framebuffer and delivers keys.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/framebuffer.h"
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

// Something that wants to see the screen each time the program waits for a key
// (the --screen-log writer, tests).
using KeyWaitObserver = std::function<void(const Framebuffer&)>;

class Kit {
public:
    explicit Kit(Display& display);

    // --- display -------------------------------------------------------------------------
    // Bit set of the display hardware found: a VGA-class display.
    std::uint16_t adaptorReport() const;
    // Mode code, negated for the top-left origin (the only origin we offer). Resets the drawing
    // state: built-in font, virtual coordinates off, pen at (0, 0), solid lines. False for an
    // unknown mode.
    bool initDisplay(int modeCode);
    void displayPage(int page);  // 256 graphics, 0 text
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
    void setFont(const std::vector<std::uint8_t>* buffer);  // nullptr: the built-in font
    void setTextSize(int width, int height);
    void setTextFace(int face);
    void setTextAlign(int horizontal, int vertical);  // h 0 left 1 centre 2 right; v 0 baseline 1 bottom 2 middle 3 top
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
    void eraseRect(const Rect& rect);   // background colour
    void fillRect(const Rect& rect, int pattern);  // pattern 0: background colour
    void invertRect(const Rect& rect);  // every colour bit flipped
    void protectRect(const Rect& rect);
    void showPointer();

    // --- keyboard ------------------------------------------------------------------------
    void startEvents();
    void stopEvents();
    // Next key: first from the key script, then from the display. Presents the frame and tells
    // the key-wait observer before waiting. Returns false if wait is not set and no key is
    // pending. An interrupt calls the interrupt handler (which does not return).
    bool keyEvent(bool wait, KeyEvent& event);
    void setKeyScript(std::deque<KeyInput> script);
    void setKeyWaitObserver(KeyWaitObserver observer);
    void setInterruptHandler(std::function<void()> handler);

    // Text mode again: the display blanked and closed.
    void clearTextScreen();

    // Presents the frame if about 16 ms have passed since the last present (or always when forced).
    void present(bool force = false);
    const Framebuffer& frame() const;
    // The frame as last presented (what the user last saw).
    const Framebuffer& lastShownFrame() const;

private:
    // The kit helper fills this in.
};

}  // namespace hydral
