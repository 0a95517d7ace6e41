#pragma once
// Inside the content loader: an object tree as read from a scene or template file, before
// anything is built, and the reader that fills it (objects, components, template placements).
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLoader.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sk {
struct FieldInfo;
struct TypeInfo;
} // namespace sk

namespace sk::content {

inline constexpr int kMaxDepth = 64;           // object nesting inside one file
inline constexpr int kMaxTemplateNesting = 16; // templates placed inside templates

struct Node;

// One field value of a component, with where it came from and how its paths resolve.
struct FieldSet {
    const FieldInfo* field = nullptr;
    const json* value = nullptr;
    DocPtr doc;
    std::string pointer;
    Node* scope = nullptr; // template root the paths resolve in; nullptr: the scene
};

struct ComponentDecl {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldSet> sets;
    std::string file;
    std::string pointer;
};

// What an object carries besides its components and children; copied whole when a template
// is cloned.
struct NodeHeader {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    bool keepOnLoad = false;
};

struct Node : NodeHeader {
    std::vector<ComponentDecl> components;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
};

template <class F>
void forEachNode(Node& n, F&& f) {
    f(n);
    for (auto& ch : n.children) forEachNode(*ch, f);
}

// Clones a template's node tree; `scopes` maps the template's scope roots to their copies.
std::unique_ptr<Node> cloneNode(const Node& n, Node* parent, std::map<const Node*, Node*>& scopes);
void remapScopes(Node& n, const std::map<const Node*, Node*>& scopes);
// The fields a file set directly (scope `from`, nullptr while parsing) resolve in `to`.
void setScope(Node& n, Node* from, Node* to);

// Reads object trees of one file; template placements read (and cache) their templates
// through the loader's state. The first error goes to `error`.
struct ObjectReader {
    ContentLoader::State& st;
    std::string& error;
    int templateNesting = 0;
    std::size_t objects = 0; // objects this tree holds once its templates are expanded

    // Counts `n` more objects of the tree being read against the limit of a scene.
    bool count(const Doc& doc, const std::string& ptr, std::size_t n);
    bool fail(const Doc& doc, const std::string& ptr, const std::string& expected) {
        return failAt(error, doc, ptr, expected);
    }
    bool readVec3(const DocPtr& doc, const std::string& ptr, const json& j, glm::vec3& out, bool allowScalar);
    bool readRotation(const DocPtr& doc, const std::string& ptr, const json& j, glm::quat& out);
    // Reads the object keys of `j` into `n` (an object of its own, or the overrides of a
    // template placement). `scope` is the template root paths resolve in (nullptr: scene).
    bool readObject(const DocPtr& doc, const std::string& ptr, const json& j, Node& n, Node* scope, int depth,
                    bool placement);
    bool readComponent(const DocPtr& doc, const std::string& ptr, const json& j, Node& n, Node* scope, bool placement);
    bool parseNode(const DocPtr& doc, const std::string& ptr, const json& j, Node* parent, Node* scope, int depth,
                   std::unique_ptr<Node>& out);
};

} // namespace sk::content
