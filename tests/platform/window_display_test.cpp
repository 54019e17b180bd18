/*
 * Tests the window display in two layers. Pure functions (fitting, renderer choice, title,
 * scaling, event translation) are run in the test process against tables of worked values. Real
 * windows are opened in forked child processes, which set their own environment, drive a
 * WindowDisplay through SDL's event queue and report through their exit status, compared with 0 by
 * EXPECT_EXIT. Within a child the order counts: a frame is presented before it is photographed or
 * compared, and events are pushed before readKey fetches them. The tests that use windows are
 * built only with SDL2, and those needing an X server are skipped when Xvfb or a free display
 * number is lacking.
 */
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
#include "platform/palette.h"
#include "platform/png_writer.h"
#include "support/virtual_screen.h"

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
    // Worked through for 1920x1080: 480 goes into 1080 twice, so the picture is 1280x960, and the
    // space left over is halved into offsets (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60.
    // Frames of 200, 348 and 350 lines are first taken as 4:3, so 640x200 counts as 640x480 and
    // leaves 30 and 10 in 700x500. An output without width gives an empty viewport instead of a
    // division by zero.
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

TEST(WindowRenderer, ChosenByTheEnvironmentOrByTheMachine) {
    struct ChoiceCase {
        const char* value;
        bool accepted;
        RendererChoice choice;
    };
    // An unset variable and an empty one both mean the automatic choice. Names match exactly and
    // in lower case, so "GL" is refused, not corrected.
    const ChoiceCase cases[] = {
        {nullptr, true, RendererChoice::Automatic},   {"", true, RendererChoice::Automatic},
        {"software", true, RendererChoice::Software}, {"gl", true, RendererChoice::Gl},
        {"GL", false, RendererChoice::Automatic},     {"opengl", false, RendererChoice::Automatic},
    };
    for (const ChoiceCase& c : cases) {
        // Both outputs start afresh for each row, so a value left by the row before cannot make
        // this one pass.
        RendererChoice choice = RendererChoice::Automatic;
        std::string error;
        EXPECT_EQ(parseRendererChoice(c.value, choice, error), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_EQ(choice, c.choice) << c.value;
        } else {
            // Building the string needs a value that is not null; that holds because the null row
            // is an accepted one and never gets here.
            EXPECT_EQ(error, "cannot open a window: HYDRAL_RENDERER must be software or gl, not '" +
                                 std::string(c.value) + "'");
        }
    }

    struct GlCase {
        const char* renderer;
        bool software;
    };
    // The names are matched on more than the word LLVM: the AMD driver mentions it too, yet draws
    // in hardware, while llvmpipe does not. virgl passes the drawing on to the host, so it counts
    // as hardware as well.
    const GlCase gls[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
        {"virgl", false},
    };
    for (const GlCase& c : gls)
        EXPECT_EQ(isSoftwareRasteriser(c.renderer), c.software) << c.renderer;

    // The process number keeps test runs going on at the same time apart. A folder left behind
    // under a reused number is removed first, or the "no folder" check would find it.
    const std::filesystem::path dri =
        std::filesystem::temp_directory_path() / ("hydral-dri-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dri);
    EXPECT_FALSE(renderNodePresent(dri)) << "no folder";
    std::filesystem::create_directories(dri);
    std::ofstream(dri / "card0").put('\n');  // a display controller alone draws nothing
    EXPECT_FALSE(renderNodePresent(dri));
    // A plain file is enough, since the check goes by the name in the folder. The temporary stream
    // is closed at the end of the statement, so the file exists before the next line looks.
    std::ofstream(dri / "renderD128").put('\n');
    EXPECT_TRUE(renderNodePresent(dri));
    std::filesystem::remove_all(dri);
}

TEST(WindowTitle, NamesWhatTheScreenShowsThenWhatF12Saved) {
    struct TitleCase {
        ScreenKind kind;
        const char* note;
        const char* title;
    };
    // The parts are joined by " - " and an empty part brings no separator: Unnamed with a note
    // gives "Hydral - saved a.png", not two dashes in a row.
    const TitleCase cases[] = {
        {ScreenKind::Unnamed, "", "Hydral"},
        {ScreenKind::Question, "", "Hydral - question"},
        {ScreenKind::Chart, "", "Hydral - chart"},
        {ScreenKind::Report, "", "Hydral - report"},
        {ScreenKind::Table, "", "Hydral - table"},
        {ScreenKind::Chart, "saved hydral-20270103-010203.png",
         "Hydral - chart - saved hydral-20270103-010203.png"},
        {ScreenKind::Unnamed, "saved a.png", "Hydral - saved a.png"},
    };
    for (const TitleCase& c : cases) EXPECT_EQ(windowTitle(c.kind, c.note), c.title) << c.title;
}

TEST(WindowPicture, EachPixelShownTakesTheFramePixelUnderItsCentre) {
    Framebuffer frame;
    frame.resize(3, 2, 16);
    // Six different values, so that a pixel taken from the wrong row or column cannot match by
    // chance.
    frame.pixels = {1, 2, 3, 4, 5, 6};
    // The expected pixel is opaque, with 0xFF in the top byte, then red, green and blue.
    const auto argb = [&frame](int index) {
        const Rgb c = shownColour(static_cast<std::uint8_t>(index), frame.colours);
        return 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    };
    // 3x2 shown as 7x5, in rows of 8 pixels: columns 0 0 1 1 1 2 2 (centres at 3/14, 9/14, ...),
    // rows 0 0 1 1 1; what lies beyond the width is left alone.
    std::vector<std::uint32_t> shown(8 * 5, 0xDEADBEEFu);
    // The last argument is the length of a row in bytes: 8 pixels of 4 bytes make 32, one pixel
    // more than the 7 written.
    writeScaledArgb(frame, 7, 5, shown.data(), 8 * 4);
    const int columns[] = {0, 0, 1, 1, 1, 2, 2};
    // Row y takes frame row floor((2y + 1) * 2 / 10). For y = 2 the centre falls exactly on the
    // border, 10 / 10 = 1, and belongs to the lower row. Columns go the same way: x = 4 gives 27 /
    // 14, column 1, and x = 5 gives 33 / 14, column 2.
    const int rows[] = {0, 0, 1, 1, 1};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(shown[static_cast<std::size_t>(y * 8 + x)],
                      argb(rows[y] * 3 + columns[x] + 1))
                << x << "," << y;
        EXPECT_EQ(shown[static_cast<std::size_t>(y * 8 + 7)], 0xDEADBEEFu);
    }
}

