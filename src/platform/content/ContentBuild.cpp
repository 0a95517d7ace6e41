// The content loader's two passes over an object tree (checking every field, then building the
// objects and setting their fields), and the templates and data assets they reach.
#include "platform/content/FieldContext.h"
#include "platform/content/LoaderState.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

namespace sk {

using namespace content;
namespace fs = std::filesystem;

const Registry& ContentLoader::State::registry() const { return runtime->registry(); }

// --- checking and building -----------------------------------------------------------------------

bool ContentLoader::State::checkTree(const std::vector<std::unique_ptr<Node>>& roots, std::string& error) {
    // The true puts the context in checking mode: codecs get a null target and only judge the
    // values, so a bad field is found before any scene object exists.
    FieldContext ctx(*this, true, error);
    ctx.roots = &roots;
    bool ok = true;
    for (const auto& r : roots)
        forEachNode(*r, [&](Node& n) {
            for (const auto& comp : n.components)
                for (const auto& s : comp.sets) {
                    // A return here leaves the visit of one node, not the whole walk, so the flag
                    // is tested again before each field. Without it a later field would overwrite
                    // ok.
                    if (!ok) return;
                    ctx.at(s, &n);
                    ok = s.field->codec->load(nullptr, *s.value, ctx);
                }
        });
    return ok && error.empty();
}

// Makes the objects of a subtree without setting any declared field. The map is keyed by node
// address, so the nodes must stay alive and in place until setFields has used it.
std::shared_ptr<SceneObject> ContentLoader::State::makeObjects(const Node& n, Built& built) {
    auto o = std::make_shared<SceneObject>(n.name);
    o->tag = n.tag;
    o->layer = n.layer;
    o->setLocalPosition(n.position);
    o->setLocalRotation(n.rotation);
    o->setLocalScale(n.scale);
    o->keepOnLoad = n.keepOnLoad;
    if (!n.active) o->setActive(false);
    for (const auto& c : n.components) {
        auto comp = c.type->createComponent();
        // Components are attached in the order of n.components; setFields later pairs declaration
        // i with component i and would write into the wrong one if the order differed.
        o->attachComponent(comp);
        if (!c.enabled) comp->setEnabled(false);
    }
    for (const auto& ch : n.children) o->addChild(makeObjects(*ch, built));
    built[&n] = o;
    return o;
}

bool ContentLoader::State::setFields(const std::vector<Node*>& walk, const std::vector<std::unique_ptr<Node>>* sceneRoots,
                                     Built& built, std::string& error, std::vector<BuiltComponent>* out) {
    // The second pass writes for real. It needs `built` to cover every node in `walk`, because a
    // missing node makes at() throw. Having all objects beforehand also lets a field refer to an
    // object that comes later in the tree.
    FieldContext ctx(*this, false, error);
    ctx.roots = sceneRoots;
    ctx.built = &built;
    bool ok = true;
    for (Node* r : walk)
        forEachNode(*r, [&](Node& n) {
            const auto& obj = built.at(&n);
            for (std::size_t i = 0; i < n.components.size() && ok; ++i) {
                const ComponentDecl& decl = n.components[i];
                Component* comp = obj->components()[i].get();
                // Field addresses are computed from the pointer the type itself gives for the
                // component, not from the Component base pointer.
                void* self = decl.type->fromComponent(comp);
                for (const auto& s : decl.sets) {
                    if (!ok) break;
                    ctx.at(s, &n);
                    ok = s.field->codec->load(s.field->address(self), *s.value, ctx);
                }
                // Added after the component's fields are set, with its file and pointer, so that a
                // later complaint can name the place in the JSON. Templates pass null, as they
                // have no use for the list.
                if (out) out->push_back(BuiltComponent{comp, decl.type, self, decl.file, decl.pointer});
            }
        });
    return ok && error.empty();
}

// --- templates and data assets -------------------------------------------------------------------

TemplateRef ContentLoader::State::templateRef(const std::string& name, std::string& error) {
    ObjectReader p{*this, error};
    auto entry = templateEntry(name, p);
    if (!entry) {
        if (error.empty()) error = displayPath(assets / "templates" / (name + ".json")) + ": expected a template";
        return nullptr;
    }
    // A template is checked once. A failed check leaves `checked` false, so the next request
    // checks it again.
    if (!entry->checked) {
        // Checking walks every template a copy can spawn, so a chain back to one still being
        // checked is a template that spawns itself: refused where the chain closes.
        entry->checking = true;
        checkingChain.push_back(name);
        FieldContext ctx(*this, true, error);
        bool ok = true;
        forEachNode(*entry->root, [&](Node& n) {
            for (const auto& comp : n.components)
                for (const auto& s : comp.sets) {
                    if (!ok) return;
                    ctx.at(s, &n);
                    ok = s.field->codec->load(nullptr, *s.value, ctx);
                }
        });
        // Both marks are taken back before the result is looked at, otherwise a failed template
        // would look as if it were still being checked on the next request.
        entry->checking = false;
        checkingChain.pop_back();
        if (!ok || !error.empty()) return nullptr;
        entry->checked = true;
    }
    if (!entry->ref) {
        auto t = std::make_shared<Template>();
        t->name = name;
        // The entry keeps the Template through `ref`, and the Template keeps this function; a
        // strong capture of the entry would close a cycle that never frees itself. Once the
        // loader's state is gone, build returns null.
        std::weak_ptr<State> weakState = weak_from_this();
        std::weak_ptr<TemplateEntry> weakEntry = entry;
        t->build = [weakState, weakEntry]() -> std::shared_ptr<SceneObject> {
            auto st = weakState.lock();
            auto e = weakEntry.lock();
            if (!st || !e) return nullptr;
            // Each call has its own map, so references inside one copy lead to objects of that
            // copy and not to those of an earlier one.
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

// Gives one shared record per name: later requests get the same pointer from the cache. `type` is
// written on success and left alone on failure.
std::shared_ptr<void> ContentLoader::State::asset(const std::string& name, const TypeInfo*& type, std::string& error) {
    auto it = assetsByName.find(name);
    if (it != assetsByName.end()) {
        type = it->second.type;
        return it->second.data;
    }
    // Catches circles as well as direct self-reference: if A names B and B names A, the second
    // request for A comes while A is still in loadingAssets.
    if (loadingAssets.count(name)) {
        error = displayPath(assets / "data" / (name + ".json")) + ": /: expected a data asset that does not name itself";
        return nullptr;
    }
    DocPtr doc = readFile(assets / "data" / (name + ".json"), error);
    if (!doc) return nullptr;
    ObjectReader p{*this, error};
    const json& j = doc->root;
    if (!j.is_object()) {
        p.fail(*doc, "", "a data asset {\"class\": CLASS, FIELD: VALUE, ...}");
        return nullptr;
    }
    auto c = j.find("class");
    const TypeInfo* t = nullptr;
    // The string test must precede get, which throws on another JSON type. A registered class
    // still fails here if it is not an asset or has no createRecord.
    if (c == j.end() || !c->is_string() || !(t = registry().find(c->get<std::string>())) ||
        t->category != TypeInfo::Category::Asset || !t->createRecord) {
        p.fail(*doc, "/class", "the name of a registered data-asset class");
        return nullptr;
    }
    auto data = t->createRecord();
    loadingAssets.insert(name);
    // An asset is filled in a single pass, unlike a scene. That works because the record is new
    // and private until it enters the cache; on an error it is simply dropped.
    FieldContext ctx(*this, false, error);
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
    // The loop above has no return, so a failed load also reaches this line and the name can be
    // asked for again.
    loadingAssets.erase(name);
    if (!ok || !error.empty()) return nullptr;
    assetsByName[name] = AssetEntry{t, data};
    type = t;
    return data;
}

} // namespace sk
