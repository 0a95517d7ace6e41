#pragma once
// A challenge card of the mode screen: shows which level of its kind the card starts ("LEVEL 2
// OF 5"), read from the kind's saved level key each time the card is shown. A saved index out
// of range reads as the nearest level, as the drive itself reads it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <string>

class ChallengeCard : public sk::Component {
public:
    std::string levelKey;  // the kind's saved level index, 0 for the first level
    int levels = 5;        // how many levels the kind has
    sk::Ref<sk::Text> levelText;

    void onEnable() override;

    static void describe(sk::Describe<ChallengeCard>& d);
};

// "LEVEL 2 OF 5" for the saved index 1 of 5 levels.
std::string challengeLevelCaption(int savedIndex, int levels);
