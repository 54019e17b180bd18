#include "platform/window_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/interrupt.h"
#include "platform/png_writer.h"
#include "virtual_screen.h"

#ifdef HYDRAL_HAVE_SDL2
#include <SDL.h>

#include "platform/window_keys.h"
#endif

namespace hydral {
namespace {

TEST(WindowViewport, WholeMultiplesCentredWithTheOldModesStretchedToFourByThree) {
    struct ViewCase {
        int frameWidth, frameHeight, outputWidth, outputHeight;
        Viewport view;
    };
    const ViewCase cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {640, 480, 1920, 1080, {320, 60, 1280, 960}},  // 2x, centred
        {640, 350, 1280, 960, {0, 0, 1280, 960}},      // 350 lines shown as 480
        {720, 348, 1440, 1080, {0, 0, 1440, 1080}},    // 348 lines shown as 540
        {640, 200, 700, 500, {30, 10, 640, 480}},
        {640, 400, 1300, 1000, {10, 100, 1280, 800}},  // 400 lines keep their square pixels
        {640, 480, 320, 480, {0, 120, 320, 240}},      // smaller than the frame: shrunk to fit
        {640, 480, 0, 480, {0, 0, 0, 0}},
    };
    for (const ViewCase& c : cases) {
        EXPECT_EQ(fitViewport(c.frameWidth, c.frameHeight, c.outputWidth, c.outputHeight), c.view)
            << c.frameWidth << "x" << c.frameHeight << " in " << c.outputWidth << "x"
            << c.outputHeight;
    }
}

#ifdef HYDRAL_HAVE_SDL2

SDL_Event keyDown(SDL_Keycode sym, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event textInput(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

TEST(WindowKeys, EventsBecomeThePcKeys) {
    struct EventCase {
        const char* what;
        SDL_Event event;
        std::vector<KeyInput> keys;
    };
    const EventCase cases[] = {
        {"text", textInput("4.5"), {characterKey('4'), characterKey('.'), characterKey('5')}},
        {"non-ASCII text is dropped", textInput("\xc3\xa9"), {}},
        {"printable key presses wait for their text", keyDown(SDLK_a), {}},
        {"enter", keyDown(SDLK_RETURN), {characterKey(charcode::kEnter)}},
        {"keypad enter", keyDown(SDLK_KP_ENTER), {characterKey(charcode::kEnter)}},
        {"backspace", keyDown(SDLK_BACKSPACE), {characterKey(charcode::kBackspace)}},
        {"escape", keyDown(SDLK_ESCAPE), {characterKey(charcode::kEscape)}},
        {"up", keyDown(SDLK_UP), {extendedKey(scan::kUp)}},
        {"page down", keyDown(SDLK_PAGEDOWN), {extendedKey(scan::kPageDown)}},
        {"insert", keyDown(SDLK_INSERT), {extendedKey(scan::kInsert)}},
        {"delete", keyDown(SDLK_DELETE), {extendedKey(scan::kDelete)}},
        {"F10", keyDown(SDLK_F10), {extendedKey(scan::kF10)}},
        {"ctrl+F1", keyDown(SDLK_F1, KMOD_LCTRL), {extendedKey(scan::kCtrlF1)}},
        {"shift+F2", keyDown(SDLK_F2, KMOD_RSHIFT), {extendedKey(85)}},
        {"F11 is nothing", keyDown(SDLK_F11), {}},
        {"ctrl+R", keyDown(SDLK_r, KMOD_LCTRL), {characterKey(charcode::kCtrlR)}},
        {"ctrl+C", keyDown(SDLK_c, KMOD_RCTRL), {interruptInput()}},
        {"ctrl+break", keyDown(SDLK_PAUSE, KMOD_LCTRL), {interruptInput()}},
        {"pause alone is nothing", keyDown(SDLK_PAUSE), {}},
        {"keypad 8 without num lock", keyDown(SDLK_KP_8), {extendedKey(scan::kUp)}},
        {"keypad 8 with num lock types text", keyDown(SDLK_KP_8, KMOD_NUM), {}},
        {"closing the window", windowEvent(SDL_WINDOWEVENT_CLOSE), {interruptInput()}},
        {"other window events", windowEvent(SDL_WINDOWEVENT_EXPOSED), {}},
    };
    for (const EventCase& c : cases) {
        std::vector<KeyInput> keys;
        keysFromWindowEvent(c.event, keys);
        EXPECT_EQ(keys, c.keys) << c.what;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<KeyInput> keys;
    keysFromWindowEvent(quit, keys);
    EXPECT_EQ(keys, std::vector<KeyInput>{interruptInput()});
}

void push(SDL_Event event, unsigned windowId) {
    event.key.windowID = windowId;  // the same place in every window-addressed event
    SDL_PushEvent(&event);
}

// The window session of the smoke test, run in a child process of its own: SDL and the X
// libraries it loads stay out of the test process (their own leaks too, which the leak checker
// would blame on us). Every failed check is written to the error output; the result is the exit
// status.
[[noreturn]] void windowSession(const std::string& xDisplay) {
    bool failed = false;
    const auto check = [&failed](bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "failed: %s\n", what);
        failed = true;
    };
    ::setenv("DISPLAY", xDisplay.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    takeInterruptRequest();  // none left over
    check(windowDisplayAvailable(), "a window display is available");
    std::string error;
    std::unique_ptr<WindowDisplay> display = WindowDisplay::open(error);
    if (display == nullptr) {
        std::fprintf(stderr, "failed: open: %s\n", error.c_str());
        ::_exit(1);
    }
    const unsigned id = display->windowId();
    check(id != 0, "the window has an identifier");

    // 640x350 first, then 640x480: the window is fitted to each new size.
    for (const auto& [width, height] : {std::pair{640, 350}, std::pair{640, 480}}) {
        Framebuffer frame;
        frame.resize(width, height, 16);
        std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{1});
        display->present(frame);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(id), &w, &h);
        check(w > 0 && w % 640 == 0 && h == w * 3 / 4,
              "a whole multiple of 640x480 (350 lines shown at 4:3)");
    }

    // F12: the screen as shown into a PNG in the current folder, named in the window's title; it
    // is no key for the program.
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("hydral-f12-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        Framebuffer frame;
        frame.resize(640, 480, 16);
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] = static_cast<std::uint8_t>(i / 7 % 16);
        display->present(frame);
        push(keyDown(SDLK_F12), id);
        check(display->readKey(false).kind == InputKind::None, "F12 is not a key");
        std::vector<std::filesystem::path> pictures;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            pictures.push_back(entry.path().filename());
        check(pictures.size() == 1 && pictures[0].string().rfind("hydral-", 0) == 0 &&
                  pictures[0].extension() == ".png",
              "one picture, hydral-DATE-TIME.png");
        if (pictures.size() == 1) {
            std::vector<std::uint8_t> expected;
            std::string error;
            check(encodePng(frame, expected, error), "the frame encodes");
            std::ifstream file(pictures[0], std::ios::binary);
            const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(file)),
                                                    std::istreambuf_iterator<char>());
            check(written == expected, "the pixels --screenshot writes");
            const std::string title = SDL_GetWindowTitle(SDL_GetWindowFromID(id));
            check(title == "Hydral - saved " + pictures[0].string(), "the title names the file");
        }
        push(keyDown(SDLK_F12), id);
        display->readKey(false);
        check(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()) == 2,
              "a second picture beside the first");
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(folder);
    }

    push(textInput("2"), id);
    push(keyDown(SDLK_RETURN), id);
    push(keyDown(SDLK_LEFT), id);
    push(windowEvent(SDL_WINDOWEVENT_CLOSE), id);
    check(display->readKey(true) == characterKey('2'), "2 typed");
    check(display->readKey(true) == characterKey(charcode::kEnter), "Enter");
    check(display->readKey(false) == extendedKey(scan::kLeft), "Left, without waiting");
    check(display->readKey(true).kind == InputKind::Interrupt, "closing the window interrupts");
    check(interruptRequested(), "the interrupt is requested");
    display->close();
    check(display->windowId() == 0, "closed");
    check(display->readKey(true).kind == InputKind::Interrupt, "closed: nobody types");
    display->close();  // a second close does nothing
    display.reset();
    ::_exit(failed ? 1 : 0);  // no exit handlers: SDL has been shut down already
}

