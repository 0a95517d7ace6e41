// Whole frames against Bullet's own step of the same world in the same state.
//
// "Frame" cases run Runtime::frame at 50 Hz, so each frame has exactly one fixed step: input,
// the components' passes, the scheduler, the vehicle, physics and contacts, the GUI pass and the
// commit of saved data. They also time Bullet's stepSimulation inside those very frames
// (counter bullet_in_frame). Every case times only the frame or the step itself (manual time),
// not the bench's own book-keeping between them. "Bullet" cases take the same scene and step only its physics
// system (the car controller's two step hooks, so the car gets the same forces; the scene's
// sync and contacts), and time only Bullet's stepSimulation inside it; what they leave out is
// the components' passes, the engine core and the controller's reading of the input (the car
// keeps the inputs of its last frame, which are the bench's constant ones).
//
// Both sides keep their car in a known state and print it: mean speed (kmh), the share of
// samples with the car's body touching a solid (contact), and the range it drove over (x_min ..
// z_max). "moving" circles at half throttle from a spawn 9 m west of the middle street's centre
// line and is put back there every 30 s of play, so its circle (about 23 m across) stays clear of
// the buildings on both sides; "wall" starts on the same street
// facing the buildings' side and holds full throttle against the wall (it stays there). A bench whose car is not
// in its state fails; scripts/bench_report.sh also fails when the two sides of a ratio part.
//
// Under callgrind (scripts/bench_report.sh runs it so, with collection off at the start), the
// gameplay cases count instructions only inside what they time and dump them once per case, the
// dump named after the case and its iterations; SKIDLINE_BENCH_ITERATIONS fixes their iterations,
// so that both sides of a ratio drive the same steps.
#include "../tests/platform/physics/physics_course.h"

#include "runner/Launch.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <time.h>

namespace {

constexpr float kStep = 0.02f;
constexpr int kRespawnSteps = 1500; // 30 s of play at 50 steps a second
using Clock = std::chrono::steady_clock;

enum class Drive { Moving, Wall };

// Ends a case's callgrind count: "bench <case> iterations <n>".
void dumpCount(const std::string& name, benchmark::State& state) {
    const std::string what = "bench " + name + " iterations " + std::to_string(state.iterations());
    CALLGRIND_DUMP_STATS_AT(what.c_str());
    (void)what;
}

// SKIDLINE_BENCH_ITERATIONS=N runs each gameplay case once, N iterations.
void fixedIterations(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("SKIDLINE_BENCH_ITERATIONS"); n && std::atoi(n) > 0) b->Iterations(std::atoi(n));
}

// Bullet's own step, timed inside whatever runs it.
struct BulletClock {
    Clock::time_point started;
    double seconds = 0.0;
    bool counted = false; // the step is what the case times: callgrind counts it
    static void around(void* self, bool before) {
        auto& c = *static_cast<BulletClock*>(self);
        if (before) {
            if (c.counted) CALLGRIND_TOGGLE_COLLECT;
            c.started = Clock::now();
        } else {
            c.seconds += std::chrono::duration<double>(Clock::now() - c.started).count();
            if (c.counted) CALLGRIND_TOGGLE_COLLECT;
        }
    }
    void attach(sk::PhysicsWorld& world) {
        world.impl().aroundBulletStep = &BulletClock::around;
        world.impl().aroundBulletStepContext = this;
    }
};

// What the car did: sampled every few steps, the same on both sides of a ratio.
struct DriveRecord {
    double kmh = 0.0;
    int samples = 0, touching = 0;
    float x0 = std::numeric_limits<float>::max(), x1 = -std::numeric_limits<float>::max();
    float z0 = x0, z1 = x1;

    void sample(btRigidBody& chassis, btCollisionDispatcher& dispatcher) {
        const btVector3 v = chassis.getLinearVelocity();
        const btVector3 p = chassis.getWorldTransform().getOrigin();
        kmh += std::sqrt(v.x() * v.x() + v.z() * v.z()) * 3.6;
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
        z0 = std::min(z0, p.z()), z1 = std::max(z1, p.z());
        ++samples;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0() != &chassis && m->getBody1() != &chassis) continue;
            const btCollisionObject* other = m->getBody0() == &chassis ? m->getBody1() : m->getBody0();
            if (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue;
            for (int k = 0; k < m->getNumContacts(); ++k)
                if (m->getContactPoint(k).getDistance() < 0.05f) {
                    ++touching;
                    return;
                }
        }
    }
    double meanKmh() const { return samples ? kmh / samples : 0.0; }
    double contact() const { return samples ? static_cast<double>(touching) / samples : 0.0; }

    // Prints the state as counters; fails the bench when the car was not in the state asked for.
    void report(benchmark::State& state, Drive drive) const {
        state.counters["kmh"] = meanKmh();
        state.counters["contact"] = contact();
        state.counters["x_min"] = x0;
        state.counters["x_max"] = x1;
        state.counters["z_min"] = z0;
        state.counters["z_max"] = z1;
        if (samples < 100) return; // the library's first probes (under 10 s of play) say nothing yet
        const bool ok = drive == Drive::Moving ? contact() < 0.01 && meanKmh() > 20.0 : contact() > 0.9 && meanKmh() < 10.0;
        if (!ok)
            state.SkipWithError(("the car was not " + std::string(drive == Drive::Moving ? "moving on open road" : "against the wall") +
                                 ": " + std::to_string(meanKmh()) + " km/h, contact " + std::to_string(contact()))
                                    .c_str());
    }
};

