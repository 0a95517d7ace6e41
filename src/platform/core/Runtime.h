#pragma once
// One run of the game: the clocks, the scene, the scheduler and the engine services, and the
// frame loop that the headless and windowed runners share.
//
// Frame: 1 input, 2 fixed steps (physics, vehicles, contacts), 3 first-frame and per-frame calls,
// 4 due sequences and delayed calls, 5 late per-frame calls, 6 main-thread executor, 7 GUI pass
// and drawing, 8 commit of dirty preferences; then destroys and a requested scene load.
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThreadExecutor.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace sk {

class PreferenceStore;
class Registry;

// An engine subsystem stepped by the frame (physics is one).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void fixedStep(float dt) = 0;
    virtual void afterFixedSteps() {}
    virtual void sceneUnloading() {}
};

class Runtime {
public:
    // The run's registry of classes, shared read-only (an empty one when none is given).
    explicit Runtime(std::shared_ptr<const Registry> registry = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Registry& registry() const { return *registry_; }
    std::shared_ptr<const Registry> sharedRegistry() const { return registry_; } // for a run of its own beside this one
    // A service of the game's layers, as the registry's finder hands it out (null when none).
    template <class Service, class Key = Service>
    Service* service();
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    AudioSystem& audio() { return audio_; }
    Application& app() { return app_; }
    MainThreadExecutor& executor() { return executor_; }
    Gui& gui() { return gui_; }
    // The run's random generator (a fixed seed unless the runner seeds it).
    Random& random() { return random_; }

    // The preference store; a run always has one (in memory when nothing else was given).
    PreferenceStore& prefs() { return *prefs_; }
    void setPrefs(std::unique_ptr<PreferenceStore> store);

    // The run's system of a class (asked for many times a frame: found once, then remembered).
    template <class T>
    T* system() const {
        const std::type_info& want = typeid(T);
        for (const auto& [type, found] : systemLookups_)
            if (*type == want) return static_cast<T*>(found);
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                systemLookups_.emplace_back(&want, t);
                return t;
            }
        return nullptr;
    }
    void addSystem(std::unique_ptr<EngineSystem> s) { systems_.push_back(std::move(s)); }

    // Runs one frame of `realDelta` seconds.
    void frame(float realDelta);

    // Scene loading. A load requested during a frame happens at its end.
    using SceneBuilder = std::function<bool(Scene& scene, std::string& error)>;
    // Builds scene `index` (set by the content loader). Returns false with a message on failure.
    std::function<bool(int index, Scene& scene, std::string& error)> sceneLoader;
    void loadScene(int index);
    void loadScene(SceneBuilder builder, int index = -1);
    // Loads right now (between frames). Returns false and leaves the current scene when the
    // new one fails to build.
    bool loadSceneNow(int index, std::string* error = nullptr);
    bool loadSceneNow(SceneBuilder builder, int index = -1, std::string* error = nullptr);
    bool loadPending() const { return static_cast<bool>(pendingLoad_); }
    std::function<void(int index, const std::string& name)> onSceneLoaded;
    std::function<void(const std::string& error)> onSceneLoadFailed;
    // Templates by name, from the run's content (set by the content loader). Returns null with
    // a message when there is no such template or no content.
    std::function<TemplateRef(const std::string& name, std::string& error)> templateLoader;

    // Puts the active player vehicle at a world pose at rest (set by the vehicle package while a
    // player vehicle exists; scenarios use it). Returns false when there is no player vehicle.
    std::function<bool(const glm::vec3& position, const glm::quat& rotation)> teleportPlayer;

    // Drawing hook of the windowed app (step 7, after the GUI pass).
    std::function<void(Runtime&)> draw;
    // Called after each frame (scenario timelines).
    std::function<void(Runtime&)> afterFrame;

private:
    void firstFrameAndUpdate();
    bool buildScene(const SceneBuilder& builder, int index, std::string* error);

    std::shared_ptr<const Registry> registry_; // first: the scene's components go before it
    Time time_;
    Scheduler scheduler_{time_};
    std::unique_ptr<Scene> scene_;
    Input input_;
    AudioSystem audio_;
    Application app_;
    MainThreadExecutor executor_;
    Gui gui_;
    Random random_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // Classes found among the systems; only found ones are kept, and systems stay for the run.
    mutable std::vector<std::pair<const std::type_info*, void*>> systemLookups_;
    double fixedAccumulator_ = 0.0;
    struct PendingLoad {
        SceneBuilder builder;
        int index;
    };
    std::unique_ptr<PendingLoad> pendingLoad_;
};

} // namespace sk

#include "platform/registry/Registry.h"

template <class Service, class Key>
Service* sk::Runtime::service() {
    return registry_->template service<Service, Key>(*this);
}
