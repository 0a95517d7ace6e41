#pragma once
// An orbit camera round a target: one finger drags it round, a pinch (or the scroll wheel)
// moves it in and out, and a two-finger hold turns it by the mouse axes. In the gameplay scene
// it orbits the player's car, found by its "Player" tag; in the garage (`isGarage`) it keeps the
// target set in the editor. It works only while `canDrag` is true and holds its pose otherwise.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>

namespace sk {
class SceneObject;
}

class CameraMove : public sk::Component {
public:
    sk::Ref<sk::SceneObject> target;
    float distance = 1.5f;
    int cameraSpeed = 5;
    float xSpeed = 175.f;
    float ySpeed = 75.f;
    float pinchSpeed = 0.f;
    int yMinLimit = 10;
    int yMaxLimit = 80;
    float minDistance = 0.5f;
    float maxDistance = 1.5f;
    bool canDrag = false;
    bool isGarage = false;
    float newXValue = -15.f;
    float yOffset = 0.f;

    void onFirstFrame() override;
    void onUpdate() override;

    // The orbit step of one frame, on the input given.
    void orbitStep(const sk::Input& input);

    // Brings an angle in degrees past a full turn back by one turn, then clamps it.
    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return x; }
    float pitch() const { return y; }
    float pinchSpread() const { return lastDist; }

    static void describe(sk::Describe<CameraMove>& d);

private:
    sk::Sequence startSequence_();
    void lookForPlayer();

    float lastDist = 0.f;
    float curDist = 0.f;
    float x = 0.f;
    float y = 0.f;
    sk::Touch touch;
    bool started_ = false;  // the start sequence has found (or given up waiting for) its target
    int lastTouchCount_ = 0;
};
