#include "platform/window_display.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "model/numeric.h"
#include "platform/interrupt.h"
#include "platform/palette.h"
#include "platform/quoted_argument.h"

#ifdef HYDRAL_HAVE_SDL2
#include <ctime>

#include "platform/png_writer.h"
#include "platform/sdl_library.h"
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
    if (frameWidth <= 0 || shownHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return view;
    const int scale = std::min(outputWidth / frameWidth, outputHeight / shownHeight);
    if (scale >= 1) {
        view.width = frameWidth * scale;
        view.height = shownHeight * scale;
    } else {
        const double shrink = std::min(static_cast<double>(outputWidth) / frameWidth,
                                       static_cast<double>(outputHeight) / shownHeight);
        view.width = std::max(1, toInt32(frameWidth * shrink));
        view.height = std::max(1, toInt32(shownHeight * shrink));
    }
    view.x = (outputWidth - view.width) / 2;
    view.y = (outputHeight - view.height) / 2;
    return view;
}

bool parseRendererChoice(const char* value, RendererChoice& choice, std::string& error) {
    const std::string_view text = value != nullptr ? value : "";
    if (text.empty()) {
        choice = RendererChoice::Automatic;
    } else if (text == "software") {
        choice = RendererChoice::Software;
    } else if (text == "gl") {
        choice = RendererChoice::Gl;
    } else {
        error = std::string("cannot open a window: ") + kRendererVariable +
                " must be software or gl, not " + quotedArgument(text);
        return false;
    }
    return true;
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

void writeScaledArgb(const Framebuffer& frame, int width, int height, void* pixels, int pitch) {
    std::uint32_t lookup[16];
    for (int index = 0; index < 16; ++index) {
        const Rgb colour = shownColour(static_cast<std::uint8_t>(index), frame.colours);
        lookup[index] = 0xFF000000u | (std::uint32_t{colour.r} << 16) |
                        (std::uint32_t{colour.g} << 8) | std::uint32_t{colour.b};
    }
    // Output pixel d of n shows frame pixel floor((d + 1/2) * size / n), in whole numbers.
    const auto under = [](int d, int size, int n) {
        return static_cast<int>((2 * std::int64_t{d} + 1) * size / (2 * std::int64_t{n}));
    };
    std::vector<int> columns(static_cast<std::size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = under(x, frame.width, width);
    auto* bytes = static_cast<unsigned char*>(pixels);
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source =
            frame.pixels.data() +
            static_cast<std::ptrdiff_t>(under(y, frame.height, height)) * frame.width;
        for (int x = 0; x < width; ++x)
            row[x] = lookup[source[columns[static_cast<std::size_t>(x)]] & 15];
    }
}

std::string windowTitle(ScreenKind kind, std::string_view note) {
    // Plain ASCII: outside a UTF-8 locale SDL's X11 title code garbles any other character in
    // the title window managers read, and leaves the UTF-8 title as it was.
    constexpr std::string_view kDash = " - ";
    std::string title = "Hydral";
    for (const std::string_view part : {screenKindName(kind), note}) {
        if (part.empty()) continue;
        title += kDash;
        title += part;
    }
    return title;
}

bool renderNodePresent(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        if (entry->path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

#ifdef HYDRAL_HAVE_SDL2

namespace {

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
void setSdlHints(const SdlLibrary& sdl) {
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

// Only a real window system will do: when the named one cannot be reached, SDL falls back to
// its offscreen driver, and a window there is one nobody sees, waiting forever for keys.
bool startVideo(const SdlLibrary& sdl, std::string& error) {
    setSdlHints(sdl);
    // Only the window systems that are named are tried (unless the user chose a driver).
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::string drivers;
        if (wayland != nullptr && *wayland != '\0') drivers = "wayland";
        if (x11 != nullptr && *x11 != '\0') drivers += drivers.empty() ? "x11" : ",x11";
        sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + sdl.GetError();
        return false;
    }
    const char* driver = sdl.GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name == "x11" || name == "wayland") return true;
    error =
        "cannot open a window: the window system named by DISPLAY or WAYLAND_DISPLAY cannot "
        "be reached";
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    sdl.Quit();
    return false;
}

void stopVideo(const SdlLibrary& sdl) {
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    sdl.Quit();
}

SDL_RendererInfo rendererInfo(const SdlLibrary& sdl, SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (sdl.GetRendererInfo(renderer, &info) != 0) info = SDL_RendererInfo{};
    return info;
}

// Whether the GL behind a renderer SDL made draws on the processor: then SDL's own software
// renderer does the same work without loading it. A renderer that is not GL, or a GL that does not
// say, is kept.
bool drawsInSoftware(const SdlLibrary& sdl, SDL_Renderer* renderer) {
    const SDL_RendererInfo info = rendererInfo(sdl, renderer);
    if (info.name == nullptr || std::string_view(info.name).substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(sdl.GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    return name != nullptr && isSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

// SDL's software renderer, its pixels put straight into the window. Without the hint SDL would
// hand its window surface to a GL texture after all, loading the GL it was chosen to avoid.
SDL_Renderer* createSoftwareRenderer(const SdlLibrary& sdl, SDL_Window* window) {
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// A GPU's GL where there is one; else software, which spares the start-up of a software GL (its
// shader compiler is a whole code generator, some 80 MB) and draws these few scaled pixels as
// fast. Without a render node no GPU can be reached, so no GL is even loaded to ask; with one,
// the GL is asked what it is, since the window system may still not use the GPU (a virtual X
// server, a remote display).
SDL_Renderer* createRenderer(const SdlLibrary& sdl, SDL_Window* window, RendererChoice choice) {
    if (choice == RendererChoice::Automatic && !renderNodePresent(kRenderNodeFolder))
        choice = RendererChoice::Software;
    if (choice == RendererChoice::Software) return createSoftwareRenderer(sdl, window);
    SDL_Renderer* gl = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (choice == RendererChoice::Gl) return gl;
    if (gl != nullptr && !drawsInSoftware(sdl, gl)) return gl;
    if (gl != nullptr) sdl.DestroyRenderer(gl);
    return createSoftwareRenderer(sdl, window);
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

bool windowDisplayAvailable() {
    if (!windowSystemNamed()) return false;
    std::string ignored;
    const SdlLibrary* sdl = loadSdl(ignored);
    if (sdl == nullptr || !startVideo(*sdl, ignored)) return false;
    stopVideo(*sdl);
    return true;
}

struct WindowDisplay::Window {
    explicit Window(const SdlLibrary& library) : sdl(library) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const SdlLibrary& sdl;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    int fittedWidth = 0;  // the frame size the window was last fitted to
    int fittedHeight = 0;
    // SDL's software renderer scales in truncated fixed point: its window gets the picture
    // scaled by our own rule instead, the one the GL renderer samples by.
    bool scalesItself = false;
    bool hasPicture = false;
    bool pictureChanged = false;  // since it was last put in the texture
    Framebuffer shown;            // as last presented: drawn again when uncovered, saved on F12
    ScreenKind kind = ScreenKind::Unnamed;
    std::string note;  // what F12 did on this screen
    std::deque<KeyInput> keys;

    ~Window() { destroy(); }

    void destroy() {
        if (texture != nullptr) sdl.DestroyTexture(texture);
        if (renderer != nullptr) sdl.DestroyRenderer(renderer);
        if (window != nullptr) {
            sdl.DestroyWindow(window);
            stopVideo(sdl);
        }
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
    }

    bool isOpen() const { return window != nullptr; }

    // The largest whole multiple of the (aspect-corrected) frame that fits most of the desktop.
    void fitWindowTo(int frameWidth, int frameHeight) {
        const int shownHeight = aspectCorrectedHeight(frameWidth, frameHeight);
        SDL_Rect usable{0, 0, kStartWidth * 2, kStartHeight * 2};
        sdl.GetDisplayUsableBounds(std::max(0, sdl.GetWindowDisplayIndex(window)), &usable);
        const int scale = std::max(1, std::min(toInt32(usable.w * kDesktopShare) / frameWidth,
                                               toInt32(usable.h * kDesktopShare) / shownHeight));
        sdl.SetWindowSize(window, frameWidth * scale, shownHeight * scale);
        fittedWidth = frameWidth;
        fittedHeight = frameHeight;
    }

    bool ensureTexture(int width, int height) {
        if (texture != nullptr && textureWidth == width && textureHeight == height) return true;
        if (texture != nullptr) sdl.DestroyTexture(texture);
        texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
        textureWidth = texture != nullptr ? width : 0;
        textureHeight = texture != nullptr ? height : 0;
        return texture != nullptr;
    }

    // The picture in the texture, at the frame's size or, scaling itself, the view's.
    bool upload(const Viewport& view) {
        const int width = scalesItself ? view.width : shown.width;
        const int height = scalesItself ? view.height : shown.height;
        if (!pictureChanged && texture != nullptr && textureWidth == width &&
            textureHeight == height)
            return true;
        void* pixels = nullptr;
        int pitch = 0;
        if (!ensureTexture(width, height) ||
            sdl.LockTexture(texture, nullptr, &pixels, &pitch) != 0)
            return false;
        writeScaledArgb(shown, width, height, pixels, pitch);
        sdl.UnlockTexture(texture);
        pictureChanged = false;
        return true;
    }

    void draw() {
        sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
        sdl.RenderClear(renderer);
        if (hasPicture) {
            int outputWidth = 0;
            int outputHeight = 0;
            sdl.GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
            const Viewport view = fitViewport(shown.width, shown.height, outputWidth, outputHeight);
            const SDL_Rect target{view.x, view.y, view.width, view.height};
            if (view.width > 0 && upload(view)) sdl.RenderCopy(renderer, texture, nullptr, &target);
        }
        sdl.RenderPresent(renderer);
    }

    void retitle() { sdl.SetWindowTitle(window, windowTitle(kind, note).c_str()); }

    // F12: the screen as shown, the pixels --screenshot writes, to a PNG in the current folder;
    // the window's title says which file (or why there is none).
    void savePicture() {
        if (!hasPicture) return;
        const std::string name = freePictureName();
        std::string error;
        note = writePng(shown, name, error) ? "saved " + name : error;
        retitle();
    }

    // A new kind of screen: its name in the title, and what F12 saved of the last one is old news.
    void show(ScreenKind newKind) {
        if (newKind == kind) return;
        kind = newKind;
        note.clear();
        retitle();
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
        bool redraw = false;
        SDL_Event event;
        while (sdl.PollEvent(&event) == 1) redraw = handle(event) || redraw;
        if (redraw) draw();
    }
};

std::unique_ptr<WindowDisplay> WindowDisplay::open(std::string& error) {
    if (!windowSystemNamed()) {
        error = "cannot open a window: no window system (DISPLAY is not set)";
        return nullptr;
    }
    RendererChoice choice = RendererChoice::Automatic;
    if (!parseRendererChoice(std::getenv(kRendererVariable), choice, error)) return nullptr;
    const SdlLibrary* library = loadSdl(error);
    if (library == nullptr) return nullptr;
    const SdlLibrary& sdl = *library;
    if (!startVideo(sdl, error)) return nullptr;
    auto window = std::make_unique<Window>(sdl);
    window->window =
        sdl.CreateWindow(windowTitle(ScreenKind::Unnamed, "").c_str(), SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, kStartWidth, kStartHeight,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->window == nullptr) {
        error = std::string("cannot open a window: ") + sdl.GetError();
        stopVideo(sdl);
        return nullptr;
    }
    window->renderer = createRenderer(sdl, window->window, choice);
    if (window->renderer == nullptr) {
        error = std::string("cannot draw in the window: ") + sdl.GetError();
        return nullptr;  // the window record closes the window and SDL
    }
    window->scalesItself = (rendererInfo(sdl, window->renderer).flags & SDL_RENDERER_SOFTWARE) != 0;
    sdl.StartTextInput();
    window->draw();
    return std::unique_ptr<WindowDisplay>(new WindowDisplay(std::move(window)));
}

WindowDisplay::WindowDisplay(std::unique_ptr<Window> window) : window_(std::move(window)) {}

WindowDisplay::~WindowDisplay() {
    close();
}

void WindowDisplay::present(const Framebuffer& frame) {
    if (!window_->isOpen()) return;
    window_->handlePendingEvents();
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width * frame.height)) {
        return;
    }
    if (frame.width != window_->fittedWidth || frame.height != window_->fittedHeight) {
        window_->fitWindowTo(frame.width, frame.height);
    }
    window_->shown = frame;
    window_->hasPicture = true;
    window_->pictureChanged = true;
    window_->draw();
}

KeyInput WindowDisplay::readKey(bool wait) {
    for (;;) {
        if (!window_->isOpen() || interruptRequested()) return interruptInput();
        if (!window_->keys.empty()) {
            const KeyInput key = window_->keys.front();
            window_->keys.pop_front();
            return key;
        }
        SDL_Event event;
        if (window_->sdl.WaitEventTimeout(&event, wait ? kWaitSliceMs : 0) == 1) {
            if (window_->handle(event)) window_->draw();
            continue;
        }
        if (!wait) return noInput();
    }
}

void WindowDisplay::close() noexcept {
    window_->destroy();
}

void WindowDisplay::showing(ScreenKind kind) {
    if (window_->isOpen()) window_->show(kind);
}

unsigned WindowDisplay::windowId() const {
    return window_->isOpen() ? window_->sdl.GetWindowID(window_->window) : 0;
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
KeyInput WindowDisplay::readKey(bool) {
    return interruptInput();
}
void WindowDisplay::close() noexcept {}
void WindowDisplay::showing(ScreenKind) {}
unsigned WindowDisplay::windowId() const {
    return 0;
}

#endif

}  // namespace hydral
