#pragma once
// The rev counter of the HUD: copies the vehicle package's dashboard needle into the game's own
// needle `RpmNeedle`, which rests at `minR` degrees and sweeps clockwise through 2 * |minR|
// degrees while the dashboard's needle sweeps 180.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {
class CarDashboard;
class SceneObject;
} // namespace sk

class CustomRpm : public sk::Component {
public:
    sk::Ref<sk::SceneObject> RpmNeedle;
    float minR = 0.f;
    float totaldiff = 0.f;
    float divf = 0.f;
    float rotation = 0.f;
    sk::Ref<sk::CarDashboard> dashboard;

    void onFirstFrame() override;
    void onUpdate() override;

    // How far below zero the dashboard needle has turned, in degrees, from its z euler angle
    // (0..360): a needle at rest reads 0, not a full turn.
    static float turnedBelowZero(float z);
    // The game needle's z angle for a dashboard needle at z, with divf as set on the first frame.
    static float needleAngle(float z, float minR, float divf);

    static void describe(sk::Describe<CustomRpm>& d);

private:
    struct Copied {
        glm::quat source{1.f, 0.f, 0.f, 0.f}, needle{1.f, 0.f, 0.f, 0.f};
        float minR = 0.f, divf = 0.f, rotation = 0.f;
        bool known = false;
    } copied_;
};
