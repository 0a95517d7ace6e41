// Whole frames against the same Bullet world stepped directly.
//
// "Frame" cases run Runtime::frame at 50 Hz, so each frame has exactly one fixed step: input,
// the components' passes, the scheduler, the vehicle, physics and contacts, the GUI pass and the
// commit of saved data. "Bullet" cases take the very world those frames step (same bodies,
// same solver settings, static bounds not recomputed, statics asleep) and call stepSimulation on
// it alone. scripts/bench_report.sh prints the ratios.
#include "../tests/platform/physics/physics_course.h"

#include "runner/Launch.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr float kStep = 0.02f;

// --- the gameplay scene ----------------------------------------------------------------------

// The gameplay scene of the shipped content, past its start-up, with the car circling at half
// throttle (and, when asked, a destruction set placed in front of it).
struct Gameplay {
    LaunchOptions options;
    std::unique_ptr<GameSetup> setup;

    explicit Gameplay(bool destructionSet) {
        options.headless = true;
        setup = std::make_unique<GameSetup>(options, GameSetup::Purpose::Scenario);
        sk::Runtime& rt = setup->runtime();
        rt.prefs().setInt("StartLoading", 1);
        rt.prefs().setInt("Tutorial", 1);
        std::string error;
        if (!rt.loadSceneNow(2, &error)) throw std::runtime_error("gameplay scene: " + error);
        drive();
        for (int i = 0; i < 10; ++i) rt.frame(kStep);
        if (destructionSet) placeDestructionSet();
        for (int i = 0; i < 50; ++i) frame();
    }
    sk::Runtime& rt() { return setup->runtime(); }
    void drive() {
        rt().input().driving = sk::DrivingInput{0.5f, 0.f, 0.6f, 0.f};
    }
    void frame(float dt = kStep) {
        drive();
        rt().frame(dt);
    }
    void placeDestructionSet() {
        std::string error;
        sk::TemplateRef set = rt().templateLoader ? rt().templateLoader("DestructionSet1", error) : nullptr;
        sk::SceneObject* car = rt().scene().findWithTag("Player");
        if (!set || !car) throw std::runtime_error("no destruction set or no car: " + error);
        rt().scene().instantiate(*set, car->position() + car->forward() * 12.f, car->rotation());
    }
    btDiscreteDynamicsWorld& bullet() { return sk::PhysicsWorld::of(rt()).impl().world; }
};

void BM_GameplayFrame(benchmark::State& state) {
    Gameplay g(state.range(0) != 0);
    for (auto _ : state) g.frame();
}
BENCHMARK(BM_GameplayFrame)->Arg(0)->Arg(1)->ArgName("destruction");

void BM_GameplayBullet(benchmark::State& state) {
    Gameplay g(state.range(0) != 0);
    btDiscreteDynamicsWorld& world = g.bullet();
    for (auto _ : state) world.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_GameplayBullet)->Arg(0)->Arg(1)->ArgName("destruction");

// Five minutes of play at the scenario runner's 60 frames a second, scene load excluded; the
// counter is game seconds per wall second.
void BM_FiveMinuteDrive(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Gameplay g(state.range(0) != 0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 300 * 60; ++i) g.frame(1.f / 60.f);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["realtime_factor"] = 300.0 / wall;
        state.PauseTiming(); // the scene's unload is not part of the drive either
        g.setup.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiveMinuteDrive)->Arg(0)->Arg(1)->ArgName("destruction")->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the test course with N static boxes ------------------------------------------------------

glm::vec3 boxAt(int i) {
    return {-150.f + 10.f * static_cast<float>(i % 30), 0.5f, 200.f + 10.f * static_cast<float>(i / 30)};
}

struct BoxCourse {
    course::Course c;
    explicit BoxCourse(int boxes) {
        for (int i = 0; i < boxes; ++i) course::box(c.rt.scene(), "Crate", boxAt(i), {1.f, 1.f, 1.f});
        c.hold(0.6f, 0.6f); // circles near the start
        c.run(3.f);
    }
};

void BM_CourseFrame(benchmark::State& state) {
    BoxCourse b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.c.hold(0.6f, 0.6f);
        b.c.rt.frame(kStep);
    }
}
BENCHMARK(BM_CourseFrame)->Arg(0)->Arg(300)->Arg(1000)->Arg(3000)->ArgName("boxes");

void BM_CourseBullet(benchmark::State& state) {
    BoxCourse b(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = b.c.physics().impl().world;
    for (auto _ : state) world.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_CourseBullet)->Arg(0)->Arg(300)->Arg(1000)->Arg(3000)->ArgName("boxes");

} // namespace
