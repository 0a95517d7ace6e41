/*
 * Reads JSON object trees into Node trees and expands template placements on the way. parseNode()
 * handles one object: a plain one gets a fresh Node, a placement gets a clone of the cached tree
 * from templateEntry(), and readObject() then applies the JSON keys to either. readObject() calls
 * back into parseNode() for children, and templateEntry() starts a nested reader that shares the
 * error string. Component field values are not decoded here; they are recorded as FieldSets that
 * point into the document, together with the scope in which their paths resolve.
 */
#include "platform/content/ObjectReader.h"

#include "platform/content/FieldContext.h"
#include "platform/content/LoaderState.h"
#include "platform/registry/Registry.h"

namespace sk::content {

namespace fs = std::filesystem;

std::unique_ptr<Node> cloneNode(const Node& n, Node* parent, std::map<const Node*, Node*>& scopes) {
    auto c = std::make_unique<Node>();
    // Copies just the header part, since a Node owns its children through unique_ptr and needs a
    // parent pointer of its own.
    static_cast<NodeHeader&>(*c) = n;
    c->parent = parent;
    // Every node is recorded, not just the root, because the root of a nested template is a scope
    // as well. The copied components still refer to the old scopes until remapScopes() runs.
    scopes[&n] = c.get();
    c->components = n.components;
    for (const auto& ch : n.children) c->children.push_back(cloneNode(*ch, c.get(), scopes));
    return c;
}

void remapScopes(Node& n, const std::map<const Node*, Node*>& scopes) {
    for (auto& comp : n.components)
        for (auto& s : comp.sets)
            if (s.scope) {
                auto it = scopes.find(s.scope);
                if (it != scopes.end()) s.scope = it->second;
            }
    for (auto& ch : n.children) remapScopes(*ch, scopes);
}

void setScope(Node& n, Node* from, Node* to) {
    forEachNode(n, [&](Node& x) {
        // Sets from a nested template already have that copy's root as scope and are left alone.
        // If template A places B and overrides a field, B's own paths stay inside B while the
        // override resolves in A.
        for (auto& c : x.components)
            for (auto& s : c.sets)
                if (s.scope == from) s.scope = to;
    });
}

bool ObjectReader::count(const Doc& doc, const std::string& ptr, std::size_t n) {
    // With 9990 objects counted, a placement of 20 makes 10010 and is refused at that placement.
    objects += n;
    if (objects <= kMaxSceneObjects) return true;
    return fail(doc, ptr.empty() ? "/" : ptr,
                "at most " + std::to_string(kMaxSceneObjects) + " objects once templates are expanded");
}

bool ObjectReader::readVec3(const DocPtr& doc, const std::string& ptr, const json& j, glm::vec3& out, bool allowScalar) {
    float f = 0.f;
    // A single number stands for all three axes, so a scale of 2 becomes (2, 2, 2).
    if (allowScalar && codec::finiteFloat(j, f)) {
        out = glm::vec3(f);
        return true;
    }
    // Read into a local first, so a bad third number does not leave `out` half changed.
    glm::vec3 v{0.f};
    if (!j.is_array() || j.size() != 3 || !codec::finiteFloat(j[0], v.x) || !codec::finiteFloat(j[1], v.y) ||
        !codec::finiteFloat(j[2], v.z))
        return fail(*doc, ptr, std::string(allowScalar ? "a number or an array of 3 numbers" : "an array of 3 numbers") +
                                   ", finite and within the range of a 32-bit float");
    out = v;
    return true;
}

bool ObjectReader::readRotation(const DocPtr& doc, const std::string& ptr, const json& j, glm::quat& out) {
    // The quiet context drops the codec's own message; the one below carries the file and pointer.
    QuietContext quiet(st.registry());
    if (!codec::loadQuat(&out, j, quiet))
        return fail(*doc, ptr, "a rotation: [x, y, z] in degrees or a quaternion [x, y, z, w]");
    return true;
}

bool ObjectReader::readObject(const DocPtr& doc, const std::string& ptr, const json& j, Node& n, Node* scope, int depth,
                              bool placement) {
    // For a placement `n` already holds the template's values, so a key that is absent here keeps
    // the template's value.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        const std::string p = ptr + "/" + escapePointer(k);
        if (k == "name") {
            if (!v.is_string()) return fail(*doc, p, "a text");
            n.name = v.get<std::string>();
        } else if (k == "tag") {
            if (!v.is_string()) return fail(*doc, p, "a text");
            n.tag = v.get<std::string>();
        } else if (k == "layer") {
            // The range is tested on the wide integer, before the cast to int could cut a large
            // value down to a valid layer.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
                return fail(*doc, p, "an integer from 0 to 31");
            n.layer = static_cast<int>(v.get<long long>());
        } else if (k == "active") {
            if (!v.is_boolean()) return fail(*doc, p, "a boolean (true or false)");
            n.active = v.get<bool>();
        } else if (k == "keepOnLoad") {
            if (!v.is_boolean()) return fail(*doc, p, "a boolean (true or false)");
            n.keepOnLoad = v.get<bool>();
        } else if (k == "position") {
            if (!readVec3(doc, p, v, n.position, false)) return false;
        } else if (k == "rotation") {
            if (!readRotation(doc, p, v, n.rotation)) return false;
        } else if (k == "scale") {
            if (!readVec3(doc, p, v, n.scale, true)) return false;
        } else if (k == "components") {
            if (!v.is_array()) return fail(*doc, p, "a list of components");
            for (std::size_t i = 0; i < v.size(); ++i)
                if (!readComponent(doc, p + "/" + std::to_string(i), v[i], n, scope, placement)) return false;
        } else if (k == "children") {
            if (!v.is_array()) return fail(*doc, p, "a list of objects");
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::unique_ptr<Node> child;
                // The child keeps `&n` as its parent, so a Node must not move once it has
                // children. Nodes live behind unique_ptr, which lets the children list grow
                // without moving them.
                if (!parseNode(doc, p + "/" + std::to_string(i), v[i], &n, scope, depth + 1, child))
                    return false;
                // A placement's children are added after the template's. One with the same name
                // does not replace the template's child, and a path by that name finds the
                // template's child first.
                n.children.push_back(std::move(child));
            }
        } else if (k == "template") {
            // parseNode() has already acted on this key; it is accepted here only so that the
            // check for unknown keys does not refuse it.
            if (!placement) return fail(*doc, p, "a key of an object");
        } else {
            return fail(*doc, p,
                        "one of name, tag, layer, active, position, rotation, scale, keepOnLoad, components, "
                        "children, template");
        }
    }
    return true;
}

