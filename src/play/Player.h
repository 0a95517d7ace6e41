#pragma once
// The player vehicle's trigger zones: briefings, the free-cash zone, checkpoints and parking
// spots, reset points, the two one-time cutscenes and the speed boosts. Most zones hand over to
// the gameplay controller; the boosts act on the vehicle's rigid body.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/render/Render.h"

namespace sk {
class Rigidbody;
class Collider;
} // namespace sk

class Player : public sk::Component {
public:
    static sk::Ref<Player> instance;
    // The brake-light material of this vehicle. The car's BrakeLight holds the same material
    // (its `brakeMaterial`, set by content) and tints it while braking.
    sk::MaterialRef brakeemission;

    void onCreate() override;
    void onTriggerEnter(sk::Collider& other) override;
    void onTriggerExit(sk::Collider& other) override;

    static void describe(sk::Describe<Player>& d);

private:
    sk::Sequence AddingForce();
    sk::Sequence AddForceDouble();
    sk::Sequence boost(float factor);

    sk::Ref<sk::Rigidbody> rb;
};
