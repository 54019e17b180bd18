// Presenting one frame in each display: the headless display, the terminal (into a
// pseudo-terminal whose other side is read as fast as it comes) and the window (under the X
// server in DISPLAY, or an Xvfb of our own when there is none and Xvfb is installed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "../tests/support/virtual_screen.h"
#include "graphics/kit.h"
#include "graphics/world.h"
#include "platform/headless_display.h"
#include "platform/terminal_display.h"
#include "platform/window_display.h"

namespace {

enum class Picture { Text, OtherText, Chart };

// A full 80x25 text screen (two versions that differ in every character), or a chart of lines
// with no text, drawn by the kit in 640x480.
hydral::Framebuffer picture(Picture which) {
    hydral::HeadlessDisplay display;
    hydral::KeyChain keyChain(display);
    hydral::Kit kit(display, keyChain);
    kit.initDisplay(0x232);
    kit.setPenColour(15);
    kit.setBackgroundColour(1);
    kit.eraseRect(kit.screenRect());
    if (which == Picture::Chart) {
        hydral::World world{kit, hydral::PlotArea{639, 474}};
        hydral::setWorldWindow(world, 0.0f, 24.0f, 0.0f, 200.0f);
        for (int hour = 0; hour < 24; ++hour) {
            hydral::moveToWorld(world, static_cast<float>(hour), 80.0f);
            hydral::lineToWorld(world, static_cast<float>(hour) + 0.5f, 120.0f);
        }
        return kit.frame();
    }
    const char base = which == Picture::Text ? 'A' : 'a';
    std::string row(80, ' ');
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c)
            row[static_cast<std::size_t>(c)] = static_cast<char>(base + (r + c) % 26);
        kit.moveTo(0, (r + 1) * kit.frame().cellHeight - 1);
        kit.drawText(row.c_str(), 0, 80);
    }
    return kit.frame();
}

void BM_PresentHeadless(benchmark::State& state) {
    const hydral::Framebuffer frame = picture(Picture::Text);
    hydral::HeadlessDisplay display;
    for (auto _ : state) display.present(frame);
}
BENCHMARK(BM_PresentHeadless);

// A pseudo-terminal of 80x25 with a reader that keeps its output flowing.
class DrainedTerminal {
  public:
    DrainedTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ::ioctl(master_, TIOCSWINSZ, &size);
        reader_ = std::thread([this] {
            char buffer[65536];
            while (!stop_) {
                pollfd ready{master_, POLLIN, 0};
                if (::poll(&ready, 1, 20) <= 0) continue;
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n <= 0) return;
                bytes_ += static_cast<long>(n);
            }
        });
    }
    ~DrainedTerminal() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    int slave() const { return slave_; }
    long bytes() const { return bytes_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<long> bytes_{0};
    std::thread reader_;
};

void presentInTerminal(benchmark::State& state, Picture first, Picture second) {
    const hydral::Framebuffer frames[2] = {picture(first), picture(second)};
    DrainedTerminal terminal;
    std::string error;
    auto display = hydral::TerminalDisplay::openOn(terminal.slave(), terminal.slave(), error);
    if (display == nullptr) {
        state.SkipWithError(("no pseudo-terminal: " + error).c_str());
        return;
    }
    display->present(frames[1]);
    const long before = terminal.bytes();
    int k = 0;
    for (auto _ : state) display->present(frames[k++ & 1]);
    display->close();
    state.counters["bytes_per_present"] = benchmark::Counter(
        static_cast<double>(terminal.bytes() - before) / static_cast<double>(state.iterations()));
}

// Every one of the 2000 cells changes at each present.
void BM_PresentTerminalAllCellsChange(benchmark::State& state) {
    presentInTerminal(state, Picture::Text, Picture::OtherText);
}
BENCHMARK(BM_PresentTerminalAllCellsChange)->UseRealTime();

// Nothing changes: the cells are composed and compared, and nothing is written.
void BM_PresentTerminalNothingChanges(benchmark::State& state) {
    presentInTerminal(state, Picture::Text, Picture::Text);
}
BENCHMARK(BM_PresentTerminalNothingChanges)->UseRealTime();

// A chart without text: every cell composed from its pixels as braille.
void BM_PresentTerminalChart(benchmark::State& state) {
    presentInTerminal(state, Picture::Chart, Picture::Chart);
}
BENCHMARK(BM_PresentTerminalChart)->UseRealTime();

void BM_PresentWindow(benchmark::State& state) {
    std::unique_ptr<hydral::testing::VirtualScreen> ownScreen;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        ownScreen = std::make_unique<hydral::testing::VirtualScreen>();
        if (!ownScreen->display()) {
            state.SkipWithError("no X display and no Xvfb to start");
            return;
        }
        ::setenv("DISPLAY", ownScreen->display()->c_str(), 1);
    }
    const hydral::Framebuffer frame = picture(Picture::Text);
    std::string error;
    auto window = hydral::WindowDisplay::open(error);
    if (window == nullptr) {
        state.SkipWithError(error.c_str());
    } else {
        for (auto _ : state) window->present(frame);
        window->close();
    }
    if (ownScreen) ::unsetenv("DISPLAY");
}
BENCHMARK(BM_PresentWindow)->UseRealTime();

}  // namespace
