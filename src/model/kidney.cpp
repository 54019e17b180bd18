#include "model/kidney.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hydral {

namespace {

// Autoregulated glomerular perfusion against renal perfusion pressure, the mean arterial
// pressure less the renal artery pressure drop (mm Hg).
constexpr std::array<TablePoint, 4> kPerfusionCurve{{{45, 0}, {85, 57}, {118, 64}, {400, 138}}};
// Viscosity effect of the haematocrit (%) on renal blood flow.
constexpr std::array<TablePoint, 4> kHaematocritCurve{{{0, 0.4f}, {20, 0.6f}, {45, 1}, {70, 2.4f}}};
// Renin release by a renal artery pressure drop (mm Hg).
constexpr std::array<TablePoint, 5> kRenalArteryCurve{
    {{0, 0}, {20, 6}, {40, 16}, {60, 20}, {70, 22}}};
// Aldosterone release by plasma potassium (mmol/l).
constexpr std::array<TablePoint, 3> kPotassiumCurve{{{0, 0.01f}, {3.5f, 0.4f}, {8, 8}}};
// Aldosterone release by renin (ng/ml/h).
constexpr std::array<TablePoint, 5> kReninCurve{{{0, 0.8f}, {1, 1}, {3, 2}, {5, 3}, {20, 4}}};
// Aldosterone release by extracellular volume (litres): a small volume stimulates it.
constexpr std::array<TablePoint, 3> kVolumeCurve{{{13, 2}, {14, 1.25f}, {16, 0.75f}}};
// Sodium escaping reabsorption against glomerular pressure (mm Hg), mmol/min.
constexpr std::array<TablePoint, 5> kSodiumCurve{
    {{20, 0}, {40, 0.001f}, {50, 0.007f}, {62, 0.11f}, {80, 0.6f}}};
// Aldosterone (internal scale) against sodium loss: more hormone, less sodium in the urine.
constexpr std::array<TablePoint, 4> kAldosteroneCurve{{{0, 25}, {5, 3.5f}, {20, 1}, {100, 0.001f}}};
// Urine flow before vasopressin against glomerular pressure (mm Hg), ml/min.
constexpr std::array<TablePoint, 4> kFlowCurve{{{0, 0.000001f}, {40, 0.01f}, {60, 1}, {80, 5}}};

// Cubes by multiplication, (x x x) x x, not through pow: the two differ in the last bit.
float cube(float x) {
    return x * x * x;
}

}  // namespace

