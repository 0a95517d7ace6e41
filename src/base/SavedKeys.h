#pragma once
// Every saved key of the game, named once. Components read and write the preference store with
// these names; the README lists each key with its type and meaning.
#include <string>

namespace keys {

// Progress.
inline constexpr const char* Cash = "Cash";                     // int: the player's money
inline constexpr const char* Currency = "Currency";             // int: 500, written at start-up, never read
inline constexpr const char* SelectedPlayer = "SelectedPlayer"; // int: index of the chosen vehicle
inline constexpr const char* OwnedSuffix = "Owned";             // int 1 under VEHICLE-NAME + "Owned"
inline constexpr const char* Freemode = "Freemode";             // int: 1 free roaming, 2 challenges
inline constexpr const char* Mode = "Mode";                     // text: "null", "drift", "parking", ...
inline constexpr const char* CurrentDriftLevel = "CurrentDriftLevel";             // int 0..4
inline constexpr const char* CurrentParkingLevel = "CurrentParkingLevel";         // int 0..4
inline constexpr const char* CurrentDestructionLevel = "CurrentDestructionLevel"; // int 0..4
inline constexpr const char* CurrentCheckpointLevel = "CurrentCheckpointLevel";   // int 0..4

// One-time flags: only their presence matters.
inline constexpr const char* Policy = "Policy";                   // text "yes": privacy policy accepted
inline constexpr const char* Tutorial = "Tutorial";               // int 1: tutorial hand shown
inline constexpr const char* StartLoading = "StartLoading";       // int 1: first-launch loading shown
inline constexpr const char* AirPortCutscene = "AirPortCutscene"; // int 1: airport cutscene played
inline constexpr const char* OffRoadCutscene = "OffRoadCutscene"; // int 1: off-road cutscene played

// Settings.
inline constexpr const char* MusicVol = "MusicVol";       // float: music volume
inline constexpr const char* SfxVol = "SfxVol";           // float: effects volume
inline constexpr const char* btnVol = "btnVol";           // float: button volume, same as SfxVol
inline constexpr const char* ControlType = "ControlType"; // int: 0 touch, 1 tilt, 2 steering wheel
inline constexpr const char* ClipID = "ClipID";           // int: gameplay music track

// Settings of the desktop game.
inline constexpr const char* KeyBindings = "KeyBindings";         // text: keys and pad inputs per action
inline constexpr const char* FullScreen = "FullScreen";           // int: 1 full screen, 0 (or absent) a window
inline constexpr const char* VSync = "VSync";                     // int: 0 off; 1 (or absent) on
inline constexpr const char* ShowFps = "ShowFps";                 // int: 1 shows the frame counter
inline constexpr const char* GraphicsQuality = "GraphicsQuality"; // int: -1 (or absent) auto, 0 low, 1 medium, 2 high

// Reward calendar.
inline constexpr const char* MY_REWARD_KEY = "MY_REWARD_KEY";   // int: sum of timed rewards claimed
inline constexpr const char* LastReward = "LastReward";         // int: last claimed day (calendar key)
inline constexpr const char* LastRewardTime = "LastRewardTime"; // text: time of that claim (calendar key)
inline constexpr const char* DebugTime = "DebugTime";           // int: testing offset in hours (calendar key)

// The ownership key of a vehicle: its name followed by "Owned", no separator.
inline std::string owned(const std::string& vehicleName) { return vehicleName + OwnedSuffix; }

// The three calendar keys carry "_" and the calendar's instance number when that number is not 0.
inline std::string calendar(const char* key, int instanceNumber) {
    return instanceNumber == 0 ? std::string(key) : std::string(key) + "_" + std::to_string(instanceNumber);
}

} // namespace keys