bool ObjectReader::readComponent(const DocPtr& doc, const std::string& ptr, const json& j, Node& n, Node* scope,
                                 bool placement) {
    if (!j.is_object()) return fail(*doc, ptr, "a component {\"type\": CLASS, FIELD: VALUE, ...}");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) return fail(*doc, ptr + "/type", "the name of a component class");
    const TypeInfo* type = st.registry().find(t->get<std::string>());
    if (!type || type->category != TypeInfo::Category::Component || !type->createComponent)
        return fail(*doc, ptr + "/type", "a registered component class (no class '" + t->get<std::string>() + "')");
    ComponentDecl* decl = nullptr;
    if (placement) // a placement's component sets fields on the copy's component of that class
        for (auto& c : n.components)
            if (c.type == type) {
                decl = &c;
                break;
            }
    if (!decl) {
        n.components.push_back(ComponentDecl{type, true, {}, doc->file, ptr});
        // Taken after the push_back, which may move the whole list.
        decl = &n.components.back();
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string p = ptr + "/" + escapePointer(k);
        // "type" and "enabled" are handled before the field lookup, so a registered field with
        // either name cannot be set from JSON.
        if (k == "type") continue;
        if (k == "enabled") {
            if (!it.value().is_boolean()) return fail(*doc, p, "a boolean (true or false)");
            decl->enabled = it.value().get<bool>();
            continue;
        }
        const FieldInfo* f = type->field(k);
        if (!f) return fail(*doc, p, "a field of " + type->name + " (it has no field '" + k + "')");
        // The template's value for the same field stays earlier in the list, so an override wins
        // only when sets are applied in order. The scope is that of the file being read, not of
        // the template, so a path written in a scene's placement resolves in the scene. `value`
        // points into the document, which is why `doc` is stored beside it.
        decl->sets.push_back(FieldSet{f, &it.value(), doc, p, scope});
    }
    return true;
}

