/*
 * Finds an event kind by comparing text with the shared table in order, and moves a kind's saved
 * level on from its clamped value.
 */
#include "gameplay/ModeCatalogue.h"

#include "platform/prefs/PreferenceStore.h"

namespace ModeCatalogue {

const ModeInfo* find(std::string_view mode) {
    for (const auto& k : kinds)
        if (mode == k.mode) return &k;
    return nullptr;
}

const ModeInfo* byBriefingTag(std::string_view tag) {
    for (const auto& k : kinds)
        if (tag == k.briefingTag) return &k;
    return nullptr;
}

} // namespace ModeCatalogue

int LevelIndex::read(const sk::PreferenceStore& prefs, const char* levelKey) { return clamp(prefs.getInt(levelKey)); }

int LevelIndex::advance(sk::PreferenceStore& prefs, const char* levelKey) {
    // A saved -3 counts as 0, so 1 is stored; a saved 9 counts as 4 and is returned unchanged.
    const int played = read(prefs, levelKey);
    if (played <= kLast - 1) {
        prefs.setInt(levelKey, played + 1);
        return played + 1;
    }
    return prefs.getInt(levelKey);
}
