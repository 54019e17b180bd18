/*
 * Shows framebuffers in an SDL window and turns the window's events into a queue of keys. Opening
 * starts SDL's video and creates the window and renderer; presenting a frame uploads it to a
 * texture and draws it scaled; reading a key takes from the queue or waits for events. Presenting
 * and reading both pass events through the same handler, so keys typed between reads are not lost.
 * The inner window record owns the SDL objects and shuts SDL down with them. The scaling
 * arithmetic is built with or without SDL, while without it the display is a stub that cannot be
 * opened.
 */
#include "platform/window_display.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "model/numeric.h"
#include "platform/interrupt.h"

#ifdef HYDRAL_HAVE_SDL2
#include <SDL.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/palette.h"
#include "platform/png_writer.h"
#include "platform/window_keys.h"
#endif

namespace hydral {

namespace {

bool hasNonSquarePixels(int frameHeight) {
    return frameHeight == 350 || frameHeight == 348 || frameHeight == 200;
}

}  // namespace

// A 640 x 350 or 640 x 200 frame is shown 480 high, and a 720 x 348 one 540 high.
int aspectCorrectedHeight(int frameWidth, int frameHeight) {
    return hasNonSquarePixels(frameHeight) ? frameWidth * 3 / 4 : frameHeight;
}

Viewport fitViewport(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
    Viewport view;
    const int shownHeight = aspectCorrectedHeight(frameWidth, frameHeight);
    // Leaves an empty viewport for sizes of zero or less, which also keeps the divisions below
    // from dividing by zero.
    if (frameWidth <= 0 || shownHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return view;
    // A 640 x 350 frame counts as 640 x 480, so a 1920 x 1080 output gives min(3, 2) = 2: a
    // picture of 1280 x 960 placed at (320, 60).
    const int scale = std::min(outputWidth / frameWidth, outputHeight / shownHeight);
    if (scale >= 1) {
        view.width = frameWidth * scale;
        view.height = shownHeight * scale;
    } else {
        // Reached when not even one whole multiple fits. A 640 x 480 frame in a 320 x 300 output
        // shrinks by 0.5 to 320 x 240, and the lower limit of 1 keeps a sliver from vanishing.
        const double shrink = std::min(static_cast<double>(outputWidth) / frameWidth,
                                       static_cast<double>(outputHeight) / shownHeight);
        view.width = std::max(1, toInt32(frameWidth * shrink));
        view.height = std::max(1, toInt32(shownHeight * shrink));
    }
    view.x = (outputWidth - view.width) / 2;
    view.y = (outputHeight - view.height) / 2;
    return view;
}

#ifdef HYDRAL_HAVE_SDL2

namespace {

constexpr const char* kWindowTitle = "Hydral";
// A first window of this size is made before the first frame, then fitted to the frame.
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;
// The share of the desktop a new window may take.
constexpr double kDesktopShare = 0.9;
// The longest readKey sleeps before it looks again for an interrupt raised outside the window, for
// example by a signal.
constexpr int kWaitSliceMs = 100;
// Keys beyond this are dropped, so a program that does not read cannot make the queue grow without
// end.
constexpr std::size_t kMaxQueuedKeys = 4096;

// A variable that is set but empty counts as not set.
bool windowSystemNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Our own signal handling stays in charge of Control-C and termination, and scaled pixels stay
// crisp.
void setSdlHints() {
    // Set before SDL's video starts, because SDL decides about its signal handlers during
    // initialisation. The scale quality is read later, when a texture is created.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

// Only a real window system will do: when the named one cannot be reached, SDL falls back to
// its offscreen driver, and a window there is one nobody sees, waiting forever for keys.
bool startVideo(std::string& error) {
    setSdlHints();
    // Only the window systems that are named are tried (unless the user chose a driver).
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // SDL tries a comma-separated list in order, so with both systems named Wayland goes first
        // and X11 is the fallback.
        std::string drivers;
        if (wayland != nullptr && *wayland != '\0') drivers = "wayland";
        if (x11 != nullptr && *x11 != '\0') drivers += drivers.empty() ? "x11" : ",x11";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // The driver that really started is checked, including one the user chose: anything but these
    // two is refused and SDL is shut down again.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name == "x11" || name == "wayland") return true;
    error =
        "cannot open a window: the window system named by DISPLAY or WAYLAND_DISPLAY cannot "
        "be reached";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return false;
}

// SDL_Quit ends all of SDL however many times it was started, so this must not run while another
// window is still in use.
void stopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// A name for a picture of the screen in the current folder, from the date and time:
// hydral-YYYYMMDD-HHMMSS.png, with -2, -3, ... before the extension when that is taken.
std::string freePictureName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "hydral-%Y%m%d-%H%M%S", &local);
    std::string name = std::string(stamp) + ".png";
    // With an error code exists does not throw, and it reports false on failure, so the loop ends
    // and the later write reports the trouble.
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec); ++n)
        name = std::string(stamp) + "-" + std::to_string(n) + ".png";
    return name;
}

}  // namespace