// With DISPLAY naming a server that is not there, no window is offered (SDL would otherwise fall
// back to a window nobody sees). In a child process, like the session above.
[[noreturn]] void unreachableWindowSystem() {
    ::setenv("DISPLAY", ":1999", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    std::string error;
    const bool offered = windowDisplayAvailable();
    const bool opened = WindowDisplay::open(error) != nullptr;
    std::fprintf(stderr, "%s%s%s\n", offered ? "offered " : "", opened ? "opened " : "",
                 error.c_str());
    ::_exit(offered || opened || error.find("cannot open a window") != 0 ? 1 : 0);
}

TEST(WindowDisplay, NoWindowWhenTheNamedWindowSystemCannotBeReached) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(unreachableWindowSystem(), ::testing::ExitedWithCode(0), "cannot open a window");
}

TEST(WindowDisplaySmoke, RunsAScriptedSessionUnderXvfbAndEndsCleanly) {
    if (!testing::VirtualScreen::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    testing::VirtualScreen screen;
    if (!screen.display()) GTEST_SKIP() << "no free X display number for Xvfb";
    // A plain fork: a re-executed child would start an X server of its own, which would outlive
    // it (the session ends with _exit) and keep the parent waiting on its output.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(windowSession(*screen.display()), ::testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
}  // namespace hydral
