#pragma once
// What a briefing popup says about the level it offers: the goal in the player's words and the
// time allowed. Records with missing or damaged figures give a sensible sentence all the same.
#include "gameplay/LevelRecords.h"

#include <string>

class BriefingText {
public:
    static std::string drift(const LevelDrifting* r);
    static std::string parking(const LevelParking* r);
    static std::string destruction(const DestructionCheckpoint* r);
    static std::string checkpoints(const LevelCheckpoint* r);
    // A whole, non-negative count or number of seconds as the popup shows it.
    static std::string count(float v);
};