// Makes a real trial start and undoes it. Call it before opening a window, since the shutdown
// would take an open window's SDL with it.
bool windowDisplayAvailable() {
    if (!windowSystemNamed()) return false;
    std::string ignored;
    if (!startVideo(ignored)) return false;
    stopVideo();
    return true;
}

// Owns the SDL objects, and a non-null window also means that SDL's video is running and must be
// stopped.
struct WindowDisplay::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    int fittedWidth = 0;  // the frame size the window was last fitted to
    int fittedHeight = 0;
    bool hasPicture = false;
    // A full copy, because F12 can come long after present has returned and the caller's frame may
    // have changed.
    Framebuffer shown;  // as last presented, for a picture on demand
    // Kept between frames so that its memory is reused.
    std::vector<Uint32> argb;
    std::deque<KeyInput> keys;

    ~Window() { destroy(); }

    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order. Clearing the pointers makes a second call harmless, as happens when close is followed
    // by the destructor.
    void destroy() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            stopVideo();
        }
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
    }

    bool isOpen() const { return window != nullptr; }

    // The largest whole multiple of the (aspect-corrected) frame that fits most of the desktop.
    void fitWindowTo(int frameWidth, int frameHeight) {
        const int shownHeight = aspectCorrectedHeight(frameWidth, frameHeight);
        // These bounds stay in force when the desktop's size cannot be read.
        SDL_Rect usable{0, 0, kStartWidth * 2, kStartHeight * 2};
        SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable);
        // On a usable area of 1920 x 1080 a 640 x 350 frame gets min(1728 / 640, 972 / 480) = 2, a
        // window of 1280 x 960. The scale never drops below 1, even on a desktop smaller than the
        // frame.
        const int scale = std::max(1, std::min(toInt32(usable.w * kDesktopShare) / frameWidth,
                                               toInt32(usable.h * kDesktopShare) / shownHeight));
        SDL_SetWindowSize(window, frameWidth * scale, shownHeight * scale);
        // The frame's size is remembered, not the window's, so a size the user drags the window to
        // lasts until the frame size changes.
        fittedWidth = frameWidth;
        fittedHeight = frameHeight;
    }

    bool ensureTexture(int width, int height) {
        if (texture != nullptr && textureWidth == width && textureHeight == height) return true;
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
        // Zero sizes after a failure make fitViewport return an empty area.
        textureWidth = texture != nullptr ? width : 0;
        textureHeight = texture != nullptr ? height : 0;
        return texture != nullptr;
    }

    void upload(const Framebuffer& frame) {
        // Built anew for each frame, since the colour rule comes with the frame. Each entry is
        // opaque ARGB: red 1, green 2, blue 3 gives 0xFF010203.
        Uint32 lookup[16];
        for (int index = 0; index < 16; ++index) {
            const Rgb colour = shownColour(static_cast<std::uint8_t>(index), frame.colours);
            lookup[index] =
                0xFF000000u | (Uint32{colour.r} << 16) | (Uint32{colour.g} << 8) | Uint32{colour.b};
        }
        argb.resize(frame.pixels.size());
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            argb[i] = lookup[frame.pixels[i] & 15];
        // The row length is in bytes, 2560 for a width of 640. The texture must already have the
        // frame's size, so ensureTexture comes first.
        SDL_UpdateTexture(texture, nullptr, argb.data(),
                          frame.width * static_cast<int>(sizeof(Uint32)));
        hasPicture = true;
    }

    void draw() {
        // The whole output is cleared each time, which paints the black borders and removes what
        // an earlier, larger picture left there.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (hasPicture) {
            int outputWidth = 0;
            int outputHeight = 0;
            // Asks for real pixels, which can outnumber the window's own units on a high-density
            // screen.
            SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
            const Viewport view =
                fitViewport(textureWidth, textureHeight, outputWidth, outputHeight);
            const SDL_Rect target{view.x, view.y, view.width, view.height};
            SDL_RenderCopy(renderer, texture, nullptr, &target);
        }
        SDL_RenderPresent(renderer);
    }

    // F12: the screen as shown, the pixels --screenshot writes, to a PNG in the current folder;
    // the window's title says which file (or why there is none).
    void savePicture() {
        if (!hasPicture) return;
        const std::string name = freePictureName();
        std::string error;
        const std::string title = writePng(shown, name, error)
                                      ? std::string(kWindowTitle) + " - saved " + name
                                      : std::string(kWindowTitle) + " - " + error;
        SDL_SetWindowTitle(window, title.c_str());
    }

    // Queues the keys of an event; the interrupt acts at once. True when the window needs
    // drawing again (uncovered or resized).
    bool handle(const SDL_Event& event) {
        // F12 is taken before the keys are translated, so the program never receives it.
        // Auto-repeat is ignored, so holding it down saves one picture.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12) {
            if (event.key.repeat == 0) savePicture();
            return false;
        }
        std::vector<KeyInput> found;
        keysFromWindowEvent(event, found);
        for (const KeyInput& key : found) {
            if (key.kind == InputKind::Interrupt) {
                // The keys waiting in the queue are thrown away, so nothing typed before the
                // interrupt is acted on after it.
                requestInterrupt();
                keys.clear();
                return false;
            }
            if (keys.size() < kMaxQueuedKeys) keys.push_back(key);
        }
        return event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
    }

    void handlePendingEvents() {
        // One redraw serves the whole batch. The handler is called first in the condition, so a
        // redraw already due cannot make the loop skip an event.
        bool redraw = false;
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) redraw = handle(event) || redraw;
        if (redraw) draw();
    }
};

