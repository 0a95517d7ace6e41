#pragma once
// A cash pickup: pays 10 into "Cash" when the player drives through it, hides its visible part
// `chk` for 4 seconds, and turns to face the player while the player is at middle distance.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

class CashCheckpoint : public sk::Component {
public:
    sk::Ref<sk::SceneObject> chk;

    void onUpdate() override;
    void onTriggerEnter(sk::Collider& other) override;
    void ReEnable();

    static constexpr int kCash = 10;
    static constexpr float kHiddenSeconds = 4.f;

    static void describe(sk::Describe<CashCheckpoint>& d);
};

// Turns `self` so that its forward axis points at the player, when the player is further than
// 10 and nearer than 60 units. Shared by the pickups and the level labels.
void faceThePlayer(sk::SceneObject& self);
