#pragma once
// The screen in a text terminal: raw keyboard, the alternate screen, 16 ANSI colours. Text cells
// are shown as real characters, everything else as braille dots (see terminal_screen.h); only
// the cells that changed since the last present are written. The terminal is given back as it
// was on close, at exit and on fatal signals, and for a stop (Ctrl+Z, SIGTSTP); a continue takes
// it again and draws the whole screen.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_screen.h"

namespace hydral {

// The standard input and output are both terminals (what the default choice of display asks).
bool standardStreamsAreTerminals();
bool standardOutputIsATerminal();
bool standardErrorIsATerminal();

class TerminalDisplay final : public Display, private NormalScreen {
  public:
    // Takes over the terminal: standard input and output when they are terminals, otherwise the
    // controlling terminal (/dev/tty). Null, with a one-line message, when there is none.
    static std::unique_ptr<TerminalDisplay> open(std::string& error);
    // The same on a given terminal (a pseudo-terminal in tests); the descriptors stay the caller's.
    static std::unique_ptr<TerminalDisplay> openOn(int inputFd, int outputFd, std::string& error);
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    void present(const Framebuffer& frame) override;
    // Keys typed while the program was busy are kept (type-ahead); Control-C, or the terminal
    // going away, is the interrupt.
    KeyInput readKey(bool wait) override;
    void close() noexcept override;

    // Shows text on the terminal's normal screen, after what stands there (as a pager leaves its
    // last page), until the next key brings the program's screen back; that key is read as any
    // other. Display mode 4's listing, at each of its key waits.
    void showOnNormalScreen(std::string_view text) override;
    // This display when it draws on standard output (opened where standard output is a terminal).
    NormalScreen* standardOutputScreen() override;
    bool coversStandardError() const override;

    // Text only, for screen readers and braille displays: no braille dots (see
    // composeTerminalCell), a description of the picture over its rows (describe), and the
    // terminal's cursor shown where the answer is typed.
    void setTextOnly(bool textOnly) override { textOnly_ = textOnly; }
    // Text only: the lines stand over text rows firstRow.. of every picture whose text cells in
    // those rows are still those of frame; the first picture that differs there ends them.
    void describe(const Framebuffer& frame, int firstRow,
                  const std::vector<std::string>& lines) override;

  private:
    struct Description {
        int firstRow = 0;  // 0-based
        std::vector<std::string> lines;
        std::vector<char> under;  // the frame's characters in those rows when it was given
    };
    // The characters of the frame's text cells in rows first.. of a description's lines.
    static std::vector<char> charactersUnder(const Framebuffer& frame, int firstRow,
                                             std::size_t count);
    // The terminal cells of a frame as this display shows it.
    std::vector<TerminalCell> cellsOf(const Framebuffer& frame);
    // The description's lines over its rows, in the colours that read on each row.
    void overlayDescription(const Framebuffer& frame, std::vector<TerminalCell>& cells) const;
    // Text only: the cursor to the answer's place, visible.
    void showAnswerPlace(std::string& out);
    struct Descriptors;
    explicit TerminalDisplay(const Descriptors& descriptors);

    bool enterRawMode(std::string& error);
    void writeOut(const std::string& bytes);
    void terminalSize(int& columns, int& rows) const;
    void repaintIfResized();
    // After a stop and a continue the terminal shows nothing of ours.
    void repaintAfterContinue();
    void backToProgramScreen();
    // The last picture (or the one held while it could not be shown) in full.
    void drawWholeScreen();
    // Reads what the terminal has sent so far (waiting at most timeoutMs) into the key queue.
    void readInput(int timeoutMs);
    void collectDecodedKeys();
    int escapeTimeLeftMs() const;

    int inputFd_ = -1;
    int outputFd_ = -1;
    int ownedFd_ = -1;  // /dev/tty, when we opened it
    bool rawMode_ = false;
    bool broken_ = false;  // the terminal hung up or cannot be written
    struct SavedSettings;
    std::unique_ptr<SavedSettings> saved_;
    TerminalScreenWriter writer_;
    TerminalKeyDecoder decoder_;
    std::deque<KeyInput> keys_;
    std::chrono::steady_clock::time_point lastInput_{};
    std::string output_;
    bool onNormalScreen_ = false;
    // The last frame presented while the normal screen showed (or the terminal was given back for
    // a stop), drawn when the program's screen is back.
    std::vector<TerminalCell> heldCells_;
    int heldColumns_ = 0;
    int heldRows_ = 0;
    bool textOnly_ = false;
    std::optional<Description> description_;
    CellPosition answerPlace_{};
};

}  // namespace hydral
