/*
 * Keeps one TypeInfo per registered class and uses it to turn JSON content into fields and bound
 * calls. begin creates the entries, and two maps find them by content name or by C++ type.
 * loadCallbacks checks each call's target, class, method and argument and stores names plus an
 * argument kind; CallbackList::invoke later resolves these in the registry of the target's
 * runtime. The loaders return false on bad content, and those that test their slot for null can
 * check content without storing it. Registration must be finished before calls resolve, because
 * resolved calls keep raw pointers into the entries.
 */
#include "platform/registry/Registry.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <climits>
#include <cmath>
#include <limits>
#include <cstdio>
#include <stdexcept>
#include <nlohmann/json.hpp>

namespace sk {

// A linear search in registration order. The pointer leads into the vector, so it holds only until
// another field is added.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}
// Needed where overloads share a name: the lookup by name alone would give whichever was
// registered first.
const MethodInfo* TypeInfo::method(std::string_view n, ArgKind kind) const {
    for (const auto& m : methods)
        if (m.name == n && m.arg == kind) return &m;
    return nullptr;
}
const StaticInfo* TypeInfo::staticField(std::string_view n) const {
    for (const auto& s : statics)
        if (s.name == n) return &s;
    return nullptr;
}

// Both checks come before any change, so a refused class leaves the registry as it was.
TypeInfo& Registry::begin(const std::string& name, std::type_index cpp) {
    if (byName_.count(name)) throw std::logic_error("registry: the class name '" + name + "' is registered twice");
    if (auto it = byType_.find(cpp); it != byType_.end())
        throw std::logic_error("registry: '" + name + "' is the C++ class registered already as '" + it->second->name + "'");
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cpp = cpp;
    TypeInfo& ref = *info;
    // The maps hold plain pointers while types_ owns the entry. Each TypeInfo has its own heap
    // block, so growing types_ moves only the unique_ptrs, and these pointers and the returned
    // reference stay valid.
    byName_[name] = info.get();
    byType_[cpp] = info.get();
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// typeid gives the object's exact class, so an unregistered subclass of a registered component has
// no name here. The static empty string exists because the result is a reference.
const std::string& Registry::classNameOf(const Component& c) const {
    static const std::string none;
    const TypeInfo* t = find(std::type_index(typeid(c)));
    return t ? t->name : none;
}

const MethodInfo* Registry::findMethod(std::string_view className, std::string_view method) const {
    const TypeInfo* t = find(className);
    return t ? t->method(method) : nullptr;
}

// recordValue has no registry at hand and leaves only the C++ type in the value; this adds the
// TypeInfo. If the class is unregistered the pointer stays null, and toString prints "<record>".
Value Registry::named(Value v) const {
    if (v.kind == Value::Kind::Record && !v.recordType) v.recordType = find(v.recordClass);
    return v;
}

std::vector<const TypeInfo*> Registry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

void Registry::addObjectMethod(const std::string& name, ArgKind arg,
                               std::function<void(SceneObject& target, const CallArg& arg)> call) {
    // The first object method creates the SceneObject entry and later ones reuse it, since begin
    // would refuse the name a second time.
    auto it = byName_.find("SceneObject");
    TypeInfo& info = it != byName_.end() ? *it->second : begin<SceneObject>("SceneObject");
    info.category = TypeInfo::Category::Object;
    // The null is the component callback: these methods run through callOnObject. Appending may
    // move the vector's elements, which would leave a call resolved earlier with a dangling method
    // pointer.
    info.methods.push_back(MethodInfo{name, arg, nullptr, std::move(call)});
}

bool Registry::registeredAlready(std::string_view className, std::string_view group) const {
    if (!find(className)) return false;
    Log::write("Registry: the " + std::string(group) + " types are registered already (" + std::string(className) +
               " is there); not adding them again");
    return true;
}

// Records, assets and SceneObject are registered without a createComponent, so asking for one of
// them gives null just as an unknown name does.
std::shared_ptr<Component> Registry::create(std::string_view className) const {
    const TypeInfo* t = find(className);
    return t && t->createComponent ? t->createComponent() : nullptr;
}

bool Registry::call(Component& target, std::string_view method, const CallArg& arg) const {
    // Takes the first method of that name whatever the argument's kind; overloads are not told
    // apart here.
    const MethodInfo* m = findMethod(target.className(), method);
    if (!m) return false;
    m->call(&target, arg);
    return true;
}

// --- bound callback lists ------------------------------------------------------------------------

void CallbackList::invoke() const {
    // Names are looked up once per registry and kept on the calls.
    for (const auto& c : calls) {
        SceneObject* target = c.target.get();
        if (!target || !target->scene()) continue;
        const Registry& registry = target->scene()->runtime().registry();
        // The cache is tied to the registry it was filled from, so a target in another runtime
        // causes a new lookup. A failed lookup is remembered as well. This pass works on the list
        // itself and before the copy, so that the results last beyond this one invoke.
        if (c.resolvedIn == &registry) continue;
        c.resolvedIn = &registry;
        c.type = registry.find(c.component);
        // Object methods are matched by name alone. Component methods also need the kind stored at
        // load time, which picks the same overload again.
        c.resolved = !c.type ? nullptr
                     : c.type->category == TypeInfo::Category::Object ? c.type->method(c.method)
                                                                      : c.type->method(c.method, c.kind);
    }
    // Copy first: a call may replace this very list.
    const auto callsNow = calls;
    // Listeners are copied for the same reason: one added during this invoke waits for the next,
    // and one removed during it still runs this time.
    const auto listenersNow = listeners_;
    for (const auto& c : callsNow) {
        SceneObject* target = c.target.get();
        // Tested again because an earlier call in this loop may have destroyed the target or taken
        // it out of its scene.
        if (!target || !target->scene()) continue; // a missing target skips the call
        const TypeInfo* type = c.type;
        if (type && type->category == TypeInfo::Category::Object) {
            if (const MethodInfo* om = c.resolved; om && om->callOnObject) om->callOnObject(*target, c.argument);
            continue;
        }
        // The first live component of that class (classes and names go one to one).
        Component* comp = nullptr;
        if (type)
            for (const auto& candidate : target->components()) {
                const Component& k = *candidate;
                // An exact class match: a component derived from the named class is passed over.
                if (!k.isDestroyed() && std::type_index(typeid(k)) == type->cpp) {
                    comp = candidate.get();
                    break;
                }
            }
        const MethodInfo* m = c.resolved;
        // A missing component or method is logged and skipped, so the remaining calls and the
        // listeners still run.
        if (!comp || !m) {
            Log::write("Bound call " + c.component + "." + c.method + " on '" + target->name + "' has no target");
            continue;
        }
        m->call(comp, c.argument);
    }
    for (const auto& [id, f] : listenersNow) f();
}

// --- values --------------------------------------------------------------------------------------

static std::string formatNumber(double d) {
    // Whole numbers print without a point or an exponent, so 3.0 gives "3". The limit of 1e15 also
    // keeps the digits well inside the 32-byte buffer.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[64];
    // Looks for the fewest digits that read back as the same double or the same float. The float
    // 0.1 widened to double is 0.10000000149011612, yet it prints as "0.1" because that text gives
    // the same float. NaN equals nothing, so it runs through all precisions and still prints.
    for (int p = 6; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, d);
        if (std::strtod(buf, nullptr) == d || static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(d)) break;
    }
    return buf;
}

std::string Value::toString() const {
    switch (kind) {
    case Kind::Empty: return "null";
    case Kind::Bool: return boolean ? "true" : "false";
    case Kind::Int: return std::to_string(integer);
    case Kind::Float: return formatNumber(number);
    case Kind::Text: return text;
    case Kind::Vector: {
        std::string s = "(";
        for (int i = 0; i < vectorSize; ++i) s += (i ? ", " : "") + formatNumber(vector[i]);
        return s + ")";
    }
    case Kind::Object: return object ? object->path() : "null";
    case Kind::Component: return component ? component->object().path() + ":" + component->className() : "null";
    case Kind::Record: return recordType ? "<" + recordType->name + ">" : "<record>";
    // For a list, integer carries the element count.
    case Kind::List: return "<list of " + std::to_string(integer) + ">";
    }
    return "";
}

// --- codec workers -------------------------------------------------------------------------------

namespace codec {

using nlohmann::json;

bool finiteFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // The range is tested as a double before narrowing: 1e39 is finite as a double but beyond the
    // largest float, about 3.4e38. On failure out keeps its value.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

bool loadBool(bool* slot, const json& j, LoadContext& ctx) {
    if (!j.is_boolean()) return ctx.fail("a boolean (true or false)");
    if (slot) *slot = j.get<bool>();
    return true;
}

bool loadInt(long long* out, const json& j, LoadContext& ctx) {
    // nlohmann counts unsigned numbers as integers too, so this must come first. Otherwise
    // 9223372036854775808 would pass below and wrap to a negative number.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
        return ctx.fail("an integer");
    if (j.is_number_integer()) {
        *out = j.get<long long>();
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Accepts 3.0 as 3 and refuses 2.5. The limit lies just under 2^53, up to which a double
        // holds every integer exactly.
        if (d == std::floor(d) && std::fabs(d) < 9e15) {
            *out = static_cast<long long>(d);
            return true;
        }
    }
    return ctx.fail("an integer");
}

bool loadFloat(double* out, const json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.fail("a number");
    *out = j.get<double>();
    return true;
}

bool loadText(std::string* slot, const json& j, LoadContext& ctx) {
    if (!j.is_string()) return ctx.fail("a text");
    if (slot) *slot = j.get<std::string>();
    return true;
}

// Unlike the loaders that take a slot, this one needs a real array of n floats, as out is written
// without a null test.
bool loadFloats(float* out, int n, const json& j, LoadContext& ctx) {
    // Colours may also be written "#rrggbb" or "#rrggbbaa".
    if (j.is_string() && (n == 3 || n == 4)) {
        const std::string s = j.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] == '#') {
                // Alpha starts at 255, so "#rrggbb" gives an opaque colour when four floats are
                // wanted.
                unsigned v[4] = {0, 0, 0, 255};
                bool ok = true;
                // Seven characters give three pairs and nine give four. With n == 3 the alpha pair
                // must still be valid hex, but its value is dropped.
                for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                    const std::string part = s.substr(1 + 2 * i, 2);
                    char* end = nullptr;
                    v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
                    // strtoul alone would also take a leading space or sign, as in "+f", so both
                    // characters must be hex digits.
                    ok = ok && end && *end == '\0' && std::isxdigit(static_cast<unsigned char>(part[0])) &&
                         std::isxdigit(static_cast<unsigned char>(part[1]));
                }
                if (ok) {
                    // "#ff8000" becomes 1, about 0.502 and 0. Text that failed the checks above
                    // falls through to the array test and is refused there.
                    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(v[i]) / 255.f;
                    return true;
                }
            }
        }
    }
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return ctx.fail("an array of " + std::to_string(n) + " numbers" + (n >= 3 ? " or \"#rrggbb\"" : ""));
    }
    for (int i = 0; i < n; ++i)
        if (!finiteFloat(j[static_cast<std::size_t>(i)], out[i]))
            return ctx.fail("an array of " + std::to_string(n) + " finite numbers within the range of a 32-bit float");
    return true;
}

