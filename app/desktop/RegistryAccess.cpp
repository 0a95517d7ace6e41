/*
 * Turns class and field names into live values through the registry's type descriptions. The typed
 * readers for numbers, objects and components share one untyped lookup, readField, and differ only
 * in the kind of value they accept. A missing name and a value of the wrong kind therefore look
 * the same to the caller.
 */
#include "RegistryAccess.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

namespace desktop {

sk::Component* staticInstance(const sk::Registry& registry, std::string_view className, std::string_view field) {
    const sk::TypeInfo* type = registry.find(className);
    if (!type) return nullptr;
    const sk::StaticInfo* s = type->staticField(field);
    if (!s || !s->codec || !s->address) return nullptr;
    const sk::Value v = s->codec->read(s->address);
    return v.kind == sk::Value::Kind::Component ? v.component.get() : nullptr;
}

namespace {
bool readField(const sk::Component& c, std::string_view field, sk::Value& out) {
    // The registry is reached through the object's scene, so a component without either has no
    // readable fields.
    if (!c.objectPtr() || !c.objectPtr()->scene()) return false;
    const sk::TypeInfo* type = c.objectPtr()->scene()->runtime().registry().find(c.className());
    if (!type || !type->fromComponent) return false;
    const sk::FieldInfo* f = type->field(field);
    if (!f || !f->codec) return false;
    // Field addresses are worked out from the pointer fromComponent returns, not from the
    // Component pointer itself.
    void* self = type->fromComponent(const_cast<sk::Component*>(&c));
    if (!self) return false;
    out = f->codec->read(f->address(self));
    return true;
}
} // namespace

bool readNumber(const sk::Component& c, std::string_view field, double& out) {
    sk::Value v;
    // On failure `out` keeps its old value, so a caller's default survives.
    if (!readField(c, field, v) || !v.isNumeric()) return false;
    out = v.asNumber();
    return true;
}

sk::SceneObject* readObject(const sk::Component& c, std::string_view field) {
    sk::Value v;
    if (!readField(c, field, v) || v.kind != sk::Value::Kind::Object) return nullptr;
    return v.object.get();
}

sk::Component* readComponent(const sk::Component& c, std::string_view field) {
    sk::Value v;
    if (!readField(c, field, v) || v.kind != sk::Value::Kind::Component) return nullptr;
    return v.component.get();
}

sk::Component* firstOfClass(const sk::Scene& scene, std::string_view className) {
    sk::Component* found = nullptr;
    scene.forEachComponent([&](sk::Component& c) {
        // The visit continues after a match; testing `found` first keeps the earliest one.
        if (!found && c.isActiveAndEnabled() && c.className() == className) found = &c;
    });
    return found;
}

} // namespace desktop
