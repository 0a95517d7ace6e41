#include "frontend/CarFigures.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/CarController.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr float kStep = 0.02f;        // the game's fixed step
constexpr float kLongest = 90.f;      // seconds of flat out at most
constexpr float kSettled = 0.25f;     // km/h gained over the last kWindow seconds: topped out
constexpr float kWindow = 3.f;

CarFigures measure(const std::shared_ptr<const sk::Registry>& registry, const sk::Template& car) {
    CarFigures f;
    sk::Runtime sim(registry);
    sk::CarController* ctl = nullptr;
    const bool loaded = sim.loadSceneNow(
        [&](sk::Scene& scene, std::string&) {
            // Level ground far past where any car gets in a run, the car at rest on it.
            sk::SceneObject* ground = scene.createObject("Ground");
            ground->setLocalPosition({0.f, -0.5f, 0.f});
            ground->addComponent<sk::BoxCollider>()->size = {400.f, 1.f, 20000.f};
            if (sk::SceneObject* o = scene.instantiate(car, {0.f, 0.05f, -9000.f}, glm::quat(1.f, 0.f, 0.f, 0.f)))
                ctl = o->getComponent<sk::CarController>();
            return true;
        },
        -1);
    if (!loaded || !ctl) return f;
    f.driveType = ctl->driveType;
    ctl->StartEngine();
    for (int i = 0; i < 25; ++i) sim.frame(kStep); // settle on the springs
    float t = 0.f, best = 0.f;
    std::map<int, float> history; // speed each second
    while (t < kLongest) {
        // Flat out, straight on: the pedals as the on-screen controls would hold them.
        ctl->gasInput = 1.f;
        ctl->brakeInput = ctl->steerInput = ctl->handbrakeInput = 0.f;
        sim.frame(kStep);
        t += kStep;
        const float kmh = ctl->speed;
        best = std::max(best, kmh);
        if (f.zeroTo100 < 0.f && kmh >= 100.f) f.zeroTo100 = t;
        const int second = static_cast<int>(t);
        if (history.emplace(second, kmh).second && second >= kWindow) {
            const float before = history[second - static_cast<int>(kWindow)];
            if (kmh - before < kSettled) break;
        }
    }
    f.topSpeed = best;
    f.measured = true;
    return f;
}

} // namespace

const CarFigures& carFigures(const std::shared_ptr<const sk::Registry>& registry, const sk::Template& car) {
    static std::map<std::string, CarFigures> kept;
    if (auto it = kept.find(car.name); it != kept.end()) return it->second;
    return kept.emplace(car.name, measure(registry, car)).first->second;
}

std::string describeFigures(const CarFigures& f) {
    if (!f.measured) return "";
    static const char* const kDrive[] = {"Rear-wheel drive", "Front-wheel drive", "All-wheel drive"};
    char text[160];
    const char* drive = kDrive[f.driveType >= 0 && f.driveType <= 2 ? f.driveType : 0];
    if (f.zeroTo100 >= 0.f)
        std::snprintf(text, sizeof text, "Top speed %.0f km/h   0-100 km/h %.1f s   %s", std::round(f.topSpeed), f.zeroTo100, drive);
    else
        std::snprintf(text, sizeof text, "Top speed %.0f km/h   %s", std::round(f.topSpeed), drive);
    return text;
}
