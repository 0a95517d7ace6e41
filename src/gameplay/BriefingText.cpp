/*
 * Builds the popup sentence for a level record; a null record gives an empty string. The figures
 * all pass through count, and plural picks its noun from the text count returns, so number and
 * noun agree even for a target of 0.4, which shows as 1.
 */
#include "gameplay/BriefingText.h"

#include <cmath>

std::string BriefingText::count(float v) {
    // NaN and infinity stop here as well, since casting them to an integer below would be
    // undefined.
    if (!std::isfinite(v) || v <= 0.f) return "0";
    if (v >= 1e9f) return "1000000000";
    // Part units round up, after 0.001 is taken off to absorb float noise: 2.0004 shows 2, but 2.5
    // shows 3.
    return std::to_string(static_cast<long long>(std::ceil(v - 1e-3f)));
}

namespace {

std::string timeLine(float duration) { return "\nTime: " + BriefingText::count(duration) + " s"; }

std::string plural(float n, const char* one, const char* many) {
    return BriefingText::count(n) + " " + (BriefingText::count(n) == "1" ? one : many);
}

} // namespace

std::string BriefingText::drift(const LevelDrifting* r) {
    if (!r) return "";
    std::string goal = "Slide to bank " + plural(r->TotalDriftPoints, "drift point", "drift points");
    if (r->Checkpoint >= 1.f) goal += " and pass " + plural(r->Checkpoint, "checkpoint", "checkpoints");
    return goal + ". Points count once a drift ends." + timeLine(r->Duration);
}

std::string BriefingText::parking(const LevelParking* r) {
    if (!r) return "";
    return "Drive to the marked parking spot and park inside it." + timeLine(r->Duration);
}

std::string BriefingText::destruction(const DestructionCheckpoint* r) {
    if (!r) return "";
    return "Score " + plural(r->Obstacles, "destruction point", "destruction points") +
           " by knocking over the objects: green ones add points, red ones take points away." + timeLine(r->Duration);
}

std::string BriefingText::checkpoints(const LevelCheckpoint* r) {
    if (!r) return "";
    return "Drive through all " + plural(r->Totalcheckpoint, "checkpoint", "checkpoints") + " in order." +
           timeLine(r->Duration);
}
