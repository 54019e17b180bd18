#include "platform/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupt.h"
#include "platform/palette.h"
#include "platform/terminal_restore.h"
#include "platform/write_all.h"

namespace hydral {

namespace {

// Alternate screen, cursor hidden, no automatic wrap (so the last column never scrolls), clean.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Colours reset, wrap and cursor back, main screen again.
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr const char* kNoTerminal =
    "the terminal display needs a terminal (use --display headless)";

// Bytes after an ESC that arrive later than this belong to no sequence: the ESC was a key.
constexpr int kEscapeTimeoutMs = 30;
// How often a key wait looks at the interrupt flag and the terminal size.
constexpr int kWaitSliceMs = 100;
// Type-ahead kept while the program is busy; a runaway paste beyond it is dropped.
constexpr std::size_t kMaxQueuedKeys = 4096;
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;

}  // namespace

struct TerminalDisplay::Descriptors {
    int input = -1;
    int output = -1;
    int owned = -1;
};

struct TerminalDisplay::SavedSettings {
    termios settings{};
};

bool standardStreamsAreTerminals() {
    return ::isatty(STDIN_FILENO) == 1 && standardOutputIsATerminal();
}

bool standardOutputIsATerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool standardErrorIsATerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::unique_ptr<TerminalDisplay> TerminalDisplay::open(std::string& error) {
    Descriptors descriptors;
    descriptors.input = ::isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
    descriptors.output = ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : -1;
    if (descriptors.input < 0 || descriptors.output < 0) {
        descriptors.owned = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (descriptors.owned < 0) {
            error = kNoTerminal;
            return nullptr;
        }
        if (descriptors.input < 0) descriptors.input = descriptors.owned;
        if (descriptors.output < 0) descriptors.output = descriptors.owned;
    }
    std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(descriptors));
    if (!display->enterRawMode(error)) return nullptr;
    return display;
}

std::unique_ptr<TerminalDisplay> TerminalDisplay::openOn(int inputFd, int outputFd,
                                                         std::string& error) {
    Descriptors descriptors;
    descriptors.input = inputFd;
    descriptors.output = outputFd;
    std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(descriptors));
    if (!display->enterRawMode(error)) return nullptr;
    return display;
}

TerminalDisplay::TerminalDisplay(const Descriptors& descriptors)
    : inputFd_(descriptors.input),
      outputFd_(descriptors.output),
      ownedFd_(descriptors.owned),
      saved_(std::make_unique<SavedSettings>()) {}

TerminalDisplay::~TerminalDisplay() {
    close();
}

bool TerminalDisplay::enterRawMode(std::string& error) {
    if (::tcgetattr(inputFd_, &saved_->settings) != 0) {
        error = std::string(kNoTerminal) + ": " + std::strerror(errno);
        return false;
    }
    termios raw = saved_->settings;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    // The suspend key (Ctrl+Z) still stops the job, as in the shell; Control-C and the quit key
    // arrive as bytes, and Control-C is read as the interrupt like any other key. A stop leaves
    // what is being written alone (NOFLSH), so no escape sequence is cut short.
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Armed before anything changes, so even a crash in between leaves a usable terminal.
    armTerminalRestore(inputFd_, outputFd_, saved_->settings, raw, kEnterScreen, kLeaveScreen);
    // TCSANOW keeps what was typed before the program started: it is type-ahead too.
    if (::tcsetattr(inputFd_, TCSANOW, &raw) != 0) {
        error = std::string("cannot set up the terminal: ") + std::strerror(errno);
        disarmTerminalRestore();
        return false;
    }
    rawMode_ = true;
    writeOut(std::string(kEnterScreen));
    return true;
}

void TerminalDisplay::close() noexcept {
    if (rawMode_) {
        rawMode_ = false;
        closeTerminalRestore();
    }
    if (ownedFd_ >= 0) ::close(ownedFd_);
    ownedFd_ = -1;
}