float interpolateTable(float x, std::span<const TablePoint> table) {
    std::size_t j = 0;
    while (j < table.size() && !(table[j].x >= x)) ++j;
    if (j == table.size()) return table.back().y;  // beyond the last point (or x not a number)
    if (j == 0) return table.front().y;
    const TablePoint& lo = table[j - 1];
    const TablePoint& hi = table[j];
    // At x equal to a point's x this is lo.y + (hi.y - lo.y), which may differ from hi.y in the
    // last bit (aldosterone at 100 gives 0.00099998713, not 0.001).
    return lo.y + (x - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
}

void vasopressinStep(ModelState& s, const StepConstants& k) {
    // Osmotic drive from plasma sodium, and a volume drive: the arterial resistance needed to hold
    // the pressure above the baroreceptor set point.
    const float osmotic = std::max(s.V(kPlasmaSodium) - 135.8f, -5.0f);
    const float volume = std::max(
        s.V(kArterialResistance) / ((s.V(kMeanArterialPressure) - s.V(kBaroreceptorSetPoint)) *
                                    s.V(kAutoregulation) * k.volumeDriveScale),
        0.001f);
    s.V(kOsmoticAndVolumeDrive) = (9.0f * cube(volume) + 0.1f * osmotic + 0.72f) * 0.7f;
    s.V(kVasopressin) = 0.8f * cube(s.V(kOsmoticAndVolumeDrive) * k.vasopressinScale);
}

void kidneyStep(ModelState& s, const StepConstants& k) {
    const float glomerularFunction = 0.01f * s.V(kGlomerularFunction);

    const float perfusion = interpolateTable(
        s.V(kMeanArterialPressure) - s.V(kRenalArteryPressureDrop), kPerfusionCurve);
    s.V(kGlomerularPressure) = perfusion * 2.1f / (s.V(kSympatheticActivity) + 1.1f);
    const float sympathetic = std::max(std::pow(s.V(kSympatheticActivity), 1.1f), 0.8f);
    s.V(kRenalBloodFlow) = perfusion * s.V(kGlomerularFunction) *
                           interpolateTable(s.V(kHaematocrit), kHaematocritCurve) * 10.0f /
                           ((s.V(kArterialResistanceFactor) + 0.001f) * sympathetic);

    const float plasmaFraction =
        s.V(kHaematocrit) > 50.0f ? 1.0f - s.V(kHaematocrit) / 100.0f : 0.55f;
    // Albumin's oncotic pressure opposes filtration.
    const float netPressure =
        std::max(s.V(kGlomerularPressure) - 6.0f * s.V(kPlasmaAlbumin) + 24.0f, 0.0f);
    s.V(kGlomerularFiltrationRate) =
        s.V(kGlomerularFunction) * plasmaFraction * netPressure * 0.034f;

    s.V(kPreglomerularResistance) =
        (s.V(kMeanArterialPressure) - s.V(kGlomerularPressure)) * 1000.0f / s.V(kRenalBloodFlow);
    s.V(kPostglomerularResistance) =
        (s.V(kGlomerularPressure) - s.V(kRightAtrialPressure)) * 1000.0f / s.V(kRenalBloodFlow);

    float reninSympathetic = std::pow(s.V(kSympatheticActivity), 1.5f);
    reninSympathetic = std::min(reninSympathetic, 2.0f);
    reninSympathetic = std::max(reninSympathetic, 0.8f);
    s.V(kRenin) = (interpolateTable(s.V(kRenalArteryPressureDrop), kRenalArteryCurve) +
                   (55.0f - s.V(kGlomerularPressure)) * 0.15f) *
                      s.V(kGlomerularFunction) * reninSympathetic * 0.01f +
                  2.15f;
    s.V(kRenin) = std::max(s.V(kRenin), 0.001f);

    s.V(kAldosteroneInternal) =
        interpolateTable(s.V(kExtracellularVolume) / 1000.0f, kVolumeCurve) * 20.0f *
        interpolateTable(s.V(kPlasmaPotassium), kPotassiumCurve) *
        interpolateTable(s.V(kRenin), kReninCurve) * std::min(s.V(kAldosteroneFunction), 2300.0f) *
        0.007f;
    s.V(kAldosterone) = 0.3f * s.V(kAldosteroneInternal);

    // Rates per minute. The tubular sodium loss is a loop diuretic dose (mg/day of frusemide).
    const float diuretic = std::pow(0.4f * s.V(kTubularSodiumLoss) + 1.0f, 0.7f);
    const float sodiumRate = interpolateTable(s.V(kAldosteroneInternal), kAldosteroneCurve) *
                             interpolateTable(s.V(kGlomerularPressure), kSodiumCurve) *
                             (0.6f * s.V(kTubularSodiumLoss) + 1.0f) * glomerularFunction * 1.4f;

    float urineFlow = interpolateTable(s.V(kGlomerularPressure), kFlowCurve) * diuretic;
    float antidiuresis = 1.0f / s.V(kVasopressin);
    antidiuresis = std::min(antidiuresis, 3.0f);
    antidiuresis = std::max(antidiuresis, 0.4f);
    urineFlow =
        std::max(std::pow(antidiuresis, 1.5f) * urineFlow * glomerularFunction * 0.85f, 0.001f) *
        0.8f;

    const float potassiumRate = (0.014f * s.V(kAldosteroneInternal) + 0.51f) *
                                std::pow(s.V(kPlasmaPotassium), 1.35f) *
                                s.V(kGlomerularFiltrationRate) * diuretic * 0.00005f;

    // The tubules cannot concentrate urine beyond a limit: at least 3 ml a day per ml/min of GFR.
    const float minutes = 1440.0f * s.V(kIterationInterval);
    const float minimumFlow = k.minimumUrineFactor * s.V(kGlomerularFiltrationRate) / minutes;
    if (!(urineFlow > minimumFlow)) urineFlow = minimumFlow;

    s.V(kUrineOutput) = std::max(minutes * urineFlow, 0.001f);
    s.V(kUreaOutput) = (14.0f - 1500.0f * s.V(kIterationInterval) / s.V(kUrineOutput)) *
                       k.ureaExcretionScale * s.V(kBloodUrea) * s.V(kGlomerularFiltrationRate);
    s.V(kSodiumOutput) = minutes * sodiumRate;
    s.V(kPotassiumOutput) = minutes * potassiumRate;
    s.V(kUrineCreatinine) =
        2.0f * s.V(kPlasmaCreatinine) * s.V(kIterationInterval) * s.V(kGlomerularFiltrationRate);

    s.V(kUrineSodium) = 1000.0f * sodiumRate / urineFlow;
    s.V(kUrineUrea) = 100.0f * s.V(kUreaOutput) / s.V(kUrineOutput);
    s.V(kUrinePotassium) = 1000.0f * potassiumRate / urineFlow;

    // Caps in this order; each recomputes only the amount that goes with its concentration.
    if (s.V(kUreaOutput) > k.ureaExcretionCap * s.V(kTotalUreaMass))
        s.V(kUreaOutput) = k.ureaExcretionCap * s.V(kTotalUreaMass);
    s.V(kUrineUrea) = 100.0f * s.V(kUreaOutput) / s.V(kUrineOutput);
    if (s.V(kUrinePotassium) > 300.0f) {
        s.V(kUrinePotassium) = 300.0f;
        s.V(kPotassiumOutput) = 0.001f * s.V(kUrinePotassium) * s.V(kUrineOutput);
    }
    if (s.V(kUrineUrea) > 5.8f) {
        s.V(kUrineUrea) = 5.8f;
        s.V(kUreaOutput) = 0.01f * s.V(kUrineUrea) * s.V(kUrineOutput);
    }
    if (s.V(kUrineSodium) > s.V(kPlasmaSodium)) {
        // Urine sodium cannot exceed plasma sodium.
        s.V(kUrineSodium) = s.V(kPlasmaSodium);
        s.V(kSodiumOutput) = 0.001f * s.V(kUrineSodium) * s.V(kUrineOutput);
    }
    if (s.V(kUrineUrea) <= 0.001f * s.V(kBloodUrea)) {
        // Urine urea not above plasma urea (0.001 x the blood urea is that urea in g/dl): the
        // kidney does not dilute urea below the plasma.
        s.V(kUrineUrea) = 0.001f * s.V(kBloodUrea);
        s.V(kUreaOutput) = 0.01f * s.V(kUrineOutput) * s.V(kUrineUrea);
    }

    s.V(kOsmoticAndVolumeDrive) = std::min(s.V(kOsmoticAndVolumeDrive), 6.0f);
    s.V(kOsmoticAndVolumeDrive) = std::max(s.V(kOsmoticAndVolumeDrive), 0.0f);

    s.V(kUrineOsmolality) =
        1.95f * (s.V(kUrineSodium) + s.V(kUrinePotassium)) + 180.0f * s.V(kUrineUrea);
}

}  // namespace hydral
