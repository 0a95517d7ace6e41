#pragma once
// The four kinds of challenge event, held once as data: the mode text saved under "Mode", the
// briefing zone's tag, the saved level key, the start method and its timed sequence, the music,
// and the analytics names sent when an event starts and completes (level index appended).
// Also the rules of the saved level index.
#include <array>
#include <string_view>

namespace sk {
class PreferenceStore;
}

struct ModeInfo {
    const char* mode;            // "drift", saved under "Mode" while it is played
    const char* record;          // level record class
    const char* entry;           // level entry record
    const char* levels;          // the controller's array of entries
    const char* briefingTag;     // tag of the briefing zone
    const char* popup;           // the controller's briefing popup field
    const char* rewardText;      // the controller's reward text field of that popup
    const char* levelKey;        // saved level index of the kind
    const char* startMethod;     // the controller's start method (briefing button)
    const char* sequence;        // its timed sequence
    const char* musicClip;       // the sound manager's clip field
    const char* musicLabel;      // the music label shown while it plays
    const char* startEvent;      // analytics name at start, level index appended
    const char* completionEvent; // analytics name at completion, level index appended
};

namespace ModeCatalogue {

// The mode text while no challenge is played.
inline constexpr const char* None = "null";

inline constexpr std::array<ModeInfo, 4> kinds{{
    {"drift", "LevelDrifting", "driftlevels", "_driftlevels", "Drift", "DriftPopUp", "rewardDr",
     "CurrentDriftLevel", "StartDrifting", "driftwait", "bgm1", "Drifting", "StartDriftLvl", "CompDriftLvl"},
    {"parking", "LevelParking", "parkinglevels", "_parkinglevels", "park", "ParkingPopUp", "rewardpk",
     "CurrentParkingLevel", "StartParking", "parkingwait", "bgm3", "Parking", "StartParkingLvl", "CompParkingLvl"},
    {"destruction", "DestructionCheckpoint", "destructionlevels", "_destructionlevels", "dest", "DestructionPopUp",
     "rewardDs", "CurrentDestructionLevel", "Startdestruction", "Destructionwait", "bgm2", "Destruction",
     "StartDestructionLvl", "CompDestructionLvl"},
    {"checkpoint", "LevelCheckpoint", "checkpointslevels", "_checkpointslevels", "chkpoint", "CheckpointPopup",
     "rewardck", "CurrentCheckpointLevel", "StartCheckpoints", "checkpointwait", "bgm4", "Checkpoint",
     "StartChekPointLvl", "CompCheckPointLvl"},
}};

// The kind with that mode text, or nullptr ("null" and anything else).
const ModeInfo* find(std::string_view mode);
// The kind whose briefing zone carries that tag, or nullptr.
const ModeInfo* byBriefingTag(std::string_view tag);

} // namespace ModeCatalogue

// The saved level index of a kind. Levels are 0..4; a saved value outside that range (a corrupt
// or hand-edited store) is clamped when it is used, so it never indexes past the level lists.
struct LevelIndex {
    static constexpr int kLevels = 5;
    static constexpr int kLast = kLevels - 1;

    static int clamp(int stored) { return stored < 0 ? 0 : (stored > kLast ? kLast : stored); }
    // The level to play next: the saved key (missing: 0), clamped into 0..4.
    static int read(const sk::PreferenceStore& prefs, const char* levelKey);
    // After a completed event: moves the key one level on while the level played was 3 or
    // less; after the last level the key stays, so that level is offered again. Returns the key.
    static int advance(sk::PreferenceStore& prefs, const char* levelKey);
};
