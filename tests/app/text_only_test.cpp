// The terminal for screen readers and braille displays (--text-only, HYDTEXTONLY=1): only the
// program's text, the chart said in words below its frame after each run, and the cursor where
// the answer is typed. Read off the terminal as a terminal would show the program's output.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "run_program.h"
#include "terminal_program.h"

namespace hydral::testing {
namespace {

// The 80 x 25 cells of a terminal after the bytes written to it, and where its cursor stands.
// Enough of a terminal for the terminal display's output: cursor moves, colours (ignored),
// clearing, the modes it sets (ignored) and UTF-8 characters.
class ScreenModel {
  public:
    explicit ScreenModel(const std::string& bytes) {
        for (auto& row : cells_) row.fill(U' ');
        for (std::size_t i = 0; i < bytes.size();) i = take(bytes, i);
    }

    std::string row(int r) const {  // 0-based, braille cells as '#'
        std::string text;
        for (const char32_t c : cells_[static_cast<std::size_t>(r)])
            text += c < 0x80 ? static_cast<char>(c) : '#';
        return text;
    }
    int brailleCells() const {
        int n = 0;
        for (const auto& row : cells_)
            for (const char32_t c : row) n += c >= 0x2800 && c <= 0x28FF;
        return n;
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }

  private:
    std::size_t take(const std::string& bytes, std::size_t i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') return csi(bytes, i + 2);
        if (byte < 0x20) return i + 1;
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        put(c);
        return i + length;
    }
    std::size_t csi(const std::string& bytes, std::size_t i) {
        std::string parameters;
        while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) parameters += bytes[i++];
        const char final = i < bytes.size() ? bytes[i] : '\0';
        if (final == 'H') {
            const std::size_t semicolon = parameters.find(';');
            row_ = std::stoi(parameters.substr(0, semicolon)) - 1;
            column_ = std::stoi(parameters.substr(semicolon + 1)) - 1;
        } else if (final == 'J' && parameters == "2") {
            for (auto& row : cells_) row.fill(U' ');
        }
        return i + 1;
    }
    void put(char32_t c) {
        if (row_ >= 0 && row_ < 25 && column_ >= 0 && column_ < 80)
            cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
        if (column_ < 79) ++column_;
    }

    std::array<std::array<char32_t, 80>, 25> cells_{};
    int row_ = 0;
    int column_ = 0;
};

constexpr char kShowCursor[] = "\x1b[?25h";

// The pause after a run of a day: the chart, and in text only the summary over rows 18..23.
TEST(TextOnly, TheTerminalShowsTextTheSummaryAndTheAnswersPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* hydtextonly;  // null: not set
        bool textOnly;
    };
    const Case cases[] = {
        {"option", {"--text-only"}, nullptr, true},
        {"environment", {}, "1", true},
        {"neither", {}, nullptr, false},
        {"environment not 1", {}, "yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program started next inherits the test's environment.
        if (c.hydtextonly != nullptr)
            ::setenv("HYDTEXTONLY", c.hydtextonly, 1);
        else
            ::unsetenv("HYDTEXTONLY");
        TerminalProgram program(c.args);
        ::unsetenv("HYDTEXTONLY");
        ASSERT_TRUE(program.started());
        toTheOptionMenu(program);
        program.type("2\r");
        program.awaitKeyWait(kPressAnyKey);
        const ScreenModel afterTheRun(program.output());
        if (c.textOnly) {
            EXPECT_EQ(afterTheRun.brailleCells(), 0);
            EXPECT_EQ(program.output().find("\xE2\xA0"), std::string::npos) << "no braille byte";
            EXPECT_EQ(afterTheRun.row(17).rfind(" Day 2, 06:00: blood pressure ", 0), 0u)
                << afterTheRun.row(17);
            EXPECT_EQ(afterTheRun.row(18).rfind(" Fluid in 17", 0), 0u) << afterTheRun.row(18);
            std::string rows;
            for (int r = 17; r < 23; ++r) rows += afterTheRun.row(r);
            EXPECT_NE(rows.find("Blood urea"), std::string::npos) << rows;
            EXPECT_NE(rows.find("during the run"), std::string::npos) << rows;
            EXPECT_EQ(afterTheRun.row(23).rfind(" Press any key to continue ", 0), 0u);
            // The cursor waits just after the pause's words, and can be seen.
            EXPECT_EQ(afterTheRun.cursorRow(), 23);
            EXPECT_EQ(afterTheRun.cursorColumn(), 26);
            EXPECT_NE(program.output().rfind(kShowCursor), std::string::npos);
        } else {
            EXPECT_GT(afterTheRun.brailleCells(), 0);
            EXPECT_EQ(afterTheRun.row(17).find("blood pressure"), std::string::npos);
            EXPECT_EQ(program.output().find(kShowCursor), std::string::npos);
        }

        // The report takes the rows; then the option menu, with the cursor at its answer.
        program.type(" ");
        program.awaitKeyWait(kReportHeading);
        program.type(" ");
        program.awaitKeyWait();
        program.type(" ");
        program.awaitKeyWait(kStopInTheOptionMenu);
        const ScreenModel atTheMenu(program.output());
        EXPECT_EQ(atTheMenu.row(17).find("blood pressure"), std::string::npos);
        if (c.textOnly) {
            EXPECT_EQ(atTheMenu.cursorRow(), 22);
            EXPECT_EQ(atTheMenu.row(22).substr(0, atTheMenu.cursorColumn()), " -> ");
        }
        program.type("6\r");
        const int status = program.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(program.terminalRestored());
    }
}

// Text only is the terminal's: asked for with no display named, it is the terminal even where
// a window could open. Here there is no terminal (a session of its own, no standard terminal),
// so the terminal's own message, where the default choice would have tried the window.
TEST(TextOnly, WithoutADisplayNamedItChoosesTheTerminal) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string message;
    };
    const std::string terminalNeeded =
        "the terminal display needs a terminal (use --display headless)\n";
    const Case cases[] = {
        {{"--text-only"}, {"DISPLAY=:1234"}, terminalNeeded},
        {{}, {"DISPLAY=:1234", "HYDTEXTONLY=1"}, terminalNeeded},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{hydralPath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r =
            runProgram("/usr/bin/setsid", args, std::filesystem::temp_directory_path(), c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
    }
}

// The headless display's screen log holds the text rows only, so text only changes nothing in
// it; nor does it change the picture.
TEST(TextOnly, ScreenLogAndScreenshotAreUnchanged) {
    const auto session = [](const std::vector<std::string>& extra,
                            const std::vector<std::string>& env) {
        Scratch scratch("textonly");
        std::vector<std::string> args{
            "--display",    "headless",
            "--keys",       scratch.file("keys.txt", "  \n1\n1\n1\n\n\n2\n\n"),
            "--screen-log", scratch.path("log"),
            "--screenshot", scratch.path("s.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult r = runProgram(hydralPath(), args, scratch.dir, env);
        EXPECT_EQ(r.status, 0) << r.err;
        return readFile(scratch.path("log")) + readFile(scratch.path("s.png"));
    };
    const std::string plain = session({}, {"-u", "HYDTEXTONLY"});
    ASSERT_NE(plain.find("--- wait 12"), std::string::npos);
    EXPECT_EQ(session({"--text-only"}, {}), plain);
    EXPECT_EQ(session({}, {"HYDTEXTONLY=1"}), plain);
}

}  // namespace
}  // namespace hydral::testing
