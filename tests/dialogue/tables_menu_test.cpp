// The inspection pages reached through the help-page operation, with the help texts that lead
// into them: the factor descriptions of code 23, the choice of the tabulated values of code 4 and
// its first ten lines shown again on the way back.
#include "dialogue/tables_menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dialogue/dialogue_screen.h"
#include "dialogue/help_texts.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "screen/line_editor.h"

namespace hydral::testing {
namespace {

struct InspectionFromHelp : DialogueScreen {
    LineHistory history;
    Patient patient;
    InspectionScreen inspection{rows, history, colours, patient, inspectionTexts()};
    InfoPages pages{rows, colours, inspectionHook(inspection)};

    InspectionFromHelp() {
        patient.state.V(81) = kOneHourInDays;
        patient.state.V(101) = 1.0f;
        std::int16_t linesSinceOutput = 0;
        std::int16_t iterations = 0;
        buildSubject(patient, linesSinceOutput, iterations);
    }

    // Runs the page operation with the keys: what it said of the chart, nothing if it was still
    // waiting when they ran out.
    std::optional<PageOutcome> show(HelpPage page, const std::string& keys) {
        type(keys);
        try {
            return showInfoPage(pages, page);
        } catch (const KeysUsedUp&) {
            return std::nullopt;
        }
    }
};

std::string line(PageLines page, std::size_t k) {
    return std::string(page[k]);
}

TEST(InspectionFromHelp, FactorDescriptionsPageByPageThenBackToTheQuestion) {
    InspectionFromHelp f;
    EXPECT_EQ(f.show(HelpPage::FactorList, ""), std::nullopt);
    const PageLines first = kFactorDescriptionsPage1;
    EXPECT_EQ(f.rowText(1), line(first, 0));
    EXPECT_EQ(f.rowText(16), line(first, 15));
    EXPECT_EQ(f.pens(4), std::set<int>{f.colours.help});

    InspectionFromHelp g;
    EXPECT_EQ(g.show(HelpPage::FactorList, "\n\n"), std::nullopt);
    const PageLines third = kFactorDescriptionsPage3;
    EXPECT_EQ(g.rowText(1), line(first, 0));  // the title stays above the later pages
    EXPECT_EQ(g.rowText(4), line(third, 0));
    EXPECT_EQ(g.rowText(12), line(third, 8));
    EXPECT_EQ(g.rowText(13), "");

    InspectionFromHelp h;
    EXPECT_EQ(h.show(HelpPage::FactorList, "\n\n\n"), PageOutcome::ChartKept);
    EXPECT_EQ(h.cursor(), std::make_pair(1, 19));
    EXPECT_EQ(h.nextTextColour(), h.colours.foreground);
}

TEST(InspectionFromHelp, SelectedValuesHelpThenTheTablesThenItsFirstTenLinesAgain) {
    InspectionFromHelp f;
    EXPECT_EQ(f.show(HelpPage::SelectedValues, ""), std::nullopt);
    // Only 80 of a record's characters are ever drawn: one line of the page has 81.
    for (std::size_t k = 0; k < kSelectedValuesHelp.size(); ++k)
        EXPECT_EQ(f.rowText(static_cast<int>(k) + 1),
                  std::string(kSelectedValuesHelp[k].substr(0, 80)));

    InspectionFromHelp g;
    EXPECT_EQ(g.show(HelpPage::SelectedValues, "2\nR\n"), PageOutcome::ChartDrawnOver);
    for (int k = 0; k < kSelectedValuesHelpShortLines; ++k)
        EXPECT_EQ(g.rowText(k + 1), std::string(kSelectedValuesHelp[static_cast<std::size_t>(k)]));
    EXPECT_EQ(g.rowText(kSelectedValuesHelpShortLines + 1), "");
    EXPECT_EQ(g.nextTextColour(), g.colours.foreground);
}

}  // namespace
}  // namespace hydral::testing
