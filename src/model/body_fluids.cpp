#include "model/body_fluids.h"

#include <cmath>

namespace hydral {

namespace {

// Partition constants of the cell membrane: a for sodium, b for potassium (b = 0.109 / a).
constexpr float kSodiumPartition = 0.0253f;
constexpr float kPotassiumPartition = 0.109f / kSodiumPartition;

}  // namespace

void giveParenteralFluid(ModelState& s) {
    float volume = 24.0f * s.V(81) * s.V(114);  // ml in this iteration
    const bool infusion = s.V(117) > 0.0f;
    const bool withdrawal = s.V(117) < 0.0f;
    const bool lastPortion = (s.V(115) < volume && infusion) || (s.V(115) > volume && withdrawal);
    if (lastPortion) volume = s.V(115);

    // Fraction of the order's solutes given with this volume. A full portion is one iteration of
    // the period. A cut portion (the last one, an order over a period of 0, or an order already
    // used up while it waits for the completion line) carries solutes in proportion to the volume
    // it actually gives, so no order delivers more sodium, potassium, albumin or red cells than it
    // holds, and a period of 0 gives the whole content at once instead of dividing by zero.
    float share = 0.0f;
    if (lastPortion || s.V(113) == 0.0f) {
        if (s.V(117) != 0.0f) share = volume / s.V(117);
    } else {
        share = 24.0f * s.V(81) / s.V(113);
    }

    const float sodium = s.V(42) * share;
    s.V(72) += sodium;
    s.V(15) += sodium;
    const float potassium = s.V(43) * share;
    s.V(73) += potassium;
    s.V(16) += potassium;
    s.V(18) += s.V(44) * share;

    s.V(78) += volume;
    s.V(21) += 0.001f * volume;
    s.V(19) += s.V(118) * share;

    s.V(115) -= volume;
    if (std::fabs(s.V(115)) < 0.001f) s.V(115) = 0.0f;
}

float updateLeanTissue(ModelState& s, const StepConstants& k) {
    const float before = s.V(20);
    // Breakdown in proportion to the mass, synthesis in proportion to dietary protein: the mass
    // settles at V2 x 0.002702 / 0.008288 kg.
    s.V(20) = s.V(20) * k.leanRetention + s.V(2) * k.leanGain;
    return before;
}

float updateAlbumin(ModelState& s, const StepConstants& k) {
    const float loss = s.V(45) * s.V(47) * k.albuminLossRate;  // g in the urine, grows with GFR
    // The liver makes more albumin the lower its plasma concentration (5 g/dl stops synthesis).
    s.V(18) = (5.0f - s.V(45)) * k.albuminSynthesis + s.V(18) * k.albuminRetention - loss;
    return loss;
}

void updateOralIntake(ModelState& s, const StepConstants& k, float intakeWeight) {
    // A thirsty patient drinks at any hour, also in the hours when the table says 0.
    const float drinking = s.V(40) >= 1.5f ? 1.5f : intakeWeight;
    s.V(79) = (90.0f * std::pow(s.V(40), 1.7f) + 150.0f) * k.thirstScale * drinking;
    // The obligatory minimum first, then the maximum allowed, which wins a conflict.
    if (s.V(79) < k.minimumIntake) s.V(79) = k.minimumIntake;
    if (s.V(79) > k.maximumIntake) s.V(79) = k.maximumIntake;
}

void integrateBalances(ModelState& s, const StepConstants& k, float intakeWeight,
                       float albuminLoss) {
    s.V(21) = s.V(21) + 0.001f * (s.V(79) - s.V(60) - k.insensibleLoss);  // litres

    s.V(70) += k.proteinTally * intakeWeight;  // the hour's weight, not the thirsty drinking
    s.V(74) += s.V(67);
    s.V(71) += s.V(61);
    s.V(73) += k.potassiumIntake;
    s.V(72) += k.sodiumIntake;
    s.V(75) += albuminLoss;
    s.V(76) += s.V(58);
    s.V(77) += s.V(60);
    s.V(78) += s.V(79);

    s.V(15) = s.V(15) - s.V(67) + k.sodiumIntake;
    s.V(16) = s.V(16) - s.V(61) + k.potassiumIntake;
}

float cellWaterRoot(const ModelState& s) {
    constexpr float a = kSodiumPartition;
    constexpr float b = kPotassiumPartition;
    const float s0 = 0.3125f * s.V(15);

    // Osmotic equilibrium of the active cations between cells and extracellular fluid; the cell
    // water X is the positive root of A X^2 + B X + C = 0.
    const float m = s.V(16) + s.V(15) - s0;
    const float na = (s.V(15) - s0) * a;
    const float kk = s.V(16) * b;
    const float w = 1000.0f * s.V(21);  // total body water, ml
    const float wb = w * b;
    const float wa = w * a;
    const float w9 = 0.9f * w;
    const float e = m - na - kk;

    const float qa = (2.0f - (a + b)) * m - 0.1f * e;
    const float qb = (wb - 2.0f * a * wb + wa) * m - 0.1f * (kk + na) * w - w9 * e;
    const float qc = m * wb * wa - (kk + na) * w9 * w;
    // Should rounding ever leave no real root, the double root at the vertex is the nearest
    // equilibrium.
    float discriminant = qb * qb - 4.0f * qa * qc;
    if (discriminant < 0.0f) discriminant = 0.0f;
    return (std::sqrt(discriminant) - qb) / (2.0f * qa);
}

CellPartition updateCellWater(ModelState& s) {
    CellPartition cells{};
    cells.cellSodium = 0.3125f * s.V(15);
    cells.ureaPotassium = ((s.V(35) + 14975.0f) * 0.000067f - 1.0f) * s.V(16);
    const float x = cellWaterRoot(s);

    // Pulled toward a base volume set by the lean mass, less than in proportion to the distance.
    const float base = 1197.0f * s.V(20);
    const float d = x - base;
    if (d < 0.0f) {
        s.V(30) = base - std::pow(std::fabs(d), 0.915f);
    } else if (d > 0.0f) {
        s.V(30) = base + std::pow(std::fabs(d), 0.915f);
    }
    return cells;
}

void distributeElectrolytes(ModelState& s, const StepConstants& k, const CellPartition& cells) {
    constexpr float a = kSodiumPartition;
    constexpr float b = kPotassiumPartition;
    const float w = 1000.0f * s.V(21);
    const float s0 = cells.cellSodium;
    const float kx = cells.ureaPotassium;

    s.V(49) = w - s.V(30);
    s.V(65) = s.V(20) + s.V(21);  // body weight, kg: lean tissue plus water

    s.V(26) = ((s.V(16) * s.V(30) / ((1.0f - a) * s.V(30) + w * a) - kx) * k.slowRate + s.V(26)) /
              (k.slowRate + 1.0f);
    // Three summed terms in the denominator, unlike the potassium formula above; both reference
    // states are steady states of exactly this form.
    s.V(36) = s.V(30) * (s.V(15) - s0) / (w * b + (1.0f - b) + s.V(30)) + s0;
    s.V(27) = s.V(16) - s.V(26);
    s.V(37) = s.V(15) - s.V(36);

    s.V(39) = 1000.0f * s.V(26) / s.V(30);
    const float cellPotassiumCap = 180.0f - 1000.0f * kx / s.V(30);
    if (s.V(39) > cellPotassiumCap) {
        s.V(39) = cellPotassiumCap;
        s.V(26) = 0.001f * s.V(30) * s.V(39);
        s.V(27) = s.V(16) - s.V(26);
    }
    s.V(38) = 1000.0f * s.V(36) / s.V(30);
    s.V(34) = 1000.0f * s.V(27) / s.V(49);
    s.V(32) = 1000.0f * s.V(37) / s.V(49);
}

void updateUreaAndCreatinine(ModelState& s, const StepConstants& k, float leanMassBefore) {
    // Lean tissue broken down yields 32000 mg of urea per kg; V58 is this iteration's urinary urea
    // in g; V35 is still the previous iteration's blood urea here.
    s.V(17) = s.V(17) + 32000.0f * (leanMassBefore - s.V(20)) - s.V(35) * k.ureaOtherLoss -
              1000.0f * s.V(58) + k.ureaProduction;
    s.V(84) = 0.001f * s.V(17);
    s.V(35) = 0.1f * s.V(17) / s.V(21);  // mg/dl from mg in litres of body water

    float production = 214.5f;  // mg/day, more on a protein-rich diet
    if (s.V(2) > 120.0f) production = 214.5f + 1.5f * (s.V(2) - 120.0f);
    s.V(96) = s.V(96) + s.V(81) * production - s.V(98);
    s.V(97) = s.V(96) / (10.0f * s.V(21));
}

void updateInterstitialFluidAndPlasma(ModelState& s, const StepConstants& k) {
    s.V(91) = ((s.V(80) + 5.0f) * 500.0f * k.interstitialOffsetRate + s.V(91)) /
              (k.interstitialOffsetRate + 1.0f);
    if (s.V(91) > 4500.0f) s.V(91) = 4500.0f;
    if (s.V(91) < -1000.0f) s.V(91) = -1000.0f;

    // The interstitium is stiff until it is overfilled (oedema), then five times as compliant.
    const float compliance = s.V(89) - s.V(91) - 12500.0f < 0.0f ? 150.0f : 500.0f;

    // Starling balance: capillary pressure against the oncotic pressure of the plasma albumin.
    const float bq = (s.V(52) + 6.0f) * compliance - s.V(49) + s.V(91) + 12500.0f;
    const float cq = -(s.V(18) + 28.7f) * compliance * 490.0f;
    float discriminant = bq * bq - 4.0f * cq;
    if (discriminant < 0.0f) discriminant = 0.0f;
    float plasma = (std::sqrt(discriminant) - bq) / 2.0f;
    if (plasma < 500.0f) plasma = 500.0f;
    s.V(46) = plasma;

    s.V(89) = ((s.V(49) - s.V(46)) * k.interstitialRate + s.V(89)) / (k.interstitialRate + 1.0f);
    s.V(45) = 100.0f * s.V(18) / s.V(46);
    s.V(80) = (s.V(89) - s.V(91) - 12500.0f) / compliance;
    s.V(55) = 100.0f * s.V(19) / (s.V(46) + s.V(19));
    // The plasma that stays is what the interstitium leaves; V45 and V55 used the balance value.
    s.V(46) = s.V(49) - s.V(89);
    s.V(87) = 0.33f * s.V(55);
    s.V(19) = s.V(19) + (47.0f - (0.07f * s.V(35) + s.V(55))) * k.redCellRate;
    s.V(94) = 1.86f * (s.V(32) + s.V(34)) + 0.2f * s.V(35) + 5.0f;
    s.V(68) = s.V(46) + s.V(19);
}

}  // namespace hydral
