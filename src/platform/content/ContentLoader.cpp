/*
 * Loads scenes from a build index, a file or a text, and passes template and data-asset requests
 * on to the shared State. A scene goes through fixed stages: parse the JSON into nodes, check the
 * fields, make the objects, set their fields, run the game's validators, and only then fill the
 * caller's Scene. Errors travel in one string that the public loading calls clear first, since
 * later steps keep the first message or read a non-empty string as failure. install() connects the
 * loader to the Runtime through two hooks.
 */
#include "platform/content/ContentLoader.h"

#include "platform/content/FieldContext.h"
#include "platform/content/LoaderState.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

namespace sk {

using namespace content;
namespace fs = std::filesystem;

// --- scenes --------------------------------------------------------------------------------------

fs::path ContentLoader::State::scenePath(int index, std::string& error) {
    // The table scenes/index.json names the file for an index. With no table, or an index past its
    // end, the name is the number itself: with three entries, index 3 gives scenes/3.json. An
    // entry that is present but unusable is an error and does not fall back to the number.
    const fs::path dir = assets / "scenes";
    const fs::path table = dir / "index.json";
    std::error_code ec;
    if (index >= 0 && fs::is_regular_file(table, ec)) {
        DocPtr doc = readFile(table, error);
        if (!doc) return {};
        const json& j = doc->root;
        const std::string ptr = "/" + std::to_string(index);
        if (!j.is_array()) {
            error = doc->file + ": /: expected a list of scene file names";
            return {};
        }
        // The cast is sound because a negative index never enters this branch.
        if (static_cast<std::size_t>(index) < j.size()) {
            const json& entry = j[static_cast<std::size_t>(index)];
            if (!entry.is_string() || !safeName(entry.get<std::string>())) {
                error = doc->file + ": " + ptr + ": expected the name of a scene file in scenes/";
                return {};
            }
            const fs::path file = dir / entry.get<std::string>();
            if (!fs::is_regular_file(file, ec)) {
                error = doc->file + ": " + ptr + ": expected the name of an existing scene file (no scenes/" +
                        entry.get<std::string>() + ")";
                return {};
            }
            return file;
        }
    }
    return dir / (std::to_string(index) + ".json");
}

bool ContentLoader::State::loadDoc(const DocPtr& doc, Scene& scene, std::string& error) {
    ObjectReader p{*this, error};
    const json& j = doc->root;
    if (!j.is_object()) return p.fail(*doc, "", "a scene {\"name\": ..., \"objects\": [...]}");
    std::vector<std::unique_ptr<Node>> roots;
    // The default name is the file name without its extension, "3" for scenes/3.json; a "name" key
    // replaces it.
    std::string name = fs::path(doc->file).stem().string();
    RenderSettings render;
    // Groups are gathered here and not given to the mixer yet, because the mixer outlives the
    // scene and a later error must leave it untouched.
    std::vector<std::pair<std::string, std::string>> mixerGroups;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "mixer") {
            // {"GROUP": "EXPOSED-PARAMETER", ...}: the mixer groups that sources route to.
            if (!v.is_object()) return p.fail(*doc, "/mixer", "an object of mixer groups {\"Music\": \"MusicVolume\"}");
            for (auto g = v.begin(); g != v.end(); ++g) {
                if (!g->is_string() || g.key().empty())
                    return p.fail(*doc, "/mixer/" + escapePointer(g.key()), "the name of the group's exposed volume parameter");
                mixerGroups.emplace_back(g.key(), g->get<std::string>());
            }
        } else if (k == "name") {
            if (!v.is_string()) return p.fail(*doc, "/name", "a text");
            name = v.get<std::string>();
        } else if (k == "render") {
            if (!readRender(*doc, v, render, error)) return false;
        } else if (k == "objects") {
            if (!v.is_array()) return p.fail(*doc, "/objects", "a list of objects");
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::unique_ptr<Node> n;
                // The index goes into the pointer, so an error in the first object is reported
                // under "/objects/0".
                if (!p.parseNode(doc, "/objects/" + std::to_string(i), v[i], nullptr, nullptr, 0, n)) return false;
                roots.push_back(std::move(n));
            }
        } else {
            return p.fail(*doc, "/" + escapePointer(k), "one of name, render, mixer, objects");
        }
    }
    // Pass 1: every field of every object, template and data asset.
    if (!checkTree(roots, error)) return false;
    // Pass 2: build, with every hook still held back.
    std::unordered_map<const Node*, std::shared_ptr<SceneObject>> built;
    // All roots are made before any field is set, so a field in the first root can refer to an
    // object in the last.
    std::vector<std::shared_ptr<SceneObject>> objects;
    for (const auto& r : roots) objects.push_back(makeObjects(*r, built));
    std::vector<BuiltComponent> comps;
    // Plain pointers into `roots`, which owns the nodes and keeps them alive to the end of this
    // function; `built` uses the same addresses as keys.
    std::vector<Node*> walk;
    for (const auto& r : roots) walk.push_back(r.get());
    if (!setFields(walk, &roots, built, error, &comps)) return false;
    SceneCheck check(std::move(comps));
    // Validators run in the order they were added and see components whose fields are already set.
    // The first one to refuse ends the load.
    for (const auto& v : validators) {
        bool ok = false;
        try {
            ok = v(check);
        } catch (const std::exception& e) {
            if (!check.failed()) error = doc->file + ": /: expected content the game can check (" + e.what() + ")";
            return false;
        }
        // Either sign refuses the scene: a validator that recorded a failure but returned true
        // does not pass. Its recorded message, with the exact place, is preferred to the general
        // one.
        if (!ok || check.failed()) {
            error = check.failed() ? check.error() : doc->file + ": /: expected content the game accepts";
            return false;
        }
    }
    // The caller's Scene is first touched here, after the last failing return, so a refused file
    // leaves it as it was.
    scene.name = name;
    scene.render = render;
    // The mixer is the run's: groups declared again keep the volumes the player set.
    for (const auto& [group, parameter] : mixerGroups) runtime->audio().mixer()->addGroup(group, parameter);
    for (auto& o : objects) scene.add(std::move(o));
    return true;
}

