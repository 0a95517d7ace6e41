/*
 * Turns touch, scroll and mouse input into a yaw x, a pitch y and a distance, then places the
 * camera on that orbit round the target. The start sequence reads the initial angles, waits, and
 * outside the garage looks up the player; after it, onUpdate repeats the lookup while there is no
 * target. Every frame then goes through orbitStep, which tracks the touch count even when dragging
 * is off.
 */
#include "play/CameraMove.h"

#include "platform/core/EulerAngles.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"

#include <algorithm>

void CameraMove::describe(sk::Describe<CameraMove>& d) {
    d.field("target", &CameraMove::target)
        .field("distance", &CameraMove::distance)
        .field("cameraSpeed", &CameraMove::cameraSpeed)
        .field("xSpeed", &CameraMove::xSpeed)
        .field("ySpeed", &CameraMove::ySpeed)
        .field("pinchSpeed", &CameraMove::pinchSpeed)
        .field("yMinLimit", &CameraMove::yMinLimit)
        .field("yMaxLimit", &CameraMove::yMaxLimit)
        .field("minDistance", &CameraMove::minDistance)
        .field("maxDistance", &CameraMove::maxDistance)
        .field("canDrag", &CameraMove::canDrag)
        .field("isGarage", &CameraMove::isGarage)
        .field("newXValue", &CameraMove::newXValue)
        .field("yOffset", &CameraMove::yOffset)
        .field("x", &CameraMove::x)
        .field("y", &CameraMove::y)
        .field("lastDist", &CameraMove::lastDist)
        .field("curDist", &CameraMove::curDist);
}

float CameraMove::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    // One turn at most is removed: 370 becomes 10, but 800 becomes 440 and is then clamped to max.
    // The inner std::max keeps the bounds in the order std::clamp requires, so with min above max
    // the result is min.
    return std::clamp(angle, min, std::max(min, max));
}

void CameraMove::onFirstFrame() { startSequence(startSequence_()); }

sk::Sequence CameraMove::startSequence_() {
    const glm::vec3 e = sk::eulerDegrees(object().rotation());
    x = e.y;
    y = e.x;
    // Keeps physics from turning a camera that has a body, since the orbit sets its rotation.
    if (auto* body = object().getComponent<sk::Rigidbody>()) body->freezeRotation = true;
    co_await sk::wait(0.3f);
    if (!isGarage) lookForPlayer();
    // Replaces the yaw read from the scene, while the pitch read there stays until orbitStep
    // clamps it.
    x = newXValue;
    started_ = true;
}

void CameraMove::lookForPlayer() {
    if (sk::SceneObject* player = object().scene()->findWithTag("Player")) target = sk::refTo(player);
}

void CameraMove::onUpdate() {
    // On the first drive of an installation the car appears only after the loading screen:
    // until there is a car to follow, keep looking for it.
    if (started_ && !isGarage && !target) lookForPlayer();
    orbitStep(runtime().input());
}

void CameraMove::orbitStep(const sk::Input& input) {
    // A second finger coming down starts a new pinch: it is measured against its own spread a
    // frame ago, never against the end of an earlier pinch.
    const int touches = input.touchCount();
    const bool newPinch = touches >= 2 && lastTouchCount_ < 2;
    lastTouchCount_ = touches;
    sk::SceneObject* t = target.get();
    if (!canDrag || !t || !object().getComponent<sk::Camera>()) return;

    // Scaling by the current distance makes zoom proportional: an axis value of 0.1 at distance 1
    // adds 0.1, at 0.5 only 0.05.
    distance += input.axis("Mouse ScrollWheel") * distance;
    distance = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));

    if (touches == 1) {
        const sk::Touch& one = *input.touch(0);
        if (one.phase == sk::TouchPhase::Moved) {
            touch = one;
            x += one.deltaPosition.x * xSpeed * 0.02f;
            y -= one.deltaPosition.y * ySpeed * 0.02f;
        }
    }
    if (touches >= 2) {
        const sk::Touch& a = *input.touch(0);
        const sk::Touch& b = *input.touch(1);
        // Position minus delta is where each finger was a frame ago. Fingers now at 100 and 300
        // that moved -10 and +10 give a previous spread of 180, so the present 200 counts as
        // spreading.
        if (newPinch) lastDist = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        if (a.phase == sk::TouchPhase::Moved || b.phase == sk::TouchPhase::Moved) {
            curDist = glm::distance(a.position, b.position);
            // The difference of the two movements measures the pinch: -10 and +10 along one axis
            // give 20, while fingers moving together give 0 and do not zoom.
            const float amount = glm::distance(a.deltaPosition, b.deltaPosition) * pinchSpeed / 10.f;
            // Fingers spreading move the camera out; the next frame's clamp holds it in range.
            if (curDist > lastDist) distance += amount;
            else distance -= amount;
            lastDist = curDist;
        }
    }
    if (touches == 2) {
        x += input.axis("Mouse X") * xSpeed * 0.02f;
        y -= input.axis("Mouse Y") * ySpeed * 0.02f;
    }
    y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));

    const glm::quat rotation = sk::fromEulerDegrees({y, x, 0.f});
    // The camera looks along its local +z, so backing off along -z by distance keeps the target in
    // the middle of the view when yOffset is 0.
    const glm::vec3 offset = rotation * glm::vec3(0.f, 0.f, -distance);
    const glm::vec3 desired = t->position() + offset + glm::vec3(0.f, yOffset, 0.f);
    // cameraSpeed is a whole number, so the blend is either 0 or 1: from 1 upwards the camera goes
    // straight to the orbit spot, and at 0 or below only its rotation changes.
    const float follow = std::clamp(static_cast<float>(cameraSpeed), 0.f, 1.f);
    sk::SceneObject& self = object();
    self.setPose(glm::mix(self.position(), desired, follow), rotation);
}