#ifdef HYDRAL_HAVE_SDL2

// No window is named here. The table test hands the event straight to the translation, and push
// fills in the window for events that go through SDL's queue.
SDL_Event keyDown(SDL_Keycode sym, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = modifiers;
    return event;
}

// SDL keeps the text in a fixed array inside the event; snprintf cuts a longer text to fit and
// always ends it with a zero.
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
    // A printable key arrives from SDL twice, as a key press and as text. Only the text counts, or
    // each character would be typed double; this is also why keypad 8 gives nothing with num lock
    // on. Keys without text are translated from the press. 85 is the PC's extended code for
    // Shift+F2, Shift+F1 being 84.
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
        // A new vector for each row, so that the comparison sees the keys of this event alone.
        std::vector<KeyInput> keys;
        keysFromWindowEvent(c.event, keys);
        EXPECT_EQ(keys, c.keys) << c.what;
    }
    // Quitting is an event of its own, not a window event, and has to end in the same interrupt as
    // closing the window.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<KeyInput> keys;
    keysFromWindowEvent(quit, keys);
    EXPECT_EQ(keys, std::vector<KeyInput>{interruptInput()});
}

// The event is taken by value, so the caller's copy keeps its window number, and SDL copies it
// into its queue, so the local may go when this returns. Pushing only queues: nothing happens
// until the display's readKey fetches it.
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
    // The parent sees only the exit status and the error output of this process, so failures are
    // collected here. A failed check does not stop the session, and later steps must cope with
    // that.
    const auto check = [&failed](bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "failed: %s\n", what);
        failed = true;
    };
    ::setenv("DISPLAY", xDisplay.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // The request is state of the whole process and comes along through the fork. Cleared here, it
    // can be found set near the end only because of what this session did.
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
    // Asks SDL anew at each call, so every check sees the title as it stands at that moment.
    const auto title = [id] { return std::string(SDL_GetWindowTitle(SDL_GetWindowFromID(id))); };
    check(title() == "Hydral", "named before the program shows anything");

    // 640x350 first, then 640x480: the window is fitted to each new size.
    for (const auto& [width, height] : {std::pair{640, 350}, std::pair{640, 480}}) {
        Framebuffer frame;
        frame.resize(width, height, 16);
        std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{1});
        display->present(frame);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(id), &w, &h);
        // A width of 0 would pass the remainder test, hence w > 0. The height must be exactly
        // three quarters of the width, 640 to 480 or 1280 to 960, for the 350-line frame as well.
        check(w > 0 && w % 640 == 0 && h == w * 3 / 4,
              "a whole multiple of 640x480 (350 lines shown at 4:3)");
    }

    // F12: the screen as shown into a PNG in the current folder, named in the window's title
    // after what the screen shows, until it shows something else; it is no key for the program.
    display->showing(ScreenKind::Chart);
    check(title() == "Hydral - chart", "the title names the screen");
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("hydral-f12-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The picture is written to the current folder, so the process moves into an empty one of
        // its own, where every file found must come from F12.
        std::filesystem::current_path(folder);
        Framebuffer frame;
        frame.resize(640, 480, 16);
        // Runs of seven pixels, over in colour 0 after 112. As 640 is no multiple of 112, each row
        // starts elsewhere in the pattern than the one above, so swapped or shifted rows would
        // change the picture.
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] = static_cast<std::uint8_t>(i / 7 % 16);
        display->present(frame);
        push(keyDown(SDLK_F12), id);
        // Reading is what handles the queued F12: the picture is saved during this call, although
        // no key comes back.
        check(display->readKey(false).kind == InputKind::None, "F12 is not a key");
        std::vector<std::filesystem::path> pictures;
        // Only the bare names are kept. Opening the file below works because this folder is still
        // the current one.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            pictures.push_back(entry.path().filename());
        check(pictures.size() == 1 && pictures[0].string().rfind("hydral-", 0) == 0 &&
                  pictures[0].extension() == ".png",
              "one picture, hydral-DATE-TIME.png");
        // The check above does not end the session when it fails, so the first entry may be used
        // only if it exists.
        if (pictures.size() == 1) {
            std::vector<std::uint8_t> expected;
            std::string error;
            check(encodePng(frame, expected, error), "the frame encodes");
            std::ifstream file(pictures[0], std::ios::binary);
            const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(file)),
                                                    std::istreambuf_iterator<char>());
            check(written == expected, "the pixels --screenshot writes");
            check(title() == "Hydral - chart - saved " + pictures[0].string(),
                  "the title names the file");
        }
        // The name carries the time, and this press usually falls within the same second as the
        // first. The new picture must still get a name of its own and not overwrite the other.
        push(keyDown(SDLK_F12), id);
        display->readKey(false);
        check(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()) == 2,
              "a second picture beside the first");
        // Out of the folder before it is deleted, or the process would be left with a current
        // folder that no longer exists.
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(folder);
    }
    display->showing(ScreenKind::Question);
    check(title() == "Hydral - question", "a new screen, and the picture is old news");

    // All four are queued before the first read, so the reads that may wait find something at once
    // and the keys must come back in the order pushed. Closing goes last because it interrupts.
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
    // A read that is allowed to wait must return here too: with the window gone no event could
    // ever end the wait.
    check(display->readKey(true).kind == InputKind::Interrupt, "closed: nobody types");
    display->close();  // a second close does nothing
    // _exit runs no destructors, so the display is destroyed by hand, which also tries its
    // destructor after close.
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
    // Both ways in are tried, the question and the opening itself, since either could let a window
    // through. The status is 0 only if both refuse and the message begins with "cannot open a
    // window".
    const bool offered = windowDisplayAvailable();
    const bool opened = WindowDisplay::open(error) != nullptr;
    std::fprintf(stderr, "%s%s%s\n", offered ? "offered " : "", opened ? "opened " : "",
                 error.c_str());
    ::_exit(offered || opened || error.find("cannot open a window") != 0 ? 1 : 0);
}

