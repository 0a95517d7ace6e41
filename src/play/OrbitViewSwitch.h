#pragma once
// The camera button of the gameplay scene: switches between the chase camera and the orbit
// camera round the car. The orbit camera's object stays active all along (so it finds the car
// as soon as there is one); switching turns its Camera on or off and lets it take drags only
// while it is shown. Its camera's depth puts it above the chase camera and below the cutscenes.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

class CameraMove;

class OrbitViewSwitch : public sk::Component {
public:
    sk::Ref<CameraMove> orbitCamera;
    bool orbitView = false; // state: the orbit camera is the one shown

    void onFirstFrame() override { SetOrbitView(orbitView); }
    void SwitchView() { SetOrbitView(!orbitView); }
    void SetOrbitView(bool on);

    static void describe(sk::Describe<OrbitViewSwitch>& d);
};