// Writes straight into `r`, even if a later key fails. loadDoc passes a local copy for that
// reason. Keys that are absent keep their defaults.
bool ContentLoader::State::readRender(const Doc& doc, const json& v, RenderSettings& r, std::string& error) {
    ObjectReader p{*this, error};
    if (!v.is_object()) return p.fail(doc, "/render", "an object of render settings");
    QuietContext q(registry());
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string k = it.key();
        const std::string ptr = "/render/" + escapePointer(k);
        // Null means that the key is not a colour; the branches below then deal with it.
        glm::vec4* colour = k == "ambient" ? &r.ambient : k == "fogColor" ? &r.fogColor : k == "sky" ? &r.sky : nullptr;
        if (colour) {
            // Alpha starts at 1 and a list of three numbers leaves it so: [0.5, 0.5, 0.5] becomes
            // (0.5, 0.5, 0.5, 1). Other forms, the "#rrggbb" text among them, are read as four
            // values.
            float c[4] = {0, 0, 0, 1};
            const bool ok = (it->is_array() && it->size() == 3) ? codec::loadFloats(c, 3, *it, q)
                                                                : codec::loadFloats(c, 4, *it, q);
            if (!ok) return p.fail(doc, ptr, "a colour [r, g, b, a] or \"#rrggbb\"");
            *colour = {c[0], c[1], c[2], c[3]};
        } else if (k == "fog") {
            if (!it->is_boolean()) return p.fail(doc, ptr, "a boolean (true or false)");
            r.fog = it->get<bool>();
        } else if (k == "fogStart" || k == "fogEnd") {
            // The conditional yields a reference to one of the two fields, so the number is stored
            // directly in the right one.
            if (!codec::finiteFloat(*it, k == "fogStart" ? r.fogStart : r.fogEnd))
                return p.fail(doc, ptr, "a finite number within the range of a 32-bit float");
        } else {
            return p.fail(doc, ptr, "one of ambient, fog, fogColor, fogStart, fogEnd, sky");
        }
    }
    return true;
}

// --- SceneCheck ----------------------------------------------------------------------------------

