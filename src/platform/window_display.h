#pragma once
// The screen in a desktop window (SDL2): the framebuffer scaled up with crisp pixels, to the
// largest whole multiple that fits, with the 350-, 348- and 200-line modes stretched to 4:3 as
// their monitors showed them; the rest of the window is black. Closing the window, or Control-C
// in it, is the interrupt. The window's title names what the screen shows (a screen reader
// announces it as it changes). F12 writes the screen as shown to a PNG in the current folder,
// named after the date and time; the title then says which, until the screen shows something else.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace hydral {

// A window can be opened here: a window system is named in the environment (DISPLAY or
// WAYLAND_DISPLAY) and SDL's video starts on it. False in a build without the window display.
bool windowDisplayAvailable();

// Where the picture goes inside an output area: whole pixels, centred.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The height a frame is shown at before scaling: 3/4 of its width for the modes whose pixels
// were not square (350, 348 and 200 lines), else its own height.
int aspectCorrectedHeight(int frameWidth, int frameHeight);

// The frame (aspect corrected) scaled by the largest whole number that fits the output; in an
// output smaller than the frame, scaled down to fit, keeping the aspect.
Viewport fitViewport(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

// How the window draws: automatic (a GPU's GL where there is one, else SDL's software renderer),
// or forced by HYDRAL_RENDERER=software|gl.
enum class RendererChoice { Automatic, Software, Gl };
inline constexpr const char* kRendererVariable = "HYDRAL_RENDERER";
// Where the kernel lists the GPUs a program may draw with (render nodes, renderD128, ...).
inline constexpr const char* kRenderNodeFolder = "/dev/dri";

// The choice HYDRAL_RENDERER's value makes (null or empty: automatic). False, with a one-line
// message, for any other value.
bool parseRendererChoice(const char* value, RendererChoice& choice, std::string& error);

// Whether a GL's renderer name is that of a rasteriser that runs on the processor.
bool isSoftwareRasteriser(std::string_view glRenderer);

// The frame's colours scaled to width x height by nearest neighbour, as 32-bit 0xAARRGGBB in rows
// of pitch bytes: each pixel shown takes the frame pixel under its centre, the rule by which a GPU
// samples a texture.
void writeScaledArgb(const Framebuffer& frame, int width, int height, void* pixels, int pitch);

// The window's title: "Hydral", then what the screen shows and a note (the picture F12 saved),
// each after a dash when there is one: "Hydral - chart - saved hydral-....png".
std::string windowTitle(ScreenKind kind, std::string_view note);

// Whether the folder holds a GPU render node.
bool renderNodePresent(const std::filesystem::path& folder);

class WindowDisplay final : public Display {
  public:
    // Opens the window "Hydral". Null, with a one-line message, when no window can be opened.
    static std::unique_ptr<WindowDisplay> open(std::string& error);
    ~WindowDisplay() override;
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    void present(const Framebuffer& frame) override;
    // Keys typed while the program was busy are kept (type-ahead).
    KeyInput readKey(bool wait) override;
    void close() noexcept override;
    void showing(ScreenKind kind) override;

    // The window's identifier in the window system's events (tests address events with it).
    unsigned windowId() const;

  private:
    struct Window;
    explicit WindowDisplay(std::unique_ptr<Window> window);
    std::unique_ptr<Window> window_;
};

}  // namespace hydral