bool loadQuat(glm::quat* slot, const json& j, LoadContext& ctx) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return ctx.fail("a rotation: [x, y, z] in degrees or a quaternion [x, y, z, w]");
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!finiteFloat(j[i], v[i])) return ctx.fail("a rotation of finite numbers");
    }
    if (!slot) return true;
    if (j.size() == 3) {
        // Yaw about Y, then pitch about X, then roll about Z.
        const glm::quat qy = glm::angleAxis(glm::radians(v[1]), glm::vec3(0, 1, 0));
        // The angles arrive as [x, y, z] but multiply in the order Y, X, Z. Applied to a vector,
        // the product rolls first and yaws last, so reordering it changes every rotation about
        // more than one axis.
        const glm::quat qx = glm::angleAxis(glm::radians(v[0]), glm::vec3(1, 0, 0));
        const glm::quat qz = glm::angleAxis(glm::radians(v[2]), glm::vec3(0, 0, 1));
        *slot = glm::normalize(qy * qx * qz);
    } else {
        // Content puts w last while this constructor takes it first. The length need not be 1: [0,
        // 0, 0, 2] normalizes to no rotation.
        glm::quat q(v[3], v[0], v[1], v[2]);
        if (glm::length(q) < 1e-6f) return ctx.fail("a non-zero quaternion");
        *slot = glm::normalize(q);
    }
    return true;
}

