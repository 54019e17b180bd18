#include "graphics/kit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/startup.h"
#include "graphics_test_support.h"
#include "platform/interrupt.h"
#include "support/memory_store.h"

namespace hydral {
namespace {

using testing::boundsOf;
using testing::KitFixture;
using testing::rowPattern;

constexpr std::uint8_t kPen = 15;

TEST(KitDisplayModes, EveryModeOfTheTableHasItsResolutionColoursAndDrawingArea) {
    struct ModeCase {
        int code;
        int width, height, colours;
        int plotHeight;
    };
    const ModeCase modes[] = {
        {0x6, 640, 200, 2, 199},    {0x8, 720, 348, 2, 324},    {0x10, 720, 352, 2, 349},
        {0x13, 640, 200, 16, 199},  {0x20, 640, 400, 16, 399},  {0x42, 640, 400, 2, 399},
        {0x80, 640, 400, 2, 399},   {0x82, 640, 400, 16, 399},  {0x100, 640, 352, 2, 349},
        {0x200, 640, 350, 16, 349}, {0x210, 640, 200, 16, 199}, {0x230, 640, 350, 16, 349},
        {0x232, 640, 480, 16, 474}, {0x233, 640, 480, 2, 474},  {0x800, 720, 350, 2, 349},
        {0x801, 360, 350, 4, 349},  {0x4000, 640, 400, 2, 399}, {0x2, 736, 1008, 2, 999},
    };
    HeadlessDisplay display;
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    for (const ModeCase& m : modes) {
        for (int code : {m.code, -m.code}) {
            ASSERT_TRUE(kit.initDisplay(code)) << std::hex << code;
            EXPECT_EQ(kit.screenMaxX(), m.width - 1) << std::hex << code;
            EXPECT_EQ(kit.screenMaxY(), m.height - 1) << std::hex << code;
            EXPECT_EQ(kit.frame().colours, m.colours) << std::hex << code;
            const Rect screen = kit.screenRect();
            EXPECT_EQ(screen.left, 0);
            EXPECT_EQ(screen.top, 0);
            EXPECT_EQ(screen.right, m.width - 1);
            EXPECT_EQ(screen.bottom, m.height - 1);
            const PlotArea area = plotAreaOf(kit);
            EXPECT_EQ(area.plotWidth, m.width - 1) << std::hex << code;
            EXPECT_EQ(area.plotHeight, m.plotHeight) << std::hex << code;
        }
    }
    EXPECT_FALSE(kit.initDisplay(0x231));
    EXPECT_FALSE(kit.initDisplay(0));
}

TEST(KitDisplayModes, InitialisingResetsTheDrawingState) {
    KitFixture fixture;
    Kit& kit = fixture.kit;
    kit.setVirtualRect({0, 0, 640, 200});
    kit.moveTo(320, 100);
    constexpr std::uint8_t kLong[] = {30, 1};
    kit.defineDashStyle(3, 2, kLong);
    kit.selectDashStyle(3);
    kit.setPenColour(4);
    kit.initDisplay(-0x232);
    std::int16_t x = -1;
    std::int16_t y = -1;
    kit.penPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    kit.lineTo(10, 0);  // solid, in the brightest colour, in plain pixels
    EXPECT_EQ(rowPattern(kit.frame(), 0, 0, 11, kPen), "###########.");
    kit.selectDashStyle(3);  // the kit's own pattern again
    kit.moveTo(0, 5);
    kit.lineTo(15, 5);
    EXPECT_EQ(rowPattern(kit.frame(), 5, 0, 15, kPen), "####....####....");
}

TEST(KitColours, MinusOneIsEveryBitAndInvertFlipsEveryBit) {
    struct ColourCase {
        int colour;
        std::uint8_t stored;
    };
    for (const ColourCase& c : {ColourCase{-1, 15}, ColourCase{14, 14}, ColourCase{17, 1},
                                ColourCase{-2, 14}, ColourCase{0, 0}}) {
        KitFixture fixture;
        fixture.kit.setPenColour(c.colour);
        fixture.kit.fillRect({0, 0, 3, 3}, 1);
        EXPECT_EQ(fixture.kit.frame().pixel(2, 2), c.stored) << "pen " << c.colour;
        fixture.kit.setBackgroundColour(c.colour);
        fixture.kit.eraseRect({0, 0, 3, 3});
        EXPECT_EQ(fixture.kit.frame().pixel(2, 2), c.stored) << "background " << c.colour;
    }
    KitFixture fixture;
    fixture.kit.setBackgroundColour(1);
    fixture.kit.eraseRect({0, 0, 9, 9});
    fixture.kit.invertRect({5, 0, 14, 9});
    EXPECT_EQ(fixture.kit.frame().pixel(4, 4), 1);
    EXPECT_EQ(fixture.kit.frame().pixel(5, 4), 14);   // 1 xor 15
    EXPECT_EQ(fixture.kit.frame().pixel(14, 4), 15);  // 0 xor 15
    fixture.kit.invertRect({5, 0, 14, 9});
    EXPECT_EQ(fixture.kit.frame().pixel(5, 4), 1);
    EXPECT_EQ(fixture.kit.frame().pixel(14, 4), 0);
}

// The first 40 pixels of a horizontal line in a dash style.
std::string dashedRow(int style, const std::vector<std::uint8_t>& define = {}) {
    KitFixture fixture;
    if (!define.empty())
        fixture.kit.defineDashStyle(style, static_cast<int>(define.size()), define.data());
    fixture.kit.selectDashStyle(style);
    fixture.kit.moveTo(0, 5);
    fixture.kit.lineTo(39, 5);
    return rowPattern(fixture.kit.frame(), 5, 0, 39, kPen);
}

TEST(KitDashes, PatternsRunAlongTheLine) {
    struct DashCase {
        int style;
        std::vector<std::uint8_t> define;
        const char* row;
    };
    const DashCase cases[] = {
        {0, {}, "########################################"},
        {7, {10, 4, 2, 4}, "##########....##....##########....##...."},
        {2, {}, "##..##..##..##..##..##..##..##..##..##.."},
        {4, {}, "##########.....##########.....##########"},
        {5, {5}, "#####.....#####.....#####.....#####....."},  // odd count alternates
        {6,
         {0, 3, 2, 5},
         "...##........##........##........##....."},         // a leading zero: starts off
        {9, {}, "########################################"},  // unknown: solid
    };
    for (const DashCase& c : cases) EXPECT_EQ(dashedRow(c.style, c.define), c.row) << c.style;

    // A pattern of nothing is refused; a count beyond 8 too: style 7 stays 12 on, 4 off.
    const std::string style7 = "############....############....########";
    EXPECT_EQ(dashedRow(7, {0, 0}), style7);
    EXPECT_EQ(dashedRow(7, {1, 1, 1, 1, 1, 1, 1, 1, 1}), style7);
}

TEST(KitDashes, PhaseRunsOnAcrossJoinedLinesAndRestartsAfterAMove) {
    constexpr std::uint8_t kDashDot[] = {10, 4, 2, 4};
    KitFixture joined;
    joined.kit.defineDashStyle(7, 4, kDashDot);
    joined.kit.selectDashStyle(7);
    joined.kit.moveTo(0, 5);
    joined.kit.lineTo(12, 5);
    joined.kit.lineTo(39, 5);
    EXPECT_EQ(rowPattern(joined.kit.frame(), 5, 0, 39, kPen),
              "##########....##....##########....##....");

    joined.kit.moveTo(0, 7);
    joined.kit.lineTo(14, 7);
    joined.kit.moveTo(15, 7);  // a move starts the pattern afresh
    joined.kit.lineTo(39, 7);
    EXPECT_EQ(rowPattern(joined.kit.frame(), 7, 0, 39, kPen),
              "##########....###########....##....#####");
}

TEST(KitClipping, WhatFallsOffTheScreenIsNotDrawn) {
    KitFixture fixture;  // 640x480
    Kit& kit = fixture.kit;
    kit.moveTo(-100, -100);
    kit.lineTo(100, 100);
    testing::PixelBounds lit = boundsOf(kit.frame(), kPen);
    EXPECT_EQ(lit.left, 0);
    EXPECT_EQ(lit.top, 0);
    EXPECT_EQ(lit.right, 100);
    EXPECT_EQ(lit.count, 101);

    KitFixture edges;
    edges.kit.moveTo(-32768, 240);
    edges.kit.lineTo(32767, 240);  // the whole 16-bit range, one row lit
    edges.kit.moveTo(700, 10);
    edges.kit.lineTo(900, 400);      // right of the screen entirely
    edges.kit.lineBy(32767, 32767);  // the pen saturates at the 16-bit limit
    std::int16_t x = 0;
    std::int16_t y = 0;
    edges.kit.penPosition(x, y);
    EXPECT_EQ(x, 32767);
    EXPECT_EQ(y, 32767);
    edges.kit.fillRect({-10, -10, 5, 5}, 1);
    edges.kit.fillRect({700, 500, 800, 600}, 1);
    edges.kit.invertRect({-5, 470, -1, 479});
    edges.kit.eraseRect({32767, 32767, -32768, -32768});  // corners swapped: the whole screen
    EXPECT_EQ(testing::countPixels(edges.kit.frame(), 0), 640 * 480);
    edges.kit.fillRect({635, 475, 700, 500}, 1);
    lit = boundsOf(edges.kit.frame(), kPen);
    EXPECT_EQ(lit.left, 635);
    EXPECT_EQ(lit.top, 475);
    EXPECT_EQ(lit.count, 25);
}

TEST(KitRectangles, FrameFillEraseCoverTheirInclusiveCorners) {
    KitFixture fixture;
    Kit& kit = fixture.kit;
    kit.frameRect({10, 20, 13, 25});
    EXPECT_EQ(boundsOf(kit.frame(), kPen).count, 2 * 4 + 2 * 6 - 4);
    EXPECT_EQ(kit.frame().pixel(11, 21), 0);
    kit.fillRect({10, 20, 13, 25}, 0);  // pattern 0: the background colour
    EXPECT_EQ(boundsOf(kit.frame(), kPen).count, 0);
    kit.fillRect({13, 25, 10, 20}, 1);  // corners given the other way round
    EXPECT_EQ(boundsOf(kit.frame(), kPen).count, 4 * 6);
}

TEST(KitTextCells, BuiltinTextRecordsItsCellsAndErasingOrFillingForgetsThem) {
    KitFixture fixture(0x230);  // 8x14 cells
    Kit& kit = fixture.kit;
    kit.setPenColour(14);
    kit.setBackgroundColour(1);
    kit.moveTo(0, 13);  // baseline on the bottom row of text row 1
    kit.drawString("ABCD");
    const Framebuffer& frame = kit.frame();
    EXPECT_EQ(frame.cell(0, 0).ch, 'A');
    EXPECT_EQ(frame.cell(0, 0).pen, 14);
    EXPECT_EQ(frame.cell(0, 0).background, 1);
    EXPECT_EQ(frame.cell(3, 0).ch, 'D');
    EXPECT_EQ(boundsOf(frame, 1).right, 31) << "drawn opaque over the whole cells";
    std::int16_t x = 0;
    std::int16_t y = 0;
    kit.penPosition(x, y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 13);

    kit.moveTo(0, 10);
    kit.lineTo(31, 10);  // lines leave the characters
    EXPECT_EQ(frame.cell(0, 0).ch, 'A');
    kit.eraseRect({8, 13, 8, 13});  // one pixel of cell 2
    EXPECT_EQ(frame.cell(1, 0).ch, 0);
    EXPECT_EQ(frame.cell(0, 0).ch, 'A');
    kit.fillRect({23, 0, 23, 0}, 1);  // one pixel of cell 3
    EXPECT_EQ(frame.cell(2, 0).ch, 0);
    kit.invertRect({24, 12, 31, 13});  // the cursor mark: the character stays
    EXPECT_EQ(frame.cell(3, 0).ch, 'D');
    kit.invertRect({0, 0, 7, 13});  // a whole cell inverted: forgotten
    EXPECT_EQ(frame.cell(0, 0).ch, 0);
}

TEST(KitTextCells, TextOffTheGridGoesToTheNearestCell) {
    struct OffGridCase {
        int x, y;  // pen, baseline alignment
        int column, row;
    };
    for (const OffGridCase& c :
         {OffGridCase{3, 13, 0, 0}, OffGridCase{5, 13, 1, 0}, OffGridCase{80, 33, 10, 1},
          OffGridCase{80, 34, 10, 2}, OffGridCase{-3, 13, 0, 0}}) {
        KitFixture fixture(0x230);
        fixture.kit.moveTo(c.x, c.y);
        fixture.kit.drawText("QZ", 0, 1);
        EXPECT_EQ(fixture.kit.frame().cell(c.column, c.row).ch, 'Q') << c.x << "," << c.y;
    }
    // Wholly off the screen: nothing recorded, nothing drawn, no fault.
    KitFixture fixture(0x230);
    fixture.kit.moveTo(-100, -100);
    fixture.kit.drawString("far away");
    fixture.kit.moveTo(32000, 13);
    fixture.kit.drawString("far away");
    EXPECT_EQ(testing::countPixels(fixture.kit.frame(), kPen), 0);
}

TEST(KitVirtualCoordinates, ScaleFromTheRectangleOntoTheScreen) {
    KitFixture fixture;  // 640x480
    Kit& kit = fixture.kit;
    kit.setVirtualRect({0, 0, 640, 200});
    kit.moveTo(640, 200);
    std::int16_t x = 0;
    std::int16_t y = 0;
    kit.penPosition(x, y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 200);
    kit.fillRect({0, 0, 320, 100}, 1);  // (320, 100) lands on pixel (320, 240): halves go up
    const testing::PixelBounds filled = boundsOf(kit.frame(), kPen);
    EXPECT_EQ(filled.right, 320);
    EXPECT_EQ(filled.bottom, 240);
    EXPECT_EQ(filled.count, 321 * 241);
    kit.moveTo(0, 0);
    kit.lineBy(0, 10);  // distances scale too: 10 virtual rows are 24 pixels (23.95)
    kit.virtualOff();
    kit.penPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 24);
    kit.moveTo(639, 479);
    kit.penPosition(x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
}

// --- keyboard ----------------------------------------------------------------------------

// A display whose keyboard types the given keys, then waits for ever (an interrupt).
class TypingDisplay final : public Display {
  public:
    explicit TypingDisplay(std::deque<KeyInput> keys) : keys_(std::move(keys)) {}
    void present(const Framebuffer&) override { ++presents; }
    KeyInput readKey(bool wait) override {
        if (keys_.empty()) return wait ? interruptInput() : noInput();
        const KeyInput key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void close() noexcept override { closed = true; }
    void rest(std::chrono::milliseconds duration) override { rests.push_back(duration.count()); }
    // Each kind told, with the number of frames presented before it.
    void showing(ScreenKind kind) override {
        told += std::string(screenKindName(kind)) + "@" + std::to_string(presents) + " ";
    }
    int presents = 0;
    bool closed = false;
    std::string told;
    std::vector<long long> rests;

  private:
    std::deque<KeyInput> keys_;
};

TEST(KitKeyboard, ScriptFirstThenTheDisplayAndEveryWaitPresentsAndIsObserved) {
    takeInterruptRequest();  // none left over
    TypingDisplay display({testing::key('k')});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    int observed = 0;
    kit.setKeyWaitObserver([&](const Framebuffer& frame) {
        ++observed;
        EXPECT_EQ(frame.width, 640);
    });
    kit.keys().setScript({testing::key('s'), extendedKey(scan::kF1)});
    KeyEvent event;
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(event.charCode, 's');
    ASSERT_TRUE(kit.keyEvent(false, event));  // no wait: not observed
    EXPECT_EQ(event, (KeyEvent{0, scan::kF1}));
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(event.charCode, 'k');
    EXPECT_FALSE(kit.keyEvent(false, event)) << "nothing pending";
    EXPECT_EQ(observed, 2);
    EXPECT_GE(display.presents, 2) << "the frame is shown before each wait";

    // The keyboard runs dry, a scripted <C-C>: each is the interrupt.
    EXPECT_THROW(kit.keyEvent(true, event), Interrupted);
    kit.keys().setScript({interruptInput(), testing::key('x')});
    EXPECT_THROW(kit.keyEvent(true, event), Interrupted);

    // The signal handler's flag is answered by the next present, even while drawing, before the
    // frame reaches the display; answered, it is gone.
    const int presents = display.presents;
    requestInterrupt();
    EXPECT_THROW(kit.present(true), Interrupted);
    EXPECT_EQ(display.presents, presents) << "no frame handed over";
    EXPECT_FALSE(interruptRequested());
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(event.charCode, 'x');

    kit.clearTextScreen();
    EXPECT_TRUE(display.closed);
}

// Drawing asks for a present only now and then; a key wait shows the frame as it stands, however
// few were asked for since the last one was handed over.
TEST(KitKeyboard, AKeyWaitShowsTheLastDrawing) {
    takeInterruptRequest();
    TypingDisplay display({testing::key('k')});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    for (const Rect& rect : {Rect{0, 0, 5, 5}, Rect{10, 0, 15, 5}, Rect{20, 0, 25, 5}})
        kit.fillRect(rect, 1);
    KeyEvent event;
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(kit.lastShownFrame().pixels, kit.frame().pixels);
}

// A saved session's kept keys come before the script and are not presented; every key after them
// is recorded, at the next wait, and a line the editor starts is where Stop cuts back to.
TEST(KitKeyboard, ASavedSessionReplaysUnseenFirstAndRecordsWhatFollows) {
    takeInterruptRequest();
    TypingDisplay display({testing::key('d'), characterKey(charcode::kEnter)});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    testing::MemoryStore kept;
    kept.text = "r\n";
    SessionRecording recording(kept.text, &kept);
    keyChain.setSessionRecording(&recording);
    kit.keys().setScript({testing::key('s')});

    std::string read;
    KeyEvent event;
    const int presents = display.presents;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(kit.keyEvent(true, event));
        read += static_cast<char>(event.charCode);
    }
    EXPECT_EQ(display.presents, presents) << "the replay is not shown";
    EXPECT_FALSE(keyChain.replaying());
    kit.keys().lineStarts();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(kit.keyEvent(true, event));
        read += static_cast<char>(event.charCode);
    }
    EXPECT_GT(display.presents, presents) << "shown again once the replay is over";
    EXPECT_EQ(read, "r\rsd\r");
    EXPECT_EQ(kept.text, "r\nsd") << "the Enter is written at the next wait";
    recording.stopped();
    EXPECT_EQ(kept.text, "r\n");
}

// The display hears what the screen shows with the frame that shows it, once per change: the last
// kind said before a frame is the one it shows. A replay is unseen, so it tells nothing until
// the frame where it ends.
TEST(KitScreenKind, TheDisplayHearsOfEachChangeWithTheFrameThatShowsIt) {
    takeInterruptRequest();
    TypingDisplay display({});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    kit.present(true);
    EXPECT_EQ(display.told, "") << "nothing named yet";
    kit.showing(ScreenKind::Question);
    EXPECT_EQ(display.told, "") << "not before its frame";
    kit.present(true);
    kit.showing(ScreenKind::Question);
    kit.present(true);
    kit.showing(ScreenKind::Chart);
    kit.showing(ScreenKind::Report);
    kit.present(true);
    EXPECT_EQ(display.told, "question@1 report@3 ");

    testing::MemoryStore kept;
    kept.text = "r\n";
    SessionRecording recording(kept.text, &kept);
    keyChain.setSessionRecording(&recording);
    kit.keys().setScript({testing::key('s')});
    KeyEvent event;
    kit.showing(ScreenKind::Chart);
    ASSERT_TRUE(kit.keyEvent(true, event));
    kit.showing(ScreenKind::Table);
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(display.told, "question@1 report@3 ") << "the replay tells nothing";
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(event.charCode, 's');
    EXPECT_EQ(display.told, "question@1 report@3 table@4 ");
}

// While a paced run holds a frame, keys typed are kept for the waits to come (after the script)
// and the interrupt is heard.
TEST(KitKeyboard, ShowingAFrameForAWhileKeepsTheKeysTypedAndHearsTheInterrupt) {
    takeInterruptRequest();
    TypingDisplay display({testing::key('a'), testing::key('b')});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    kit.showFor(std::chrono::milliseconds(0));
    kit.keys().setScript({testing::key('s')});
    std::string read;
    KeyEvent event;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(kit.keyEvent(true, event));
        read += static_cast<char>(event.charCode);
    }
    EXPECT_EQ(read, "sab");
    requestInterrupt();
    EXPECT_THROW(kit.showFor(std::chrono::milliseconds(1000)), Interrupted);
    EXPECT_FALSE(interruptRequested());
}

