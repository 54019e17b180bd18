/*
 * Takes the display from an unchosen mode to a cleared, measured graphics screen. startGraphics
 * runs the steps in a fixed order: it reads the colour numbers, settles on a mode code, shows two
 * title pages in a loaded font, then initialises the display again for plain pixel drawing. The
 * Kit carries drawing state from step to step, so the font, text size, alignment and virtual
 * rectangle have to be in place before the text that depends on them. Settings and the forced mode
 * come through a lookup function passed in by the caller, and the results go back through the out
 * argument.
 */
#include "graphics/startup.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace hydral {

namespace {

// --- environment -------------------------------------------------------------------------

struct Setting {
    const char* name;
    std::int16_t fallback;
};

// A variable that exists but is empty still counts as set: its text parses to 0, and the fallback
// applies only when the lookup gives nullopt.
std::int16_t readSetting(const EnvironmentLookup& environment, const Setting& setting) {
    const std::optional<std::string> value = environment(setting.name);
    return value ? parseSettingNumber(*value) : setting.fallback;
}

// --- mode choice -------------------------------------------------------------------------

constexpr int kModeHercules = 0x8;
constexpr int kModeCga = 0x6;
constexpr int kModeEga = 0x230;
constexpr int kModeAttMono = 0x80;

// Every bit of the mask has to be present, not just one: for mask 0x208 a report of 0x200 fails
// and 0x20C passes.
bool has(std::uint16_t bits, std::uint16_t mask) {
    return (bits & mask) == mask;
}

// Only the first letter counts, in either case, so "ega" and "E" both give 0x230. An empty value
// or any other letter gives nullopt, which leaves the choice to the adaptor report.
std::optional<int> forcedMode(const EnvironmentLookup& environment) {
    const std::optional<std::string> value = environment("HYDMODE");
    if (!value || value->empty()) return std::nullopt;
    // The cast matters because toupper is undefined for negative values other than EOF, and plain
    // char may be signed.
    switch (std::toupper(static_cast<unsigned char>((*value)[0]))) {
        case 'A':
            return kModeAttMono;
        case 'C':
            return kModeCga;
        case 'E':
            return kModeEga;
        case 'H':
            return kModeHercules;
        default:
            return std::nullopt;
    }
}

// The first rule that applies to the adaptor report b (masks hexadecimal).
std::optional<int> modeFromReport(std::uint16_t b) {
    const unsigned colourBits = b & 0x30u;
    // The two-bit masks are tested before 0x200 alone, which would otherwise catch these reports
    // first. A report of 0x218 contains 0x208 with colour bits 0x10 and gives 0x200; 0x238 gives
    // 0x230.
    if (has(b, 0x208) || has(b, 0x204)) return colourBits == 0x10 ? 0x200 : 0x230;
    if (has(b, 0x300)) return has(b, 0x10) ? 0x233 : 0x232;
    if (has(b, 0x200)) {
        if (colourBits == 0x10) return 0x200;
        // Both colour bits are not enough here: 0x230 has neither bit of 0xC0 and gives 0x210,
        // while 0x270 gives 0x230.
        if (colourBits == 0x30 && (b & 0xC0u) != 0) return 0x230;
        return 0x210;
    }
    if (has(b, 0x80)) return has(b, 0x1) ? 0x82 : 0x80;
    if (has(b, 0x4000)) return 0x4000;
    // When several of the remaining bits are set, the earlier test wins, so reordering these lines
    // changes the mode: 0xC gives 0x6, not 0x8. Bit 0x2 refines 0x10 before it is tested by
    // itself, so 0x12 gives 0x13.
    if (has(b, 0x4)) return 0x6;
    if (has(b, 0x8)) return 0x8;
    if (has(b, 0x10)) return has(b, 0x2) ? 0x13 : 0x10;
    if (has(b, 0x100)) return 0x100;
    if (has(b, 0x800)) return has(b, 0x1) ? 0x801 : 0x800;
    if (has(b, 0x20)) return 0x20;
    if (has(b, 0x40)) return 0x42;
    if (has(b, 0x2)) return 0x2;
    return std::nullopt;
}

// --- title pages -------------------------------------------------------------------------
// Laid out in a virtual space 640 wide and 200 high, whatever the display.

constexpr Rect kTitleSpace{0, 0, 640, 200};
constexpr int kPlainFace = 128;

struct TitleLine {
    int x;
    int y;
    const char* text;
};

constexpr TitleLine kBanner[] = {
    {130, 50, "Welcome to the"},
    {125, 85, "teaching model"},
    {150, 120, "of fluids and"},
    {170, 155, "electrolytes"},
};

constexpr char kTitle[] = "HYDRAL";
constexpr char kSubtitle[] = "Model of Body Fluids and Electrolytes";

struct CreditLine {
    int y;
    int size;
    const char* text;
};

// Centred on the page, each in its own size.
constexpr CreditLine kCredits[] = {
    {82, 12, "A teaching simulation of the heart, kidneys and body water"},
    {100, 12, "for students of physiology and clinical medicine"},
    {128, 16, "Written by the Hydral developers"},
    {152, 12, "Free software for teaching"},
    {172, 10, "Version 0.1"},
    {192, 10, "Press any key to begin"},
};

// Any key turns the page; an interrupt leaves start-up as Interrupted.
void waitForKey(Kit& kit) {
    KeyEvent key;
    // The key is received but not examined, so no key has a special meaning here.
    kit.keyEvent(true, key);
}

// The rectangle is in virtual units, so this covers the page only while startGraphics has the
// virtual rectangle set.
void clearTitlePage(Kit& kit) {
    kit.eraseRect(kTitleSpace);
}

void drawTitleLine(Kit& kit, int x, int y, const char* text) {
    kit.moveTo(x, y);
    kit.drawString(text);
}

void showBannerPage(Kit& kit) {
    kit.setTextSize(40, 40);
    // With this alignment each banner entry gives the top left corner of its line.
    kit.setTextAlign(kAlignLeft, kAlignTop);
    for (const TitleLine& line : kBanner) drawTitleLine(kit, line.x, line.y, line.text);
    waitForKey(kit);
    clearTitlePage(kit);
}

void showCreditsPage(Kit& kit) {
    kit.setTextSize(70, 50);
    kit.setTextAlign(kAlignLeft, kAlignMiddle);
    drawTitleLine(kit, 155, 35, kTitle);
    kit.setTextSize(20, 20);
    drawTitleLine(kit, 80, 55, kSubtitle);
    kit.setTextAlign(kAlignCentre, kAlignMiddle);
    for (const CreditLine& line : kCredits) {
        kit.setTextSize(line.size, line.size);
        // The x is 640 / 2 = 320, which centres the line only because the centre alignment was set
        // before the loop.
        drawTitleLine(kit, kTitleSpace.right / 2, line.y, line.text);
    }
    waitForKey(kit);
    clearTitlePage(kit);
}

// The current directory, then beside the executable, then the installed data folder beside its
// bin/ (bin/../share/hydral), so the program run from any folder finds its font.
int loadTitleFont(Kit& kit, const std::string& executableDir, std::vector<std::uint8_t>& buffer) {
    int status = kit.loadFont(kTitleFontFile, buffer, kTitleFontBufferSize);
    // An empty directory would turn the places below into paths relative to the current directory,
    // so the search ends here.
    if (executableDir.empty()) return status;
    const std::filesystem::path exe(executableDir);
    for (const std::filesystem::path& place : {exe, exe / ".." / "share" / "hydral"}) {
        // A status of 0 or more means loaded. If every place fails, the caller gets the negative
        // status of the last attempt.
        if (status >= 0) break;
        status = kit.loadFont((place / kTitleFontFile).string(), buffer, kTitleFontBufferSize);
    }
    return status;
}

void defineDashDot(Kit& kit) {
    constexpr std::uint8_t kDashDot[] = {10, 4, 2, 4};
    kit.defineDashStyle(7, 4, kDashDot);
}

}  // namespace

