/*
 * Turns the references in a field's JSON into objects, components, assets, templates and sounds,
 * or into an error that names the file and JSON pointer. The caller first sets the origin of a
 * value with at() or atAsset(); push() and pop() then extend the pointer while a codec descends
 * into that value. Object paths are walked over the Node tree as read, so a path can be checked
 * before any object exists, and `built` supplies the real object once there is one. All failures
 * share one error string, and the first message written to it stays.
 */
#include "platform/content/FieldContext.h"

#include "platform/content/LoaderState.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

namespace sk::content {

namespace fs = std::filesystem;

FieldContext::FieldContext(ContentLoader::State& st, bool checking, std::string& error)
    : st_(st), checking_(checking), error_(error) {}

// The segments of the previous value are dropped, and `holder` becomes the start of "./" and "../"
// paths. `s.doc` must not be null.
void FieldContext::at(const FieldSet& s, Node* holder) {
    file_ = s.doc->file;
    base_ = s.pointer;
    segments_.clear();
    from_ = holder;
    scope_ = s.scope;
}

void FieldContext::atAsset(const std::string& file) {
    file_ = file;
    base_.clear();
    segments_.clear();
    from_ = nullptr;
    scope_ = nullptr;
    // Nothing clears this again, at() included, so a context once pointed at a data asset keeps
    // refusing object paths.
    inAsset_ = true;
}

const Registry& FieldContext::registry() const { return st_.registry(); }

bool FieldContext::fail(const std::string& expected) {
    if (error_.empty()) error_ = file_ + ": " + pointer() + ": expected " + expected;
    return false;
}

bool FieldContext::object(const json& j, Ref<SceneObject>& out) {
    const Node* n = nullptr;
    if (!node(j, n)) return false;
    // Without `built` the path has still been validated and `out` is left as it was; a null
    // reference also succeeds and leaves it alone.
    if (n && built) {
        auto it = built->find(n);
        if (it != built->end()) out = Ref<SceneObject>(it->second);
    }
    return true;
}

bool FieldContext::component(const json& j, const TypeInfo& type, Ref<Component>& out) {
    const Node* n = nullptr;
    if (!node(j, n)) return false;
    if (!n) return true;
    bool has = false;
    // Searches the declared components rather than live ones, so a missing class is reported even
    // when nothing is built.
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

bool FieldContext::asset(const json& j, const TypeInfo& type, std::shared_ptr<void>& out) {
    if (j.is_null()) return true;
    if (!j.is_string() || !safeName(j.get<std::string>()))
        return fail("the name of a " + type.name + " data asset or null");
    const std::string name = j.get<std::string>();
    std::error_code ec;
    // A missing file is reported at the field that names it, before any loading starts. A name
    // already in the cache passes without a look at the disk.
    if (!fs::is_regular_file(st_.assets / "data" / (name + ".json"), ec) && !st_.assetsByName.count(name))
        return fail("an existing data asset ('" + name + "': no data/" + name + ".json)");
    std::string err;
    const TypeInfo* got = nullptr;
    auto data = st_.asset(name, got, err);
    if (!data) {
        // An error inside the asset's own file is more precise than one at this field, so `err` is
        // preferred when it has text.
        if (error_.empty()) error_ = err.empty() ? file_ + ": " + pointer() + ": expected a data asset" : err;
        return false;
    }
    // Types are compared by address, so an asset of a derived class is refused too, unlike in
    // component().
    if (got != &type)
        return fail("a " + type.name + " data asset ('" + name + "' is a " + (got ? got->name : "?") + ")");
    out = data;
    return true;
}

bool FieldContext::prefab(const json& j, TemplateRef& out) {
    if (j.is_null()) return true;
    if (!j.is_string() || !safeName(j.get<std::string>())) return fail("the name of a template or null");
    std::error_code ec;
    if (!st_.templates.count(j.get<std::string>()) &&
        !fs::is_regular_file(st_.assets / "templates" / (j.get<std::string>() + ".json"), ec))
        return fail("an existing template ('" + j.get<std::string>() + "': no templates/" +
                    j.get<std::string>() + ".json)");
    // Asked before templateRef(), so a name still on the checking chain is refused here with the
    // whole chain in the message.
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

bool FieldContext::clip(const json& j, ClipRef& out) {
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

bool FieldContext::mixer(const json& j, MixerRef& out) {
    if (j.is_null()) return true;
    if (!j.is_string()) return fail("the name of the audio mixer or null");
    // The text only has to be a string; it is not compared with anything.
    out = st_.runtime->audio().mixer();
    return true;
}

std::string FieldContext::pointer() const {
    std::string p = base_;
    // With base "/components/0/points" and segments "2" and "x" this gives
    // "/components/0/points/2/x". Only the segments are escaped here, because readObject() and
    // readComponent() escaped the keys in the base already.
    for (const auto& s : segments_) p += "/" + escapePointer(s);
    return p.empty() ? "/" : p;
}

// Resolves an object path; n stays null for a null reference.
bool FieldContext::node(const json& j, const Node*& n) {
    n = nullptr;
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
    if (!j.is_string()) return fail("an object path or null");
    if (inAsset_) return fail("no object reference (a data asset holds no objects)");
    const std::string path = j.get<std::string>();
    std::string_view rest = path;
    const Node* cur = nullptr; // nullptr: the scene root, above the root objects
    bool atTop = false;
    if (rest.front() == '/') {
        // In a template "/" is the template's root object, so "/A" is a child of that root. In a
        // scene there is no such node: the walk starts above the roots and "/A" is a root object
        // itself.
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
        // Doubled and trailing slashes are ignored, so "/A//B/" is the same as "/A/B".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Paths of a template cannot climb above their scope root. In a scene, "../B" from
            // root object A steps to the top level and then finds root B, while "../../B" fails at
            // the second "..".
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
                        // Among siblings with the same name the first one wins.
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

} // namespace sk::content

namespace sk {

bool ContentLoader::State::isA(const TypeInfo* have, const TypeInfo& want) {
    if (!have) return false;
    if (have == &want) return true;
    const auto key = std::make_pair(have, &want);
    auto it = isACache.find(key);
    if (it != isACache.end()) return it->second;
    bool result = false;
    // Class relations are found by trial: a throwaway component of `have` is made and `want` is
    // asked to convert it. The component's constructor therefore runs even during checking, which
    // is one reason to cache the answer per ordered pair.
    if (have->createComponent && want.fromComponent) {
        auto probe = have->createComponent();
        result = probe && want.fromComponent(probe.get()) != nullptr;
    }
    isACache[key] = result;
    return result;
}

} // namespace sk