// --- the gameplay scene ----------------------------------------------------------------------

// The gameplay scene of the shipped content past its start-up, the car in the state asked for,
// and when asked a field of dynamic boxes at rest on the plaza (asleep by the time timing starts).
struct Gameplay {
    LaunchOptions options;
    std::unique_ptr<GameSetup> setup;
    Drive drive;
    glm::vec3 spawn{0.f, 0.6f, -150.f};
    glm::quat heading{1.f, 0.f, 0.f, 0.f};
    btRigidBody* chassis = nullptr;
    int steps = 0;
    DriveRecord record;

    Gameplay(Drive d, int boxes) : drive(d) {
        options.headless = true;
        setup = std::make_unique<GameSetup>(options, GameSetup::Purpose::Scenario);
        sk::Runtime& r = rt();
        r.prefs().setInt("StartLoading", 1);
        r.prefs().setInt("Tutorial", 1);
        std::string error;
        if (!r.loadSceneNow(2, &error)) throw std::runtime_error("gameplay scene: " + error);
        for (int i = 0; i < 10; ++i) frame();
        sk::SceneObject* car = r.scene().findWithTag("Player");
        if (!car || !car->getComponent<sk::Rigidbody>()) throw std::runtime_error("no player car");
        // The wall case turns a quarter to face the block east of the street, 20 m away.
        if (drive == Drive::Wall) heading = glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f));
        else spawn.x = -9.f;
        chassis = sk::bulletBodyOf(physics(), *car->getComponent<sk::Rigidbody>());
        for (int i = 0; i < boxes; ++i) {
            sk::SceneObject* b = course::box(r.scene(), "Crate", {130.f + 3.f * static_cast<float>(i % 14), 0.5f,
                                                                  130.f + 3.f * static_cast<float>(i / 14)}, {1.f, 1.f, 1.f});
            b->addComponent<sk::Rigidbody>();
        }
        respawn();
        for (int i = 0; i < 250; ++i) frame(); // the boxes come to rest and fall asleep
        respawn();
        for (int i = 0; i < 250; ++i) frame(); // up to speed, or at the wall
        record = {};
    }
    sk::Runtime& rt() { return setup->runtime(); }
    sk::PhysicsWorld& physics() { return sk::PhysicsWorld::of(rt()); }
    void hold() {
        rt().input().driving = drive == Drive::Moving ? sk::DrivingInput{0.5f, 0.f, 0.6f, 0.f} : sk::DrivingInput{1.f, 0.f, 0.f, 0.f};
    }
    void respawn() {
        if (!rt().teleportPlayer || !rt().teleportPlayer(spawn, heading)) throw std::runtime_error("the car cannot be put back");
        steps = 0;
    }
    // Book-keeping after each step, the same on both sides.
    void afterStep() {
        if (++steps % 5 == 0 && chassis) record.sample(*chassis, physics().impl().dispatcher);
        if (drive == Drive::Moving && steps >= kRespawnSteps) respawn();
    }
    // One frame; returns its own time, without the book-keeping. A counted frame is also what
    // callgrind counts.
    double frame(float dt = kStep, bool counted = false) {
        hold();
        const auto before = physics().stepCount();
        const auto start = Clock::now();
        if (counted) CALLGRIND_TOGGLE_COLLECT;
        rt().frame(dt);
        if (counted) CALLGRIND_TOGGLE_COLLECT;
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (physics().stepCount() != before) afterStep();
        return took;
    }
    void physicsStep() {
        physics().fixedStep(kStep);
        afterStep();
    }
};

Drive driveOf(const benchmark::State& state) { return state.range(0) == 0 ? Drive::Moving : Drive::Wall; }