const BuiltComponent* SceneCheck::find(const Component* c) const {
    // A linear search by address. The result points into components_ and is valid as long as this
    // SceneCheck; null means the component is not in the list.
    for (const auto& b : components_)
        if (b.component == c) return &b;
    return nullptr;
}

// subPointer is appended as it is, so it must be empty or begin with "/". The first failure is
// kept, and the constant false lets a validator return the call directly.
bool SceneCheck::fail(const BuiltComponent& at, const std::string& subPointer, const std::string& expected) {
    if (error_.empty()) error_ = at.file + ": " + at.pointer + subPointer + ": expected " + expected;
    return false;
}

// --- ContentLoader -------------------------------------------------------------------------------

ContentLoader::ContentLoader(Runtime& runtime, fs::path assetsDir) : state_(std::make_shared<State>()) {
    // Kept as a plain pointer: the Runtime must outlive any loading done through this object.
    // State is held by a shared_ptr because templateRef calls weak_from_this, which needs one.
    state_->runtime = &runtime;
    state_->assets = std::move(assetsDir);
}

ContentLoader::~ContentLoader() = default;

void ContentLoader::install() {
    // The hooks stay in the Runtime and may be called after this loader is destroyed. The weak
    // pointer expires along with the state, and it is tested before `self` is used, so a late call
    // ends in an error message instead of a dangling access.
    std::weak_ptr<State> weak = state_;
    ContentLoader* self = this;
    state_->runtime->sceneLoader = [self, weak](int index, Scene& scene, std::string& error) {
        if (weak.expired()) {
            error = "the content loader is gone";
            return false;
        }
        return self->loadScene(index, scene, error);
    };
    state_->runtime->templateLoader = [self, weak](const std::string& name, std::string& error) -> TemplateRef {
        if (weak.expired()) {
            error = "the content loader is gone";
            return nullptr;
        }
        return self->loadTemplate(name, error);
    };
}

void ContentLoader::addSceneValidator(SceneValidator validator) { state_->validators.push_back(std::move(validator)); }

const fs::path& ContentLoader::assetsDir() const { return state_->assets; }

fs::path ContentLoader::scenePath(int index) const {
    // The reason for a failure is dropped here: a broken table or entry shows up as an empty path.
    std::string error;
    return state_->scenePath(index, error);
}

bool ContentLoader::loadScene(int index, Scene& scene, std::string& error) {
    error.clear();
    if (index < 0) {
        error = "scene " + std::to_string(index) + ": expected a build index of 0 or more";
        return false;
    }
    const fs::path file = state_->scenePath(index, error);
    // scenePath reports failure through `error` alone, which is why it had to be cleared above.
    if (!error.empty()) return false;
    return loadSceneFile(file, scene, error);
}

bool ContentLoader::loadSceneFile(const fs::path& file, Scene& scene, std::string& error) {
    error.clear();
    DocPtr doc = readFile(file, error);
    if (!doc) return false;
    return state_->loadDoc(doc, scene, error);
}

// The label stands in for a file path: it appears in the messages, and its stem is the scene's
// default name.
bool ContentLoader::loadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene,
                                  std::string& error) {
    error.clear();
    DocPtr doc = parseText(text, fileLabel, error);
    if (!doc) return false;
    return state_->loadDoc(doc, scene, error);
}

TemplateRef ContentLoader::loadTemplate(const std::string& name, std::string& error) {
    // templateRef takes any text in `error` as a failed check, so a message left from an earlier
    // call would refuse a good template.
    error.clear();
    if (!safeName(name)) {
        error = "template '" + name + "': expected a plain name";
        return nullptr;
    }
    return state_->templateRef(name, error);
}

std::shared_ptr<const void> ContentLoader::loadAsset(const std::string& name, const TypeInfo*& type,
                                                     std::string& error) {
    error.clear();
    // Tested before State builds the path data/NAME.json, so the name cannot lead out of that
    // folder.
    if (!safeName(name)) {
        error = "data asset '" + name + "': expected a plain name";
        return nullptr;
    }
    // The record is the cached one that other users of the asset share, hence the const in the
    // return type.
    return state_->asset(name, type, error);
}

} // namespace sk
