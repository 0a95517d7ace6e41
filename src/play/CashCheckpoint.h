#pragma once
// A cash pickup: pays 10 into "Cash" when the player drives through it, hides its visible part
// `chk` for 4 seconds, and turns to face the player while the player is at middle distance.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Where the player and the sign were when the sign last turned (or found it had no need to).
struct Facing {
    const sk::SceneObject* player = nullptr;
    glm::vec3 target{0.f}, self{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    bool known = false;
};

class CashCheckpoint : public sk::Component {
public:
    sk::Ref<sk::SceneObject> chk;

    void onUpdate() override;
    void onTriggerEnter(sk::Collider& other) override;
    void ReEnable();

    static constexpr int kCash = 10;
    static constexpr float kHiddenSeconds = 4.f;

    static void describe(sk::Describe<CashCheckpoint>& d);

private:
    Facing facing_;
};

// Turns `self` so that its forward axis points at the player, when the player is further than
// 10 and nearer than 60 units; when neither moved (nor was the sign turned) since `last`, the
// answer is the one it has. Shared by the pickups and the level labels.
void faceThePlayer(sk::SceneObject& self, Facing& last);
