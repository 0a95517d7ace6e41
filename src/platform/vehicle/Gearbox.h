#pragma once
// The car's gearbox and rev counter: the speed range split evenly over the forward gears, the
// revs climbing through each gear from idle to the red line, reverse below zero. Throttle lifts
// the revs a little on the ground (the clutch slips) and a lot in the air (the wheels spin
// free). A stopped engine reads 0 revs and leaves the gear where it was.
namespace sk {

class Gearbox {
public:
    struct Settings {
        int gears = 5;
        float maxSpeed = 190.f;       // km/h at the top of the last gear
        float maxReverseSpeed = 35.f; // km/h at the top of reverse
        float idleRPM = 900.f;
        float maxRPM = 7000.f;
    };
    struct Reading {
        bool engineRunning = false;
        float speed = 0.f;        // km/h
        float forwardSpeed = 0.f; // m/s along the car, negative when reversing
        float throttle = 0.f;     // 0..1
        bool grounded = true;     // every wheel on the ground
    };

    // One physics step: picks the gear and moves the revs a quarter of the way to their target.
    void step(const Settings& s, const Reading& r);

    int gear() const { return gear_; } // 1.. forward, -1 reverse
    float rpm() const { return rpm_; }

private:
    int gear_ = 1;
    float rpm_ = 0.f;
};

} // namespace sk
