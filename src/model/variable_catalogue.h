/*
 * Ties each V number to one named constant and one row, and builds the whole table while
 * compiling, so no start-up order has to be respected. The row helper fills in the shared limits,
 * the checks in catalogue_checks then prove that row order, units and limits agree, and
 * variableInfo can index by code without searching. Unit conversion is driven from here too: the
 * table in subject.h is collected from the rows whose SI factor is not 1. A change to a variable
 * therefore touches its constant and its row together, with the row staying at position code - 1.
 */
#pragma once
// The catalogue of the 120 model variables, one row per code: name, unit in either unit set, kind,
// the bounds of a change and the value in both reference states of the normal subject. The kinds,
// the change limits, the unit conversions and the two reference states are all read from this one
// table, at compile time.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hydral {

// Sizes the catalogue array. A surplus row does not fit, and a row dropped from the middle moves
// all later codes one place down, which codesFollowTheRows rejects.
inline constexpr int kVariableCount = 120;
// The boundary is about codes, not kinds: V15..V21 and V23 lie inside it although the model
// advances them itself. Codes above it must use the shared limits, which
// onlyFactorsHaveTheirOwnLimits enforces.
inline constexpr int kFactorCount = 25;  // V1..V25 are the factors the user is meant to set

// Each variable's code by name. The numbers are the user's (typed into the dialogue, shown in
// brackets by the tables); the code that computes reads the names.
inline constexpr int kDietSodium = 1;
// Protein drives potassium intake as well as urea production. At the reference 80 g/day the
// potassium part is 0.79 x 80 = 63.2 mmol/day, exactly the reference value of V73 while V3 is 0.
inline constexpr int kDietProtein = 2;
// Added to the potassium that comes with the protein, so it may be negative: -20 with 80 g of
// protein leaves 63.2 - 20 = 43.2 mmol/day.
inline constexpr int kDietExtraPotassium = 3;
inline constexpr int kContractilityFactor = 4;
inline constexpr int kArterialResistanceFactor = 5;
inline constexpr int kRenalArteryPressureDrop = 6;
inline constexpr int kVenousResistanceFactor = 7;
inline constexpr int kGlomerularFunction = 8;
inline constexpr int kTubularSodiumLoss = 9;
// Entries below 7 act on the vasopressin scale like 7, because the scale is 0.01 x max(V10, 7) and
// so does not fall under 0.07. Unlike V8 and V12, the typed value itself stays as it is.
inline constexpr int kVasopressinFunction = 10;
// Enters the albumin loss as 0.00216 x V81 x V11, so the loss is proportional to it. Two presets
// use it: 9 together with reduced glomerular function, and 40 alone.
inline constexpr int kKidneyProteinLoss = 11;
inline constexpr int kAldosteroneFunction = 12;
inline constexpr int kIntrathoracicPressure = 13;
inline constexpr int kLimitingFillingPressure = 14;
inline constexpr int kExchangeableSodium = 15;
inline constexpr int kExchangeablePotassium = 16;
// Held in mg while V84 holds the same mass in g, hence two factors a thousand apart. 12111.669 mg
// x 0.016667 and 12.1117 g x 16.667 both give about 201.87 mmol, so the two variables show the
// same number in SI.
inline constexpr int kTotalUreaMass = 17;
inline constexpr int kAlbuminMass = 18;
inline constexpr int kRedCellVolume = 19;
inline constexpr int kLeanTissueMass = 20;
inline constexpr int kTotalBodyWater = 21;
inline constexpr int kVenousCapacitanceFactor = 22;
inline constexpr int kBaroreceptorSetPoint = 23;
// Scaled by the interval before use: 24000 ml/day at 0.0417 days allows about 1000.8 ml in one
// iteration. V25 is scaled in the same way to give the minimum.
inline constexpr int kMaximumOralIntake = 24;
inline constexpr int kObligatoryOralIntake = 25;
inline constexpr int kCellPotassium = 26;
inline constexpr int kExtracellularPotassium = 27;
inline constexpr int kVenousResistance = 28;
inline constexpr int kVenousCapacitance = 29;
inline constexpr int kCellVolume = 30;
inline constexpr int kSympatheticActivity = 31;
inline constexpr int kPlasmaSodium = 32;
// Carries the same hormone as V83 on another scale: 0.3 x 86.6617 = 25.9985 in the diurnal
// reference. Use V83 where the value is meant in ng/100 ml.
inline constexpr int kAldosteroneInternal = 33;
inline constexpr int kPlasmaPotassium = 34;
// In both reference states this is the urea mass V17 spread over the total body water V21.
// 12111.669 mg in 406.868 dl gives 29.768 mg/dl, or about 4.96 mmol/l after the factor 0.16667.
inline constexpr int kBloodUrea = 35;
inline constexpr int kCellSodium = 36;
inline constexpr int kExtracellularSodium = 37;
inline constexpr int kCellSodiumConcentration = 38;
inline constexpr int kCellPotassiumConcentration = 39;
inline constexpr int kOsmoticAndVolumeDrive = 40;
inline constexpr int kVasopressin = 41;
// A parenteral order is spread over two separate code ranges, V42..V44 here and V113..V118 further
// down. Code that copies or clears an order has to cover both.
inline constexpr int kOrderSodium = 42;
inline constexpr int kOrderPotassium = 43;
inline constexpr int kOrderAlbumin = 44;
inline constexpr int kPlasmaAlbumin = 45;
inline constexpr int kPlasmaVolume = 46;
inline constexpr int kGlomerularFiltrationRate = 47;
inline constexpr int kMeanArterialPressure = 48;
// Plasma and interstitial volume add up to this one: 2670.2295 + 10850.488 = 13520.72 ml in the
// diurnal reference. What remains of V21 is the cell volume V30, with V21 in litres and the
// volumes in ml.
inline constexpr int kExtracellularVolume = 49;
inline constexpr int kGlomerularPressure = 50;
inline constexpr int kRenalBloodFlow = 51;
inline constexpr int kCapillaryPressure = 52;
inline constexpr int kRightAtrialPressure = 53;
inline constexpr int kCardiacOutput = 54;
inline constexpr int kHaematocrit = 55;
inline constexpr int kHeartRate = 56;
inline constexpr int kUrineUrea = 57;
inline constexpr int kUreaOutput = 58;
inline constexpr int kUrineSodium = 59;
// An amount per iteration, not a rate, so it depends on V81 and can only be compared between runs
// with equal intervals. The running sum over the day is V77.
inline constexpr int kUrineOutput = 60;
inline constexpr int kPotassiumOutput = 61;
inline constexpr int kUrinePotassium = 62;
inline constexpr int kCardiacContractility = 63;
inline constexpr int kBaroreceptorDrive = 64;
inline constexpr int kBodyWeight = 65;
inline constexpr int kHeartMuscleCondition = 66;
inline constexpr int kSodiumOutput = 67;
inline constexpr int kBloodVolume = 68;
inline constexpr int kArterialResistance = 69;
// Counts urea rather than grams of protein, which is why its SI factor is the 16.667 of the urea
// masses. 80 g of protein add 0.3 x 80 = 24 g a day, the same as the 300 x 80 = 24000 mg that urea
// production puts into the body. V70..V78 are the daily totals, without a gap.
inline constexpr int kDailyProteinIntake = 70;
inline constexpr int kDailyPotassiumOutput = 71;
inline constexpr int kDailySodiumIntake = 72;
inline constexpr int kDailyPotassiumIntake = 73;
inline constexpr int kDailySodiumOutput = 74;
inline constexpr int kDailyAlbuminOutput = 75;
inline constexpr int kDailyUreaOutput = 76;
inline constexpr int kDailyUrineOutput = 77;
// Also the variable that buildSubject puts back into the first selected place whenever a new
// subject starts.
inline constexpr int kDailyFluidIntake = 78;
inline constexpr int kOralIntake = 79;
inline constexpr int kInterstitialPressure = 80;
// In days, because the daily rates are multiplied by it: 0.0417 days is about 60 minutes, and 140
// mmol of sodium a day becomes about 5.84 mmol per iteration. It is also a divisor, so it is
// raised to at least 0.0001 before a run. A new subject keeps the user's value, while a preset
// history sets one hour.
inline constexpr int kIterationInterval = 81;
inline constexpr int kSpare82 = 82;
inline constexpr int kAldosterone = 83;
inline constexpr int kBodyUreaMass = 84;
inline constexpr int kVenousResistanceParameter = 85;
inline constexpr int kAutoregulation = 86;
// Follows the haematocrit in both reference states as 0.33 x V55, for example 0.33 x 44.9822 =
// 14.8441.
inline constexpr int kHaemoglobin = 87;
inline constexpr int kUrineOsmolality = 88;
inline constexpr int kInterstitialVolume = 89;
inline constexpr int kPreglomerularResistance = 90;
inline constexpr int kInterstitialVolumeOffset = 91;
inline constexpr int kRenin = 92;
inline constexpr int kPostglomerularResistance = 93;
inline constexpr int kPlasmaOsmolality = 94;
// The 0 in the rows does not survive a subject start: buildSubject copies the reference first and
// then writes -1, so that the next iteration settles the subject. With the two steps swapped, the
// copy would wipe out the request.
inline constexpr int kClockMinutes = 95;
// Spread over total body water in the reference states, not over plasma volume: 446.3087 mg in
// 406.868 dl gives the 1.0969 mg/dl of V97.
inline constexpr int kCreatinineMass = 96;
inline constexpr int kPlasmaCreatinine = 97;
inline constexpr int kUrineCreatinine = 98;
inline constexpr int kSpare99 = 99;
// Only the exact value 1 selects SI; showsSi takes everything else as g and mg. Both reference
// states hold 0, so buildSubject has to restore the user's value after the copy. Otherwise values
// copied from a reference already converted to SI would be taken for g and mg.
inline constexpr int kUnitSet = 100;
// Selects the reference table as well as the rhythm: 2 means SteadyReference, any other value
// DiurnalReference. buildSubject and convertUnits choose by the same rule, so a subject is built
// from the table that was converted along with the patient.
inline constexpr int kDiurnalRhythm = 101;
inline constexpr int kSpare102 = 102;
inline constexpr int kSpare103 = 103;
inline constexpr int kSpare104 = 104;
inline constexpr int kSpare105 = 105;
inline constexpr int kSpare106 = 106;
inline constexpr int kSpare107 = 107;
inline constexpr int kSpare108 = 108;
inline constexpr int kVenousStressRelaxation = 109;
inline constexpr int kSpare110 = 110;
inline constexpr int kSpare111 = 111;
inline constexpr int kVolumeDriveParameter = 112;
inline constexpr int kOrderPeriod = 113;
inline constexpr int kOrderRate = 114;
inline constexpr int kOrderToGive = 115;
inline constexpr int kLastFluidTyped = 116;
inline constexpr int kOrderVolume = 117;
inline constexpr int kOrderRedCells = 118;
inline constexpr int kHeight = 119;
inline constexpr int kSpecifiedBodyWeight = 120;