std::unique_ptr<WindowDisplay> WindowDisplay::open(std::string& error) {
    if (!windowSystemNamed()) {
        error = "cannot open a window: no window system (DISPLAY is not set)";
        return nullptr;
    }
    if (!startVideo(error)) return nullptr;
    auto window = std::make_unique<Window>();
    window->window =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                         kStartHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->window == nullptr) {
        // The message is copied before SDL is shut down. The record has no window yet, so its
        // destructor would not stop the video and it is done here.
        error = std::string("cannot open a window: ") + SDL_GetError();
        stopVideo();
        return nullptr;
    }
    window->renderer = SDL_CreateRenderer(window->window, -1, 0);
    if (window->renderer == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;  // the window record closes the window and SDL
    }
    // SDL reports typed characters as text events only while text input is on.
    SDL_StartTextInput();
    // Shows black until the first frame arrives.
    window->draw();
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<WindowDisplay>(new WindowDisplay(std::move(window)));
}

WindowDisplay::WindowDisplay(std::unique_ptr<Window> window) : window_(std::move(window)) {}

WindowDisplay::~WindowDisplay() {
    close();
}

void WindowDisplay::present(const Framebuffer& frame) {
    if (!window_->isOpen()) return;
    // Events are handled even when the frame is then rejected, so the window keeps responding and
    // collecting keys while the program only draws.
    window_->handlePendingEvents();
    // A frame whose pixel count does not match its size is ignored and the previous picture stays.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width * frame.height)) {
        return;
    }
    if (frame.width != window_->fittedWidth || frame.height != window_->fittedHeight) {
        window_->fitWindowTo(frame.width, frame.height);
    }
    if (!window_->ensureTexture(frame.width, frame.height)) return;
    // Stored only once a texture exists for the frame, so a failed present leaves the earlier copy
    // in place.
    window_->shown = frame;
    window_->upload(frame);
    window_->draw();
}

KeyInput WindowDisplay::readKey(bool wait) {
    for (;;) {
        // Checked ahead of the queue, so an interrupt or a closed window overtakes keys still
        // waiting. The request is not cleared here, and a closed window answers every read this
        // way.
        if (!window_->isOpen() || interruptRequested()) return interruptInput();
        if (!window_->keys.empty()) {
            const KeyInput key = window_->keys.front();
            window_->keys.pop_front();
            return key;
        }
        SDL_Event event;
        // Without waiting the timeout is 0, a plain poll. After an event the loop starts over,
        // since it may have queued a key or raised the interrupt, or neither.
        if (SDL_WaitEventTimeout(&event, wait ? kWaitSliceMs : 0) == 1) {
            if (window_->handle(event)) window_->draw();
            continue;
        }
        if (!wait) return noInput();
    }
}

void WindowDisplay::close() noexcept {
    window_->destroy();
}

unsigned WindowDisplay::windowId() const {
    // SDL never gives a window the identifier 0, so it can stand for a closed one.
    return window_->isOpen() ? SDL_GetWindowID(window_->window) : 0;
}

#else  // no window display in this build

bool windowDisplayAvailable() {
    return false;
}

// An empty definition is enough for unique_ptr to destroy the member, which needs a complete type.
struct WindowDisplay::Window {};

std::unique_ptr<WindowDisplay> WindowDisplay::open(std::string& error) {
    error = "this build has no window display (use --display terminal or --display headless)";
    return nullptr;
}

WindowDisplay::WindowDisplay(std::unique_ptr<Window> window) : window_(std::move(window)) {}
WindowDisplay::~WindowDisplay() = default;
void WindowDisplay::present(const Framebuffer&) {}
// Answers with the interrupt at once, so code that waits for keys ends instead of spinning.
KeyInput WindowDisplay::readKey(bool) {
    return interruptInput();
}
void WindowDisplay::close() noexcept {}
unsigned WindowDisplay::windowId() const {
    return 0;
}

#endif

}  // namespace hydral
