#pragma once
// An object that vanishes `DestroyAfter` seconds after the player's car hits it.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class ObjectOff : public sk::Component {
public:
    float DestroyAfter = 0.f;

    void onCollisionEnter(const sk::Collision& collision) override;
    void _Destroy();

    static void describe(sk::Describe<ObjectOff>& d);
};