// How the model treats each variable: what a user-typed value means and how long it survives.
enum class VariableKind : std::uint8_t {
    // A value set here holds until the user, a preset or a new subject replaces it.
    Factor,           // F: set by the user, never changed by the model
    // The clamp is written back into the state, so the value shown after a run can differ from the
    // one typed.
    ClampedFactor,    // F*: set by the user, only clamped by the model (V8, V12, V13)
    // A typed value is only a new starting point, from which the model moves on in the next
    // iteration.
    FactorState,      // FS: a factor the model also advances from its own previous value
    State,            // S: advanced every iteration from its own previous value
    // A typed value is lost at the next iteration, so to influence such a variable one has to
    // change what it is computed from.
    Derived,          // D: recomputed every iteration
    // A typed value stays in the sum until the daily clearing, and the day's further amounts are
    // added to it.
    DailyTotal,       // T: summed every iteration, cleared after 06:00
    ParenteralOrder,  // P: written by the fluid dialogue, consumed by the model
    // V81, V95, V100 and V101. A subject start keeps all of these except the clock minutes V95,
    // which it sets to -1.
    Setting,          // C: setting or clock value
    FixedParameter,   // K: only ever loaded from a reference table
    // Still part of the state, so the whole-state copy in buildSubject carries these codes too.
    // They keep the other codes at their numbers, which the user types, so they cannot simply be
    // removed.
    Spare,            // X: carried, never read or written by the model
};

