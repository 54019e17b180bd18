#include "present/balances.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "model/blood_pressure.h"
#include "model/numeric.h"
#include "model/subject.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kTableRow = 1;
constexpr int kTableLines = 11;
constexpr int kPressureLines = 9;

// The unit words of the urea columns: the amount, the concentration's amount, the concentration's
// volume. Four characters each.
struct UnitTexts {
    std::string_view amount;
    std::string_view concentration;
    std::string_view perVolume;
};
constexpr UnitTexts kGramsAndMilligrams{"g   ", "mg  ", "/dl "};
constexpr UnitTexts kSi{"mmol", "mmol", "/l  "};

// Urea concentration mg/dl -> mmol/l: the blood-urea entry (V35) of the unit table.
constexpr float ureaMgPerDlToMmolPerLitre() {
    for (const UnitConversion& unit : kUnitConversionTable)
        if (unit.code == kBloodUrea) return unit.factor;
    return 0.0f;
}

// The cumulative urine since 06:00 as concentrations: amounts per litre of the urine volume.
struct UrineConcentrations {
    float sodium;
    float potassium;
    float urea;  // mg/dl in the g/mg set, mmol/l in SI
    float osmolality;
};

std::optional<UrineConcentrations> cumulativeUrine(const ModelState& s, std::int16_t unitSet) {
    // No urine counted yet (V77 = 0): there is no volume to divide by.
    const float perLitre = 1000.0f / s.V(kDailyUrineOutput);
    if (!std::isfinite(perLitre)) return std::nullopt;
    UrineConcentrations urine{};
    urine.sodium = s.V(kDailySodiumOutput) * perLitre;
    urine.potassium = s.V(kDailyPotassiumOutput) * perLitre;
    // V76 is g in the g/mg set (g/l x 100 = mg/dl) and mmol in SI (mmol/l).
    if (s.V(kUnitSet) <= 0.0f)
        urine.urea = s.V(kDailyUreaOutput) * perLitre * 100.0f;
    else
        urine.urea = s.V(kDailyUreaOutput) * perLitre * 0.1f;
    if (unitSet > 1) urine.urea = urine.urea * 10.0f;
    // The urea term of the osmolality is weighted per mg/dl (the model's 180 per g/dl); an SI
    // concentration goes back to mg/dl first, or the same urine would read far less concentrated
    // in SI than in g/mg.
    const float ureaMgPerDl = unitSet > 1 ? urine.urea / ureaMgPerDlToMmolPerLitre() : urine.urea;
    urine.osmolality = (urine.sodium + urine.potassium) * 1.95f + ureaMgPerDl * 0.18f;
    return urine;
}

// A field of a value that may have no figure: asterisks then, as for one too wide.
void fieldOrStars(RecordWriter& w, int width, int decimals, const std::optional<float>& value) {
    if (value)
        w.f(width, decimals, static_cast<double>(*value));
    else
        w.text(std::string(static_cast<std::size_t>(width), '*'));
}

void integerOrStars(RecordWriter& w, int width, const std::optional<std::int16_t>& value) {
    if (value)
        w.i(width, *value);
    else
        w.text(std::string(static_cast<std::size_t>(width), '*'));
}

double d(float value) {
    return static_cast<double>(value);
}

void writeBalanceTable(MessageLines& lines, const ModelState& s, const RunSettings& clock,
                       const UnitTexts& units, const std::optional<UrineConcentrations>& urine) {
    const float bodyWater = s.V(kTotalBodyWater) * 1000.0f;
    const float interstitialAlbumin = s.V(kPlasmaAlbumin) * 0.2f;
    auto urineValue = [&](float UrineConcentrations::*member) -> std::optional<float> {
        if (!urine) return std::nullopt;
        return (*urine).*member;
    };

    RecordWriter w(lines);
    w.text(" Day").i(2, clock.day).x(1).i(2, clock.hour).text(":").i(2, clock.minute).x(2);
    w.text("WATER     SODIUM      POTASSIUM       UREA      OSM    ").text(" ALBUMIN").next();

    w.x(16).text("ml.   mmol mmol/l  mmol mmol/l  ").text(units.amount).x(1);
    w.text(units.concentration).text(units.perVolume).text(" mOsm/l   g.  g").text(units.perVolume);
    w.next();

    w.text(" WHOLE BODY").x(1).f(8, 0, d(bodyWater)).text(" (").f(5, 0, d(s.V(15))).x(6);
    w.f(7, 0, d(s.V(16))).text(" - both total exchangeable)").next();

    w.text(" CELLS      ").f(8, 0, d(s.V(30))).x(1).f(6, 0, d(s.V(36))).f(6, 0, d(s.V(38)));
    w.x(1).f(6, 0, d(s.V(26))).f(5, 0, d(s.V(39))).x(1).f(6, 0, d(s.V(84))).x(1);
    w.f(6, 0, d(s.V(35))).next();

    w.text(" E.C.F. ").f(12, 0, d(s.V(49))).x(1).f(6, 0, d(s.V(37))).f(6, 0, d(s.V(32)));
    w.x(1).f(6, 0, d(s.V(27))).f(6, 1, d(s.V(34))).next();

    w.text(" INT.FLUID  ").f(8, 0, d(s.V(89))).x(9).f(4, 0, d(s.V(32))).x(9);
    w.f(4, 1, d(s.V(34))).x(7).f(6, 0, d(s.V(35))).x(1).f(6, 0, d(s.V(94))).x(6);
    w.f(7, 1, d(interstitialAlbumin)).next();

    w.text(" BLOOD ").x(7).f(6, 0, d(s.V(68))).next();

    w.text(" PLASMA").x(6).f(7, 0, d(s.V(46))).x(7).f(6, 0, d(s.V(32))).x(9);
    w.f(4, 1, d(s.V(34))).x(7).f(6, 0, d(s.V(35))).x(1).f(6, 0, d(s.V(94))).x(1);
    w.f(6, 0, d(s.V(18))).f(6, 1, d(s.V(45))).next();

    w.text(" RED CELLS    ").f(6, 0, d(s.V(19))).x(34).f(5, 0, d(s.V(35))).next();

    w.text(" CUM.INTAKE ").f(8, 0, d(s.V(78))).x(1).f(6, 0, d(s.V(72))).x(8);
    w.f(5, 0, d(s.V(73))).text("      (").f(5, 0, d(s.V(70))).text(")").next();

    w.text(" CUM.URINE    ").f(6, 0, d(s.V(77))).x(1).f(6, 0, d(s.V(74)));
    fieldOrStars(w, 6, 0, urineValue(&UrineConcentrations::sodium));
    w.x(1).f(6, 0, d(s.V(71)));
    fieldOrStars(w, 5, 0, urineValue(&UrineConcentrations::potassium));
    w.x(1).f(6, 0, d(s.V(76)));
    fieldOrStars(w, 7, 0, urineValue(&UrineConcentrations::urea));
    w.x(1);
    fieldOrStars(w, 6, 0, urineValue(&UrineConcentrations::osmolality));
    w.x(2).f(6, 1, d(s.V(75)));
}