void BM_GameplayFrame(benchmark::State& state) {
    Gameplay g(driveOf(state), static_cast<int>(state.range(1)));
    BulletClock bullet;
    bullet.attach(g.physics());
    for (auto _ : state) state.SetIterationTime(g.frame(kStep, true));
    dumpCount("BM_GameplayFrame/wall:" + std::to_string(state.range(0)) + "/boxes:" + std::to_string(state.range(1)), state);
    state.counters["bullet_in_frame"] = benchmark::Counter(bullet.seconds, benchmark::Counter::kAvgIterations);
    state.counters["asleep"] = g.physics().impl().sleeping;
    g.record.report(state, g.drive);
}
BENCHMARK(BM_GameplayFrame)->ArgsProduct({{0, 1}, {0}})->Args({0, 200})->ArgNames({"wall", "boxes"})->UseManualTime()->Apply(fixedIterations);

void BM_GameplayBullet(benchmark::State& state) {
    Gameplay g(driveOf(state), 0);
    BulletClock bullet;
    bullet.counted = true;
    bullet.attach(g.physics());
    for (auto _ : state) {
        const double before = bullet.seconds;
        g.physicsStep();
        state.SetIterationTime(bullet.seconds - before);
    }
    dumpCount("BM_GameplayBullet/wall:" + std::to_string(state.range(0)) + "/boxes:0", state);
    g.record.report(state, g.drive);
}
BENCHMARK(BM_GameplayBullet)->Args({0, 0})->Args({1, 0})->ArgNames({"wall", "boxes"})->UseManualTime()->Apply(fixedIterations);

// The processor time of this thread so far.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Five minutes of play at the scenario runner's 60 frames a second, scene load excluded, the car
// moving (put back at its spawn every 30 s); the counters are game seconds per wall second and
// per second of this thread's processor time.
void BM_FiveMinuteDrive(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Gameplay g(Drive::Moving, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        for (int i = 0; i < 300 * 60; ++i) g.frame(1.f / 60.f);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["realtime_factor"] = 300.0 / wall;
        // On a busy machine the wall clock also counts the time other work had the core.
        state.counters["realtime_factor_cpu"] = 300.0 / (threadCpuSeconds() - cpuStart);
        state.PauseTiming(); // the scene's unload is not part of the drive either
        g.record.report(state, Drive::Moving);
        g.setup.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiveMinuteDrive)->Arg(0)->Arg(200)->ArgName("boxes")->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the test course with N static boxes ------------------------------------------------------

glm::vec3 boxAt(int i) {
    return {-150.f + 10.f * static_cast<float>(i % 30), 0.5f, 200.f + 10.f * static_cast<float>(i / 30)};
}

// The car circles near the start and is put back there every 10 s, so it stays on the course's
// ground (left alone it widens its circle and drives off the edge).
struct BoxCourse {
    course::Course c;
    DriveRecord record;
    int steps = 0;
    btRigidBody* chassis = nullptr;
    explicit BoxCourse(int boxes) {
        for (int i = 0; i < boxes; ++i) course::box(c.rt.scene(), "Crate", boxAt(i), {1.f, 1.f, 1.f});
        c.hold(0.6f, 0.6f);
        c.run(3.f);
        chassis = sk::bulletBodyOf(c.physics(), *c.rb);
        c.place({0.f, 0.05f, 0.f});
    }
    void afterStep() {
        if (++steps % 5 == 0 && chassis) record.sample(*chassis, c.physics().impl().dispatcher);
        if (steps % 500 == 0) c.place({0.f, 0.05f, 0.f});
    }
};

void BM_CourseFrame(benchmark::State& state) {
    BoxCourse b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.c.hold(0.6f, 0.6f);
        const auto start = Clock::now();
        b.c.rt.frame(kStep);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        b.afterStep();
    }
    b.record.report(state, Drive::Moving);
}
BENCHMARK(BM_CourseFrame)->Arg(0)->Arg(300)->Arg(1000)->Arg(3000)->ArgName("boxes")->UseManualTime();

void BM_CourseBullet(benchmark::State& state) {
    BoxCourse b(static_cast<int>(state.range(0)));
    BulletClock bullet;
    bullet.attach(b.c.physics());
    for (auto _ : state) {
        const double before = bullet.seconds;
        b.c.physics().fixedStep(kStep);
        state.SetIterationTime(bullet.seconds - before);
        b.afterStep();
    }
    b.record.report(state, Drive::Moving);
}
BENCHMARK(BM_CourseBullet)->Arg(0)->Arg(300)->Arg(1000)->Arg(3000)->ArgName("boxes")->UseManualTime();

} // namespace