// Bounds that a changed value must lie in (whole numbers, inclusive).
struct FactorLimit {
    // Sixteen bits reach to 32767, so the widest limit in use, 16000, fits; a larger bound than
    // that would need a wider type.
    std::int16_t lowest;
    std::int16_t highest;
    // Needed by onlyFactorsHaveTheirOwnLimits, whose != the language derives from this operator.
    friend constexpr bool operator==(const FactorLimit&, const FactorLimit&) = default;
};

// Codes 26..120 all share these bounds.
inline constexpr FactorLimit kOtherVariableLimit{-100, 16000};

// A variable's unit in the g/mg set, the one the model computes in, and in the SI set, which exists
// only for display and entry: the SI value is the g/mg value times siFactor.
struct VariableUnits {
    // Views, not copies: the text must outlive the table, which the string literals in the rows
    // do.
    std::string_view unit;
    std::string_view siUnit;
    float siFactor;

    // The same unit in both sets.
    constexpr VariableUnits(std::string_view both) : unit(both), siUnit(both), siFactor(1.0f) {}
    // For units that differ. The factor must be neither 1, which would mark the unit as unchanged,
    // nor 0, because the way back multiplies by its reciprocal. With 0.088, a creatinine of 1.0969
    // mg/dl becomes about 0.0965 mmol/l.
    constexpr VariableUnits(std::string_view gramsAndMilligrams, std::string_view si, float factor)
        : unit(gramsAndMilligrams), siUnit(si), siFactor(factor) {}