// A frame held until it is let go (a run the user holds) is presented once, the display rests
// between the asks, and keys typed meanwhile are kept; a wait cut short ends at once.
TEST(KitKeyboard, HoldingAFrameUntilLetGoRestsOnTheDisplayAndKeepsTheKeysTyped) {
    takeInterruptRequest();
    TypingDisplay display({testing::key('a')});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    const int presentsBefore = display.presents;
    int asked = 0;
    kit.showUntil([&] { return ++asked == 3; });
    EXPECT_EQ(display.presents - presentsBefore, 1);
    EXPECT_EQ(display.rests, (std::vector<long long>{16, 16}));
    kit.showFor(std::chrono::hours(1), [] { return true; });
    EXPECT_EQ(display.rests.size(), 2u) << "cut short before any rest";
    KeyEvent event;
    ASSERT_TRUE(kit.keyEvent(true, event));
    EXPECT_EQ(event.charCode, 'a');
}

// A destructor that draws while another exception unwinds must not throw a second one, which would
// end the program on the spot: the interrupt waits for the next present.
TEST(KitKeyboard, NoInterruptIsThrownWhileAnExceptionUnwinds) {
    TypingDisplay display({});
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-0x232);
    struct PresentsWhenGone {
        Kit& kit;
        ~PresentsWhenGone() { kit.present(true); }
    };
    struct Other {};
    requestInterrupt();
    EXPECT_THROW(
        {
            PresentsWhenGone guard{kit};
            throw Other{};
        },
        Other);
    EXPECT_TRUE(interruptRequested());
    EXPECT_THROW(kit.present(true), Interrupted);
}