static bool loadArg(CallArg* out, const json& j, LoadContext& ctx) {
    if (j.is_null()) *out = std::monostate{};
    else if (j.is_boolean()) *out = j.get<bool>();
    else if (j.is_number_integer()) {
        // Large unsigned values are turned into LLONG_MAX so that the range test refuses them.
        // Converted directly, 18446744073709551615 would become -1 and pass as a valid argument.
        const long long i = j.is_number_unsigned() && j.get<unsigned long long>() > INT_MAX ? LLONG_MAX : j.get<long long>();
        if (i < INT_MIN || i > INT_MAX) return ctx.fail("an integer argument from -2147483648 to 2147483647");
        *out = static_cast<int>(i);
    } else if (j.is_number_float()) {
        float f = 0.f;
        if (!finiteFloat(j, f)) return ctx.fail("a finite number argument within the range of a 32-bit float");
        *out = f;
    }
    else if (j.is_string()) *out = j.get<std::string>();
    else return ctx.fail("an argument: integer, number, boolean, text or null");
    return true;
}

// Among the methods of that name, the first whose argument the value fits: a number for a
// number, a text for a text, and an object path for a component argument.
static const MethodInfo* methodTaking(const TypeInfo& type, const std::string& name, const CallArg& argument) {
    const MethodInfo* chosen = nullptr;
    for (const auto& cand : type.methods) {
        // Registration order decides between overloads that both fit: for the argument 2, a float
        // overload registered before an int one wins.
        if (cand.name != name || chosen) continue;
        const bool fits = std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                // A null argument fits any kind, so it selects the first method of that name.
                if constexpr (std::is_same_v<A, std::monostate>) return true;
                else if constexpr (std::is_same_v<A, bool>) return cand.arg == ArgKind::Bool;
                else if constexpr (std::is_same_v<A, int>) return cand.arg == ArgKind::Int || cand.arg == ArgKind::Float;
                else if constexpr (std::is_same_v<A, float>) return cand.arg == ArgKind::Float;
                else return cand.arg == ArgKind::Text || cand.arg == ArgKind::Object;
            },
            argument);
        if (fits) chosen = &cand;
    }
    return chosen;
}