    // The exact float comparison is intended, since the one-unit constructor stores the literal
    // 1.0f and nothing is computed. subject.h uses this test both to count the converted variables
    // and to fill their table, so the size and the contents agree; nine rows pass it.
    constexpr bool differsInSi() const { return siFactor != 1.0f; }
};

// An aggregate without default values, filled by position in the row helper, so a reordering of
// the members has to be repeated there.
struct VariableInfo {
    // Repeats what the position already says, so that the compiler can compare the two.
    int code;
    std::string_view name;
    VariableUnits units;
    VariableKind kind;
    // The exact 32-bit floats of DiurnalReference and SteadyReference, g/mg units.
    float diurnalReference;
    // The state used when the diurnal rhythm is suppressed (V101 = 2). It differs from the diurnal
    // one well beyond rounding: mean arterial pressure is 93.0459 here against 77.0436.
    float steadyReference;
    FactorLimit limits;  // only the factors have bounds of their own
};

// Entry n-1 describes code n.
inline constexpr std::array<VariableInfo, kVariableCount> kVariableCatalogue = [] {
    using enum VariableKind;
    // The default argument lets rows past V25 leave out their limits. A factor row has to spell
    // its limits out, since without them it still compiles and takes -100..16000.
    auto row = [](int code, std::string_view name, VariableUnits units, VariableKind kind,
                  float diurnal, float steady, FactorLimit limits = kOtherVariableLimit) {
        // Brace initialisation refuses narrowing conversions, so a value that would lose precision
        // on the way into a member stops the build.
        return VariableInfo{code, name, units, kind, diurnal, steady, limits};
    };
    // The values in a column belong together as one state of the body, so a changed amount has to
    // be carried into the volumes, concentrations and sums that depend on it. In the steady
    // column, for instance, V46 + V19 = 2729.912 + 2286.5242 gives the 5016.436 of V68. Enter
    // values in g and mg only, because the SI figures come from the factor.
    return std::array<VariableInfo, kVariableCount>{
        row(kDietSodium, "Diet: sodium intake", {"mmol/day"}, Factor, 140.0f, 140.0f, {0, 2000}),
        row(kDietProtein, "Diet: protein", {"g/day"}, Factor, 80.0f, 80.0f, {0, 1000}),
        row(kDietExtraPotassium, "Diet: extra potassium or K withdrawal", {"mmol/day"}, Factor,
            0.0f, 0.0f, {-300, 1000}),
        row(kContractilityFactor, "Cardiac 'contractility'", {"% normal"}, Factor, 100.0f, 100.0f,
            {0, 1000}),
        row(kArterialResistanceFactor, "Whole body arterial resistance", {"% normal"}, Factor,
            100.0f, 100.0f, {0, 1000}),
        row(kRenalArteryPressureDrop, "Renal artery pressure drop", {"mm Hg"}, Factor, 0.0f, 0.0f,
            {0, 30}),
        row(kVenousResistanceFactor, "General whole body venous resistance", {"% normal"}, Factor,
            100.0f, 100.0f, {0, 1000}),
        row(kGlomerularFunction, "Kidney: glomerular function", {"% normal"}, ClampedFactor, 100.0f,
            100.0f, {0, 1000}),
        row(kTubularSodiumLoss, "Kidney: tubular sodium loss (equivalent daily dose of frusemide)",
            {"mg"}, Factor, 0.0f, 0.0f, {0, 1000}),
        row(kVasopressinFunction, "Vasopressin function", {"% average normal"}, Factor, 100.0f,
            100.0f, {0, 10000}),
        row(kKidneyProteinLoss, "Kidney: average daily loss of protein at normal GFR", {"g"},
            Factor, 0.1f, 0.1f, {0, 100}),
        row(kAldosteroneFunction, "Aldosterone function", {"% average normal"}, ClampedFactor,
            100.0f, 100.0f, {0, 10000}),
        row(kIntrathoracicPressure, "Intrathoracic pressure (average, relative to atmospheric)",
            {"mm Hg"}, ClampedFactor, -2.0f, -2.0f, {-50, 300}),
        row(kLimitingFillingPressure,
            "Limiting cardiac filling pressure (over intrathoracic pressure)", {"mm Hg"}, Factor,
            8.0f, 8.0f, {0, 50}),
        row(kExchangeableSodium, "Total exchangeable sodium", {"mmol"}, FactorState, 3277.3848f,
            3315.5376f, {0, 16000}),
        row(kExchangeablePotassium, "Total exchangeable potassium", {"mmol"}, FactorState,
            3262.128f, 3457.3867f, {0, 16000}),
        row(kTotalUreaMass, "Total urea mass", {"mg", "mmol", 0.016667f}, FactorState, 12111.669f,
            8022.6763f, {0, 16000}),
        row(kAlbuminMass, "Total albumin mass (plasma)", {"g"}, FactorState, 110.0835f, 111.482f,
            {0, 16000}),
        row(kRedCellVolume, "Total red cell volume", {"ml"}, FactorState, 2183.159f, 2286.5242f,
            {0, 16000}),
        row(kLeanTissueMass, "Lean tissue mass", {"kg"}, FactorState, 26.482f, 26.2586f,
            {0, 16000}),
        row(kTotalBodyWater, "Total body water", {"litres"}, FactorState, 40.6868f, 41.0697f,
            {0, 16000}),
        row(kVenousCapacitanceFactor, "Capacitance of the venous system", {"% normal"}, Factor,
            100.0f, 100.0f, {0, 16000}),
        row(kBaroreceptorSetPoint, "Set point for baroreceptor sensitivity", {"mm Hg (+/-)"},
            FactorState, -12.483f, 0.053f, {-50, 200}),
        row(kMaximumOralIntake, "Fluids: maximum daily intake allowed", {"ml"}, Factor, 24000.0f,
            24000.0f, {0, 16000}),
        row(kObligatoryOralIntake, "Fluids: extra intake (obligatory minimum oral intake)",
            {"ml/day"}, Factor, 0.0f, 0.0f, {0, 16000}),
        row(kCellPotassium, "Cellular potassium amount", {"mmol"}, State, 3204.5037f, 3397.4321f),
        row(kExtracellularPotassium, "Extracellular potassium amount", {"mmol"}, Derived, 57.6243f,
            59.9546f),
        row(kVenousResistance, "Systemic venous resistance", {"mm Hg/(l/min)"}, Derived, 2.3586f,
            2.3061f),
        row(kVenousCapacitance, "Effective venous capacitance", {"ml/mm Hg"}, Derived, 170.0555f,
            176.7577f),
        row(kCellVolume, "Cell volume (of water)", {"ml"}, Derived, 27166.092f, 27220.98f),
        row(kSympatheticActivity, "Average sympathetic nervous activity", {"index"}, State, 1.0256f,
            0.9453f),
        row(kPlasmaSodium, "Plasma/extracellular sodium concentration", {"mmol/l"}, Derived,
            144.2866f, 142.6496f),
        row(kAldosteroneInternal, "Aldosterone level (internal scale; V83 = 0.3 x V33)", {"index"},
            Derived, 86.6617f, 41.6319f),
        row(kPlasmaPotassium, "Plasma/extracellular potassium concentration", {"mmol/l"}, Derived,
            4.2619f, 4.3293f),
        row(kBloodUrea, "Blood urea concentration", {"mg/dl", "mmol/l", 0.16667f}, Derived, 29.768f,
            19.5343f),
        row(kCellSodium, "Cellular sodium amount", {"mmol"}, Derived, 1326.5267f, 1340.0286f),
        row(kExtracellularSodium, "Extracellular sodium amount", {"mmol"}, Derived, 1950.858f,
            1975.509f),
        row(kCellSodiumConcentration, "Cellular sodium concentration", {"mmol/l"}, Derived,
            48.8302f, 49.2278f),
        row(kCellPotassiumConcentration, "Cellular potassium concentration", {"mmol/l"}, Derived,
            117.9597f, 124.8093f),
        row(kOsmoticAndVolumeDrive, "Osmotic and volume drive to vasopressin and thirst",
            {"index (about 1)"}, Derived, 1.0999f, 1.0184f),
        row(kVasopressin, "Vasopressin (AVP)", {"pmol/l"}, Derived, 1.0645f, 0.845f),
        row(kOrderSodium, "Parenteral order: sodium content of the whole order", {"mmol"},
            ParenteralOrder, 0.0f, 0.0f),
        row(kOrderPotassium, "Parenteral order: potassium content of the whole order", {"mmol"},
            ParenteralOrder, 0.0f, 0.0f),
        row(kOrderAlbumin, "Parenteral order: albumin content of the whole order", {"g"},
            ParenteralOrder, 0.0f, 0.0f),
        row(kPlasmaAlbumin, "Plasma albumin concentration", {"g/dl", "g/l", 10.0f}, Derived,
            4.1226f, 4.0837f),
        row(kPlasmaVolume, "Plasma volume", {"ml"}, Derived, 2670.2295f, 2729.912f),
        row(kGlomerularFiltrationRate, "Glomerular filtration rate", {"ml/min"}, Derived, 83.2259f,
            111.7778f),
        row(kMeanArterialPressure, "Systemic arterial blood pressure (mean)", {"mm Hg"}, Derived,
            77.0436f, 93.0459f),
        row(kExtracellularVolume, "Extracellular fluid volume", {"ml"}, Derived, 13520.718f,
            13848.684f),
        row(kGlomerularPressure, "Glomerular filtration pressure", {"mm Hg"}, Derived, 45.1118f,
            60.2766f),
        row(kRenalBloodFlow, "Renal blood flow", {"ml/min"}, Derived, 443.0339f, 644.835f),
        row(kCapillaryPressure, "Capillary pressure, average", {"mm Hg"}, Derived, 12.7909f,
            13.1589f),
        row(kRightAtrialPressure, "Cardiac filling (right atrial) pressure", {"mm Hg"}, Derived,
            1.719f, 1.6435f),
        row(kCardiacOutput, "Cardiac output", {"l/min"}, Derived, 4.6943f, 4.9935f),
        row(kHaematocrit, "Haematocrit (PCV)", {"percent"}, Derived, 44.9822f, 45.5807f),
        row(kHeartRate, "Heart rate", {"per minute"}, Derived, 70.5254f, 74.7118f),
        row(kUrineUrea, "Urine urea concentration", {"g/dl", "mmol/l", 166.67f}, Derived, 5.8f,
            1.7957f),
        row(kUreaOutput, "Urea output in the last iteration", {"g", "mmol", 16.667f}, Derived,
            0.6034f, 0.9955f),
        row(kUrineSodium, "Urine sodium concentration", {"mmol/l"}, Derived, 5.5026f, 105.2951f),
        row(kUrineOutput, "Urine output in the last iteration", {"ml"}, Derived, 10.4032f,
            55.4355f),
        row(kPotassiumOutput, "Potassium output in the last iteration", {"mmol"}, Derived, 3.0263f,
            2.6497f),
        row(kUrinePotassium, "Urine potassium concentration", {"mmol/l"}, Derived, 290.8985f,
            47.7979f),
        row(kCardiacContractility, "Cardiac contractility", {"(l/min)/mm Hg"}, Derived, 1.2622f,
            1.3705f),
        row(kBaroreceptorDrive, "Baroreceptor drive to sympathetic activity", {"index"}, Derived,
            0.7701f, 0.9321f),
        row(kBodyWeight, "Body weight", {"kg"}, Derived, 67.1688f, 67.3282f),
        row(kHeartMuscleCondition,
            "Heart muscle condition (multiplies contractility; 0 = arrested)", {"index"}, State,
            1.3f, 1.3f),
        row(kSodiumOutput, "Sodium output in the last iteration", {"mmol"}, Derived, 0.0572f,
            5.8371f),
        row(kBloodVolume, "Blood volume", {"ml"}, Derived, 4853.3887f, 5016.436f),
        row(kArterialResistance, "Systemic arterial resistance", {"mm Hg/(l/min)"}, Derived,
            14.1134f, 16.3987f),
        row(kDailyProteinIntake, "Cumulative 24 hr protein intake (urea equivalent)",
            {"g", "mmol", 16.667f}, DailyTotal, 24.0f, 24.0f),
        row(kDailyPotassiumOutput, "Cumulative 24 hr potassium output", {"mmol"}, DailyTotal,
            63.3433f, 63.5964f),
        row(kDailySodiumIntake, "Cumulative 24 hr sodium intake", {"mmol"}, DailyTotal, 140.0f,
            140.0f),
        row(kDailyPotassiumIntake, "Cumulative 24 hr potassium intake", {"mmol"}, DailyTotal, 63.2f,
            63.2f),
        row(kDailySodiumOutput, "Cumulative 24 hr sodium output", {"mmol"}, DailyTotal, 140.4163f,
            140.0901f),
        row(kDailyAlbuminOutput, "Cumulative 24 hr albumin output", {"g"}, DailyTotal, 0.0885f,
            0.0986f),
        row(kDailyUreaOutput, "Cumulative 24 hr urea output", {"g", "mmol", 16.667f}, DailyTotal,
            23.9162f, 23.892f),
        row(kDailyUrineOutput, "Cumulative 24 hr urine output", {"ml"}, DailyTotal, 1353.5216f,
            1330.4635f),
        row(kDailyFluidIntake, "Cumulative 24 hr fluid intake (oral and parenteral)", {"ml"},
            DailyTotal, 1768.3774f, 1748.3984f),
        row(kOralIntake, "Oral fluid intake in the last iteration", {"ml"}, Derived, 0.0f,
            72.8497f),
        row(kInterstitialPressure, "Interstitial fluid pressure", {"mm Hg"}, Derived, -6.6765f,
            -6.0027f),
        row(kIterationInterval, "Iteration interval", {"days"}, Setting, 0.0417f, 0.0417f),
        row(kSpare82, "Spare", {"-"}, Spare, 1.2691f, 1.0423f),
        row(kAldosterone, "Aldosterone", {"ng/100 ml"}, Derived, 25.9985f, 12.4896f),
        row(kBodyUreaMass, "Body urea mass", {"g", "mmol", 16.667f}, Derived, 12.1117f, 8.0227f),
        row(kVenousResistanceParameter, "Venous resistance scale (fixed parameter)", {"-"},
            FixedParameter, 2.1f, 2.1f),
        row(kAutoregulation, "Autoregulation in whole body", {"index (about 1)"}, State, 0.921f,
            0.9964f),
        row(kHaemoglobin, "Haemoglobin concentration", {"g/100 ml"}, Derived, 14.8441f, 15.0416f),
        row(kUrineOsmolality, "Urine osmolality", {"mosm/l"}, Derived, 611.6066f, 621.7717f),
        row(kInterstitialVolume, "Interstitial fluid volume", {"ml"}, State, 10850.488f,
            11118.771f),
        row(kPreglomerularResistance, "Pre-glomerular vascular resistance", {"mm Hg/(l/min)"},
            Derived, 72.0f, 51.0f),
        row(kInterstitialVolumeOffset, "Interstitial volume offset", {"ml"}, State, -648.0418f,
            -480.8174f),
        row(kRenin, "Renin, as plasma renin activity", {"ng/ml/h"}, Derived, 3.6906f, 1.4226f),
        row(kPostglomerularResistance, "Post-glomerular vascular resistance", {"mm Hg/(l/min)"},
            Derived, 98.0f, 91.0f),
        row(kPlasmaOsmolality, "Plasma osmolality", {"mosmol/kg"}, Derived, 287.2538f, 282.2875f),
        row(kClockMinutes, "Clock minutes within the hour (-1 = settling iteration pending)",
            {"min"}, Setting, 0.0f, 0.0f),
        row(kCreatinineMass, "Plasma creatinine mass", {"mg"}, State, 446.3087f, 394.0909f),
        row(kPlasmaCreatinine, "Plasma creatinine concentration", {"mg/dl", "mmol/l", 0.088f},
            Derived, 1.0969f, 0.9596f),
        row(kUrineCreatinine, "Urine creatinine amount in the last iteration", {"mg"}, Derived,
            7.5794f, 8.9382f),
        row(kSpare99, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kUnitSet, "Unit set: 0 = g and mg, 1 = SI", {"-"}, Setting, 0.0f, 0.0f),
        row(kDiurnalRhythm, "Diurnal rhythm: 1 = normal, 2 = suppressed", {"-"}, Setting, 1.0f,
            2.0f),
        row(kSpare102, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kSpare103, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kSpare104, "Spare", {"-"}, Spare, 0.0f, 1.0f),
        row(kSpare105, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kSpare106, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kSpare107, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kSpare108, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kVenousStressRelaxation, "Venous stress-relaxation term", {"ml/mm Hg"}, State,
            174.5353f, 183.3652f),
        row(kSpare110, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kSpare111, "Spare", {"-"}, Spare, 1.0f, 1.0f),
        row(kVolumeDriveParameter, "Pressure scale of the volume drive (fixed parameter)", {"-"},
            FixedParameter, 1.0f, 1.0f),
        row(kOrderPeriod, "Parenteral order: period over which it is given", {"h"}, ParenteralOrder,
            0.0f, 0.0f),
        row(kOrderRate, "Parenteral order: rate (negative = withdrawal; 0 = no order active)",
            {"ml/h"}, ParenteralOrder, 0.0f, 0.0f),
        row(kOrderToGive, "Parenteral order: volume still to be given (signed)", {"ml"},
            ParenteralOrder, 0.0f, 0.0f),
        row(kLastFluidTyped, "Parenteral order: last fluid code typed (not read by the model)",
            {"-"}, ParenteralOrder, 0.0f, 0.0f),
        row(kOrderVolume, "Parenteral order: total volume (negative = withdrawal)", {"ml"},
            ParenteralOrder, 0.0f, 0.0f),
        row(kOrderRedCells, "Parenteral order: red cell volume of the whole order", {"ml"},
            ParenteralOrder, 0.0f, 0.0f),
        row(kHeight, "Height (carried, not used by the model)", {"cm"}, Spare, 180.0f, 180.0f),
        row(kSpecifiedBodyWeight, "Body weight as specified (carried, not used by the model)",
            {"kg"}, Spare, 70.0f, 70.0f),
    };
}();

