#include "platform/core/Runtime.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

#include <algorithm>

namespace sk {

namespace {
constexpr float kMaxFrameDelta = 1.f / 3.f; // a stalled frame never runs away with the physics
constexpr int kMaxFixedStepsPerFrame = 16;
} // namespace

Runtime::Runtime(std::shared_ptr<const Registry> registry)
    : registry_(registry ? std::move(registry) : std::make_shared<const Registry>()),
      scene_(std::make_unique<Scene>(*this)), prefs_(PreferenceStore::openInMemory()) {}

Runtime::~Runtime() {
    scene_->destroyAll();
    scheduler_.clear();
    systemLookups_.clear();
    systems_.clear();
}

void Runtime::setPrefs(std::unique_ptr<PreferenceStore> store) {
    if (store) prefs_ = std::move(store);
}

void Runtime::frame(float realDelta) {
    realDelta = std::clamp(realDelta, 0.f, kMaxFrameDelta);
    time_.unscaledDeltaTime = realDelta;
    time_.deltaTime = realDelta * time_.timeScale;
    time_.realtime += realDelta;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    app_.tickClock(std::chrono::duration<double>(realDelta));

    // 2. Fixed steps. During them the frame delta reads as the fixed step.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    const float frameDelta = time_.deltaTime;
    while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-9 && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        time_.deltaTime = time_.fixedDeltaTime;
        ++steps;
        scene_->runPass(Scene::Pass::FixedUpdate, [](Component& c) { c.onFixedUpdate(); });
        for (auto& s : systems_) s->fixedStep(time_.fixedDeltaTime);
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0.0;
    time_.deltaTime = frameDelta;
    time_.fixedAlpha = static_cast<float>(fixedAccumulator_ / time_.fixedDeltaTime);
    for (auto& s : systems_) s->afterFixedSteps();

    // 3. First frame, then per frame.
    firstFrameAndUpdate();
    // 4. Due sequences and delayed calls.
    scheduler_.runDue();
    // 5. Late per frame.
    scene_->runPass(Scene::Pass::LateUpdate, [](Component& c) { c.onLateUpdate(); });
    // 6. Work posted by other threads.
    executor_.drain();
    // 7. GUI pass and drawing.
    gui_.clear();
    scene_->runPass(Scene::Pass::Gui, [this](Component& c) { c.onGui(gui_); });
    audio_.advance(realDelta);
    if (draw) draw(*this);
    // 8. Saved data of this frame reaches the disk.
    prefs_->commitFrame();

    scene_->processDestroys();
    scheduler_.dropDead();
    if (pendingLoad_) {
        auto load = std::move(pendingLoad_);
        buildScene(load->builder, load->index, nullptr);
    }
    input_.endFrame();
    if (afterFrame) afterFrame(*this);
}

void Runtime::firstFrameAndUpdate() {
    scene_->startPending();
    scene_->runPass(Scene::Pass::Update, [](Component& c) { c.onUpdate(); });
}

void Runtime::loadScene(int index) {
    pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{
        [this, index](Scene& s, std::string& err) {
            if (!sceneLoader) {
                err = "no scene loader";
                return false;
            }
            return sceneLoader(index, s, err);
        },
        index});
}

void Runtime::loadScene(SceneBuilder builder, int index) {
    pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{std::move(builder), index});
}

bool Runtime::loadSceneNow(int index, std::string* error) {
    pendingLoad_.reset();
    return buildScene(
        [this, index](Scene& s, std::string& err) {
            if (!sceneLoader) {
                err = "no scene loader";
                return false;
            }
            return sceneLoader(index, s, err);
        },
        index, error);
}

bool Runtime::loadSceneNow(SceneBuilder builder, int index, std::string* error) {
    pendingLoad_.reset();
    return buildScene(builder, index, error);
}

bool Runtime::buildScene(const SceneBuilder& builder, int index, std::string* error) {
    // Build the new scene with every hook held back; only when it is whole does the old one go.
    auto next = std::make_unique<Scene>(*this);
    next->buildIndex = index;
    next->deferActivation();
    std::string err;
    bool ok = false;
    try {
        ok = builder(*next, err);
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        if (err.empty()) err = "scene " + std::to_string(index) + " could not be built";
        Log::write("Scene load refused: " + err);
        if (error) *error = err;
        // Nothing in `next` was ever created, so no hook runs while it goes.
        next->destroyAll();
        if (onSceneLoadFailed) onSceneLoadFailed(err);
        return false;
    }
    auto kept = scene_->takeKeptObjects();
    for (auto& s : systems_) s->sceneUnloading();
    scene_->destroyAll();
    scheduler_.dropDead();
    // The old scene object stays alive until the new one is in place (kept objects point here).
    std::unique_ptr<Scene> old = std::move(scene_);
    scene_ = std::move(next);
    scene_->adopt(std::move(kept));
    old.reset();
    scene_->activate();
    if (onSceneLoaded) onSceneLoaded(index, scene_->name);
    return true;
}

} // namespace sk