void TerminalDisplay::writeOut(const std::string& bytes) {
    if (broken_ || bytes.empty()) return;
    if (!writeAllBytes(outputFd_, bytes.data(), bytes.size())) broken_ = true;
}

void TerminalDisplay::terminalSize(int& columns, int& rows) const {
    winsize size{};
    if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
        return;
    }
    columns = kDefaultColumns;
    rows = kDefaultRows;
}

void TerminalDisplay::present(const Framebuffer& frame) {
    if (!rawMode_) return;
    readInput(0);  // so Control-C is noticed during long runs, and keys typed meanwhile kept
    if (onNormalScreen_ || terminalGivenBack()) {
        heldCells_ = cellsOf(frame);
        heldColumns_ = frame.columns;
        heldRows_ = frame.rows;
        return;
    }
    if (takeRepaintRequest()) {
        // Continued after a stop: the terminal shows nothing of ours, so this frame goes whole.
        writer_.forgetTerminal();
        heldCells_.clear();
    }
    int columns = 0;
    int rows = 0;
    terminalSize(columns, rows);
    output_.clear();
    writer_.render(cellsOf(frame), frame.columns, frame.rows, columns, rows, output_);
    showAnswerPlace(output_);
    writeOut(output_);
}

void TerminalDisplay::describe(const Framebuffer& frame, int firstRow,
                               const std::vector<std::string>& lines) {
    if (!textOnly_ || lines.empty() || firstRow < 1) return;
    description_ =
        Description{firstRow - 1, lines, charactersUnder(frame, firstRow - 1, lines.size())};
}

std::vector<char> TerminalDisplay::charactersUnder(const Framebuffer& frame, int firstRow,
                                                   std::size_t count) {
    std::vector<char> characters;
    const int lastRow = std::min(frame.rows, firstRow + static_cast<int>(count));
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = 0; column < frame.columns; ++column)
            characters.push_back(frame.cell(column, row).ch);
    }
    return characters;
}

std::vector<TerminalCell> TerminalDisplay::cellsOf(const Framebuffer& frame) {
    std::vector<TerminalCell> cells = composeTerminalCells(frame, textOnly_);
    if (description_ && charactersUnder(frame, description_->firstRow,
                                        description_->lines.size()) != description_->under)
        description_.reset();
    if (description_ && !cells.empty()) overlayDescription(frame, cells);
    if (textOnly_) answerPlace_ = answerPosition(cells, frame.columns, frame.rows);
    return cells;
}

void TerminalDisplay::overlayDescription(const Framebuffer& frame,
                                         std::vector<TerminalCell>& cells) const {
    for (std::size_t i = 0; i < description_->lines.size(); ++i) {
        const int row = description_->firstRow + static_cast<int>(i);
        if (row >= frame.rows) break;
        const std::string& line = description_->lines[i];
        TerminalCell* cell = &cells[static_cast<std::size_t>(row * frame.columns)];
        // Readable on the row's own background, whatever the colours chosen.
        const std::uint8_t background = cell->background;
        const std::uint8_t pen = isLightColour(background) ? 0 : 15;
        for (int column = 0; column < frame.columns; ++column, ++cell) {
            const char ch = static_cast<std::size_t>(column) < line.size() ? line[column] : ' ';
            *cell = TerminalCell{static_cast<char32_t>(static_cast<unsigned char>(ch)), pen,
                                 background};
        }
    }
}

void TerminalDisplay::showAnswerPlace(std::string& out) {
    if (!textOnly_) return;
    writer_.placeCursor(answerPlace_, out);
    out += "\x1b[?25h";
}

void TerminalDisplay::repaintIfResized() {
    int columns = 0;
    int rows = 0;
    terminalSize(columns, rows);
    if (!writer_.sizeDiffers(columns, rows)) return;
    output_.clear();
    writer_.repaint(columns, rows, output_);
    showAnswerPlace(output_);
    writeOut(output_);
}