// The rows of the screen's top-left width x height that differ from the picture expected.
int rowsThatDiffer(const testing::ScreenPicture& screen, const std::vector<std::uint32_t>& expected,
                   int width, int height) {
    // A screen smaller than the area counts as wrong in every row, which also keeps the loops
    // below from reading past its end.
    if (screen.width < width || screen.height < height) return height;
    int differ = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The two pictures have rows of different length: the expected one is packed at width
            // pixels, the screen's rows are screen.width long. The top byte of the expected pixel
            // is masked off before comparing.
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x);
            if (screen.rgb[static_cast<std::size_t>(y * screen.width + x)] !=
                (expected[at] & 0xFFFFFFu)) {
                ++differ;
                // One wrong pixel settles the row, so each row is counted once at most.
                break;
            }
        }
    }
    return differ;
}

// A 350-line frame, its rows told apart, in a window resized to three times 640x480: a
// scale at which a scaler that steps in truncated fixed point picks the neighbouring row in
// a few places. In a child process; waits until the screen shows the picture, or says how many
// rows differ.
[[noreturn]] void showsTheFrameScaledByPixelCentres(const std::string& xDisplay,
                                                    const char* renderer,
                                                    const std::filesystem::path& screenFile) {
    ::setenv("DISPLAY", xDisplay.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("HYDRAL_RENDERER", renderer, 1);
    std::string error;
    std::unique_ptr<WindowDisplay> display = WindowDisplay::open(error);
    if (display == nullptr) {
        std::fprintf(stderr, "failed: open: %s\n", error.c_str());
        ::_exit(1);
    }
    Framebuffer frame;
    frame.resize(640, 350, 16);
    // Neighbouring rows differ by 5 modulo 16 in every pixel (row 0 starts with 0, row 1 with 5,
    // row 2 with 10), so a row taken one too high or too low shows across its whole width. Bands
    // of eight pixels tell the columns apart.
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            frame.pixels[static_cast<std::size_t>(y * 640 + x)] =
                static_cast<std::uint8_t>((y * 5 + x / 8) % 16);
    display->present(frame);
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1440;
    SDL_Window* window = SDL_GetWindowFromID(display->windowId());
    // The comparison starts at the screen's top-left corner, so the window has to lie exactly
    // there.
    SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowSize(window, kWidth, kHeight);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(kWidth * kHeight));
    // The reference comes from the same scaler that WindowPicture checks by hand, with rows packed
    // at 4 bytes a pixel.
    writeScaledArgb(frame, kWidth, kHeight, expected.data(), kWidth * 4);
    // The resize reaches the window through the X server some time later, so the screen is polled
    // until it matches. The limit of 60 seconds is reached only on failure, and the last count of
    // differing rows is then reported.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int differ = kHeight;
    while (std::chrono::steady_clock::now() < giveUp) {
        display->readKey(false);  // the resize, and drawing again at the new size
        differ = rowsThatDiffer(testing::readScreen(screenFile), expected, kWidth, kHeight);
        if (differ == 0) ::_exit(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "failed: %s: %d of %d rows differ\n", renderer, differ, kHeight);
    ::_exit(1);
}

// Each renderer is compared with the same computed picture, not with the other one; both matching
// it makes them equal, and a failure names the renderer at fault.
TEST(WindowDisplaySmoke, SoftwareAndGlRenderersShowTheSamePixels) {
    if (!testing::VirtualScreen::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hydral-xvfb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        testing::VirtualScreen screen("2000x1500x24", folder.string());
        if (!screen.display()) GTEST_SKIP() << "no free X display number for Xvfb";
        GTEST_FLAG_SET(death_test_style, "fast");
        for (const char* renderer : {"software", "gl"}) {
            EXPECT_EXIT(showsTheFrameScaledByPixelCentres(*screen.display(), renderer,
                                                          folder / "Xvfb_screen0"),
                        ::testing::ExitedWithCode(0), "")
                << renderer;
        }
    }
    // The server is stopped and waited for when the block above ends, so the folder goes only
    // after it.
    std::filesystem::remove_all(folder);
}

// Needs no Xvfb and so is never skipped. The pattern is looked for in the error output of the
// child, which prints the message before it exits.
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
    // The empty pattern accepts whatever the child prints, so the exit status alone decides.
    EXPECT_EXIT(windowSession(*screen.display()), ::testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
}  // namespace hydral