// A call's "arg": the value, then the method of that name that takes it (into `m`).
static bool loadCallArgument(BoundCall& call, const TypeInfo& type, const MethodInfo*& m, const json& arg, LoadContext& ctx) {
    ctx.push("arg");
    bool ok = loadArg(&call.argument, arg, ctx);
    // On entry m is merely the first method of that name. Its name is used to search all
    // overloads, and m is replaced once the argument has loaded.
    const MethodInfo* chosen = methodTaking(type, m->name, call.argument);
    if (ok && !chosen) ok = ctx.fail("an argument of the type " + type.name + "." + m->name + " takes");
    // So far the argument is plain text, a path. It is loaded again as a component of the class
    // the method expects, and that reference replaces the text.
    if (ok && chosen->arg == ArgKind::Object) {
        const TypeInfo* argType = ctx.registry().find(chosen->argClass);
        Ref<Component> component;
        if (!argType) ok = ctx.fail("a registered component class for " + type.name + "." + m->name);
        else ok = ctx.component(arg, *argType, component);
        call.argument = component;
    }
    if (ok) m = chosen;
    ctx.pop();
    return ok;
}

// One call {"target", "component", "method", "arg"}.
static bool loadCall(BoundCall& call, const json& c, LoadContext& ctx) {
    bool ok = true;
    if (!c.is_object() || !c.contains("target") || !c.contains("component") || !c.contains("method")) {
        ok = ctx.fail("a call {\"target\": path, \"component\": class, \"method\": name, \"arg\": value}");
    }
    // Starting at the end after a failure keeps the loop from walking something that is not an
    // object. Unknown keys are refused, so a misspelt "args" is reported instead of being ignored.
    for (auto it = ok ? c.begin() : c.end(); ok && it != c.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
            ctx.push(it.key());
            ok = ctx.fail("only target, component, method and arg");
            ctx.pop();
        }
    if (ok) {
        ctx.push("target");
        ok = ctx.object(c["target"], call.target);
        ctx.pop();
    }
    const TypeInfo* type = nullptr;
    if (ok) {
        ctx.push("component");
        // type is assigned inside the condition, after the string test and before its category is
        // read; the short circuit keeps a null type from being followed. Records and assets are
        // refused here.
        if (!c["component"].is_string() || !(type = ctx.registry().find(c["component"].get<std::string>())) ||
            (type->category != TypeInfo::Category::Component && type->category != TypeInfo::Category::Object))
            ok = ctx.fail("the name of a registered component class (or SceneObject)");
        ctx.pop();
    }
    const MethodInfo* m = nullptr;
    if (ok) {
        ctx.push("method");
        // Without an "arg" the first method of that name is final; with one, loadCallArgument may
        // switch to another overload.
        if (!c["method"].is_string() || !(m = type->method(c["method"].get<std::string>())))
            ok = ctx.fail("a public method of " + type->name);
        ctx.pop();
    }
    if (ok && c.contains("arg")) ok = loadCallArgument(call, *type, m, c["arg"], ctx);
    if (!ok) return false;
    call.component = type->name;
    call.method = m->name;
    // invoke searches by name and kind, so the kind must be that of the overload chosen for the
    // argument.
    call.kind = m->arg;
    return true;
}

