/*
 * Describes the level records' fields to the registry and checks loaded scenes for level data that
 * could not be played. checkScene() walks the scene's components, tests each course set's chain
 * and finds level lists by their field type, whatever component holds them. Each list goes to
 * checkLevelList(), which tests its entries one by one. The first problem is reported with its
 * path and ends the check.
 */
#include "gameplay/LevelRecords.h"

#include "gameplay/checkpointhandler.h"
#include "platform/content/ContentLoader.h"

#include <cmath>
#include <string>

void LevelDrifting::describe(sk::Describe<LevelDrifting>& d) {
    // Checkpoint is compared with the length of the course set's chain in checkLevelList();
    // TotalDriftPoints is a separate target that the scene check does not look at.
    d.field("Duration", &LevelDrifting::Duration, sk::nonNegative)
        .field("Checkpoint", &LevelDrifting::Checkpoint, sk::nonNegative)
        .field("TotalDriftPoints", &LevelDrifting::TotalDriftPoints, sk::nonNegative)
        .field("Reward", &LevelDrifting::Reward, sk::nonNegative);
}

void LevelParking::describe(sk::Describe<LevelParking>& d) {
    d.field("Duration", &LevelParking::Duration, sk::nonNegative).field("Reward", &LevelParking::Reward, sk::nonNegative);
}

void DestructionCheckpoint::describe(sk::Describe<DestructionCheckpoint>& d) {
    // Obstacles does not count checkpoints, so the scene check never compares it with the chain.
    d.field("Duration", &DestructionCheckpoint::Duration, sk::nonNegative)
        .field("Obstacles", &DestructionCheckpoint::Obstacles, sk::nonNegative)
        .field("Reward", &DestructionCheckpoint::Reward, sk::nonNegative);
}

void LevelCheckpoint::describe(sk::Describe<LevelCheckpoint>& d) {
    d.field("Duration", &LevelCheckpoint::Duration, sk::nonNegative)
        .field("Totalcheckpoint", &LevelCheckpoint::Totalcheckpoint, sk::nonNegative)
        .field("Reward", &LevelCheckpoint::Reward, sk::nonNegative);
}

// Three sorts of registration are needed: the records are assets, the entries that pair them with
// course sets are plain records, and checkpointhandler is a component.
void registerLevelTypes(sk::Registry& registry) {
    registry.addAsset<LevelDrifting>("LevelDrifting");
    registry.addAsset<LevelParking>("LevelParking");
    registry.addAsset<DestructionCheckpoint>("DestructionCheckpoint");
    registry.addAsset<LevelCheckpoint>("LevelCheckpoint");
    registry.addRecord<driftlevels>("driftlevels");
    registry.addRecord<parkinglevels>("parkinglevels");
    registry.addRecord<destructionlevels>("destructionlevels");
    registry.addRecord<checkpointslevels>("checkpointslevels");
    registry.add<checkpointhandler>("checkpointhandler");
}

// --- the scene checks ----------------------------------------------------------------------------

namespace {

std::string count(float v) {
    char buf[32];
    // %g drops trailing zeros, so 5.0 reads "5" and 2.5 reads "2.5" in the message. Its output
    // fits the buffer easily.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// One level list field of one component. `needed` is the record's checkpoint count, if it has one.
template <class Entry, class Record>
bool checkLevelList(sk::SceneCheck& check, const sk::BuiltComponent& at, const sk::FieldInfo& field,
                    float Record::*needed) {
    // The field's address is untyped. The cast holds only because checkScene() has matched the
    // field's codec to a vector of this very Entry.
    const auto& list = *static_cast<const std::vector<Entry>*>(field.address(at.self));
    const std::string base = "/" + field.name;
    // Longer lists are allowed, and their extra entries must pass the same tests below.
    if (list.size() < static_cast<std::size_t>(LevelIndex::kLevels))
        return check.fail(at, base,
                          "at least " + std::to_string(LevelIndex::kLevels) + " level entries (it has " +
                              std::to_string(list.size()) + ")");
    // The order matters: the record and the course set are tested for null before they are
    // dereferenced further down. A fault in the third entry of a field named "lists" is reported
    // under "/lists/2".
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        const std::string here = base + "/" + std::to_string(i);
        if (!e.leveldata) return check.fail(at, here + "/leveldata", "a level record");
        if (!e.Checkpoints) return check.fail(at, here + "/Checkpoints", "the path of a course set");
        const auto* set = e.Checkpoints->template getComponent<checkpointhandler>();
        if (!set)
            return check.fail(at, here + "/Checkpoints",
                              "an object with a checkpointhandler ('" + e.Checkpoints->name + "' has none)");
        if (needed) {
            const float n = e.leveldata.get()->*needed;
            // Equality passes: with a chain of 4, a level may ask for 4 but not for 5. Asking for
            // 0 passes too.
            if (n > static_cast<float>(set->checkpoints.size()))
                return check.fail(at, here + "/leveldata",
                                  "a level asking for at most " + std::to_string(set->checkpoints.size()) +
                                      " checkpoints, the chain of '" + e.Checkpoints->name + "' (it asks for " +
                                      count(n) + ")");
        }
    }
    return true;
}

bool checkScene(sk::SceneCheck& check) {
    using sk::codecFor;
    for (const auto& at : check.components()) {
        if (auto* set = dynamic_cast<checkpointhandler*>(at.component)) {
            // Applies to every course set in the scene, including one that no level entry points
            // to. Each link must also be set, and a missing one is reported by its index.
            if (set->checkpoints.empty())
                return check.fail(at, "/checkpoints", "a chain of at least one checkpoint");
            for (std::size_t i = 0; i < set->checkpoints.size(); ++i)
                if (!set->checkpoints[i])
                    return check.fail(at, "/checkpoints/" + std::to_string(i), "the path of a checkpoint object");
        }
        // Any component may hold level lists (the gameplay controller does): find them by type.
        for (const auto& f : at.type->fields) {
            // Stays true for a field that is no level list, so other fields pass untouched.
            bool ok = true;
            if (f.codec == codecFor<std::vector<driftlevels>>())
                ok = checkLevelList<driftlevels>(check, at, f, &LevelDrifting::Checkpoint);
            else if (f.codec == codecFor<std::vector<parkinglevels>>())
                ok = checkLevelList<parkinglevels, LevelParking>(check, at, f, nullptr);
            else if (f.codec == codecFor<std::vector<destructionlevels>>())
                ok = checkLevelList<destructionlevels, DestructionCheckpoint>(check, at, f, nullptr);
            else if (f.codec == codecFor<std::vector<checkpointslevels>>())
                ok = checkLevelList<checkpointslevels>(check, at, f, &LevelCheckpoint::Totalcheckpoint);
            if (!ok) return false;
        }
    }
    return true;
}

} // namespace

// checkScene() is local to this file, so the loader receives it as a callback.
void addLevelValidator(sk::ContentLoader& loader) { loader.addSceneValidator(checkScene); }
