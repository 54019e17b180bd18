#pragma once
// Graphics start-up: the colour and display settings from the environment, the choice of display
// mode, the two title pages, and a cleared, measured screen for the text rows and the charts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/colour_roles.h"
#include "graphics/kit.h"

namespace hydral {

// Looks up one environment variable; nullopt when it does not exist (an empty value exists).
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
EnvironmentLookup processEnvironment();

// A setting's text as a signed decimal number: leading blanks and tabs skipped, an optional sign,
// then digits up to the first non-digit; no digits give 0. Values beyond 16 bits saturate.
std::int16_t parseSettingNumber(std::string_view text);

struct StartupSettings {
    std::int16_t titlePen = -1;  // every colour bit set: the brightest colour
    std::int16_t titleBackground = 0;
    ColourRoles colours{};
};

// The environment settings in their order of reading, each with its default.
StartupSettings readStartupSettings(const EnvironmentLookup& environment);

// The display mode HYDMODE forces, or else the one the adaptor report's rules choose; nullopt when
// the report names no usable adaptor.
std::optional<int> chooseDisplayMode(const EnvironmentLookup& environment,
                                     std::uint16_t adaptorReport);

// The area the 25 text rows cover: pixels 0..plotWidth across and 0..plotHeight down.
struct PlotArea {
    std::int16_t plotWidth = 0;
    std::int16_t plotHeight = 0;
};

std::int16_t plotHeightFor(std::int16_t screenMaxY);
PlotArea plotAreaOf(const Kit& kit);

struct GraphicsStartup {
    StartupSettings settings{};
    PlotArea plotArea{};
};

enum class StartupFailure {
    None,
    NoGraphicsAdaptor,  // nothing has been drawn
    FontNotFound,       // the display was in graphics mode, and is back in text mode
};

inline constexpr char kNoAdaptorMessage[] = "No graphics adaptor(s) located.";
inline constexpr char kFontNotFoundMessage[] = "Font file 'RomanTri.FNT' not found.";
inline constexpr char kTitleFontFile[] = "RomanTri.FNT";
inline constexpr std::size_t kTitleFontBufferSize = 9000;

// The text the program writes (without a line end) to the error output before ending with exit
// status 1; empty for None.
std::string_view startupFailureMessage(StartupFailure failure);

// The whole start-up: settings, display mode, title pages (each waits for one key), then the
// display initialised again in plain pixels with the built-in font, the drawing area cleared in
// the title colours and dash style 7 defined. The title font is looked for in the current
// directory, then in executableDir, then in executableDir/../share/hydral where an installed
// program keeps it (empty executableDir: the current directory only). On FontNotFound the
// display has been returned to text mode (closed), so the caller writes the message and ends. An
// interrupt at a title page leaves as the kit's Interrupted exception: the program's own
// interrupt road is not in place yet, so the program is to end as an unanswered SIGINT ends it.
StartupFailure startGraphics(Kit& kit, const EnvironmentLookup& environment,
                             const std::string& executableDir, GraphicsStartup& out);

}  // namespace hydral
