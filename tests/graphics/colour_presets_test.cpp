// The named colour presets: what each gives every colour role, what still wins over them, and
// whether the colours do what the presets are for (contrast, colours told apart without one cone
// type).
#include "graphics/colour_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics_test_support.h"
#include "support/colour_vision.h"

namespace hydral::testing {
namespace {

StartupSettings settingsUnder(ColourPreset preset, std::map<std::string, std::string> env = {}) {
    return readStartupSettings(withColourPreset(environmentOf(std::move(env)), preset));
}

std::array<int, 10> rolesOf(const ColourRoles& c) {
    return {c.background, c.foreground, c.prompt, c.help,  c.warning,
            c.plot1,      c.plot2,      c.plot3,  c.plot4, c.plot5};
}

TEST(ColourPresets, EachPresetGivesEveryRoleItsColour) {
    struct Case {
        ColourPreset preset;
        int titlePen;
        int titleBackground;
        std::array<int, 10> roles;  // background, foreground, prompt, help, warning, plot 1..5
    };
    const Case cases[] = {
        {ColourPreset::Default, -1, 0, {1, 15, 10, 14, 12, 10, 11, 12, 13, 14}},
        {ColourPreset::HighContrast, 15, 0, {0, 15, 10, 14, 13, 10, 11, 7, 13, 14}},
        {ColourPreset::ColourBlind, -1, 0, {1, 15, 10, 14, 12, 13, 2, 14, 11, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        const StartupSettings s = settingsUnder(c.preset);
        EXPECT_EQ(s.titlePen, c.titlePen);
        EXPECT_EQ(s.titleBackground, c.titleBackground);
        EXPECT_EQ(rolesOf(s.colours), c.roles);
    }
}

// A colour variable that is set wins over the preset, even empty (colour 0, as without a preset);
// the rest still come from the preset.
TEST(ColourPresets, ExplicitVariablesStillWin) {
    const StartupSettings s =
        settingsUnder(ColourPreset::HighContrast, {{"HYDFORE", "14"}, {"HYDPLT2", ""}});
    EXPECT_EQ(s.titlePen, 14);
    EXPECT_EQ(s.colours.foreground, 14);
    EXPECT_EQ(s.colours.plot2, 0);
    EXPECT_EQ(s.colours.background, 0);
    EXPECT_EQ(s.colours.warning, 13);
}

TEST(ColourPresets, NamesAndTheirSources) {
    struct Case {
        const char* name;
        std::optional<ColourPreset> fromCommandLine;
        std::optional<std::string> hydcolours;
        std::optional<ColourPreset> chosen;
        std::string error;
    };
    const Case cases[] = {
        {"nothing asked", std::nullopt, std::nullopt, ColourPreset::Default, ""},
        {"environment", std::nullopt, "colour-blind", ColourPreset::ColourBlind, ""},
        {"empty environment", std::nullopt, "", ColourPreset::Default, ""},
        {"command line first", ColourPreset::HighContrast, "colour-blind",
         ColourPreset::HighContrast, ""},
        {"command line over a bad name", ColourPreset::Default, "bright", ColourPreset::Default,
         ""},
        {"unknown name", std::nullopt, "High-Contrast", std::nullopt,
         "hydral: HYDCOLOURS must be default, high-contrast or colour-blind, not "
         "'High-Contrast'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> env;
        if (c.hydcolours) env["HYDCOLOURS"] = *c.hydcolours;
        std::string error;
        EXPECT_EQ(chosenColourPreset(c.fromCommandLine, environmentOf(env), error), c.chosen);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(colourPresetNamed("high-contrast"), ColourPreset::HighContrast);
    EXPECT_EQ(colourPresetNamed("colour-blind"), ColourPreset::ColourBlind);
    EXPECT_EQ(colourPresetNamed("default"), ColourPreset::Default);
    EXPECT_EQ(colourPresetNamed("color-blind"), std::nullopt);
}

// The reference pairs of Sharma, Wu and Dalal's CIEDE2000 test data: the difference formula the
// palette choices rest on.
TEST(ColourVision, Ciede2000MatchesPublishedPairs) {
    struct Case {
        Lab one;
        Lab two;
        double expected;
    };
    const Case cases[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const Case& c : cases) EXPECT_NEAR(ciede2000(c.one, c.two), c.expected, 5e-5);
    EXPECT_NEAR(contrastRatio(kPcPalette[0], kPcPalette[15]), 21.0, 1e-9);
}

TEST(ColourPresets, HighContrastTextAndPlotsReachSevenToOne) {
    const ColourRoles c = settingsUnder(ColourPreset::HighContrast).colours;
    const Rgb background = kPcPalette[static_cast<std::size_t>(c.background)];
    const std::array<int, 9> drawn{c.foreground, c.prompt, c.help,  c.warning, c.plot1,
                                   c.plot2,      c.plot3,  c.plot4, c.plot5};
    for (const int colour : drawn) {
        SCOPED_TRACE(colour);
        EXPECT_GE(contrastRatio(kPcPalette[static_cast<std::size_t>(colour)], background), 7.0);
    }
    // The default dialogue does not reach it: its warning, light red on blue.
    EXPECT_LT(contrastRatio(kPcPalette[12], kPcPalette[1]), 7.0);
}

constexpr std::array<Vision, 3> kMissingCone{Vision::Protanopia, Vision::Deuteranopia,
                                             Vision::Tritanopia};

// The smallest difference between any two of the colours, as the given vision sees them.
double smallestDifference(const std::vector<std::uint8_t>& colours, Vision vision) {
    double smallest = 1e9;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            smallest = std::min(smallest, seenDifference(colours[i], colours[j], vision));
    }
    return smallest;
}

double worstDifference(const std::vector<std::uint8_t>& colours) {
    double worst = 1e9;
    for (const Vision vision : kMissingCone)
        worst = std::min(worst, smallestDifference(colours, vision));
    return worst;
}

std::vector<std::uint8_t> plotsAndBackground(const ColourRoles& c) {
    return {static_cast<std::uint8_t>(c.plot1), static_cast<std::uint8_t>(c.plot2),
            static_cast<std::uint8_t>(c.plot3), static_cast<std::uint8_t>(c.plot4),
            static_cast<std::uint8_t>(c.plot5), static_cast<std::uint8_t>(c.background)};
}

TEST(ColourPresets, ColourBlindPlotsStayApartWithoutAnyOneConeType) {
    const ColourRoles blind = settingsUnder(ColourPreset::ColourBlind).colours;
    const std::vector<std::uint8_t> chosen = plotsAndBackground(blind);
    for (const Vision vision : kMissingCone) {
        SCOPED_TRACE(static_cast<int>(vision));
        EXPECT_GT(smallestDifference(chosen, vision), 18.0);
    }
    // What the preset mends: the default plot colours nearly meet under protanopia.
    EXPECT_LT(smallestDifference(plotsAndBackground(settingsUnder(ColourPreset::Default).colours),
                                 Vision::Protanopia),
              4.0);
    // Every plot colour stands out from the background as a graphical object must (3:1).
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_GE(contrastRatio(kPcPalette[chosen[k]], kPcPalette[chosen[5]]), 3.0) << k;
}

// The five are the best the palette offers by that measure: no other five of the admissible
// colours (not the background or the foreground, 3:1 against the background) stay further apart.
TEST(ColourPresets, ColourBlindPlotsAreTheBestFiveOfThePalette) {
    const ColourRoles blind = settingsUnder(ColourPreset::ColourBlind).colours;
    std::vector<std::uint8_t> admissible;
    for (std::uint8_t colour = 0; colour < 16; ++colour) {
        if (colour == blind.background || colour == blind.foreground) continue;
        if (contrastRatio(kPcPalette[colour],
                          kPcPalette[static_cast<std::size_t>(blind.background)]) < 3.0)
            continue;
        admissible.push_back(colour);
    }
    const double chosen = worstDifference(plotsAndBackground(blind));
    std::vector<bool> pick(admissible.size(), false);
    std::fill(pick.begin(), pick.begin() + 5, true);
    do {
        std::vector<std::uint8_t> five;
        for (std::size_t k = 0; k < admissible.size(); ++k)
            if (pick[k]) five.push_back(admissible[k]);
        five.push_back(static_cast<std::uint8_t>(blind.background));
        EXPECT_LE(worstDifference(five), chosen + 1e-9);
    } while (std::prev_permutation(pick.begin(), pick.end()));
}

}  // namespace
}  // namespace hydral::testing
