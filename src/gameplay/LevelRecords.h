#pragma once
// Level records (one data asset per level: time limit, target, reward) and the level entries
// that pair a record with its course set in the gameplay scene.
#include "gameplay/ModeCatalogue.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

#include <memory>

namespace sk {
class ContentLoader;
}

class LevelDrifting {
public:
    float Duration = 0.f;
    float Checkpoint = 0.f;
    float TotalDriftPoints = 0.f;
    float Reward = 0.f;
    static void describe(sk::Describe<LevelDrifting>& d);
};

class LevelParking {
public:
    float Duration = 0.f;
    float Reward = 0.f;
    static void describe(sk::Describe<LevelParking>& d);
};

class DestructionCheckpoint {
public:
    float Duration = 0.f;
    float Obstacles = 0.f;
    float Reward = 0.f;
    static void describe(sk::Describe<DestructionCheckpoint>& d);
};

class LevelCheckpoint {
public:
    float Duration = 0.f;
    float Totalcheckpoint = 0.f;
    float Reward = 0.f;
    static void describe(sk::Describe<LevelCheckpoint>& d);
};

// A level entry: the level's record and its course set, `Checkpoints` (an object carrying a
// checkpointhandler). One entry type per record type.
template <class Record>
struct LevelEntry {
    std::shared_ptr<const Record> leveldata;
    sk::Ref<sk::SceneObject> Checkpoints;
    static void describe(sk::Describe<LevelEntry>& d) {
        d.field("leveldata", &LevelEntry::leveldata).field("Checkpoints", &LevelEntry::Checkpoints);
    }
};

using driftlevels = LevelEntry<LevelDrifting>;
using parkinglevels = LevelEntry<LevelParking>;
using destructionlevels = LevelEntry<DestructionCheckpoint>;
using checkpointslevels = LevelEntry<LevelCheckpoint>;

// Registers the records, the entries and the course set.
void registerLevelTypes(sk::Registry& registry);

// Adds the game's own checks of a scene to the loader: every level list of any component holds
// at least five entries, each with a record and a course set; no level asks for more
// checkpoints than its course set's chain holds; no course set has an empty chain.
void addLevelValidator(sk::ContentLoader& loader);
