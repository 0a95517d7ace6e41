/*
 * Both the first frame and the button end in `SetOrbitView`, which keeps the flag, the dragging
 * and the Camera in step.
 */
#include "play/OrbitViewSwitch.h"

#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"
#include "play/CameraMove.h"

void OrbitViewSwitch::describe(sk::Describe<OrbitViewSwitch>& d) {
    d.field("orbitCamera", &OrbitViewSwitch::orbitCamera)
        .field("orbitView", &OrbitViewSwitch::orbitView)
        .method("SwitchView", &OrbitViewSwitch::SwitchView)
        .method("SetOrbitView", &OrbitViewSwitch::SetOrbitView);
}

void OrbitViewSwitch::SetOrbitView(bool on) {
    orbitView = on;
    CameraMove* orbit = orbitCamera.get();
    // The choice is stored before this exit, so `SwitchView` still alternates when no orbit camera
    // is set.
    if (!orbit) return;
    orbit->canDrag = on;
    if (auto* camera = orbit->object().getComponent<sk::Camera>()) camera->setEnabled(on);
}
