#pragma once
// Whether the car is through a jump: an airborne stretch (no wheel on the ground) counts only
// when it took off from the ground with the body clear of walls for the last half second. A car
// thrown up by a wall, or tipping off a kerb on two wheels, flies in no stretch; landing ends
// one.
namespace sk {

class AirborneStretch {
public:
    static constexpr float kWallMemory = 0.5f; // s a wall contact keeps a take-off from counting

    // One physics step: `anyWheelGrounded` from this step's wheel rays, `touchingWall` whether
    // the body touches a steep solid now.
    void step(float dt, bool anyWheelGrounded, bool touchingWall);
    void reset();

    bool active() const { return active_; }
    bool airborne() const { return airborne_; }

private:
    bool active_ = false;
    bool airborne_ = false; // no wheel on the ground at the latest step
    float wallTimer_ = 0.f; // s left of the latest wall contact's memory
};

} // namespace sk
