#pragma once
// One of the player cars (its template, as content) on the test course in place of the test car,
// stepped at a fixed 50 Hz, with held inputs.
#include "runner/AllTypes.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace carcourse {

inline constexpr int kCars = 7;
inline constexpr float kStep = 0.02f;

inline float yawDegrees(const sk::SceneObject& o) {
    const glm::vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

inline float wrap(float deg) {
    while (deg > 180.f) deg -= 360.f;
    while (deg < -180.f) deg += 360.f;
    return deg;
}

// The test course with one of the player cars in place of the test car.
struct CarOnCourse {
    sk::Runtime rt{buildGameRegistry()};
    std::unique_ptr<sk::ContentLoader> loader;
    sk::SceneObject* car = nullptr;
    sk::CarController* ctl = nullptr;
    std::string error;

    explicit CarOnCourse(int index) {
        loader = std::make_unique<sk::ContentLoader>(rt, SKIDLINE_ASSETS_DIR);
        loader->install();
        std::ifstream in(std::string(SKIDLINE_ASSETS_DIR) + "/scenes/testcourse.json");
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        const std::string from = "\"TestCar\"";
        const auto at = text.find(from);
        if (at == std::string::npos) {
            error = "the test course names no TestCar";
            return;
        }
        text.replace(at, from.size(), "\"PlayerCar" + std::to_string(index) + "\"");
        if (!rt.loadSceneNow([&](sk::Scene& s, std::string& err) { return loader->loadSceneText(text, "course", s, err); },
                             -1, &error))
            return;
        car = rt.scene().find("/Car");
        ctl = car ? car->getComponent<sk::CarController>() : nullptr;
        if (ctl) ctl->StartEngine();
        run(0.5f);
    }
    void run(float seconds) {
        const int n = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < n; ++i) rt.frame(kStep);
    }
    // Runs `frames` steps and returns the largest slide angle met, in degrees.
    float maxSlideAngleOver(int frames) {
        float most = 0.f;
        for (int i = 0; i < frames; ++i) {
            rt.frame(kStep);
            most = std::max(most, std::abs(ctl->slideAngle));
        }
        return most;
    }
    void hold(float throttle, float steer = 0.f, float brake = 0.f, float handbrake = 0.f) {
        rt.input().driving = sk::DrivingInput{throttle, brake, steer, handbrake};
    }
    void place(glm::vec3 at) {
        rt.teleportPlayer(at, glm::quat(1.f, 0.f, 0.f, 0.f));
        run(0.5f);
    }
    // Open ground past the ramp, wall, trigger and pad lanes, for the turns.
    void toOpenGround() { place({0.f, 0.05f, 300.f}); }
    float accelerateTo(float kmh, float limit = 30.f) {
        hold(1.f);
        float t = 0.f;
        while (ctl->speed < kmh && t < limit) {
            rt.frame(kStep);
            t += kStep;
        }
        return t;
    }
};


} // namespace carcourse
