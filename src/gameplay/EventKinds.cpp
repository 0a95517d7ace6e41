// The four event kinds as data: everything in which drift, parking, destruction and checkpoint
// events differ, from the gameplay controller's fields they use to the steps that start them.
#include "gameplay/ModeCatalogue.h"

#include "base/SavedKeys.h"
#include "gameplay/BriefingText.h"
#include "gameplay/GameManager.h"

#include <cstddef>
#include <type_traits>

namespace {

// Level `index` of the controller's list `List`, with the record's fields that the kind counts
// (nullptr: the kind has no such figure) and the briefing's goal sentence.
template <auto List, auto CheckpointField, auto ProgressField, auto Goal>
LevelView levelOf(const GameManager& gm, int index) {
    // Each use of this template yields a separate function with the same signature, which is why
    // four different record types can fill the one .level column of the table below. The view is
    // filled in stages, and a stage that finds nothing leaves the remaining fields as LevelView
    // sets them.
    LevelView v;
    const auto& list = gm.*List;
    // Checks the index against the list before taking an address: with three levels, 0 to 2 give
    // an entry, while -1 and 3 give nullptr.
    const auto* entry = index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
    const auto* r = entry ? entry->leveldata.get() : nullptr;
    // Called even without a record, so the briefing has a goal sentence in every case; a Goal
    // function must therefore accept nullptr.
    v.goal = Goal(r);
    if (!entry) return v;
    // Set before the record is tested, because a level can have its course objects in the scene
    // and still lack its data.
    v.courseSet = entry->Checkpoints.get();
    if (!r) return v;
    // Tells the caller that the figures below come from a record and are not the defaults.
    v.hasRecord = true;
    v.Duration = r->Duration;
    v.Reward = r->Reward;
    // The test has to be made at compile time: for a kind that passes nullptr, r->*CheckpointField
    // would not compile, and if constexpr drops the statement for that kind. Parking drops both
    // targets, drift reads both.
    if constexpr (!std::is_null_pointer_v<decltype(CheckpointField)>) v.checkpointTarget = r->*CheckpointField;
    if constexpr (!std::is_null_pointer_v<decltype(ProgressField)>) v.progressTarget = r->*ProgressField;
    return v;
}

using enum StartStep;

} // namespace

