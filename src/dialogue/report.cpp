/*
 * Lays out the final patient values as two text screens and shows them one after the other. Each
 * writer fills the shared message lines from the state and returns its record count, which the
 * drawing helper uses to show the records before waiting for a key. The unit index picks only the
 * unit texts; the numbers are printed as they stand, so the state must already be in that unit
 * set.
 */
#include "dialogue/report.h"

#include "model/blood_pressure.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// Each text is padded to four characters, so an amount and its volume fill eight cells in either
// set: "mg  " with "/dl ", or "mmol" with "/l  ".
constexpr ReportUnits kGramsAndMilligrams{"g   ", "mg  ", "/dl "};
constexpr ReportUnits kSi{"mmol", "mmol", "/l  "};

// Draws the records a report screen wrote, then holds it until a key is pressed.
void showScreen(TextRows& rows, const ColourRoles& colours, int records) {
    rows.kit().showing(ScreenKind::Report);
    rows.openTextWindow(kReportRow);
    rows.setTextColour(colours.help);
    rows.showLines(1, records);
    rows.setTextColour(colours.foreground);
    rows.pressAnyKey(kMessageRow);
}

}  // namespace

ReportUnits reportUnits(std::int16_t unitsIndex) {
    return unitsIndex == kSiUnits ? kSi : kGramsAndMilligrams;
}

int writeCollectionsScreen(MessageLines& lines, const ModelState& s, std::int16_t unitsIndex) {
    const ReportUnits units = reportUnits(unitsIndex);
    RecordWriter w(lines);
    w.text(kReportHeading).next();
    w.text(" Plasma [Na]   = ").f(5, 0, s.V(kPlasmaSodium)).text("  mmol/l");
    w.t(40).text("Urine sodium    =  ").f(5, 0, s.V(kDailySodiumOutput)).text("  mmol").next();
    // Column 9 puts "[K]" directly under "[Na]", which follows the eight characters of " Plasma ";
    // column 46 likewise puts "potassium" under "sodium".
    w.x(1).t(9).text("[K]    =   ").f(4, 1, s.V(kPlasmaPotassium));
    w.t(46).text("potassium =  ").f(5, 0, s.V(kDailyPotassiumOutput)).next();
    w.x(1).t(9).text("[urea] = ").f(6, 1, s.V(kBloodUrea)).x(1);
    w.text(units.concentrationFirst).text(units.concentrationSecond);
    w.t(46).text("urea      =  ").f(6, 1, s.V(kDailyUreaOutput)).x(1).text(units.ureaOutput).next();
    w.text(" Fluid intake  =").f(6, 0, s.V(kDailyFluidIntake)).text("  ml");
    w.t(40).text("Urine output    =").f(7, 0, s.V(kDailyUrineOutput)).text("  ml");
    return w.records();
}

int writeBedsideScreen(MessageLines& lines, const ModelState& s, std::int16_t unitsIndex) {
    const ReportUnits units = reportUnits(unitsIndex);
    RecordWriter w(lines);
    w.text(" Creatinine  =").f(5, 2, s.V(kPlasmaCreatinine)).x(1);
    w.text(units.concentrationFirst).text(units.concentrationSecond);
    // Columns 30 and 58 recur in all three records to line up the labels, so what stands to their
    // left must end before them; the creatinine field ends at column 28.
    w.t(30).text("Haemoglobin    = ").f(4, 1, s.V(kHaemoglobin)).text(" g/dl");
    w.t(58).text("PCV         =").f(5, 0, s.V(kHaematocrit)).text("  %").next();

    // Albumin is g per dl or per litre: only the volume half of the unit differs.
    w.text(" Plasma alb. =")
        .f(4, 1, s.V(kPlasmaAlbumin))
        .text("  g")
        .text(units.concentrationSecond);
    w.t(30).text("24 hr Ur.prot. = ").f(4, 1, s.V(kDailyAlbuminOutput)).text(" g");
    w.t(58).text("Body weight = ").f(5, 1, s.V(kBodyWeight)).text(" kg").next();

    // With the heart stopped there is no stroke volume and so no systolic or diastolic figure:
    // the fields show asterisks, as any value that does not fit.
    const auto pressures =
        bloodPressures(s.V(kMeanArterialPressure), s.V(kCardiacOutput), s.V(kHeartRate));
    w.text(" B.P. ");
    if (pressures) {
        w.i(3, pressures->systolic).text("/").i(3, pressures->diastolic);
    } else {
        // Seven characters, as wide as the two three-digit fields and their slash, so the mean
        // pressure keeps its place.
        w.text("***/***");
    }
    w.text(" (mean=").f(4, 0, s.V(kMeanArterialPressure)).text(")");
    w.t(30).text("R.atrial press.= ").f(3, 0, s.V(kRightAtrialPressure)).text("  mm Hg");
    w.t(58).text("Heart rate  =").f(5, 0, s.V(kHeartRate));
    return w.records();
}

void showNursesAndLabReport(TextRows& rows, const ColourRoles& colours, const ModelState& state,
                            std::int16_t unitsIndex) {
    showScreen(rows, colours, writeCollectionsScreen(rows.lines(), state, unitsIndex));
    // Both screens start from record 1 of the same lines, so this one may be written only after
    // the first has been drawn.
    showScreen(rows, colours, writeBedsideScreen(rows.lines(), state, unitsIndex));
}

}  // namespace hydral
