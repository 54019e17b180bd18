#include "model/body_fluids.h"

#include <cmath>

namespace hydral {

namespace {

// Partition constants of the cell membrane: a for sodium, b for potassium (b = 0.109 / a).
constexpr float kSodiumPartition = 0.0253f;
constexpr float kPotassiumPartition = 0.109f / kSodiumPartition;

}  // namespace

void giveParenteralFluid(ModelState& s) {
    float volume = 24.0f * s.V(kIterationInterval) * s.V(kOrderRate);  // ml in this iteration
    const bool infusion = s.V(kOrderVolume) > 0.0f;
    const bool withdrawal = s.V(kOrderVolume) < 0.0f;
    const bool lastPortion =
        (s.V(kOrderToGive) < volume && infusion) || (s.V(kOrderToGive) > volume && withdrawal);
    if (lastPortion) volume = s.V(kOrderToGive);

    // Fraction of the order's solutes given with this volume. A full portion is one iteration of
    // the period. A cut portion (the last one, an order over a period of 0, or an order already
    // used up while it waits for the completion line) carries solutes in proportion to the volume
    // it actually gives, so no order delivers more sodium, potassium, albumin or red cells than it
    // holds, and a period of 0 gives the whole content at once instead of dividing by zero.
    float share = 0.0f;
    if (lastPortion || s.V(kOrderPeriod) == 0.0f) {
        if (s.V(kOrderVolume) != 0.0f) share = volume / s.V(kOrderVolume);
    } else {
        share = 24.0f * s.V(kIterationInterval) / s.V(kOrderPeriod);
    }

    const float sodium = s.V(kOrderSodium) * share;
    s.V(kDailySodiumIntake) += sodium;
    s.V(kExchangeableSodium) += sodium;
    const float potassium = s.V(kOrderPotassium) * share;
    s.V(kDailyPotassiumIntake) += potassium;
    s.V(kExchangeablePotassium) += potassium;
    s.V(kAlbuminMass) += s.V(kOrderAlbumin) * share;

    s.V(kDailyFluidIntake) += volume;
    s.V(kTotalBodyWater) += 0.001f * volume;
    s.V(kRedCellVolume) += s.V(kOrderRedCells) * share;

    s.V(kOrderToGive) -= volume;
    if (std::fabs(s.V(kOrderToGive)) < 0.001f) s.V(kOrderToGive) = 0.0f;
}

float updateLeanTissue(ModelState& s, const StepConstants& k) {
    const float before = s.V(kLeanTissueMass);
    // Breakdown in proportion to the mass, synthesis in proportion to dietary protein: the mass
    // settles at dietary protein x 0.002702 / 0.008288 kg.
    s.V(kLeanTissueMass) = s.V(kLeanTissueMass) * k.leanRetention + s.V(kDietProtein) * k.leanGain;
    return before;
}

float updateAlbumin(ModelState& s, const StepConstants& k) {
    // g in the urine, grows with GFR
    const float loss = s.V(kPlasmaAlbumin) * s.V(kGlomerularFiltrationRate) * k.albuminLossRate;
    // The liver makes more albumin the lower its plasma concentration (5 g/dl stops synthesis).
    s.V(kAlbuminMass) = (5.0f - s.V(kPlasmaAlbumin)) * k.albuminSynthesis +
                        s.V(kAlbuminMass) * k.albuminRetention - loss;
    return loss;
}

void updateOralIntake(ModelState& s, const StepConstants& k, float intakeWeight) {
    // A thirsty patient drinks at any hour, also in the hours when the table says 0.
    const float drinking = s.V(kOsmoticAndVolumeDrive) >= 1.5f ? 1.5f : intakeWeight;
    s.V(kOralIntake) =
        (90.0f * std::pow(s.V(kOsmoticAndVolumeDrive), 1.7f) + 150.0f) * k.thirstScale * drinking;
    // The obligatory minimum first, then the maximum allowed, which wins a conflict.
    if (s.V(kOralIntake) < k.minimumIntake) s.V(kOralIntake) = k.minimumIntake;
    if (s.V(kOralIntake) > k.maximumIntake) s.V(kOralIntake) = k.maximumIntake;
}

void integrateBalances(ModelState& s, const StepConstants& k, float intakeWeight,
                       float albuminLoss) {
    // Litres of water from ml in and out.
    s.V(kTotalBodyWater) =
        s.V(kTotalBodyWater) + 0.001f * (s.V(kOralIntake) - s.V(kUrineOutput) - k.insensibleLoss);

    // The hour's weight, not the thirsty drinking.
    s.V(kDailyProteinIntake) += k.proteinTally * intakeWeight;
    s.V(kDailySodiumOutput) += s.V(kSodiumOutput);
    s.V(kDailyPotassiumOutput) += s.V(kPotassiumOutput);
    s.V(kDailyPotassiumIntake) += k.potassiumIntake;
    s.V(kDailySodiumIntake) += k.sodiumIntake;
    s.V(kDailyAlbuminOutput) += albuminLoss;
    s.V(kDailyUreaOutput) += s.V(kUreaOutput);
    s.V(kDailyUrineOutput) += s.V(kUrineOutput);
    s.V(kDailyFluidIntake) += s.V(kOralIntake);

    s.V(kExchangeableSodium) = s.V(kExchangeableSodium) - s.V(kSodiumOutput) + k.sodiumIntake;
    s.V(kExchangeablePotassium) =
        s.V(kExchangeablePotassium) - s.V(kPotassiumOutput) + k.potassiumIntake;
}

float cellWaterRoot(const ModelState& s) {
    constexpr float a = kSodiumPartition;
    constexpr float b = kPotassiumPartition;
    const float s0 = 0.3125f * s.V(kExchangeableSodium);

    // Osmotic equilibrium of the active cations between cells and extracellular fluid; the cell
    // water X is the positive root of A X^2 + B X + C = 0.
    const float m = s.V(kExchangeablePotassium) + s.V(kExchangeableSodium) - s0;
    const float na = (s.V(kExchangeableSodium) - s0) * a;
    const float kk = s.V(kExchangeablePotassium) * b;
    const float w = 1000.0f * s.V(kTotalBodyWater);  // total body water, ml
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
    cells.cellSodium = 0.3125f * s.V(kExchangeableSodium);
    cells.ureaPotassium =
        ((s.V(kBloodUrea) + 14975.0f) * 0.000067f - 1.0f) * s.V(kExchangeablePotassium);
    const float x = cellWaterRoot(s);

    // Pulled toward a base volume set by the lean mass, less than in proportion to the distance.
    const float base = 1197.0f * s.V(kLeanTissueMass);
    const float d = x - base;
    if (d < 0.0f) {
        s.V(kCellVolume) = base - std::pow(std::fabs(d), 0.915f);
    } else if (d > 0.0f) {
        s.V(kCellVolume) = base + std::pow(std::fabs(d), 0.915f);
    }
    return cells;
}

void distributeElectrolytes(ModelState& s, const StepConstants& k, const CellPartition& cells) {
    constexpr float a = kSodiumPartition;
    constexpr float b = kPotassiumPartition;
    const float w = 1000.0f * s.V(kTotalBodyWater);
    const float s0 = cells.cellSodium;
    const float kx = cells.ureaPotassium;
    const float cellWater = s.V(kCellVolume);

    s.V(kExtracellularVolume) = w - cellWater;
    s.V(kBodyWeight) = s.V(kLeanTissueMass) + s.V(kTotalBodyWater);  // kg: lean tissue plus water

    const float potassiumTarget =
        s.V(kExchangeablePotassium) * cellWater / ((1.0f - a) * cellWater + w * a) - kx;
    s.V(kCellPotassium) =
        (potassiumTarget * k.slowRate + s.V(kCellPotassium)) / (k.slowRate + 1.0f);
    // Three summed terms in the denominator, unlike the potassium formula above; both reference
    // states are steady states of exactly this form.
    s.V(kCellSodium) =
        cellWater * (s.V(kExchangeableSodium) - s0) / (w * b + (1.0f - b) + cellWater) + s0;
    s.V(kExtracellularPotassium) = s.V(kExchangeablePotassium) - s.V(kCellPotassium);
    s.V(kExtracellularSodium) = s.V(kExchangeableSodium) - s.V(kCellSodium);

    s.V(kCellPotassiumConcentration) = 1000.0f * s.V(kCellPotassium) / s.V(kCellVolume);
    const float cellPotassiumCap = 180.0f - 1000.0f * kx / s.V(kCellVolume);
    if (s.V(kCellPotassiumConcentration) > cellPotassiumCap) {
        s.V(kCellPotassiumConcentration) = cellPotassiumCap;
        s.V(kCellPotassium) = 0.001f * s.V(kCellVolume) * s.V(kCellPotassiumConcentration);
        s.V(kExtracellularPotassium) = s.V(kExchangeablePotassium) - s.V(kCellPotassium);
    }
    s.V(kCellSodiumConcentration) = 1000.0f * s.V(kCellSodium) / s.V(kCellVolume);
    s.V(kPlasmaPotassium) = 1000.0f * s.V(kExtracellularPotassium) / s.V(kExtracellularVolume);
    s.V(kPlasmaSodium) = 1000.0f * s.V(kExtracellularSodium) / s.V(kExtracellularVolume);
}

void updateUreaAndCreatinine(ModelState& s, const StepConstants& k, float leanMassBefore) {
    // Lean tissue broken down yields 32000 mg of urea per kg; the urea output is this iteration's
    // urinary urea in g; the blood urea is still the previous iteration's here.
    s.V(kTotalUreaMass) = s.V(kTotalUreaMass) + 32000.0f * (leanMassBefore - s.V(kLeanTissueMass)) -
                          s.V(kBloodUrea) * k.ureaOtherLoss - 1000.0f * s.V(kUreaOutput) +
                          k.ureaProduction;
    s.V(kBodyUreaMass) = 0.001f * s.V(kTotalUreaMass);
    // mg/dl from mg in litres of body water.
    s.V(kBloodUrea) = 0.1f * s.V(kTotalUreaMass) / s.V(kTotalBodyWater);

    float production = 214.5f;  // mg/day, more on a protein-rich diet
    if (s.V(kDietProtein) > 120.0f) production = 214.5f + 1.5f * (s.V(kDietProtein) - 120.0f);
    s.V(kCreatinineMass) =
        s.V(kCreatinineMass) + s.V(kIterationInterval) * production - s.V(kUrineCreatinine);
    s.V(kPlasmaCreatinine) = s.V(kCreatinineMass) / (10.0f * s.V(kTotalBodyWater));
}

void updateInterstitialFluidAndPlasma(ModelState& s, const StepConstants& k) {
    s.V(kInterstitialVolumeOffset) =
        ((s.V(kInterstitialPressure) + 5.0f) * 500.0f * k.interstitialOffsetRate +
         s.V(kInterstitialVolumeOffset)) /
        (k.interstitialOffsetRate + 1.0f);
    if (s.V(kInterstitialVolumeOffset) > 4500.0f) s.V(kInterstitialVolumeOffset) = 4500.0f;
    if (s.V(kInterstitialVolumeOffset) < -1000.0f) s.V(kInterstitialVolumeOffset) = -1000.0f;

    // The interstitium is stiff until it is overfilled (oedema), then five times as compliant.
    const float overfill = s.V(kInterstitialVolume) - s.V(kInterstitialVolumeOffset) - 12500.0f;
    const float compliance = overfill < 0.0f ? 150.0f : 500.0f;

    // Starling balance: capillary pressure against the oncotic pressure of the plasma albumin.
    const float bq = (s.V(kCapillaryPressure) + 6.0f) * compliance - s.V(kExtracellularVolume) +
                     s.V(kInterstitialVolumeOffset) + 12500.0f;
    const float cq = -(s.V(kAlbuminMass) + 28.7f) * compliance * 490.0f;
    float discriminant = bq * bq - 4.0f * cq;
    if (discriminant < 0.0f) discriminant = 0.0f;
    float plasma = (std::sqrt(discriminant) - bq) / 2.0f;
    if (plasma < 500.0f) plasma = 500.0f;
    s.V(kPlasmaVolume) = plasma;

    s.V(kInterstitialVolume) =
        ((s.V(kExtracellularVolume) - s.V(kPlasmaVolume)) * k.interstitialRate +
         s.V(kInterstitialVolume)) /
        (k.interstitialRate + 1.0f);
    s.V(kPlasmaAlbumin) = 100.0f * s.V(kAlbuminMass) / s.V(kPlasmaVolume);
    s.V(kInterstitialPressure) =
        (s.V(kInterstitialVolume) - s.V(kInterstitialVolumeOffset) - 12500.0f) / compliance;
    s.V(kHaematocrit) = 100.0f * s.V(kRedCellVolume) / (s.V(kPlasmaVolume) + s.V(kRedCellVolume));
    // The plasma that stays is what the interstitium leaves; the albumin concentration and the
    // haematocrit used the balance value.
    s.V(kPlasmaVolume) = s.V(kExtracellularVolume) - s.V(kInterstitialVolume);
    s.V(kHaemoglobin) = 0.33f * s.V(kHaematocrit);
    s.V(kRedCellVolume) = s.V(kRedCellVolume) +
                          (47.0f - (0.07f * s.V(kBloodUrea) + s.V(kHaematocrit))) * k.redCellRate;
    s.V(kPlasmaOsmolality) =
        1.86f * (s.V(kPlasmaSodium) + s.V(kPlasmaPotassium)) + 0.2f * s.V(kBloodUrea) + 5.0f;
    s.V(kBloodVolume) = s.V(kPlasmaVolume) + s.V(kRedCellVolume);
}

}  // namespace hydral