bool ObjectReader::parseNode(const DocPtr& doc, const std::string& ptr, const json& j, Node* parent, Node* scope,
                             int depth, std::unique_ptr<Node>& out) {
    // Bounds the recursion through children: depth 64 is still read, 65 is refused. A template
    // file starts again from 0.
    if (depth > kMaxDepth) return fail(*doc, ptr, "objects nested at most " + std::to_string(kMaxDepth) + " deep");
    if (!j.is_object()) return fail(*doc, ptr, "an object {\"name\": ..., \"components\": [...]}");
    auto t = j.find("template");
    if (t != j.end()) {
        // The name becomes part of a file path below, so it has to pass safeName() first.
        if (!t->is_string() || !safeName(t->get<std::string>()))
            return fail(*doc, ptr + "/template", "the name of a template");
        const std::string name = t->get<std::string>();
        // A name in parsingTemplates is still being read further up the call stack, so placing it
        // again would recurse without end: A places B, which places A. The nesting limit also
        // stops long chains of different templates.
        if (templateNesting >= kMaxTemplateNesting || st.parsingTemplates.count(name))
            return fail(*doc, ptr + "/template", "a template that does not contain itself ('" + name + "')");
        std::error_code ec;
        if (!st.templates.count(name) && !fs::is_regular_file(st.assets / "templates" / (name + ".json"), ec))
            return fail(*doc, ptr + "/template", "an existing template ('" + name + "': no templates/" + name + ".json)");
        // Raised before the call because templateEntry() copies the value into its nested reader.
        ++templateNesting;
        auto entry = st.templateEntry(name, *this);
        --templateNesting;
        if (!entry) {
            if (error.empty()) fail(*doc, ptr + "/template", "an existing template ('" + name + "')");
            return false;
        }
        // Counted before cloning, so a copy that would pass the limit is never made.
        if (!count(*doc, ptr, entry->nodes)) return false;
        std::map<const Node*, Node*> scopes;
        out = cloneNode(*entry->root, parent, scopes);
        // Without this the copy's paths would be walked in the cached tree instead of in this
        // copy.
        remapScopes(*out, scopes);
        return readObject(doc, ptr, j, *out, scope, depth, true);
    }
    if (!count(*doc, ptr, 1)) return false;
    out = std::make_unique<Node>();
    out->parent = parent;
    return readObject(doc, ptr, j, *out, scope ? scope : nullptr, depth, false);
}

} // namespace sk::content

namespace sk {

using namespace content;

std::shared_ptr<ContentLoader::State::TemplateEntry> ContentLoader::State::templateEntry(const std::string& name,
                                                                                     ObjectReader& outer) {
    auto it = templates.find(name);
    // Only templates that were read completely are in the map; after a failure the next request
    // reads the file again.
    if (it != templates.end()) return it->second;
    std::string err;
    DocPtr doc = readFile(assets / "templates" / (name + ".json"), err);
    if (!doc) {
        if (outer.error.empty()) outer.error = err;
        return nullptr;
    }
    parsingTemplates.insert(name);
    // Its object count starts at 0, so it ends as the size of one copy: a root, two plain children
    // and a placement of a 5-object template give 8. The nesting level carries on from the outer
    // reader.
    ObjectReader p{*this, outer.error, outer.templateNesting};
    auto entry = std::make_shared<TemplateEntry>();
    bool ok = doc->root.is_object();
    if (!ok) p.fail(*doc, "", "an object tree {\"name\": ..., \"components\": [...], \"children\": [...]}");
    if (ok && doc->root.contains("template")) {
        // A template built on another one.
        ok = p.parseNode(doc, "", doc->root, nullptr, nullptr, 0, entry->root);
        // The root did not exist when parsing began, so the file's own sets were recorded with a
        // null scope and get their root now. Left null, their paths would be taken as scene paths.
        if (ok) setScope(*entry->root, nullptr, entry->root.get());
    } else if (ok) {
        entry->root = std::make_unique<Node>();
        ok = p.count(*doc, "", 1) && p.readObject(doc, "", doc->root, *entry->root, nullptr, 0, false);
        if (ok) setScope(*entry->root, nullptr, entry->root.get());
    }
    // Removed on success and on failure alike; a name left behind would make later placements look
    // like a cycle.
    parsingTemplates.erase(name);
    if (!ok) return nullptr;
    entry->nodes = p.objects;
    templates[name] = entry;
    return entry;
}

} // namespace sk
