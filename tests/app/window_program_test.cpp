// The program in a window on a virtual X server, as a user at a desktop meets it: the colours of
// the preset asked for on the screen, and the window's title naming each kind of screen, which
// is what a screen reader announces.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/palette.h"
#include "run_program.h"
#include "support/virtual_screen.h"

namespace hydral::testing {
namespace {

#ifdef HYDRAL_HAVE_SDL2

// The program started in the window display, on the X display given, killed when this goes.
class WindowProgram {
  public:
    WindowProgram(const Scratch& scratch, const std::string& xDisplay,
                  const std::vector<std::string>& args) {
        std::vector<std::string> argv{hydralPath(), "--display", "window"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(scratch.dir.c_str()) != 0) ::_exit(126);
        ::setenv("DISPLAY", xDisplay.c_str(), 1);
        for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "HYDMODE", "HYDCOLOURS",
                                 "HYDBACK", "HYDFORE", "HYDPROMPT", "HYDHELP", "HYDWARN", "HYDPLT1",
                                 "HYDPLT2", "HYDPLT3", "HYDPLT4", "HYDPLT5"})
            ::unsetenv(name);
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ~WindowProgram() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    bool running() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;
        return pid_ > 0;
    }

  private:
    pid_t pid_ = -1;
};

// The title of the one window on the X display, as xwininfo lists it ("" when there is none).
std::string windowTitle(const std::string& xDisplay) {
    const std::string command =
        "xwininfo -display " + shellQuote(xDisplay) + " -root -children 2>/dev/null";
    FILE* listing = ::popen(command.c_str(), "r");
    if (listing == nullptr) return "";
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, listing) != nullptr) text += buffer;
    ::pclose(listing);
    // A child's line: `     0x200002 "Hydral - chart": ("hydral" "hydral")  640x480+...`
    const std::size_t open = text.find("0x", text.find("child"));
    const std::size_t first = text.find('"', open);
    const std::size_t last = text.find("\":", first);
    if (open == std::string::npos || first == std::string::npos || last == std::string::npos)
        return "";
    return text.substr(first + 1, last - first - 1);
}

// The palette colours the screen shows (the black around the window is colour 0); -1 stands for
// any colour that is none of the palette's.
std::set<int> paletteColoursOn(const ScreenPicture& screen) {
    std::set<std::uint32_t> seen(screen.rgb.begin(), screen.rgb.end());
    std::set<int> indices;
    for (const std::uint32_t rgb : seen) {
        int index = -1;
        for (std::size_t k = 0; k < kPcPalette.size(); ++k) {
            const Rgb c = kPcPalette[k];
            if ((std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b) == rgb)
                index = static_cast<int>(k);
        }
        indices.insert(index);
    }
    return indices;
}

std::string described(const std::set<int>& colours) {
    std::string text;
    for (const int c : colours) text += std::to_string(c) + " ";
    return text;
}

TEST(WindowProgram, ShowsThePresetsColoursAndNamesEachScreenInItsTitle) {
    if (!VirtualScreen::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    if (!VirtualScreen::installed("xwininfo")) GTEST_SKIP() << "xwininfo is not installed";
    Scratch scratch("window-program");
    const std::string screenFolder = scratch.path("screen");
    std::filesystem::create_directories(screenFolder);
    VirtualScreen screen("1024x768x24", screenFolder);
    if (!screen.display()) GTEST_SKIP() << "no free X display number for Xvfb";

    struct Case {
        const char* what;
        const char* preset;
        const char* keys;  // the title pages' two keys first; each script ends at a key wait
        const char* title;
        // The background, foreground, prompt (the chart's frame and boxes), help (captions),
        // warning and plot colours on the screen, with the black around the window.
        std::set<int> colours;
    };
    const Case cases[] = {
        {"the title page", "default", "", "Hydral", {0, 15}},
        {"a question, high contrast",
         "high-contrast",
         "  1\n",
         "Hydral - question",
         {0, 15, 10, 14}},
        {"the chart, colour-blind",
         "colour-blind",
         "  1\n1\n1\n",
         "Hydral - chart",
         {0, 1, 15, 10, 14, 13, 2}},
        {"a report", "default", "  1\n1\n1\n ", "Hydral - report", {0, 1, 15, 10, 14, 11}},
        // The balances: the help colour on the preset's black.
        {"a table, high contrast",
         "high-contrast",
         "  1\n1\n1\n   4\n",
         "Hydral - table",
         {0, 15, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowProgram program(scratch, *screen.display(),
                              {"--colours", c.preset, "--keys", scratch.file("keys.txt", c.keys)});
        // The script runs out at a key wait, where the program waits for the user.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string title;
        std::set<int> colours;
        while (std::chrono::steady_clock::now() < giveUp && program.running()) {
            title = windowTitle(*screen.display());
            colours = paletteColoursOn(readScreen(screenFolder + "/Xvfb_screen0"));
            if (title == c.title && colours == c.colours) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(program.running()) << "waits for the user";
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(described(colours), described(c.colours));
    }
}

#endif

}  // namespace
}  // namespace hydral::testing
