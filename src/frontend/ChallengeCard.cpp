/*
 * Builds the level caption of a challenge card from a saved index each time the card is enabled; a
 * card without a text or a key logs the reason and stays as it is.
 */
#include "frontend/ChallengeCard.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

#include <algorithm>

void ChallengeCard::describe(sk::Describe<ChallengeCard>& d) {
    d.field("levelKey", &ChallengeCard::levelKey)
        .field("levels", &ChallengeCard::levels)
        .field("levelText", &ChallengeCard::levelText);
}

std::string challengeLevelCaption(int savedIndex, int levels) {
    // At least one level, so the clamp's upper bound cannot fall below its lower one.
    levels = std::max(levels, 1);
    // Index 7 of 5 levels is held at 4 and reads as level 5.
    const int level = std::clamp(savedIndex, 0, levels - 1) + 1;
    return "LEVEL " + std::to_string(level) + " OF " + std::to_string(levels);
}

void ChallengeCard::onEnable() {
    sk::Text* text = levelText.get();
    if (!text || levelKey.empty()) {
        sk::Log::write(std::string("ChallengeCard: ") + (text ? "no level key" : "no level text"));
        return;
    }
    text->text = challengeLevelCaption(runtime().prefs().getInt(levelKey), levels);
}
