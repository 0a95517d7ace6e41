#pragma once
// The content loader: scenes by build index from assets/scenes/, templates from
// assets/templates/ and data assets from assets/data/, all JSON (the format is in the README).
//
// A scene is loaded in two passes. The checking pass reads every file it needs and runs every
// field codec without building anything; the building pass then makes the objects, sets their
// fields and hands them to the scene, which is still deferred (no hook has run). Validators the
// game registers run on the built but not yet created scene. The first error, as
// "FILE: JSON-POINTER: expected WHAT", refuses the scene whole.
#include "platform/core/Scene.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {

// The most objects a scene (or one template copy) holds once its templates are expanded.
inline constexpr std::size_t kMaxSceneObjects = 10000;

class Runtime;
class Component;
struct TypeInfo;

// A component of a scene that is built but not created yet, with where its JSON came from.
struct BuiltComponent {
    Component* component = nullptr;
    const TypeInfo* type = nullptr;
    void* self = nullptr; // the component as its registered class, for FieldInfo::address
    std::string file;
    std::string pointer; // JSON pointer of the component's object in `file`
};

// What a scene validator sees, and how it reports the first error.
class SceneCheck {
public:
    explicit SceneCheck(std::vector<BuiltComponent> components) : components_(std::move(components)) {}
    const std::vector<BuiltComponent>& components() const { return components_; }
    // Where a component came from (nullptr when it is not part of this scene).
    const BuiltComponent* find(const Component* c) const;
    // Records an error at the component's pointer plus `subPointer` ("/leveldata"); returns false.
    bool fail(const BuiltComponent& at, const std::string& subPointer, const std::string& expected);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    std::vector<BuiltComponent> components_;
    std::string error_;
};

// Returns false after calling check.fail(...) when the scene breaks a rule of the game.
using SceneValidator = std::function<bool(SceneCheck& check)>;

class ContentLoader {
public:
    ContentLoader(Runtime& runtime, std::filesystem::path assetsDir);
    ~ContentLoader();
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // Becomes the runtime's scene loader (Runtime::loadScene(index) then comes here).
    void install();
    void addSceneValidator(SceneValidator validator);

    const std::filesystem::path& assetsDir() const;
    // assets/scenes/N.json, or the file that assets/scenes/index.json lists at N.
    std::filesystem::path scenePath(int index) const;

    // Each builds into `scene` (whose activation the runtime defers) or returns false with the
    // message and leaves `scene` empty.
    bool loadScene(int index, Scene& scene, std::string& error);
    bool loadSceneFile(const std::filesystem::path& file, Scene& scene, std::string& error);
    bool loadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene, std::string& error);

    // Templates and data assets by name (cached for the loader's life).
    TemplateRef loadTemplate(const std::string& name, std::string& error);
    std::shared_ptr<const void> loadAsset(const std::string& name, const TypeInfo*& type, std::string& error);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace sk