EnvironmentLookup processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        // Copies the text, since the storage getenv points to may change with later changes to the
        // environment.
        return std::string(value);
    };
}

std::int16_t parseSettingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // The limit is 32768, one above the largest 16-bit value, so that -32768 can still be reached.
    // Capping after each digit keeps the product at 327689 or less, so long digit strings cannot
    // overflow. "-40000" stops at 32768 and gives -32768; "40000" is clamped to 32767.
    constexpr std::int32_t kLimit = std::numeric_limits<std::int16_t>::max() + 1;
    std::int32_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        magnitude = std::min(kLimit, magnitude * 10 + (text[at] - '0'));
    const std::int32_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

StartupSettings readStartupSettings(const EnvironmentLookup& environment) {
    StartupSettings settings;
    // HYDFORE and HYDBACK are each read twice with different defaults: unset, they give -1 and 0
    // for the title pages but 15 and 1 for the colour roles. Once set, one value serves both.
    settings.titlePen = readSetting(environment, {"HYDFORE", -1});
    settings.titleBackground = readSetting(environment, {"HYDBACK", 0});
    ColourRoles& roles = settings.colours;
    roles.background = readSetting(environment, {"HYDBACK", 1});
    roles.foreground = readSetting(environment, {"HYDFORE", 15});
    roles.prompt = readSetting(environment, {"HYDPROMPT", 10});
    roles.help = readSetting(environment, {"HYDHELP", 14});
    roles.warning = readSetting(environment, {"HYDWARN", 12});
    roles.plot1 = readSetting(environment, {"HYDPLT1", 10});
    roles.plot2 = readSetting(environment, {"HYDPLT2", 11});
    roles.plot3 = readSetting(environment, {"HYDPLT3", 12});
    roles.plot4 = readSetting(environment, {"HYDPLT4", 13});
    roles.plot5 = readSetting(environment, {"HYDPLT5", 14});
    return settings;
}

