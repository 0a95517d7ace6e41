#pragma once
// The on-screen driving controls. Every way the player drives (keyboard, gamepad, touch
// buttons, the scenario commands hold and release) writes Runtime::input().driving; this
// component alone hands it to the active player vehicle, so while the object carrying it is
// inactive the car gets no input at all. The static control mode says which on-screen scheme
// the phone shows (the desktop and scenarios drive through the same input either way).
#include "platform/core/Component.h"

namespace sk {

class CarController;

class MobileControls : public Component {
public:
    enum ControlMode { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };
    static int controlMode;
    static void setControlMode(int mode); // values outside the enum leave the mode unchanged

    void onFixedUpdate() override { feed(); }
    void onUpdate() override { feed(); }
    void onDisable() override;

private:
    void feed();
};

} // namespace sk
