#include "platform/display_factory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/headless_display.h"

namespace hydral {
namespace {

TEST(DisplayNames, EachNameIsItsKindAndNothingElseIsADisplay) {
    struct Case {
        const char* name;
        std::optional<DisplayKind> kind;
    };
    const Case cases[] = {
        {"window", DisplayKind::Window},
        {"terminal", DisplayKind::Terminal},
        {"headless", DisplayKind::Headless},
        {"canvas", std::nullopt},
        {"Window", std::nullopt},
        {"", std::nullopt},
        {"headless ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(displayNamed(c.name), c.kind) << '"' << c.name << '"';
    EXPECT_EQ(displayNamesInWords(), "window, terminal or headless");
}

// A display with no terminal of its own offers nothing of one: standard output and standard
// error are written straight through while it is open.
TEST(Display, OffersNoTerminalByDefault) {
    HeadlessDisplay headless;
    EXPECT_EQ(headless.standardOutputScreen(), nullptr);
    EXPECT_FALSE(headless.coversStandardError());
}

}  // namespace
}  // namespace hydral
