#include "platform/quoted_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace hydral {
namespace {

TEST(QuotedArgument, WritesOutWhatWouldBreakTheLineOrSteerTheTerminal) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    for (const Case& c : {
             Case{"run.csv", "'run.csv'"},
             Case{"", "''"},
             Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                  "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80'"},
             Case{"a\nb\tc\rd", "'a\\x0Ab\\x09c\\x0Dd'"},
             Case{std::string("\0z", 2), "'\\x00z'"},
             Case{"\x1b[2J\x7f", "'\\x1B[2J\\x7F'"},
             Case{"back\\slash", "'back\\\\slash'"},
             // C1 controls as UTF-8 and as raw bytes; U+00A0 is an ordinary character.
             Case{"\xc2\x9b\xc2\x85\xc2\xa0", "'\\xC2\\x9B\\xC2\\x85\xc2\xa0'"},
             Case{"\x9b", "'\\x9B'"},
             // Bytes that make no well-formed character: a lone lead, an overlong form, a
             // surrogate, a character cut short at the end.
             Case{"\xc3(", "'\\xC3('"},
             Case{"\xc0\xaf", "'\\xC0\\xAF'"},
             Case{"\xed\xa0\x80", "'\\xED\\xA0\\x80'"},
             Case{"\xe2\x82", "'\\xE2\\x82'"},
         }) {
        EXPECT_EQ(quotedArgument(c.text), c.quoted);
    }
}

}  // namespace
}  // namespace hydral
