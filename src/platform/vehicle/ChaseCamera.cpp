#include "platform/vehicle/ChaseCamera.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <cmath>

namespace sk {

void ChaseCamera::onLateUpdate() {
    SceneObject* t = target.get();
    if (!t) {
        CarController* car = VehicleSceneManager::player();
        t = car ? car->objectPtr() : nullptr;
    }
    if (!t) return;
    glm::vec3 pos;
    glm::quat rot;
    if (PhysicsWorld* w = PhysicsWorld::find(runtime()))
        w->drawPose(*t, pos, rot);
    else {
        pos = t->position();
        rot = t->rotation();
    }
    glm::vec3 fwd = rot * glm::vec3(0.f, 0.f, 1.f);
    fwd.y = 0.f;
    if (glm::length(fwd) < 1e-3f) fwd = heading_;
    fwd = glm::normalize(fwd);

    const float dt = time().deltaTime;
    SceneObject& self = object();
    const glm::vec3 focus = pos + glm::vec3(0.f, lookHeight, 0.f);
    if (snap_ || glm::length(self.position() - pos) > snapDistance + distance + height) {
        heading_ = fwd;
        self.setPosition(pos - heading_ * distance + glm::vec3(0.f, height, 0.f));
        self.lookAt(focus);
        snap_ = false;
        return;
    }
    heading_ = glm::normalize(glm::mix(heading_, fwd, 1.f - std::exp(-rotationDamping * dt)) + glm::vec3(1e-6f, 0.f, 0.f));
    const glm::vec3 desired = pos - heading_ * distance + glm::vec3(0.f, height, 0.f);
    self.setPosition(glm::mix(self.position(), desired, 1.f - std::exp(-damping * dt)));
    self.lookAt(focus);
}

} // namespace sk