bool loadCallbacks(CallbackList* slot, const json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.fail("a list of calls [{\"target\", \"component\", \"method\", \"arg\"}]");
    std::vector<BoundCall> calls;
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.push(std::to_string(i));
        BoundCall call;
        const bool ok = loadCall(call, j[i], ctx);
        ctx.pop();
        if (!ok) return false;
        calls.push_back(std::move(call));
    }
    // The calls are gathered aside and moved in only when all have loaded, so a bad entry leaves
    // the old list whole.
    if (slot) slot->calls = std::move(calls);
    return true;
}

bool loadArray(void* slot, const json& j, LoadContext& ctx, const FieldCodec& element,
               std::size_t (*resize)(void*, std::size_t), void* (*at)(void*, std::size_t)) {
    if (!j.is_array()) return ctx.fail("a list of " + element.describe(ctx.registry()));
    // The list takes its full size before any element loads, so no later growth can move an
    // element that is being written. With a null slot the elements are still checked, each with a
    // null address.
    if (slot) resize(slot, j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.push(std::to_string(i));
        const bool ok = element.load(slot ? at(slot, i) : nullptr, j[i], ctx);
        ctx.pop();
        if (!ok) return false;
    }
    return true;
}

bool loadRecord(void* slot, const json& j, LoadContext& ctx, const TypeInfo& type) {
    if (!j.is_object()) return ctx.fail("a record " + type.name + " (an object of its fields)");
    // Goes by the keys in the content, not by the class's fields: a field left out keeps its
    // value, and an unknown key fails the record.
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.push(it.key());
        const FieldInfo* f = type.field(it.key());
        bool ok = true;
        if (!f) ok = ctx.fail("a field of " + type.name);
        else ok = f->codec->load(slot ? f->address(slot) : nullptr, it.value(), ctx);
        ctx.pop();
        if (!ok) return false;
    }
    return true;
}

const TypeInfo* typeOf(const Registry& registry, std::type_index t) { return registry.find(t); }

bool loadEnumName(long long* out, const json& j, LoadContext& ctx, std::span<const std::string_view> names) {
    if (j.is_string()) {
        // The result is the position in names, so names must follow the enum's values from 0. With
        // three names, the last one and the number 2 both give 2.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == j.get<std::string>()) {
                *out = static_cast<long long>(i);
                return true;
            }
    } else if (j.is_number_integer() && j.get<long long>() >= 0 &&
               j.get<long long>() < static_cast<long long>(names.size())) {
        *out = j.get<long long>();
        return true;
    }
    // Reached by an unknown name, an index out of range or another JSON type; the message lists
    // every accepted name.
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + ("\"" + std::string(names[i]) + "\"");
    return ctx.fail("one of " + list + " (or its index)");
}
std::string typeNameOf(const TypeInfo* t) { return t ? t->name : std::string("?"); }

Value objectValue(const Ref<SceneObject>& r) {
    // An empty reference becomes an Empty value rather than an Object holding null, so writeObject
    // can take it back and clear a slot.
    if (!r) return {};
    Value v;
    v.kind = Value::Kind::Object;
    v.object = r;
    return v;
}

Value componentValue(const Ref<Component>& r) {
    if (!r) return {};
    Value v;
    v.kind = Value::Kind::Component;
    v.component = r;
    return v;
}

Value recordValue(void* address, std::type_index type) {
    // The value points at the record itself and holds no copy, so it is usable only while the
    // record's owner lives.
    if (!address) return {};
    Value v;
    v.kind = Value::Kind::Record;
    v.address = address;
    v.recordClass = type;
    return v;
}

bool writeObject(Ref<SceneObject>* slot, const Value& v) {
    if (v.kind == Value::Kind::Empty) {
        slot->reset();
        return true;
    }
    if (v.kind == Value::Kind::Object) {
        *slot = v.object;
        return true;
    }
    // A component stands for the object it sits on. If its reference is empty the write is refused
    // and the slot stays as it was, whereas an Empty value clears it.
    if (v.kind == Value::Kind::Component && v.component) {
        *slot = v.component->objectRef();
        return true;
    }
    return false;
}

} // namespace codec
} // namespace sk

namespace sk {

void Registry::provideErased(std::type_index key, const char* service, std::function<void*(Runtime&)> finder) {
    // emplace keeps the finder already there and reports false. The key decides what counts as a
    // duplicate, so one interface may have several finders; the service name serves only the
    // message.
    if (!services_.emplace(key, std::move(finder)).second)
        throw std::logic_error(std::string("registry: the service '") + service + "' is provided twice");
}

} // namespace sk