std::optional<int> chooseDisplayMode(const EnvironmentLookup& environment,
                                     std::uint16_t adaptorReport) {
    // A forced mode wins whatever the report says, even a report of 0.
    if (const std::optional<int> forced = forcedMode(environment)) return forced;
    return modeFromReport(adaptorReport);
}

// Rounds the pixel row count down to a multiple of 25, so that 25 text rows of equal height fit. A
// screenMaxY of 479 means 480 rows; 480 % 25 = 5, so the result is 474, or 475 rows of pixels.
// With 199 nothing is cut.
std::int16_t plotHeightFor(std::int16_t screenMaxY) {
    return static_cast<std::int16_t>(screenMaxY - (screenMaxY + 1) % 25);
}

PlotArea plotAreaOf(const Kit& kit) {
    return {kit.screenMaxX(), plotHeightFor(kit.screenMaxY())};
}

std::string_view startupFailureMessage(StartupFailure failure) {
    switch (failure) {
        case StartupFailure::NoGraphicsAdaptor:
            return kNoAdaptorMessage;
        case StartupFailure::FontNotFound:
            return kFontNotFoundMessage;
        case StartupFailure::None:
            break;
    }
    return {};
}

// On either failure out.settings has already been filled, while out.plotArea is written only on
// the way to success.
StartupFailure startGraphics(Kit& kit, const EnvironmentLookup& environment,
                             const std::string& executableDir, GraphicsStartup& out) {
    out.settings = readStartupSettings(environment);
    const std::optional<int> mode = chooseDisplayMode(environment, kit.adaptorReport());
    // The negated code asks for the top-left origin with y growing downward.
    if (!mode || !kit.initDisplay(-*mode)) return StartupFailure::NoGraphicsAdaptor;
    kit.displayPage(kGraphicsPage);
    kit.setPenColour(out.settings.titlePen);
    kit.setBackgroundColour(out.settings.titleBackground);
    kit.eraseRect(kit.screenRect());

    kit.setVirtualRect(kTitleSpace);
    std::vector<std::uint8_t> fontBuffer;
    if (loadTitleFont(kit, executableDir, fontBuffer) < 0) {
        // Back to text mode first, so the message is written where the user can read it.
        kit.clearTextScreen();
        return StartupFailure::FontNotFound;
    }
    // The kit is given a pointer to the local buffer, so the buffer has to stay unchanged until
    // setFont(nullptr) below detaches it.
    kit.setFont(&fontBuffer);
    kit.setTextFace(kPlainFace);
    showBannerPage(kit);
    showCreditsPage(kit);
    kit.setFont(nullptr);
    fontBuffer = {};  // the font buffer is held only during the title pages

    kit.initDisplay(*mode);
    kit.displayPage(kGraphicsPage);
    kit.setPenColour(out.settings.titlePen);
    kit.setBackgroundColour(out.settings.titleBackground);
    // Measured after the second initialisation, so the area describes the mode in which the charts
    // are drawn.
    out.plotArea = plotAreaOf(kit);
    Rect drawingArea = kit.screenRect();
    // Limits the erase to the rows the text covers; with a screenMaxY of 479, rows 475 to 479 lie
    // outside it.
    drawingArea.bottom = out.plotArea.plotHeight;
    kit.eraseRect(drawingArea);
    defineDashDot(kit);
    return StartupFailure::None;
}

}  // namespace hydral
