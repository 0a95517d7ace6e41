#include "platform/content/ContentLoader.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace sk {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kMaxDepth = 64;          // object nesting inside one file
constexpr int kMaxTemplateNesting = 16; // templates placed inside templates
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

// One parsed file, kept alive while anything built from it may still be built again.
struct Doc {
    std::string file; // as shown in messages
    json root;
};
using DocPtr = std::shared_ptr<const Doc>;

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

std::string escapePointer(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string displayPath(const fs::path& p) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec) {
        const fs::path rel = p.lexically_proximate(cwd);
        if (!rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
    }
    return p.string();
}

// Names of templates and data assets are plain file names: no folders, no "..".
bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 128 || n[0] == '.') return false;
    for (char c : n) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

// Clones a template's node tree; `scopes` maps the template's scope roots to their copies.
std::unique_ptr<Node> cloneNode(const Node& n, Node* parent, std::map<const Node*, Node*>& scopes) {
    auto c = std::make_unique<Node>();
    static_cast<NodeHeader&>(*c) = n;
    c->parent = parent;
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

// For the codec workers that only need a yes or no.
struct QuietContext final : LoadContext {
    explicit QuietContext(const Registry& r) : registry_(r) {}
    bool checking() const override { return false; }
    const Registry& registry() const override { return registry_; }
    bool fail(const std::string&) override { return false; }
    void push(const std::string&) override {}
    void pop() override {}
    bool object(const json&, Ref<SceneObject>&) override { return false; }
    bool component(const json&, const TypeInfo&, Ref<Component>&) override { return false; }
    bool asset(const json&, const TypeInfo&, std::shared_ptr<void>&) override { return false; }
    bool prefab(const json&, TemplateRef&) override { return false; }
    bool clip(const json&, ClipRef&) override { return false; }
    bool mixer(const json&, MixerRef&) override { return false; }
    const Registry& registry_;
};

template <class F>
void forEachNode(Node& n, F&& f) {
    f(n);
    for (auto& ch : n.children) forEachNode(*ch, f);
}

// Builds the document like the library's own parser and keeps the JSON pointer of where it is,
// so that a syntax error or a number too large for a double is reported as FILE: POINTER.
class PointerSax {
public:
    explicit PointerSax(json& root) : dom_(root, false) {}

    bool null() { return value(dom_.null()); }
    bool boolean(bool v) { return value(dom_.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return value(dom_.number_float(v, s)); }
    bool string(json::string_t& v) { return value(dom_.string(v)); }
    bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
    bool start_object(std::size_t n) {
        frames_.push_back({false, 0, {}, false});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        frames_.back().key = k;
        frames_.back().hasKey = true;
        return dom_.key(k);
    }
    bool end_object() {
        frames_.pop_back();
        return value(dom_.end_object());
    }
    bool start_array(std::size_t n) {
        frames_.push_back({true, 0, {}, false});
        return dom_.start_array(n);
    }
    bool end_array() {
        frames_.pop_back();
        return value(dom_.end_array());
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        failed = true;
        const std::string message = e.what();
        what = message.find("number overflow") != std::string::npos
                   ? "a number within the range of a double, not '" + token + "'"
                   : "valid JSON";
        line = 1;
        column = 1;
        for (std::size_t i = 0; text_ && i + 1 < position && i < text_->size(); ++i) {
            if ((*text_)[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return false;
    }

    std::string pointer() const {
        std::string p;
        for (const Frame& f : frames_) {
            if (f.array) p += "/" + std::to_string(f.count);
            else if (f.hasKey) p += "/" + escapePointer(f.key);
        }
        return p.empty() ? "/" : p;
    }
    void setText(const std::string& text) { text_ = &text; }

    bool failed = false;
    std::string what;
    std::size_t line = 1, column = 1;

private:
    struct Frame {
        bool array;
        std::size_t count;
        std::string key;
        bool hasKey;
    };
    bool value(bool ok) {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        return ok;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    const std::string* text_ = nullptr;
};

} // namespace

// --- shared state --------------------------------------------------------------------------------

struct ContentLoader::State : std::enable_shared_from_this<ContentLoader::State> {
    Runtime* runtime = nullptr;
    fs::path assets;
    const Registry& registry() const { return runtime->registry(); }
    std::vector<SceneValidator> validators;

    struct TemplateEntry {
        std::unique_ptr<Node> root;
        bool checked = false;
        bool checking = false;
        std::size_t nodes = 0; // objects in one copy
        std::shared_ptr<Template> ref;
    };
    std::map<std::string, std::shared_ptr<TemplateEntry>> templates;
    std::set<std::string> parsingTemplates; // inline placements in progress (cycles)
    std::vector<std::string> checkingChain; // templates being checked, outermost first

    // "'A' -> 'B' -> 'A'" when `name` is being checked already, else "".
    std::string cycleTo(const std::string& name) const {
        auto it = std::find(checkingChain.begin(), checkingChain.end(), name);
        if (it == checkingChain.end()) return {};
        std::string chain;
        for (; it != checkingChain.end(); ++it) chain += "'" + *it + "' -> ";
        return chain + "'" + name + "'";
    }

    struct AssetEntry {
        const TypeInfo* type = nullptr;
        std::shared_ptr<void> data;
    };
    std::map<std::string, AssetEntry> assetsByName;
    std::set<std::string> loadingAssets;

    // --- files -------------------------------------------------------------------------------

    DocPtr parseText(const std::string& text, const std::string& label, std::string& error) {
        auto doc = std::make_shared<Doc>();
        doc->file = label;
        PointerSax sax(doc->root);
        sax.setText(text);
        bool ok = false;
        try {
            ok = json::sax_parse(text, &sax) && !sax.failed;
        } catch (const std::exception& e) { // the parser reports through the handler; this is a last guard
            sax.what = std::string("valid JSON (") + e.what() + ")";
        }
        if (!ok) {
            error = label + ": " + sax.pointer() + ": expected " + (sax.what.empty() ? "valid JSON" : sax.what) + " (line " +
                    std::to_string(sax.line) + ", column " + std::to_string(sax.column) + ")";
            return nullptr;
        }
        return doc;
    }

    DocPtr readFile(const fs::path& path, std::string& error) {
        const std::string label = displayPath(path);
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            error = label + ": /: expected a file (not found)";
            return nullptr;
        }
        const auto size = fs::file_size(path, ec);
        if (ec || size > kMaxFileBytes) {
            error = label + ": /: expected a readable file of at most 64 MB";
            return nullptr;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = label + ": /: expected a readable file";
            return nullptr;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        return parseText(ss.str(), label, error);
    }

    // --- parsing object trees ----------------------------------------------------------------

    struct Parser {
        State& st;
        std::string& error;
        int templateNesting = 0;
        std::size_t objects = 0; // objects this tree holds once its templates are expanded

        // Counts `n` more objects of the tree being read against the limit of a scene.
        bool count(const Doc& doc, const std::string& ptr, std::size_t n) {
            objects += n;
            if (objects <= kMaxSceneObjects) return true;
            return fail(doc, ptr.empty() ? "/" : ptr,
                        "at most " + std::to_string(kMaxSceneObjects) + " objects once templates are expanded");
        }

        bool fail(const Doc& doc, const std::string& ptr, const std::string& expected) {
            if (error.empty()) error = doc.file + ": " + (ptr.empty() ? "/" : ptr) + ": expected " + expected;
            return false;
        }

        bool readVec3(const DocPtr& doc, const std::string& ptr, const json& j, glm::vec3& out, bool allowScalar) {
            float f = 0.f;
            if (allowScalar && codec::finiteFloat(j, f)) {
                out = glm::vec3(f);
                return true;
            }
            glm::vec3 v{0.f};
            if (!j.is_array() || j.size() != 3 || !codec::finiteFloat(j[0], v.x) || !codec::finiteFloat(j[1], v.y) ||
                !codec::finiteFloat(j[2], v.z))
                return fail(*doc, ptr, std::string(allowScalar ? "a number or an array of 3 numbers" : "an array of 3 numbers") +
                                           ", finite and within the range of a 32-bit float");
            out = v;
            return true;
        }

        bool readRotation(const DocPtr& doc, const std::string& ptr, const json& j, glm::quat& out) {
            QuietContext quiet(st.registry());
            if (!codec::loadQuat(&out, j, quiet))
                return fail(*doc, ptr, "a rotation: [x, y, z] in degrees or a quaternion [x, y, z, w]");
            return true;
        }

        // Reads the object keys of `j` into `n` (an object of its own, or the overrides of a
        // template placement). `scope` is the template root paths resolve in (nullptr: scene).
        bool readObject(const DocPtr& doc, const std::string& ptr, const json& j, Node& n, Node* scope, int depth,
                        bool placement) {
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
                        if (!parseNode(doc, p + "/" + std::to_string(i), v[i], &n, scope, depth + 1, child))
                            return false;
                        n.children.push_back(std::move(child));
                    }
                } else if (k == "template") {
                    if (!placement) return fail(*doc, p, "a key of an object");
                } else {
                    return fail(*doc, p,
                                "one of name, tag, layer, active, position, rotation, scale, keepOnLoad, components, "
                                "children, template");
                }
            }
            return true;
        }

        bool readComponent(const DocPtr& doc, const std::string& ptr, const json& j, Node& n, Node* scope,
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
                decl = &n.components.back();
            }
            for (auto it = j.begin(); it != j.end(); ++it) {
                const std::string& k = it.key();
                const std::string p = ptr + "/" + escapePointer(k);
                if (k == "type") continue;
                if (k == "enabled") {
                    if (!it.value().is_boolean()) return fail(*doc, p, "a boolean (true or false)");
                    decl->enabled = it.value().get<bool>();
                    continue;
                }
                const FieldInfo* f = type->field(k);
                if (!f) return fail(*doc, p, "a field of " + type->name + " (it has no field '" + k + "')");
                decl->sets.push_back(FieldSet{f, &it.value(), doc, p, scope});
            }
            return true;
        }

        bool parseNode(const DocPtr& doc, const std::string& ptr, const json& j, Node* parent, Node* scope,
                       int depth, std::unique_ptr<Node>& out) {
            if (depth > kMaxDepth) return fail(*doc, ptr, "objects nested at most " + std::to_string(kMaxDepth) + " deep");
            if (!j.is_object()) return fail(*doc, ptr, "an object {\"name\": ..., \"components\": [...]}");
            auto t = j.find("template");
            if (t != j.end()) {
                if (!t->is_string() || !safeName(t->get<std::string>()))
                    return fail(*doc, ptr + "/template", "the name of a template");
                const std::string name = t->get<std::string>();
                if (templateNesting >= kMaxTemplateNesting || st.parsingTemplates.count(name))
                    return fail(*doc, ptr + "/template", "a template that does not contain itself ('" + name + "')");
                std::error_code ec;
                if (!st.templates.count(name) && !fs::is_regular_file(st.assets / "templates" / (name + ".json"), ec))
                    return fail(*doc, ptr + "/template", "an existing template ('" + name + "': no templates/" + name + ".json)");
                ++templateNesting;
                auto entry = st.templateEntry(name, *this);
                --templateNesting;
                if (!entry) {
                    if (error.empty()) fail(*doc, ptr + "/template", "an existing template ('" + name + "')");
                    return false;
                }
                if (!count(*doc, ptr, entry->nodes)) return false;
                std::map<const Node*, Node*> scopes;
                out = cloneNode(*entry->root, parent, scopes);
                remapScopes(*out, scopes);
                return readObject(doc, ptr, j, *out, scope, depth, true);
            }
            if (!count(*doc, ptr, 1)) return false;
            out = std::make_unique<Node>();
            out->parent = parent;
            return readObject(doc, ptr, j, *out, scope ? scope : nullptr, depth, false);
        }
    };

    // Parses (once) a template file into its node tree; its own paths resolve in its root.
    std::shared_ptr<TemplateEntry> templateEntry(const std::string& name, Parser& outer) {
        auto it = templates.find(name);
        if (it != templates.end()) return it->second;
        std::string err;
        DocPtr doc = readFile(assets / "templates" / (name + ".json"), err);
        if (!doc) {
            if (outer.error.empty()) outer.error = err;
            return nullptr;
        }
        parsingTemplates.insert(name);
        Parser p{*this, outer.error, outer.templateNesting};
        auto entry = std::make_shared<TemplateEntry>();
        bool ok = doc->root.is_object();
        if (!ok) p.fail(*doc, "", "an object tree {\"name\": ..., \"components\": [...], \"children\": [...]}");
        if (ok && doc->root.contains("template")) {
            // A template built on another one.
            ok = p.parseNode(doc, "", doc->root, nullptr, nullptr, 0, entry->root);
            if (ok) setScope(*entry->root, nullptr, entry->root.get());
        } else if (ok) {
            entry->root = std::make_unique<Node>();
            ok = p.count(*doc, "", 1) && p.readObject(doc, "", doc->root, *entry->root, nullptr, 0, false);
            if (ok) setScope(*entry->root, nullptr, entry->root.get());
        }
        parsingTemplates.erase(name);
        if (!ok) return nullptr;
        entry->nodes = p.objects;
        templates[name] = entry;
        return entry;
    }

    // The fields a file set directly (scope nullptr while parsing) resolve in the template root.
    static void setScope(Node& n, Node* from, Node* to) {
        forEachNode(n, [&](Node& x) {
            for (auto& c : x.components)
                for (auto& s : c.sets)
                    if (s.scope == from) s.scope = to;
        });
    }

    // --- the codec context -------------------------------------------------------------------

    class Ctx final : public LoadContext {
    public:
        Ctx(State& st, bool checking, std::string& error) : st_(st), checking_(checking), error_(error) {}

        // Where the next value comes from.
        void at(const FieldSet& s, Node* holder) {
            file_ = s.doc->file;
            base_ = s.pointer;
            segments_.clear();
            from_ = holder;
            scope_ = s.scope;
        }
        void atAsset(const std::string& file) {
            file_ = file;
            base_.clear();
            segments_.clear();
            from_ = nullptr;
            scope_ = nullptr;
            inAsset_ = true;
        }
        const std::vector<std::unique_ptr<Node>>* roots = nullptr; // the scene's roots
        std::unordered_map<const Node*, std::shared_ptr<SceneObject>>* built = nullptr;

        bool checking() const override { return checking_; }
        const Registry& registry() const override { return st_.registry(); }
        bool fail(const std::string& expected) override {
            if (error_.empty()) error_ = file_ + ": " + pointer() + ": expected " + expected;
            return false;
        }
        void push(const std::string& segment) override { segments_.push_back(segment); }
        void pop() override {
            if (!segments_.empty()) segments_.pop_back();
        }

        bool object(const json& j, Ref<SceneObject>& out) override {
            const Node* n = nullptr;
            if (!node(j, n)) return false;
            if (n && built) {
                auto it = built->find(n);
                if (it != built->end()) out = Ref<SceneObject>(it->second);
            }
            return true;
        }

        bool component(const json& j, const TypeInfo& type, Ref<Component>& out) override {
            const Node* n = nullptr;
            if (!node(j, n)) return false;
            if (!n) return true;
            bool has = false;
            for (const auto& c : n->components)
                if (st_.isA(c.type, type)) {
                    has = true;
                    break;
                }
            if (!has) return fail("a path to an object with a " + type.name + " ('" + n->name + "' has none)");
            if (built) {
                auto it = built->find(n);
                if (it != built->end())
                    for (const auto& c : it->second->components())
                        if (type.fromComponent && type.fromComponent(c.get())) {
                            out = Ref<Component>(c);
                            break;
                        }
            }
            return true;
        }

        bool asset(const json& j, const TypeInfo& type, std::shared_ptr<void>& out) override {
            if (j.is_null()) return true;
            if (!j.is_string() || !safeName(j.get<std::string>()))
                return fail("the name of a " + type.name + " data asset or null");
            const std::string name = j.get<std::string>();
            std::error_code ec;
            if (!fs::is_regular_file(st_.assets / "data" / (name + ".json"), ec) && !st_.assetsByName.count(name))
                return fail("an existing data asset ('" + name + "': no data/" + name + ".json)");
            std::string err;
            const TypeInfo* got = nullptr;
            auto data = st_.asset(name, got, err);
            if (!data) {
                if (error_.empty()) error_ = err.empty() ? file_ + ": " + pointer() + ": expected a data asset" : err;
                return false;
            }
            if (got != &type)
                return fail("a " + type.name + " data asset ('" + name + "' is a " + (got ? got->name : "?") + ")");
            out = data;
            return true;
        }

        bool prefab(const json& j, TemplateRef& out) override {
            if (j.is_null()) return true;
            if (!j.is_string() || !safeName(j.get<std::string>())) return fail("the name of a template or null");
            std::error_code ec;
            if (!st_.templates.count(j.get<std::string>()) &&
                !fs::is_regular_file(st_.assets / "templates" / (j.get<std::string>() + ".json"), ec))
                return fail("an existing template ('" + j.get<std::string>() + "': no templates/" +
                            j.get<std::string>() + ".json)");
            if (const std::string cycle = st_.cycleTo(j.get<std::string>()); !cycle.empty())
                return fail("a template that does not spawn itself (" + cycle + ")");
            std::string err;
            auto t = st_.templateRef(j.get<std::string>(), err);
            if (!t) {
                if (error_.empty())
                    error_ = err.empty() ? file_ + ": " + pointer() + ": expected an existing template" : err;
                return false;
            }
            out = t;
            return true;
        }

        bool clip(const json& j, ClipRef& out) override {
            if (j.is_null()) return true;
            if (!j.is_string()) return fail("the name of a sound clip or null");
            const auto& audio = st_.runtime->audio();
            out = audio.clip(j.get<std::string>());
            // Before the game's clip library exists a name is accepted and stays silent.
            if (!out && !audio.clips().empty()) {
                std::string names;
                for (const auto& [n, c] : audio.clips()) names += (names.empty() ? "" : ", ") + n;
                return fail("the name of a sound clip (one of " + names + ")");
            }
            return true;
        }

        bool mixer(const json& j, MixerRef& out) override {
            if (j.is_null()) return true;
            if (!j.is_string()) return fail("the name of the audio mixer or null");
            out = st_.runtime->audio().mixer();
            return true;
        }

    private:
        std::string pointer() const {
            std::string p = base_;
            for (const auto& s : segments_) p += "/" + escapePointer(s);
            return p.empty() ? "/" : p;
        }

        // Resolves an object path; n stays null for a null reference.
        bool node(const json& j, const Node*& n) {
            n = nullptr;
            if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
            if (!j.is_string()) return fail("an object path or null");
            if (inAsset_) return fail("no object reference (a data asset holds no objects)");
            const std::string path = j.get<std::string>();
            std::string_view rest = path;
            const Node* cur = nullptr; // nullptr: the scene root, above the root objects
            bool atTop = false;
            if (rest.front() == '/') {
                cur = scope_;
                atTop = !scope_;
                rest.remove_prefix(1);
            } else if (rest == "." || rest == ".." || rest.rfind("./", 0) == 0 || rest.rfind("../", 0) == 0) {
                cur = from_;
            } else {
                return fail("an object path (\"/A/B\" from the root, \"./A\" or \"../A\" from here), not '" + path + "'");
            }
            while (!rest.empty()) {
                const auto slash = rest.find('/');
                const std::string_view part = rest.substr(0, slash);
                rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
                if (part.empty() || part == ".") continue;
                if (part == "..") {
                    if (atTop || !cur || cur == scope_)
                        return fail("a path that stays inside this file ('" + path + "' leaves it)");
                    cur = cur->parent;
                    atTop = !cur;
                    continue;
                }
                const Node* next = nullptr;
                if (atTop) {
                    if (roots)
                        for (const auto& r : *roots)
                            if (r->name == part) {
                                next = r.get();
                                break;
                            }
                } else if (cur) {
                    for (const auto& ch : cur->children)
                        if (ch->name == part) {
                            next = ch.get();
                            break;
                        }
                }
                if (!next) return fail("an object path that exists ('" + path + "' has no '" + std::string(part) + "')");
                cur = next;
                atTop = false;
            }
            if (!cur) return fail("a path to an object ('" + path + "' names the scene root)");
            n = cur;
            return true;
        }

        State& st_;
        bool checking_;
        std::string& error_;
        std::string file_;
        std::string base_;
        std::vector<std::string> segments_;
        const Node* from_ = nullptr;
        const Node* scope_ = nullptr;
        bool inAsset_ = false;
    };

    // Whether components of class `have` are a `want` (same class or derived from it).
    bool isA(const TypeInfo* have, const TypeInfo& want) {
        if (!have) return false;
        if (have == &want) return true;
        const auto key = std::make_pair(have, &want);
        auto it = isACache.find(key);
        if (it != isACache.end()) return it->second;
        bool result = false;
        if (have->createComponent && want.fromComponent) {
            auto probe = have->createComponent();
            result = probe && want.fromComponent(probe.get()) != nullptr;
        }
        isACache[key] = result;
        return result;
    }
    std::map<std::pair<const TypeInfo*, const TypeInfo*>, bool> isACache;

    // --- checking and building ---------------------------------------------------------------

    bool checkTree(const std::vector<std::unique_ptr<Node>>& roots, std::string& error) {
        Ctx ctx(*this, true, error);
        ctx.roots = &roots;
        bool ok = true;
        for (const auto& r : roots)
            forEachNode(*r, [&](Node& n) {
                for (const auto& comp : n.components)
                    for (const auto& s : comp.sets) {
                        if (!ok) return;
                        ctx.at(s, &n);
                        ok = s.field->codec->load(nullptr, *s.value, ctx);
                    }
            });
        return ok && error.empty();
    }

    std::shared_ptr<SceneObject> makeObjects(const Node& n, std::unordered_map<const Node*, std::shared_ptr<SceneObject>>& built) {
        auto o = std::make_shared<SceneObject>(n.name);
        o->tag = n.tag;
        o->layer = n.layer;
        o->localPosition = n.position;
        o->localRotation = n.rotation;
        o->localScale = n.scale;
        o->keepOnLoad = n.keepOnLoad;
        if (!n.active) o->setActive(false);
        for (const auto& c : n.components) {
            auto comp = c.type->createComponent();
            o->attachComponent(comp);
            if (!c.enabled) comp->setEnabled(false);
        }
        for (const auto& ch : n.children) o->addChild(makeObjects(*ch, built));
        built[&n] = o;
        return o;
    }

    // Sets the fields of the objects built from `walk`; `sceneRoots` for absolute scene paths.
    bool setFields(const std::vector<Node*>& walk, const std::vector<std::unique_ptr<Node>>* sceneRoots,
                   std::unordered_map<const Node*, std::shared_ptr<SceneObject>>& built, std::string& error,
                   std::vector<BuiltComponent>* out) {
        Ctx ctx(*this, false, error);
        ctx.roots = sceneRoots;
        ctx.built = &built;
        bool ok = true;
        for (Node* r : walk)
            forEachNode(*r, [&](Node& n) {
                const auto& obj = built.at(&n);
                for (std::size_t i = 0; i < n.components.size() && ok; ++i) {
                    const ComponentDecl& decl = n.components[i];
                    Component* comp = obj->components()[i].get();
                    void* self = decl.type->fromComponent(comp);
                    for (const auto& s : decl.sets) {
                        if (!ok) break;
                        ctx.at(s, &n);
                        ok = s.field->codec->load(s.field->address(self), *s.value, ctx);
                    }
                    if (out) out->push_back(BuiltComponent{comp, decl.type, self, decl.file, decl.pointer});
                }
            });
        return ok && error.empty();
    }

    // A template as the scene uses it: checked once, built anew for each copy.
    TemplateRef templateRef(const std::string& name, std::string& error) {
        Parser p{*this, error};
        auto entry = templateEntry(name, p);
        if (!entry) {
            if (error.empty()) error = displayPath(assets / "templates" / (name + ".json")) + ": expected a template";
            return nullptr;
        }
        if (!entry->checked) {
            // Checking walks every template a copy can spawn, so a chain back to one still being
            // checked is a template that spawns itself: refused where the chain closes.
            entry->checking = true;
            checkingChain.push_back(name);
            Ctx ctx(*this, true, error);
            bool ok = true;
            forEachNode(*entry->root, [&](Node& n) {
                for (const auto& comp : n.components)
                    for (const auto& s : comp.sets) {
                        if (!ok) return;
                        ctx.at(s, &n);
                        ok = s.field->codec->load(nullptr, *s.value, ctx);
                    }
            });
            entry->checking = false;
            checkingChain.pop_back();
            if (!ok || !error.empty()) return nullptr;
            entry->checked = true;
        }
        if (!entry->ref) {
            auto t = std::make_shared<Template>();
            t->name = name;
            std::weak_ptr<State> weakState = weak_from_this();
            std::weak_ptr<TemplateEntry> weakEntry = entry;
            t->build = [weakState, weakEntry]() -> std::shared_ptr<SceneObject> {
                auto st = weakState.lock();
                auto e = weakEntry.lock();
                if (!st || !e) return nullptr;
                std::unordered_map<const Node*, std::shared_ptr<SceneObject>> built;
                auto root = st->makeObjects(*e->root, built);
                std::string err;
                if (!st->setFields({e->root.get()}, nullptr, built, err, nullptr)) return nullptr;
                return root;
            };
            entry->ref = t;
        }
        return entry->ref;
    }

    std::shared_ptr<void> asset(const std::string& name, const TypeInfo*& type, std::string& error) {
        auto it = assetsByName.find(name);
        if (it != assetsByName.end()) {
            type = it->second.type;
            return it->second.data;
        }
        if (loadingAssets.count(name)) {
            error = displayPath(assets / "data" / (name + ".json")) + ": /: expected a data asset that does not name itself";
            return nullptr;
        }
        DocPtr doc = readFile(assets / "data" / (name + ".json"), error);
        if (!doc) return nullptr;
        Parser p{*this, error};
        const json& j = doc->root;
        if (!j.is_object()) {
            p.fail(*doc, "", "a data asset {\"class\": CLASS, FIELD: VALUE, ...}");
            return nullptr;
        }
        auto c = j.find("class");
        const TypeInfo* t = nullptr;
        if (c == j.end() || !c->is_string() || !(t = registry().find(c->get<std::string>())) ||
            t->category != TypeInfo::Category::Asset || !t->createRecord) {
            p.fail(*doc, "/class", "the name of a registered data-asset class");
            return nullptr;
        }
        auto data = t->createRecord();
        loadingAssets.insert(name);
        Ctx ctx(*this, false, error);
        ctx.atAsset(doc->file);
        bool ok = true;
        for (auto f = j.begin(); f != j.end() && ok; ++f) {
            if (f.key() == "class") continue;
            const FieldInfo* fi = t->field(f.key());
            ctx.push(f.key());
            if (!fi) ok = ctx.fail("a field of " + t->name + " (it has no field '" + f.key() + "')");
            else ok = fi->codec->load(fi->address(data.get()), f.value(), ctx);
            ctx.pop();
        }
        loadingAssets.erase(name);
        if (!ok || !error.empty()) return nullptr;
        assetsByName[name] = AssetEntry{t, data};
        type = t;
        return data;
    }

    // --- a whole scene -----------------------------------------------------------------------

    // assets/scenes/N.json, or the file that assets/scenes/index.json lists at N; a table that
    // names a file that is not there is an error of the table.
    fs::path scenePath(int index, std::string& error) {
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

    bool loadDoc(const DocPtr& doc, Scene& scene, std::string& error) {
        Parser p{*this, error};
        const json& j = doc->root;
        if (!j.is_object()) return p.fail(*doc, "", "a scene {\"name\": ..., \"objects\": [...]}");
        std::vector<std::unique_ptr<Node>> roots;
        std::string name = fs::path(doc->file).stem().string();
        RenderSettings render;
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
        std::vector<std::shared_ptr<SceneObject>> objects;
        for (const auto& r : roots) objects.push_back(makeObjects(*r, built));
        std::vector<BuiltComponent> comps;
        std::vector<Node*> walk;
        for (const auto& r : roots) walk.push_back(r.get());
        if (!setFields(walk, &roots, built, error, &comps)) return false;
        SceneCheck check(std::move(comps));
        for (const auto& v : validators) {
            bool ok = false;
            try {
                ok = v(check);
            } catch (const std::exception& e) {
                if (!check.failed()) error = doc->file + ": /: expected content the game can check (" + e.what() + ")";
                return false;
            }
            if (!ok || check.failed()) {
                error = check.failed() ? check.error() : doc->file + ": /: expected content the game accepts";
                return false;
            }
        }
        scene.name = name;
        scene.render = render;
        // The mixer is the run's: groups declared again keep the volumes the player set.
        for (const auto& [group, parameter] : mixerGroups) runtime->audio().mixer()->addGroup(group, parameter);
        for (auto& o : objects) scene.add(std::move(o));
        return true;
    }

    bool readRender(const Doc& doc, const json& v, RenderSettings& r, std::string& error) {
        Parser p{*this, error};
        if (!v.is_object()) return p.fail(doc, "/render", "an object of render settings");
        QuietContext q(registry());
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string k = it.key();
            const std::string ptr = "/render/" + escapePointer(k);
            glm::vec4* colour = k == "ambient" ? &r.ambient : k == "fogColor" ? &r.fogColor : k == "sky" ? &r.sky : nullptr;
            if (colour) {
                float c[4] = {0, 0, 0, 1};
                const bool ok = (it->is_array() && it->size() == 3) ? codec::loadFloats(c, 3, *it, q)
                                                                    : codec::loadFloats(c, 4, *it, q);
                if (!ok) return p.fail(doc, ptr, "a colour [r, g, b, a] or \"#rrggbb\"");
                *colour = {c[0], c[1], c[2], c[3]};
            } else if (k == "fog") {
                if (!it->is_boolean()) return p.fail(doc, ptr, "a boolean (true or false)");
                r.fog = it->get<bool>();
            } else if (k == "fogStart" || k == "fogEnd") {
                if (!codec::finiteFloat(*it, k == "fogStart" ? r.fogStart : r.fogEnd))
                    return p.fail(doc, ptr, "a finite number within the range of a 32-bit float");
            } else {
                return p.fail(doc, ptr, "one of ambient, fog, fogColor, fogStart, fogEnd, sky");
            }
        }
        return true;
    }
};

// --- SceneCheck ----------------------------------------------------------------------------------

const BuiltComponent* SceneCheck::find(const Component* c) const {
    for (const auto& b : components_)
        if (b.component == c) return &b;
    return nullptr;
}

bool SceneCheck::fail(const BuiltComponent& at, const std::string& subPointer, const std::string& expected) {
    if (error_.empty()) error_ = at.file + ": " + at.pointer + subPointer + ": expected " + expected;
    return false;
}

// --- ContentLoader -------------------------------------------------------------------------------

ContentLoader::ContentLoader(Runtime& runtime, fs::path assetsDir) : state_(std::make_shared<State>()) {
    state_->runtime = &runtime;
    state_->assets = std::move(assetsDir);
}

ContentLoader::~ContentLoader() = default;

void ContentLoader::install() {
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
    if (!error.empty()) return false;
    return loadSceneFile(file, scene, error);
}

bool ContentLoader::loadSceneFile(const fs::path& file, Scene& scene, std::string& error) {
    error.clear();
    DocPtr doc = state_->readFile(file, error);
    if (!doc) return false;
    return state_->loadDoc(doc, scene, error);
}

bool ContentLoader::loadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene,
                                  std::string& error) {
    error.clear();
    DocPtr doc = state_->parseText(text, fileLabel, error);
    if (!doc) return false;
    return state_->loadDoc(doc, scene, error);
}

TemplateRef ContentLoader::loadTemplate(const std::string& name, std::string& error) {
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
    if (!safeName(name)) {
        error = "data asset '" + name + "': expected a plain name";
        return nullptr;
    }
    return state_->asset(name, type, error);
}

} // namespace sk