void writeSinceMorning(MessageLines& lines, bool si) {
    RecordWriter w(lines);
    w.text(" (since 6 a.m.)");
    if (!si) w.x(24).text("(for BUN divide urea by 2)");
}

void writePressureBlock(MessageLines& lines, const ModelState& s, const UnitTexts& units) {
    const std::optional<BloodPressures> pressures =
        bloodPressures(s.V(kMeanArterialPressure), s.V(kCardiacOutput), s.V(kHeartRate));
    std::optional<std::int16_t> systolic;
    std::optional<std::int16_t> diastolic;
    if (pressures) {
        systolic = pressures->systolic;
        diastolic = pressures->diastolic;
    }
    const float totalRenalResistance =
        s.V(kPreglomerularResistance) + s.V(kPostglomerularResistance);

    RecordWriter w(lines);
    w.x(15).text("ART.  VEN.CAP.GLOM.     RENAL  INT.FL.").next();

    w.text(" PRESSURES  ");
    integerOrStars(w, 4, systolic);
    w.text("/");
    integerOrStars(w, 3, diastolic);
    w.f(4, 0, d(s.V(53))).f(4, 0, d(s.V(52))).f(5, 0, d(s.V(50))).x(12).f(5, 0, d(s.V(80)));
    w.text("    Heart rate =").f(4, 0, d(s.V(56))).text("  /min").next();

    w.text(" (mm Hg)     (").f(5, 1, d(s.V(48))).text(")").x(34).text("Haemoglobin= ");
    w.f(4, 1, d(s.V(87))).text(" g/dl").next();

    w.text(" FLOWS      ").f(7, 1, d(s.V(54))).text("(CO)").x(5).f(5, 0, d(s.V(47)));
    w.text("(GFR)").f(7, 0, d(s.V(51))).text("(RPF)").x(4).text("PCV        =");
    w.f(4, 0, d(s.V(55))).text("  %").next();

    w.text(" (l  or ml/min)").x(39).text("P.Creat.   = ").f(5, 2, d(s.V(97)));
    w.text(units.concentration).text(units.perVolume).next();

    w.text(" RESISTANCES  ").f(5, 1, d(s.V(69))).f(6, 1, d(s.V(28))).f(8, 0, d(s.V(90)));
    w.text("(pre)").f(7, 0, d(totalRenalResistance)).x(9).text("Body weight=");
    w.f(5, 1, d(s.V(65))).text(" kg").next();

    w.text(" (mmHg/l/min)").x(15).f(5, 0, d(s.V(93))).text("(post)").next();

    w.next();

    w.text(" AVP=").f(4, 1, d(s.V(41))).text(" pmol/l,  PRA=").f(5, 1, d(s.V(92)));
    w.text(" ng/ml/h,  Aldo=").f(5, 1, d(s.V(83))).text(" ng/dl,  Symp.act.=");
    w.f(4, 1, d(s.V(31)));
}

}  // namespace

void showBalances(TextRows& rows, const ColourRoles& colours, ModelState& state,
                  const RunSettings& settings) {
    rows.setTextColour(colours.help);
    // 1 for the g/mg set, 2 for SI; a V100 set to anything else counts as the nearer of the two.
    const std::int16_t unitSet = toInt16(static_cast<double>(state.V(kUnitSet) + 1.0f));
    const bool si = unitSet > 1;
    const UnitTexts& units = si ? kSi : kGramsAndMilligrams;
    const std::optional<UrineConcentrations> urine = cumulativeUrine(state, unitSet);
    // The extracellular fluid is the interstitial fluid and the plasma together.
    state.V(kExtracellularVolume) = state.V(kInterstitialVolume) + state.V(kPlasmaVolume);

    MessageLines& lines = rows.lines();
    rows.openTextWindow(kTableRow);
    writeBalanceTable(lines, state, settings, units, urine);
    rows.showLines(1, kTableLines);
    writeSinceMorning(lines, si);
    rows.showLines(1, 1);
    writePressureBlock(lines, state, units);
    rows.showLines(1, kPressureLines);

    rows.setTextColour(colours.foreground);
    rows.pressAnyKey(kMessageRow);
}

}  // namespace hydral
