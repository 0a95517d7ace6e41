#pragma once
// The four kinds of challenge event, held once as data: everything in which a drift, parking,
// destruction and checkpoint event differ. The gameplay controller runs one briefing, one start,
// one checkpoint count and one completion test for all four and reads here what differs; the
// player vehicle finds a briefing zone's kind by its tag. Also the rules of the saved level index.
#include "platform/core/Ref.h"

#include <array>
#include <string>
#include <string_view>

namespace sk {
class PreferenceStore;
class SceneObject;
class Slider;
class Text;
} // namespace sk

class GameManager;

// One level of a kind, as the controller uses it whatever the kind.
struct LevelView {
    sk::SceneObject* courseSet = nullptr; // the entry's course set; none past the end of the list
    bool hasRecord = false;               // the entry has its record; the figures are 0 otherwise
    float Duration = 0.f;
    float Reward = 0.f;
    float checkpointTarget = 0.f; // checkpoints to pass (drift `Checkpoint`, checkpoint `Totalcheckpoint`)
    float progressTarget = 0.f;   // the progress slider's end (drift `TotalDriftPoints`, destruction `Obstacles`)
    std::string goal;             // the briefing's goal sentence
};

// How passing the course set's chain ends an event.
enum class ChainGoal {
    None,        // the chain is not counted (destruction)
    RecordCount, // the record's count; the counter text shows it (drift, checkpoint)
    WholeChain,  // every element of the chain (parking)
};

// The controller's objective flags (chkdone, driftdone, destructiondone) as bits.
enum Objective : unsigned { ChainDone = 1u, DriftDone = 2u, DestructionDone = 4u };

// What an event's start does once the car is released, in the kind's order.
enum class StartStep {
    None,
    CourseSet, // activate the level's course set
    Progress,  // show the progress slider from 0 to the level's target
    Counter,   // show the checkpoint counter
    Chain,     // arm the first checkpoint (checkpointinfo)
    Timer,     // start the countdown from the record's Duration
};

struct ModeInfo {
    using Object = sk::Ref<sk::SceneObject> GameManager::*;
    using Label = sk::Ref<sk::Text> GameManager::*;
    struct Area {
        int level = -1; // the level that switches the area on; -1: none
        Object area = nullptr;
    };

    const char* mode;            // "drift", saved under "Mode" while it is played
    std::string_view briefingTag; // tag of the briefing zone
    const char* levelKey;        // saved level index of the kind
    const char* musicClip;       // the sound manager's clip field played through an event
    const char* musicLabel;      // the music label shown meanwhile; the log names the kind by it
    const char* startEvent;      // analytics name at start, level index appended
    const char* completionEvent; // analytics name at completion, level index appended
    LevelView (*level)(const GameManager&, int index);

    // Briefing: the popup with its reward and goal texts.
    Object popup;
    Label rewardText;
    Label goalText;
    bool textsWhenHidden;    // hiding the popup writes its texts as well
    bool soundAfterBriefing; // the zone's sound plays once the popup is open (else before it)

    // Start.
    bool resetsDriftTotal;     // drift scoring's total starts again from 0
    std::array<Area, 2> areas; // map areas that a level of the kind brings along
    sk::Ref<sk::Slider> GameManager::*progressSlider; // null: no progress slider
    Label progressMaxText;     // the slider's end as text
    bool countsPoints;         // destruction points (and their text) start again from 0
    std::array<StartStep, 5> steps;

    // Running and completing.
    ChainGoal chain;
    unsigned needs;            // objective flags that complete the event
    unsigned clears;           // objective flags that completion clears
    bool spawnsDestructibles;  // its course sets create a destructible set, removed on leaving

    // Engine log lines: the level at the briefing, at the start, and the saved key once advanced.
    bool logsBriefingLevel;
    bool logsStartLevel;
    bool logsAdvancedKey;
};

namespace ModeCatalogue {

// The mode text while no challenge is played.
inline constexpr const char* None = "null";

// Indices into `kinds`.
enum Kind { Drift, Parking, Destruction, Checkpoint };

extern const std::array<ModeInfo, 4> kinds;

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