NormalScreen* TerminalDisplay::standardOutputScreen() {
    if (outputFd_ != STDOUT_FILENO) return nullptr;
    return this;
}

bool TerminalDisplay::coversStandardError() const {
    return standardErrorIsATerminal();
}

void TerminalDisplay::showOnNormalScreen(std::string_view text) {
    if (!rawMode_ || text.empty()) return;
    if (!onNormalScreen_) {
        const JobControlHeld held;
        writeOut(std::string(kLeaveScreen));
        setProgramScreenShown(false);
    }
    onNormalScreen_ = true;
    // Raw mode leaves the output settings as the user had them: line ends come out as on the
    // normal screen at any other time.
    writeOut(std::string(text));
}

void TerminalDisplay::backToProgramScreen() {
    onNormalScreen_ = false;
    {
        const JobControlHeld held;
        writeOut(std::string(kEnterScreen));
        setProgramScreenShown(true);
    }
    drawWholeScreen();
}

void TerminalDisplay::repaintAfterContinue() {
    if (terminalGivenBack() || !takeRepaintRequest() || onNormalScreen_) return;
    drawWholeScreen();
}

void TerminalDisplay::drawWholeScreen() {
    int columns = 0;
    int rows = 0;
    terminalSize(columns, rows);
    output_.clear();
    if (heldCells_.empty()) {
        writer_.repaint(columns, rows, output_);
    } else {
        writer_.forgetTerminal();
        writer_.render(heldCells_, heldColumns_, heldRows_, columns, rows, output_);
        heldCells_.clear();
    }
    showAnswerPlace(output_);
    writeOut(output_);
}

KeyInput TerminalDisplay::readKey(bool wait) {
    for (;;) {
        if (!rawMode_ || broken_ || interruptRequested()) return interruptInput();
        if (!keys_.empty()) {
            const KeyInput key = keys_.front();
            keys_.pop_front();
            if (onNormalScreen_) backToProgramScreen();
            return key;
        }
        if (decoder_.hasPending()) {
            const int left = escapeTimeLeftMs();
            if (left <= 0) {
                decoder_.finishPending();
                collectDecodedKeys();
                continue;
            }
            readInput(left);
            continue;
        }
        if (!wait) {
            readInput(0);
            if (keys_.empty() && !decoder_.hasPending()) return noInput();
            continue;
        }
        repaintAfterContinue();
        if (!onNormalScreen_) repaintIfResized();
        readInput(kWaitSliceMs);
    }
}

void TerminalDisplay::readInput(int timeoutMs) {
    if (terminalGivenBack() && !takeTerminalInForeground()) {
        // Continued in the background: what is typed is the shell's. A continue ends the wait
        // early; a shell that brings a running job to the foreground sends none, so each slice
        // looks again.
        ::poll(nullptr, 0, timeoutMs);
        return;
    }
    pollfd ready{inputFd_, POLLIN, 0};
    const int result = ::poll(&ready, 1, timeoutMs);
    if (result < 0) {
        if (errno != EINTR) broken_ = true;
        return;
    }
    if (result == 0) return;
    char buffer[4096];
    const ssize_t count = ::read(inputFd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {
        broken_ = true;  // hung up: nobody is left to type
        return;
    }
    lastInput_ = std::chrono::steady_clock::now();
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
    collectDecodedKeys();
}

void TerminalDisplay::collectDecodedKeys() {
    KeyInput key;
    while (decoder_.next(key)) {
        if (key.kind == InputKind::Interrupt) {
            // Control-C acts at once: the keys typed before it are of no more use.
            requestInterrupt();
            keys_.clear();
            return;
        }
        if (keys_.size() < kMaxQueuedKeys) keys_.push_back(key);
    }
}

int TerminalDisplay::escapeTimeLeftMs() const {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - lastInput_);
    return kEscapeTimeoutMs - static_cast<int>(waited.count());
}

}  // namespace hydral