namespace catalogue_checks {

// A name constant out of step with its row does not compile.
constexpr bool codesFollowTheRows() {
    // Index i must hold code i + 1, so index 80 holds V81. The cast keeps the comparison between
    // signed integers.
    for (std::size_t i = 0; i < kVariableCatalogue.size(); ++i)
        if (kVariableCatalogue[i].code != static_cast<int>(i) + 1) return false;
    return true;
}
// variableInfo relies on this, as it takes the position for the code and does not look at the code
// member.
static_assert(codesFollowTheRows());

// A unit that differs between the sets has a conversion factor, and only such a unit.
constexpr bool factorsGoWithUnitChanges() {
    // With two bools, != means exactly one of them is true, so a single test catches both a new
    // unit text without a factor and a factor without a new unit text.
    for (const VariableInfo& v : kVariableCatalogue)
        if ((v.units.unit != v.units.siUnit) != v.units.differsInSi()) return false;
    return true;
}
// Without this, a row could show an SI label over a number still in g or mg, or have its number
// converted under an unchanged label.
static_assert(factorsGoWithUnitChanges());

// Past the factors, every code has the shared bounds.
constexpr bool onlyFactorsHaveTheirOwnLimits() {
    // Rows up to V25 pass whatever their limits are; from V26 on, both bounds must equal the
    // shared pair.
    for (const VariableInfo& v : kVariableCatalogue)
        if (v.code > kFactorCount && v.limits != kOtherVariableLimit) return false;
    return true;
}
static_assert(onlyFactorsHaveTheirOwnLimits());

}  // namespace catalogue_checks

// Returns a reference into the constant table, so it stays valid for the whole program and nothing
// is copied. It can also be used in constant expressions.
constexpr const VariableInfo& variableInfo(int code) {
    // The caller must pass 1..120. The assert is compiled out when NDEBUG is defined, and code 0
    // would then become a huge unsigned index, so a typed code has to be checked before it gets
    // here.
    assert(code >= 1 && code <= kVariableCount);
    return kVariableCatalogue[static_cast<std::size_t>(code - 1)];
}

}  // namespace hydral
