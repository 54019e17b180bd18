// Each variable's key names that variable alone, and the texts a script may write find it.
#include "model/variable_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/variable_catalogue.h"

namespace hydral {
namespace {

TEST(VariableKeys, EachKeyFindsItsOwnCode) {
    // The set holds views, not copies, so the text behind a key has to outlive the call that
    // returned it.
    std::set<std::string_view> keys;
    for (int code = 1; code <= kVariableCount; ++code) {
        const std::string_view key = variableKey(code);
        // insert gives false in second when the key is already present, so two codes sharing one
        // key fail here.
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(findVariable(key), code) << key;
    }
    EXPECT_EQ(variableKey(kMeanArterialPressure), "mean_arterial_pressure");
    EXPECT_EQ(variableKey(kDietSodium), "diet_sodium");
}

// A code label is V or v and a number from 1 to 120 without a leading zero, so V0 and V121 fall
// just outside. The twenty nines exceed a 64-bit integer and must be refused, not wrapped round to
// some code.
TEST(VariableKeys, CodeLabelsAndKeysInEitherCaseOnly) {
    struct Case {
        std::string text;
        std::optional<int> code;
    };
    for (const Case& c : {
             Case{"V1", 1},
             Case{"v120", 120},
             Case{"V48", 48},
             Case{"PLASMA_SODIUM", kPlasmaSodium},
             Case{"V0", std::nullopt},
             Case{"V121", std::nullopt},
             Case{"V01", std::nullopt},
             Case{"V", std::nullopt},
             Case{"V4.0", std::nullopt},
             Case{"48", std::nullopt},
             Case{"", std::nullopt},
             Case{" diet_sodium", std::nullopt},
             Case{"diet sodium", std::nullopt},
             Case{"V99999999999999999999", std::nullopt},
         }) {
        EXPECT_EQ(findVariable(c.text), c.code) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace hydral
