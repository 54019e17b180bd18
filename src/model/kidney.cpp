#include "model/kidney.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hydral {

namespace {

// Autoregulated glomerular perfusion against renal perfusion pressure V48 - V6 (mm Hg).
constexpr std::array<TablePoint, 4> kPerfusion{{{45, 0}, {85, 57}, {118, 64}, {400, 138}}};
// Viscosity effect of the haematocrit V55 (%) on renal blood flow.
constexpr std::array<TablePoint, 4> kHaematocrit{{{0, 0.4f}, {20, 0.6f}, {45, 1}, {70, 2.4f}}};
// Renin release by a renal artery pressure drop V6 (mm Hg).
constexpr std::array<TablePoint, 5> kRenalArtery{{{0, 0}, {20, 6}, {40, 16}, {60, 20}, {70, 22}}};
// Aldosterone release by plasma potassium V34 (mmol/l).
constexpr std::array<TablePoint, 3> kPotassium{{{0, 0.01f}, {3.5f, 0.4f}, {8, 8}}};
// Aldosterone release by renin V92 (ng/ml/h).
constexpr std::array<TablePoint, 5> kRenin{{{0, 0.8f}, {1, 1}, {3, 2}, {5, 3}, {20, 4}}};
// Aldosterone release by extracellular volume V49 (litres): a small volume stimulates it.
constexpr std::array<TablePoint, 3> kVolume{{{13, 2}, {14, 1.25f}, {16, 0.75f}}};
// Sodium escaping reabsorption against glomerular pressure V50 (mm Hg), mmol/min.
constexpr std::array<TablePoint, 5> kSodium{
    {{20, 0}, {40, 0.001f}, {50, 0.007f}, {62, 0.11f}, {80, 0.6f}}};
// Aldosterone V33 (internal scale) against sodium loss: more hormone, less sodium in the urine.
constexpr std::array<TablePoint, 4> kAldosterone{{{0, 25}, {5, 3.5f}, {20, 1}, {100, 0.001f}}};
// Urine flow before vasopressin against glomerular pressure V50 (mm Hg), ml/min.
constexpr std::array<TablePoint, 4> kFlow{{{0, 0.000001f}, {40, 0.01f}, {60, 1}, {80, 5}}};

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
    const float osmotic = std::max(s.V(32) - 135.8f, -5.0f);
    const float volume =
        std::max(s.V(69) / ((s.V(48) - s.V(23)) * s.V(86) * k.volumeDriveScale), 0.001f);
    s.V(40) = (9.0f * cube(volume) + 0.1f * osmotic + 0.72f) * 0.7f;
    s.V(41) = 0.8f * cube(s.V(40) * k.vasopressinScale);
}

