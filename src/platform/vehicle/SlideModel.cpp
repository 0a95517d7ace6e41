#include "platform/vehicle/SlideModel.h"

#include "platform/physics/BulletIncludes.h"

#include <algorithm>
#include <cmath>

namespace sk {

// The body's motion as the slide sees it: its path in the car's plane against the nose.
struct SlideModel::Motion {
    btVector3 side, up, nose, vel, flat;
    float fwd = 0.f, planar = 0.f, angle = 0.f; // angle: |slide angle|, degrees
    bool grounded = false;
};

void SlideModel::reset() {
    sliding_ = false;
    angle_ = 0.f;
    rearGrip_ = 1.f;
    grace_ = 0.f;
    handHeld_ = 0.f;
}

void SlideModel::step(btRigidBody& body, const Settings& s, const Controls& c, float dt) {
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    Motion m;
    m.side = basis.getColumn(0);
    m.up = basis.getColumn(1);
    m.nose = basis.getColumn(2);
    m.vel = body.getLinearVelocity();
    m.flat = m.vel - m.up * m.up.dot(m.vel);
    m.fwd = m.flat.dot(m.nose);
    const float lat = m.flat.dot(m.side);
    m.planar = m.flat.length();
    angle_ = m.planar > 2.f ? glm::degrees(std::atan2(lat, m.fwd)) : 0.f;
    m.angle = std::abs(angle_);
    m.grounded = c.wheelsOnGround >= 3 && m.up.y() > 0.5f;
    handHeld_ = c.handbrake > 0.1f ? handHeld_ + dt : 0.f;

    const bool power = updateState(body, m, s, c, dt);
    updateGrip(s, c, power, dt);
    if (!sliding_ || !m.grounded || m.planar < 3.f || m.angle > 90.f) return;
    holdThroughSlide(body, m, s, c, dt);
}

// Starts, re-arms and ends the slide; true while the power is what breaks the rear loose.
bool SlideModel::updateState(btRigidBody& body, const Motion& m, const Settings& s, const Controls& c, float dt) {
    const float steer = std::abs(std::clamp(c.steer, -1.f, 1.f));
    const bool pull = c.handbrake > 0.1f && c.kmh > 20.f && m.grounded;
    const bool power = s.driveType != 1 && s.powerOversteer > 0.f && c.gas > 0.7f && steer > 0.5f && c.kmh > 35.f &&
                       m.fwd > 0.f && m.grounded;
    if (pull || power) {
        if (!sliding_) {
            slideSpeed_ = m.planar;
            // The kick that swings the tail out at once, towards the steering.
            if (steer > 0.3f)
                body.setAngularVelocity(body.getAngularVelocity() +
                                        m.up * (glm::radians(std::max(s.driftKick, 0.f)) * std::clamp(c.steer, -1.f, 1.f)));
        }
        sliding_ = true;
        grace_ = 0.5f;
    } else {
        grace_ = std::max(grace_ - dt, 0.f);
    }
    if (sliding_) {
        const bool held = c.gas >= 0.5f && c.kmh > 15.f && m.angle > 3.f;
        if (m.angle > s.spinAngle || m.fwd <= 0.f || (!held && grace_ <= 0.f)) sliding_ = false;
    }
    return power;
}

// The rear grip: lost quickly, regained over about half a second.
void SlideModel::updateGrip(const Settings& s, const Controls& c, bool power, float dt) {
    const float slideGrip = std::clamp(s.driftGrip, 0.05f, 1.f);
    float target = sliding_ ? slideGrip : 1.f;
    // Wheelspin on the driven rear axle: below the slide's grip while the power stays on.
    if (power) target = std::min(target, slideGrip * (1.f - 0.35f * std::clamp(s.powerOversteer, 0.f, 2.f)));
    if (c.handbrake > 0.f) target = std::min(target, 1.f + (std::clamp(s.handbrakeGrip, 0.05f, 1.f) - 1.f) * c.handbrake);
    const float rate = target < rearGrip_ ? 12.f : 3.f;
    rearGrip_ += (target - rearGrip_) * (1.f - std::exp(-rate * dt));
}

// The help through a slide: the path turns towards the nose, the speed is carried, and past the
// held angle the yaw that opens it is damped.
void SlideModel::holdThroughSlide(btRigidBody& body, const Motion& m, const Settings& s, const Controls& c, float dt) {
    // The help fades once the handbrake has been held past a turn's worth (1.5 s): held on,
    // the car spins.
    const float help = 1.f - std::clamp(c.handbrake, 0.f, 1.f) * std::clamp((handHeld_ - 1.5f) / 0.5f, 0.f, 1.f);
    btVector3 axis = m.flat.cross(m.nose); // turning about it moves the path towards the nose
    if (axis.length2() < 1e-8f) return;
    axis.normalize();
    const float turn =
        std::min(glm::radians(m.angle), glm::radians(std::max(s.driftTraction, 0.f)) * dt * (0.5f + 0.5f * c.gas) * help);
    btVector3 path = m.flat.rotate(axis, turn);
    // With the throttle held the slide keeps its speed, but for a slow bleed.
    if (c.gas >= 0.5f) {
        slideSpeed_ = std::max(slideSpeed_ - std::max(s.driftSpeedLoss, 0.f) * dt, 0.f);
        if (m.planar < slideSpeed_) path *= 1.f + (slideSpeed_ / m.planar - 1.f) * help;
        slideSpeed_ = std::max(slideSpeed_, std::min(m.planar, slideSpeed_ + 2.f * dt));
    } else {
        slideSpeed_ = std::min(slideSpeed_, m.planar);
    }
    body.setLinearVelocity(path + m.up * m.up.dot(m.vel));
    if (m.angle > s.driftMaxAngle) dampPastHeldAngle(body, axis, m.angle, s, help, dt);
}

// Past the held angle: damps the yaw that opens it and nudges the nose back.
void SlideModel::dampPastHeldAngle(btRigidBody& body, const btVector3& axis, float angle, const Settings& s, float help,
                                   float dt) {
    const float over = std::clamp((angle - s.driftMaxAngle) / std::max(s.spinAngle - s.driftMaxAngle, 1.f), 0.f, 1.f);
    btVector3 w = body.getAngularVelocity();
    const float closing = w.dot(-axis); // + turns the nose towards the path
    float change = 0.f;
    if (closing < 0.f) change -= closing * std::min(1.f, dt * 14.f * (0.4f + over) * help);
    change += glm::radians(150.f) * over * dt * help;
    w += -axis * change;
    body.setAngularVelocity(w);
}

} // namespace sk