// --- the stroked font file ---------------------------------------------------------------

class FontFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("hydral_font_" + std::to_string(::getpid()) + "_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::ifstream in(testing::kBuildAppDir + "/RomanTri.FNT", std::ios::binary);
        font_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(font_.size(), 100u);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
    std::vector<std::uint8_t> font_;
};

TEST_F(FontFiles, LoadReportsNegativeForEverythingThatIsNotAFont) {
    KitFixture fixture;
    std::vector<std::uint8_t> buffer;
    EXPECT_GE(fixture.kit.loadFont(write("good.fnt", font_), buffer, 9000), 0);

    std::vector<std::uint8_t> padded = font_;
    padded.resize(12000, 0xEE);  // cut at the buffer size: the font itself is within it
    EXPECT_GE(fixture.kit.loadFont(write("long.fnt", padded), buffer, 9000), 0);
    EXPECT_EQ(buffer.size(), 9000u);

    const std::vector<std::uint8_t> truncated(font_.begin(), font_.begin() + 100);
    std::vector<std::uint8_t> badMagic = font_;
    badMagic[0] = 'X';
    std::filesystem::create_directories(dir_ / "folder.fnt");
    const std::string cases[] = {(dir_ / "missing.fnt").string(), write("empty.fnt", {}),
                                 write("cut.fnt", truncated), write("magic.fnt", badMagic),
                                 (dir_ / "folder.fnt").string()};
    for (const std::string& path : cases)
        EXPECT_LT(fixture.kit.loadFont(path, buffer, 9000), 0) << path;
    // A good file read into too small a buffer is truncated.
    EXPECT_LT(fixture.kit.loadFont(write("good2.fnt", font_), buffer, 200), 0);
}

TEST_F(FontFiles, SetFontKeepsItsOwnCopyAndABadBufferLeavesTheBuiltinFont) {
    KitFixture fixture(0x230);
    Kit& kit = fixture.kit;
    std::vector<std::uint8_t> buffer;
    ASSERT_GE(kit.loadFont(write("good.fnt", font_), buffer, 9000), 0);
    kit.setFont(&buffer);
    buffer = {};  // released, as after the title pages
    kit.setTextSize(40, 40);
    kit.moveTo(100, 100);
    kit.drawString("H");
    EXPECT_GT(testing::countPixels(kit.frame(), kPen), 40) << "stroked lettering";
    EXPECT_EQ(kit.frame().cell(12, 6).ch, 0) << "stroked text is not recorded in cells";

    std::vector<std::uint8_t> garbage(50, 7);
    kit.setFont(&garbage);
    kit.moveTo(0, 13);
    kit.drawString("H");
    EXPECT_EQ(kit.frame().cell(0, 0).ch, 'H') << "the built-in font again";
}

}  // namespace
}  // namespace hydral