void kidneyStep(ModelState& s, const StepConstants& k) {
    const float glomerularFunction = 0.01f * s.V(8);

    const float perfusion = interpolateTable(s.V(48) - s.V(6), kPerfusion);
    s.V(50) = perfusion * 2.1f / (s.V(31) + 1.1f);
    const float sympathetic = std::max(std::pow(s.V(31), 1.1f), 0.8f);
    s.V(51) = perfusion * s.V(8) * interpolateTable(s.V(55), kHaematocrit) * 10.0f /
              ((s.V(5) + 0.001f) * sympathetic);

    const float plasmaFraction = s.V(55) > 50.0f ? 1.0f - s.V(55) / 100.0f : 0.55f;
    // Albumin's oncotic pressure opposes filtration.
    const float netPressure = std::max(s.V(50) - 6.0f * s.V(45) + 24.0f, 0.0f);
    s.V(47) = s.V(8) * plasmaFraction * netPressure * 0.034f;

    s.V(90) = (s.V(48) - s.V(50)) * 1000.0f / s.V(51);
    s.V(93) = (s.V(50) - s.V(53)) * 1000.0f / s.V(51);

    float reninSympathetic = std::pow(s.V(31), 1.5f);
    reninSympathetic = std::min(reninSympathetic, 2.0f);
    reninSympathetic = std::max(reninSympathetic, 0.8f);
    s.V(92) = (interpolateTable(s.V(6), kRenalArtery) + (55.0f - s.V(50)) * 0.15f) * s.V(8) *
                  reninSympathetic * 0.01f +
              2.15f;
    s.V(92) = std::max(s.V(92), 0.001f);

    s.V(33) = interpolateTable(s.V(49) / 1000.0f, kVolume) * 20.0f *
              interpolateTable(s.V(34), kPotassium) * interpolateTable(s.V(92), kRenin) *
              std::min(s.V(12), 2300.0f) * 0.007f;
    s.V(83) = 0.3f * s.V(33);

    // Rates per minute. V9 is a loop diuretic dose (mg/day of frusemide).
    const float diuretic = std::pow(0.4f * s.V(9) + 1.0f, 0.7f);
    const float sodiumRate = interpolateTable(s.V(33), kAldosterone) *
                             interpolateTable(s.V(50), kSodium) * (0.6f * s.V(9) + 1.0f) *
                             glomerularFunction * 1.4f;

    float urineFlow = interpolateTable(s.V(50), kFlow) * diuretic;
    float antidiuresis = 1.0f / s.V(41);
    antidiuresis = std::min(antidiuresis, 3.0f);
    antidiuresis = std::max(antidiuresis, 0.4f);
    urineFlow =
        std::max(std::pow(antidiuresis, 1.5f) * urineFlow * glomerularFunction * 0.85f, 0.001f) *
        0.8f;

    const float potassiumRate =
        (0.014f * s.V(33) + 0.51f) * std::pow(s.V(34), 1.35f) * s.V(47) * diuretic * 0.00005f;

    // The tubules cannot concentrate urine beyond a limit: at least 3 ml a day per ml/min of GFR.
    const float minutes = 1440.0f * s.V(81);
    const float minimumFlow = k.minimumUrineFactor * s.V(47) / minutes;
    if (!(urineFlow > minimumFlow)) urineFlow = minimumFlow;

    s.V(60) = std::max(minutes * urineFlow, 0.001f);
    s.V(58) = (14.0f - 1500.0f * s.V(81) / s.V(60)) * k.ureaExcretionScale * s.V(35) * s.V(47);
    s.V(67) = minutes * sodiumRate;
    s.V(61) = minutes * potassiumRate;
    s.V(98) = 2.0f * s.V(97) * s.V(81) * s.V(47);

    s.V(59) = 1000.0f * sodiumRate / urineFlow;
    s.V(57) = 100.0f * s.V(58) / s.V(60);
    s.V(62) = 1000.0f * potassiumRate / urineFlow;

    // Caps in this order; each recomputes only the amount that goes with its concentration.
    if (s.V(58) > k.ureaExcretionCap * s.V(17)) s.V(58) = k.ureaExcretionCap * s.V(17);
    s.V(57) = 100.0f * s.V(58) / s.V(60);
    if (s.V(62) > 300.0f) {
        s.V(62) = 300.0f;
        s.V(61) = 0.001f * s.V(62) * s.V(60);
    }
    if (s.V(57) > 5.8f) {
        s.V(57) = 5.8f;
        s.V(58) = 0.01f * s.V(57) * s.V(60);
    }
    if (s.V(59) > s.V(32)) {
        // Urine sodium cannot exceed plasma sodium.
        s.V(59) = s.V(32);
        s.V(67) = 0.001f * s.V(59) * s.V(60);
    }
    if (s.V(57) <= 0.001f * s.V(35)) {
        // Urine urea not above plasma urea (0.001 x V35 is the blood urea in g/dl): the kidney
        // does not dilute urea below the plasma.
        s.V(57) = 0.001f * s.V(35);
        s.V(58) = 0.01f * s.V(60) * s.V(57);
    }

    s.V(40) = std::min(s.V(40), 6.0f);
    s.V(40) = std::max(s.V(40), 0.0f);

    s.V(88) = 1.95f * (s.V(59) + s.V(62)) + 180.0f * s.V(57);
}

}  // namespace hydral
