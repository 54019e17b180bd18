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

// g/l x 1000 mg/g / 10 dl/l.
constexpr float kGramsPerLitreInMgPerDl = 100.0f;
constexpr float kLitresPerDecilitre = 0.1f;
constexpr float kDecilitresPerLitre = 10.0f;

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
    // V76 is g in the g/mg set (g/l x 100 = mg/dl) and mmol in SI: per decilitre first, then per
    // litre again for the SI set. The two steps stay as they are, since each rounds.
    if (s.V(kUnitSet) <= 0.0f)
        urine.urea = s.V(kDailyUreaOutput) * perLitre * kGramsPerLitreInMgPerDl;
    else
        urine.urea = s.V(kDailyUreaOutput) * perLitre * kLitresPerDecilitre;
    if (unitSet > 1) urine.urea = urine.urea * kDecilitresPerLitre;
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
    const auto v = [&s](int code) { return d(s.V(code)); };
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

    w.text(" WHOLE BODY").x(1).f(8, 0, d(bodyWater));
    w.text(" (").f(5, 0, v(kExchangeableSodium)).x(6).f(7, 0, v(kExchangeablePotassium));
    w.text(" - both total exchangeable)").next();

    w.text(" CELLS      ").f(8, 0, v(kCellVolume)).x(1);
    w.f(6, 0, v(kCellSodium)).f(6, 0, v(kCellSodiumConcentration)).x(1);
    w.f(6, 0, v(kCellPotassium)).f(5, 0, v(kCellPotassiumConcentration)).x(1);
    w.f(6, 0, v(kBodyUreaMass)).x(1).f(6, 0, v(kBloodUrea)).next();

    w.text(" E.C.F. ").f(12, 0, v(kExtracellularVolume)).x(1);
    w.f(6, 0, v(kExtracellularSodium)).f(6, 0, v(kPlasmaSodium)).x(1);
    w.f(6, 0, v(kExtracellularPotassium)).f(6, 1, v(kPlasmaPotassium)).next();

    w.text(" INT.FLUID  ").f(8, 0, v(kInterstitialVolume)).x(9);
    w.f(4, 0, v(kPlasmaSodium)).x(9).f(4, 1, v(kPlasmaPotassium)).x(7);
    w.f(6, 0, v(kBloodUrea)).x(1).f(6, 0, v(kPlasmaOsmolality)).x(6);
    w.f(7, 1, d(interstitialAlbumin)).next();

    w.text(" BLOOD ").x(7).f(6, 0, v(kBloodVolume)).next();

    w.text(" PLASMA").x(6).f(7, 0, v(kPlasmaVolume)).x(7);
    w.f(6, 0, v(kPlasmaSodium)).x(9).f(4, 1, v(kPlasmaPotassium)).x(7);
    w.f(6, 0, v(kBloodUrea)).x(1).f(6, 0, v(kPlasmaOsmolality)).x(1);
    w.f(6, 0, v(kAlbuminMass)).f(6, 1, v(kPlasmaAlbumin)).next();

    w.text(" RED CELLS    ").f(6, 0, v(kRedCellVolume)).x(34).f(5, 0, v(kBloodUrea)).next();

    w.text(" CUM.INTAKE ").f(8, 0, v(kDailyFluidIntake)).x(1);
    w.f(6, 0, v(kDailySodiumIntake)).x(8).f(5, 0, v(kDailyPotassiumIntake));
    w.text("      (").f(5, 0, v(kDailyProteinIntake)).text(")").next();

    w.text(" CUM.URINE    ").f(6, 0, v(kDailyUrineOutput)).x(1);
    w.f(6, 0, v(kDailySodiumOutput));
    fieldOrStars(w, 6, 0, urineValue(&UrineConcentrations::sodium));
    w.x(1).f(6, 0, v(kDailyPotassiumOutput));
    fieldOrStars(w, 5, 0, urineValue(&UrineConcentrations::potassium));
    w.x(1).f(6, 0, v(kDailyUreaOutput));
    fieldOrStars(w, 7, 0, urineValue(&UrineConcentrations::urea));
    w.x(1);
    fieldOrStars(w, 6, 0, urineValue(&UrineConcentrations::osmolality));
    w.x(2).f(6, 1, v(kDailyAlbuminOutput));
}

void writeSinceMorning(MessageLines& lines, bool si) {
    RecordWriter w(lines);
    w.text(" (since 6 a.m.)");
    if (!si) w.x(24).text("(for BUN divide urea by 2)");
}

void writePressureBlock(MessageLines& lines, const ModelState& s, const UnitTexts& units) {
    const auto v = [&s](int code) { return d(s.V(code)); };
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
    w.f(4, 0, v(kRightAtrialPressure)).f(4, 0, v(kCapillaryPressure));
    w.f(5, 0, v(kGlomerularPressure)).x(12).f(5, 0, v(kInterstitialPressure));
    w.text("    Heart rate =").f(4, 0, v(kHeartRate)).text("  /min").next();

    w.text(" (mm Hg)     (").f(5, 1, v(kMeanArterialPressure)).text(")").x(34);
    w.text("Haemoglobin= ").f(4, 1, v(kHaemoglobin)).text(" g/dl").next();

    w.text(" FLOWS      ").f(7, 1, v(kCardiacOutput)).text("(CO)").x(5);
    w.f(5, 0, v(kGlomerularFiltrationRate)).text("(GFR)");
    w.f(7, 0, v(kRenalBloodFlow)).text("(RPF)").x(4);
    w.text("PCV        =").f(4, 0, v(kHaematocrit)).text("  %").next();

    w.text(" (l  or ml/min)").x(39).text("P.Creat.   = ").f(5, 2, v(kPlasmaCreatinine));
    w.text(units.concentration).text(units.perVolume).next();

    w.text(" RESISTANCES  ").f(5, 1, v(kArterialResistance)).f(6, 1, v(kVenousResistance));
    w.f(8, 0, v(kPreglomerularResistance)).text("(pre)").f(7, 0, d(totalRenalResistance)).x(9);
    w.text("Body weight=").f(5, 1, v(kBodyWeight)).text(" kg").next();

    w.text(" (mmHg/l/min)").x(15).f(5, 0, v(kPostglomerularResistance)).text("(post)").next();

    w.next();

    w.text(" AVP=").f(4, 1, v(kVasopressin)).text(" pmol/l,  PRA=").f(5, 1, v(kRenin));
    w.text(" ng/ml/h,  Aldo=").f(5, 1, v(kAldosterone)).text(" ng/dl,  Symp.act.=");
    w.f(4, 1, v(kSympatheticActivity));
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
