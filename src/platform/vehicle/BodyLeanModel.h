#pragma once
// How far a car's visible body leans on its springs: it rolls out of a corner, squats under
// throttle and dives under braking, by the car's acceleration in its own frame. The lean
// follows a damped spring (it settles in about half a second, with a small overshoot), so a
// sudden kick shows as a sway, and it never passes `maxRoll` / `maxPitch`.
//
// Angles are about the car's own axes: `roll` about its forward axis (positive: the left side
// down, as in a right-hand corner), `pitch` about its right axis (positive: the nose down, as
// under braking).
namespace sk {

class BodyLeanModel {
public:
    struct Settings {
        float rollPerG = 4.f;    // degrees of roll per g of sideways acceleration
        float pitchPerG = 3.f;   // degrees of pitch per g of acceleration along the car
        float maxRoll = 4.f;     // degrees
        float maxPitch = 3.f;    // degrees
        float frequency = 1.6f;  // Hz of the body's sway
        float damping = 0.6f;    // of the sway, 1 for none past the target
    };
    // One step of `dt` seconds with the car's acceleration in its own frame (m/s^2): sideways
    // (+ towards its right) and along it (+ forwards).
    void step(const Settings& s, float dt, float sideways, float forwards);
    void reset();

    float roll() const { return roll_; }
    float pitch() const { return pitch_; }

private:
    float roll_ = 0.f, pitch_ = 0.f;        // degrees
    float rollRate_ = 0.f, pitchRate_ = 0.f; // degrees per second
};

} // namespace sk
