#pragma once
// The car's slides (drifts), on top of the tyres. A slide starts with a handbrake pull (any
// drive) or, on rear- and all-wheel drive cars with `powerOversteer` > 0, with hard throttle and
// steering at speed. While it lasts the rear tyres hold `driftGrip` of their grip, so the tail
// swings out; throttle (at least half) keeps it going and counter-steer trims its angle. The
// angle is held near `driftMaxAngle`: past it the yaw that opens it further is damped, and the
// car's path turns towards its nose at `driftTraction` deg/s, so the car carries its speed
// through the slide (with the throttle held it loses at most `driftSpeedLoss`). A slide starts
// with a yaw kick of `driftKick` towards the steering. Past `spinAngle` the help lets go and
// the car spins; it fades too once the handbrake has been held for more than 1.5 s. Letting go
// of the throttle, or straightening up, ends the slide and the rear grip comes back.
//
// The model works on the chassis body each physics step, before the world steps: it turns the
// body's path and yaw, and gives the factor the rear tyres' grip is to be scaled by.
class btRigidBody;
class btVector3;

namespace sk {

class SlideModel {
public:
    struct Settings {
        int driveType = 0;           // 0 rear, 1 front, 2 all-wheel drive
        float driftGrip = 0.55f;
        float handbrakeGrip = 0.3f;
        float powerOversteer = 1.f;
        float driftMaxAngle = 40.f;
        float spinAngle = 80.f;
        float driftTraction = 55.f;
        float driftKick = 35.f;
        float driftSpeedLoss = 1.2f;
    };
    struct Controls {
        float gas = 0.f;       // 0..1
        float handbrake = 0.f; // 0..1
        float steer = 0.f;     // -1 left .. 1 right (clamped here)
        float kmh = 0.f;       // the body's speed
        int wheelsOnGround = 0;
    };

    void step(btRigidBody& body, const Settings& s, const Controls& c, float dt);
    void reset();

    bool sliding() const { return sliding_; }
    float angle() const { return angle_; }           // degrees between nose and path, + path to the right
    float rearGripFactor() const { return rearGrip_; }
    float handbrakeHeld() const { return handHeld_; } // s the handbrake has been held

private:
    struct Motion;
    bool updateState(btRigidBody& body, const Motion& m, const Settings& s, const Controls& c, float dt);
    void updateGrip(const Settings& s, const Controls& c, bool power, float dt);
    void holdThroughSlide(btRigidBody& body, const Motion& m, const Settings& s, const Controls& c, float dt);
    static void dampPastHeldAngle(btRigidBody& body, const btVector3& axis, float angle, const Settings& s, float help,
                                  float dt);

    bool sliding_ = false;
    float angle_ = 0.f;
    float rearGrip_ = 1.f;
    float grace_ = 0.f;      // s left in which a fresh slide counts as held
    float slideSpeed_ = 0.f; // m/s a held slide keeps at least
    float handHeld_ = 0.f;
};

} // namespace sk