namespace ModeCatalogue {

// One row per kind, set up at compile time, so the table is ready before any code runs. A row's
// position matters: GameManager::briefingZones uses it as an index into its result, so drift is
// slot 0 and checkpoint slot 3. The briefing tag is compared with the tags of scene objects and
// differs from the mode name ("park" against "parking"), so the two cannot be swapped. The music
// clips are field names that SoundManager::clipNamed knows. The needs and clears columns combine
// flags with a bitwise or; parking clears ChainDone although it needs none.
constinit const std::array<ModeInfo, 4> kinds{{
    {
        .mode = "drift",
        .briefingTag = "Drift",
        .levelKey = keys::CurrentDriftLevel,
        .musicClip = "bgm1",
        .musicLabel = "Drifting",
        .startEvent = "StartDriftLvl",
        .completionEvent = "CompDriftLvl",
        .level = levelOf<&GameManager::_driftlevels, &LevelDrifting::Checkpoint, &LevelDrifting::TotalDriftPoints,
                         &BriefingText::drift>,
        .popup = &GameManager::DriftPopUp,
        .rewardText = &GameManager::rewardDr,
        .goalText = &GameManager::goalDr,
        .textsWhenHidden = true,
        .soundAfterBriefing = true,
        .resetsDriftTotal = true,
        .areas = {},
        .progressSlider = &GameManager::driftslider,
        .progressMaxText = &GameManager::drimxval,
        .countsPoints = false,
        .steps = {CourseSet, Progress, Counter, Chain, Timer},
        .chain = ChainGoal::RecordCount,
        .needs = ChainDone | DriftDone,
        .clears = ChainDone | DriftDone,
        .spawnsDestructibles = false,
        .logsBriefingLevel = false,
        .logsStartLevel = false,
        .logsAdvancedKey = false,
    },
    {
        .mode = "parking",
        .briefingTag = "park",
        .levelKey = keys::CurrentParkingLevel,
        .musicClip = "bgm3",
        .musicLabel = "Parking",
        .startEvent = "StartParkingLvl",
        .completionEvent = "CompParkingLvl",
        .level = levelOf<&GameManager::_parkinglevels, nullptr, nullptr, &BriefingText::parking>,
        .popup = &GameManager::ParkingPopUp,
        .rewardText = &GameManager::rewardpk,
        .goalText = &GameManager::goalpk,
        .textsWhenHidden = true,
        .soundAfterBriefing = false,
        .resetsDriftTotal = false,
        .areas = {},
        .progressSlider = nullptr,
        .progressMaxText = nullptr,
        .countsPoints = false,
        .steps = {CourseSet, Timer, Chain},
        // Reaching the last spot is the whole objective.
        .chain = ChainGoal::WholeChain,
        .needs = 0u,
        .clears = ChainDone,
        .spawnsDestructibles = false,
        .logsBriefingLevel = false,
        .logsStartLevel = false,
        .logsAdvancedKey = false,
    },
    {
        .mode = "destruction",
        .briefingTag = "dest",
        .levelKey = keys::CurrentDestructionLevel,
        .musicClip = "bgm2",
        .musicLabel = "Destruction",
        .startEvent = "StartDestructionLvl",
        .completionEvent = "CompDestructionLvl",
        .level = levelOf<&GameManager::_destructionlevels, nullptr, &DestructionCheckpoint::Obstacles,
                         &BriefingText::destruction>,
        .popup = &GameManager::DestructionPopUp,
        .rewardText = &GameManager::rewardDs,
        .goalText = &GameManager::goalDs,
        .textsWhenHidden = true,
        .soundAfterBriefing = false,
        .resetsDriftTotal = false,
        // Levels 2 and 4 are played out at the airport and off road.
        .areas = {{{2, &GameManager::Airport}, {4, &GameManager::Offroad}}},
        .progressSlider = &GameManager::Destructionslider,
        .progressMaxText = &GameManager::mxvalue,
        .countsPoints = true,
        .steps = {Progress, CourseSet, Timer},
        .chain = ChainGoal::None,
        .needs = DestructionDone,
        .clears = DestructionDone,
        .spawnsDestructibles = true,
        .logsBriefingLevel = false,
        .logsStartLevel = true,
        .logsAdvancedKey = false,
    },
    {
        .mode = "checkpoint",
        .briefingTag = "chkpoint",
        .levelKey = keys::CurrentCheckpointLevel,
        .musicClip = "bgm4",
        .musicLabel = "Checkpoint",
        .startEvent = "StartChekPointLvl",
        .completionEvent = "CompCheckPointLvl",
        .level = levelOf<&GameManager::_checkpointslevels, &LevelCheckpoint::Totalcheckpoint, nullptr,
                         &BriefingText::checkpoints>,
        .popup = &GameManager::CheckpointPopup,
        .rewardText = &GameManager::rewardck,
        .goalText = &GameManager::goalck,
        // The reward text doubles as the free-cash popup's (500): hiding the briefing leaves it.
        .textsWhenHidden = false,
        .soundAfterBriefing = false,
        .resetsDriftTotal = false,
        .areas = {},
        .progressSlider = nullptr,
        .progressMaxText = nullptr,
        .countsPoints = false,
        // The counter and the first check wait for the first checkpoint passed.
        .steps = {CourseSet, Timer, Counter},
        .chain = ChainGoal::RecordCount,
        .needs = ChainDone,
        .clears = ChainDone,
        .spawnsDestructibles = false,
        .logsBriefingLevel = true,
        .logsStartLevel = false,
        .logsAdvancedKey = true,
    },
}};

} // namespace ModeCatalogue
