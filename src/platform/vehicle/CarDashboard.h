#pragma once
// The dashboard of the vehicle package: a rev needle that turns with the engine revs. At rest
// (0 rpm) the needle sits at `minNeedleAngle`; at maxRPM it has turned clockwise (negative
// rotation about its local z) to `maxNeedleAngle`. `speedText`, when set, shows the car's speed
// in whole kilometres per hour.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sk {

class CarController;
class SceneObject;
class Text;

class CarDashboard : public Component {
public:
    Ref<SceneObject> RPMNeedle;
    Ref<CarController> car;       // empty: the active player vehicle
    float minNeedleAngle = 0.f;   // degrees turned at 0 rpm
    float maxNeedleAngle = 240.f; // degrees turned at the car's maxRPM
    Ref<Text> speedText;

    float needleAngle() const { return needleAngle_; } // degrees turned now

    void onLateUpdate() override;

private:
    float needleAngle_ = 0.f;
};

} // namespace sk
