/*
 * Turns typed fields into one untyped interface: codecFor<F>() picks, at compile time, a
 * FieldCodec that knows the C++ type behind a void* slot. Content flows from JSON through load(),
 * which takes help from a LoadContext for names and errors; scenarios go through read() and
 * write(), which exchange a Value. List codecs call codecFor again for their element type, and
 * record codecs hand over to workers that go by the registered TypeInfo. The codecs keep no state
 * about the field they serve, so one static instance per type is shared, and the caller must pair
 * each slot with the codec of its exact type.
 */
#pragma once
// How each kind of registered field is read from content, shown to scenarios and written by
// them. codecFor<F>() gives the one codec of a C++ field type.
#include "platform/audio/Audio.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/registry/Value.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace sk {

class SceneObject;
class Component;
class Registry;
// Declared but not defined here, so the templates below can pass TypeInfo pointers and references
// around but cannot look inside; typeNameOf near the end exists for that reason.
struct TypeInfo;

// What the content loader offers a codec. The loader runs codecs twice: a checking pass, where
// nothing exists yet and slots are null, and a building pass that fills the slots.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // True in the pass where nothing exists yet. The codecs here don't ask it: they test the slot
    // for null instead.
    virtual bool checking() const = 0;
    // The run's registry, where classes named in content are found.
    virtual const Registry& registry() const = 0;
    // Records an error at the current JSON pointer ("expected ..."). Always returns false.
    virtual bool fail(const std::string& expected) = 0;
    // push and pop bracket the reading of a nested value so that fail() reports the right JSON
    // pointer; each push needs its pop, also on a path that returns early with an error.
    virtual void push(const std::string& segment) = 0;
    virtual void pop() = 0;
    // The lookups from here to mixer() return false when the value is refused, and the codecs then
    // return at once without touching the slot. True with an empty `out` is possible, since
    // several of these fields accept null.
    virtual bool object(const nlohmann::json& j, Ref<SceneObject>& out) = 0;
    virtual bool component(const nlohmann::json& j, const TypeInfo& type, Ref<Component>& out) = 0;
    virtual bool asset(const nlohmann::json& j, const TypeInfo& type, std::shared_ptr<void>& out) = 0;
    virtual bool prefab(const nlohmann::json& j, TemplateRef& out) = 0;
    virtual bool clip(const nlohmann::json& j, ClipRef& out) = 0;
    virtual bool mixer(const nlohmann::json& j, MixerRef& out) = 0;
};

// The type-erased view of one field type. A slot is the raw address of the field; nothing checks
// that it has the type the codec casts it to, so a mismatched pair is undefined behaviour.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    // What the field takes, as an error message says it ("a list of a number").
    virtual std::string describe(const Registry& registry) const = 0;
    // Must accept a null slot: the value is then fully checked but stored nowhere. False means the
    // value was refused.
    virtual bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const = 0;
    // Unlike load(), this and the members below need a real slot, as the overrides dereference it
    // without a test.
    virtual Value read(void* slot) const = 0;
    // The default makes a field read-only for scenarios; codecs that don't override it, such as
    // those for vectors, rotations and assets, refuse any write.
    virtual bool write(void* /*slot*/, const Value& /*v*/) const { return false; }
    // Lists.
    virtual std::size_t size(void* /*slot*/) const { return 0; }
    virtual Value element(void* /*slot*/, std::size_t /*i*/) const { return {}; }
};

namespace codec {
// Non-template workers, so that only one file needs the full JSON header.
bool loadBool(bool* slot, const nlohmann::json& j, LoadContext& ctx);
// A JSON number that is finite and within a 32-bit float's range, as that float.
bool finiteFloat(const nlohmann::json& j, float& out);
// Delivers the widest signed type and leaves the field's own range to the caller:
// NumberCodec::load checks it before narrowing.
bool loadInt(long long* out, const nlohmann::json& j, LoadContext& ctx);
bool loadFloat(double* out, const nlohmann::json& j, LoadContext& ctx);
bool loadText(std::string* slot, const nlohmann::json& j, LoadContext& ctx);
bool loadFloats(float* out, int n, const nlohmann::json& j, LoadContext& ctx); // [..] of n numbers
bool loadQuat(glm::quat* slot, const nlohmann::json& j, LoadContext& ctx);     // [x,y,z] degrees or [x,y,z,w]
bool loadCallbacks(CallbackList* slot, const nlohmann::json& j, LoadContext& ctx);
// The worker can't name the element type, so the caller lends it two functions: `resize` sets the
// length of the list behind the slot and `at` gives an element's address. Addresses must be taken
// after resizing, because growing a vector can move its elements.
bool loadArray(void* slot, const nlohmann::json& j, LoadContext& ctx, const FieldCodec& element,
               std::size_t (*resize)(void*, std::size_t), void* (*at)(void*, std::size_t));
bool loadRecord(void* slot, const nlohmann::json& j, LoadContext& ctx, const TypeInfo& type);
const TypeInfo* typeOf(const Registry& registry, std::type_index t);
// An enumeration written by name (or index) in content: its names, index = value.
bool loadEnumName(long long* out, const nlohmann::json& j, LoadContext& ctx, std::span<const std::string_view> names);
Value objectValue(const Ref<SceneObject>& r);
Value componentValue(const Ref<Component>& r);
Value recordValue(void* address, std::type_index type); // see Registry::named
bool writeObject(Ref<SceneObject>* slot, const Value& v);
} // namespace codec

// Declared ahead of its definition because VectorListCodec calls it for the element type, while
// the definition in turn needs the codec classes to be complete.
template <class F>
const FieldCodec* codecFor();

namespace detail {

// These traits pick a wrapper type apart: `value` tells codecFor which branch fits, and `type`
// names what is inside, for example float for std::vector<float>. The primary templates have no
// `type`, so it may be used only after `value` has been found true.
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using type = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using type = T; };
template <class T> struct IsConstShared : std::false_type {};
template <class T> struct IsConstShared<std::shared_ptr<const T>> : std::true_type { using type = T; };

// Gives the number type whose limits apply to a field: the type itself, or for an enumeration its
// underlying integer. The bool parameter selects the specialization below, so that
// std::underlying_type_t is named for enumerations alone; std::numeric_limits of an enumeration
// itself would report zeros.
template <class T, bool = std::is_enum_v<T>> struct UnderlyingNumber { using type = T; };

// An enumeration with names for content declares them beside itself, found by argument lookup:
//   enum class TweenLoop { Restart, Yoyo };
//   constexpr std::array<std::string_view, 2> enumNames(TweenLoop) { return {"Restart", "Yoyo"}; }
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T e) { enumNames(e); };
template <class T> struct UnderlyingNumber<T, true> { using type = std::underlying_type_t<T>; };

// Numbers are checked against their field: finite, within the C++ type's range, and for fields
// that count, measure or pay (durations, counts, rewards) not below zero.
template <class F>
class NumberCodec final : public FieldCodec {
public:
    // Explicit, so a bare bool can't turn into a codec. codecFor uses the default;
    // nonNegativeCodecFor passes true.
    explicit NumberCodec(bool nonNegative = false) : nonNegative_(nonNegative) {}
    std::string describe(const Registry&) const override {
        // bool has to be tested first here and in the members below, because
        // std::is_integral_v<bool> is true and it would otherwise be treated as an integer with a
        // range.
        if constexpr (std::is_same_v<F, bool>) return "a boolean";
        else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) return range();
        else return nonNegative_ ? "a number of 0 or more" : "a number";
    }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        if constexpr (std::is_same_v<F, bool>) {
            return codec::loadBool(static_cast<bool*>(slot), j, ctx);
        } else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) {
            // Read into a wide integer first so that an oversized number can be seen and refused.
            // Cast straight to an 8-bit unsigned field, 300 would silently become 44.
            long long v = 0;
            if constexpr (NamedEnum<F>) {
                // Static, so the span passed to loadEnumName refers to storage that outlives the
                // call. F{} merely selects the overload of enumNames; its value plays no part.
                static constexpr auto names = enumNames(F{});
                // Named enumerations rely on loadEnumName to match the value against the names, so
                // the numeric range checks of the next branches don't run for them.
                if (!codec::loadEnumName(&v, j, ctx, names)) return false;
            } else if (!codec::loadInt(&v, j, ctx)) {
                return false;
            } else if (!fits(static_cast<double>(v)) || !fitsInteger(v)) {
                // Reports the range that fits() and fitsInteger() enforce, so the message matches
                // the test that refused the value.
                return ctx.fail(range());
            }
            // In the checking pass the slot is null: all tests have run by now and only the store
            // is skipped.
            if (slot) *static_cast<F*>(slot) = static_cast<F>(v);
            return true;
        } else {
            double v = 0;
            if (!codec::loadFloat(&v, j, ctx)) return false;
            // The check comes before the narrowing cast. For a float field 1e39 is above the limit
            // of about 3.4e38, so it is refused here and not cast out of range.
            if (!fits(v)) return ctx.fail(range());
            if (slot) *static_cast<F*>(slot) = static_cast<F>(v);
            return true;
        }
    }
    Value read(void* slot) const override {
        const F v = *static_cast<F*>(slot);
        if constexpr (std::is_same_v<F, bool>) return Value::of(v);
        else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) return Value::of(static_cast<long long>(v));
        else return Value::of(static_cast<double>(v));
    }
    // A value outside the field's range is refused (false), never cast.
    bool write(void* slot, const Value& v) const override {
        // Texts, references and other kinds that aren't numeric are refused before asNumber() is
        // used.
        if (!v.isNumeric()) return false;
        if constexpr (std::is_same_v<F, bool>) {
            *static_cast<F*>(slot) = v.asNumber() != 0.0;
        } else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) {
            // An Int value is compared as an integer, with no detour through double, which can't
            // hold every 64-bit integer exactly. Any other numeric kind must be in range and
            // whole: 3.0 equals its floor and is stored as 3, while 2.5 has floor 2 and is
            // refused. Nothing has been stored when this returns false.
            if (v.kind == Value::Kind::Int ? !fitsInteger(v.integer) : (!fits(v.asNumber()) || v.asNumber() != std::floor(v.asNumber())))
                return false;
            *static_cast<F*>(slot) = static_cast<F>(v.kind == Value::Kind::Int ? v.integer : static_cast<long long>(v.asNumber()));
        } else {
            if (!fits(v.asNumber())) return false;
            *static_cast<F*>(slot) = static_cast<F>(v.asNumber());
        }
        return true;
    }

private:
    using Number = typename UnderlyingNumber<F>::type;
    using Limits = std::numeric_limits<Number>;
    // NaN and infinities fail first. With nonNegative_ set, -0.5 fails but -0.0 passes, because
    // -0.0 < 0.0 is false. For floating types the magnitude is compared with max(), since
    // numeric_limits::min() is the smallest positive normal value there, not the lowest one.
    bool fits(double v) const {
        if (!std::isfinite(v) || (nonNegative_ && v < 0.0)) return false;
        if constexpr (std::is_floating_point_v<F>) return std::fabs(v) <= static_cast<double>(Limits::max());
        else return v >= static_cast<double>(Limits::min()) && v <= static_cast<double>(Limits::max());
    }
    // The exact integer counterpart of fits(). For unsigned fields v >= 0 must be tested before
    // the cast: -1 cast to unsigned long long becomes the largest 64-bit value, which a 64-bit
    // field would accept.
    bool fitsInteger(long long v) const {
        if (nonNegative_ && v < 0) return false;
        if constexpr (std::is_unsigned_v<Number>)
            return v >= 0 && static_cast<unsigned long long>(v) <= static_cast<unsigned long long>(Limits::max());
        else
            return v >= static_cast<long long>(Limits::min()) && v <= static_cast<long long>(Limits::max());
    }
    // The wording for both describe() and load errors. The upper limit is printed as unsigned long
    // long so that an unsigned 64-bit maximum comes out whole; a non-negative 32-bit int gives "an
    // integer from 0 to 2147483647".
    std::string range() const {
        if constexpr (std::is_floating_point_v<F>)
            return nonNegative_ ? "a number of 0 or more" : "a finite number within the range of a 32-bit float";
        else
            return "an integer from " + std::to_string(nonNegative_ ? 0LL : static_cast<long long>(Limits::min())) + " to " +
                   std::to_string(static_cast<unsigned long long>(Limits::max()));
    }
    bool nonNegative_;
};

// A flag written by a worker thread (readiness of an outside service): read-only for content
// and scenarios.
class AtomicFlagCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "a boolean set at run time"; }
    // Fails in either pass, so content that names such a field is refused whatever value it gives.
    // write() is left at the refusing default.
    bool load(void*, const nlohmann::json&, LoadContext& ctx) const override {
        return ctx.fail("no value: this flag is set at run time");
    }
    // Goes through the atomic's load() because a worker thread may store to the flag at the same
    // moment.
    Value read(void* slot) const override { return Value::of(static_cast<std::atomic<bool>*>(slot)->load()); }
};

class TextCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "a text"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        return codec::loadText(static_cast<std::string*>(slot), j, ctx);
    }
    Value read(void* slot) const override { return Value::of(*static_cast<std::string*>(slot)); }
    // Takes a Value of any kind, in its text form, so unlike the number codec it has no refusal: a
    // number written to a text field is stored as its text.
    bool write(void* slot, const Value& v) const override {
        *static_cast<std::string*>(slot) = v.toString();
        return true;
    }
};

// V is a glm vector with N components. N can be at most 4, the size of the temporary in load().
template <class V, int N>
class VectorCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "an array of " + std::to_string(N) + " numbers"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        // Numbers land here first, so an array that turns out bad halfway leaves the field as it
        // was, and loadFloats has somewhere to write when the slot is null.
        float tmp[4] = {0, 0, 0, 0};
        if (!codec::loadFloats(tmp, N, j, ctx)) return false;
        if (slot)
            for (int i = 0; i < N; ++i) (*static_cast<V*>(slot))[i] = tmp[i];
        return true;
    }
    Value read(void* slot) const override {
        Value v;
        v.kind = Value::Kind::Vector;
        // Value's vector has room for four components, so vectorSize tells a reader how many of
        // them count.
        v.vectorSize = N;
        for (int i = 0; i < N; ++i) v.vector[i] = (*static_cast<V*>(slot))[i];
        return v;
    }
};

class QuatCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "a rotation ([x, y, z] degrees or [x, y, z, w])"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        return codec::loadQuat(static_cast<glm::quat*>(slot), j, ctx);
    }
    // Gives Euler angles in degrees, three numbers, even if content used the four-number form: a
    // quarter turn about x reads as about [90, 0, 0]. Several angle triples can describe one
    // rotation, so the numbers may differ from those in content. There is no write().
    Value read(void* slot) const override {
        const glm::vec3 e = glm::degrees(glm::eulerAngles(*static_cast<glm::quat*>(slot)));
        Value v;
        v.kind = Value::Kind::Vector;
        v.vectorSize = 3;
        v.vector = glm::vec4(e, 0.f);
        return v;
    }
};

class ObjectRefCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "an object path or null"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        // Resolved into a local, so a failed lookup leaves the field alone and a null slot needs
        // no special case before the store.
        Ref<SceneObject> r;
        if (!ctx.object(j, r)) return false;
        if (slot) *static_cast<Ref<SceneObject>*>(slot) = r;
        return true;
    }
    Value read(void* slot) const override { return codec::objectValue(*static_cast<Ref<SceneObject>*>(slot)); }
    bool write(void* slot, const Value& v) const override {
        return codec::writeObject(static_cast<Ref<SceneObject>*>(slot), v);
    }
};

// One instance per component class T. The class is looked up by typeid in the registry on each
// call, not cached, because the codec is a program-wide static while the registry belongs to a
// run.
template <class T>
class ComponentRefCodec final : public FieldCodec {
public:
    std::string describe(const Registry& registry) const override {
        const TypeInfo* t = codec::typeOf(registry, typeid(T));
        // An unregistered T still gets a usable description here, whereas load() reports it as an
        // error.
        return "a path to an object with a " + (t ? typeName(t) : std::string("component"));
    }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        const TypeInfo* t = codec::typeOf(ctx.registry(), typeid(T));
        if (!t) return ctx.fail("a registered component type");
        Ref<Component> r;
        if (!ctx.component(j, *t, r)) return false;
        // The context works with the base class Component; as<T>() brings the result back to the
        // field's own type. The lookup was given T's TypeInfo, so the two must stay in step.
        if (slot) *static_cast<Ref<T>*>(slot) = r.template as<T>();
        return true;
    }
    Value read(void* slot) const override {
        return codec::componentValue(Ref<Component>(static_cast<Ref<T>*>(slot)->lock()));
    }
    bool write(void* slot, const Value& v) const override {
        // An Empty value is the way to clear the reference, and it counts as a successful write.
        if (v.kind == Value::Kind::Empty) {
            static_cast<Ref<T>*>(slot)->reset();
            return true;
        }
        if (v.kind != Value::Kind::Component) return false;
        auto typed = v.component.template as<T>();
        // A component that isn't a T is refused before the assignment, so the old reference
        // survives a bad write.
        if (!typed) return false;
        *static_cast<Ref<T>*>(slot) = typed;
        return true;
    }

private:
    static std::string typeName(const TypeInfo* t);
};

// A data asset is held through shared_ptr<const T>: fields share ownership of the asset and don't
// copy it.
template <class T>
class AssetCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "the name of a data asset"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        const TypeInfo* t = codec::typeOf(ctx.registry(), typeid(T));
        if (!t) return ctx.fail("a registered data asset type");
        std::shared_ptr<void> a;
        if (!ctx.asset(j, *t, a)) return false;
        // A cast from void is unchecked: it is right only because the lookup was given the
        // TypeInfo of this same T. The new pointer shares the ownership count with `a`.
        if (slot) *static_cast<std::shared_ptr<const T>*>(slot) = std::static_pointer_cast<const T>(a);
        return true;
    }
    Value read(void* slot) const override {
        auto& p = *static_cast<std::shared_ptr<const T>*>(slot);
        if (!p) return {};
        // The const_cast is there because recordValue takes a plain void*; the field's own pointer
        // stays const. The Value refers to the asset's address and not to the slot's.
        return codec::recordValue(const_cast<T*>(p.get()), typeid(T));
    }
};

// Like the clip and mixer codecs below, loads by name through the context and reads back just the
// name, or a default Value for null. With no write() of its own, the field can't be changed by
// scenarios.
class PrefabCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "the name of a template or null"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        TemplateRef t;
        if (!ctx.prefab(j, t)) return false;
        if (slot) *static_cast<TemplateRef*>(slot) = t;
        return true;
    }
    Value read(void* slot) const override {
        auto& t = *static_cast<TemplateRef*>(slot);
        return t ? Value::of(t->name) : Value{};
    }
};

class ClipCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "the name of a sound clip or null"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        ClipRef c;
        if (!ctx.clip(j, c)) return false;
        if (slot) *static_cast<ClipRef*>(slot) = c;
        return true;
    }
    Value read(void* slot) const override {
        auto& c = *static_cast<ClipRef*>(slot);
        return c ? Value::of(c->name) : Value{};
    }
};

class MixerCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "the name of the audio mixer or null"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        MixerRef m;
        if (!ctx.mixer(j, m)) return false;
        if (slot) *static_cast<MixerRef*>(slot) = m;
        return true;
    }
    Value read(void* slot) const override {
        auto& m = *static_cast<MixerRef*>(slot);
        return m ? Value::of(m->name) : Value{};
    }
};

// A material named by the path of an object with a MeshRenderer: the renderer's own material,
// shared, so tinting it tints what that renderer draws.
class MaterialCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "a path to an object with a MeshRenderer, or null"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        const TypeInfo* t = codec::typeOf(ctx.registry(), typeid(MeshRenderer));
        if (!t) return ctx.fail("a registered MeshRenderer type");
        Ref<Component> r;
        if (!ctx.component(j, *t, r)) return false;
        if (slot) {
            auto& out = *static_cast<MaterialRef*>(slot);
            // Cleared first, so a null path, or a component that can't be locked, leaves the field
            // empty and not holding an earlier material.
            out.reset();
            if (auto mr = r.as<MeshRenderer>().lock()) {
                // The return value isn't needed; the call has to stay ahead of the next line,
                // which copies the renderer's material pointer as the call leaves it. write()
                // keeps the same order.
                mr->sharedMaterial();
                out = mr->material;
            }
        }
        return true;
    }
    Value read(void* slot) const override {
        auto& m = *static_cast<MaterialRef*>(slot);
        return m ? Value::of(m->name) : Value{};
    }
    // Takes a MeshRenderer component, not a material or its name, so what read() returns can't be
    // written back.
    bool write(void* slot, const Value& v) const override {
        auto& out = *static_cast<MaterialRef*>(slot);
        if (v.kind == Value::Kind::Empty) {
            out.reset();
            return true;
        }
        auto mr = v.component.as<MeshRenderer>().lock();
        // Both tests come before the store, so a refused value leaves the current material in
        // place.
        if (v.kind != Value::Kind::Component || !mr) return false;
        mr->sharedMaterial();
        out = mr->material;
        return true;
    }
};

class CallbacksCodec final : public FieldCodec {
public:
    std::string describe(const Registry&) const override { return "a list of {target, component, method, arg} calls"; }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        return codec::loadCallbacks(static_cast<CallbackList*>(slot), j, ctx);
    }
    // Shows just the number of calls: a list with three calls reads as the integer 3.
    Value read(void* slot) const override {
        return Value::of(static_cast<long long>(static_cast<CallbackList*>(slot)->calls.size()));
    }
};

// Nests through codecFor<E>(): a vector of vectors of float describes itself as "a list of a list
// of a number".
template <class E>
class VectorListCodec final : public FieldCodec {
public:
    std::string describe(const Registry& registry) const override {
        return "a list of " + codecFor<E>()->describe(registry);
    }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        // Hands over the slot with this instantiation's resize and at, which lets one non-template
        // worker fill any vector type.
        return codec::loadArray(slot, j, ctx, *codecFor<E>(), &resize, &at);
    }
    Value read(void* slot) const override {
        Value v;
        v.kind = Value::Kind::List;
        // The Value is a view, not a copy: it keeps the vector's address and this codec, through
        // which element() can be reached. It must not outlive the vector, and its integer is the
        // length at the moment of reading.
        v.address = slot;
        v.listCodec = this;
        v.integer = static_cast<long long>(size(slot));
        return v;
    }
    std::size_t size(void* slot) const override { return static_cast<std::vector<E>*>(slot)->size(); }
    Value element(void* slot, std::size_t i) const override {
        auto& vec = *static_cast<std::vector<E>*>(slot);
        // An index past the end gives a default Value; the length may have changed since the list
        // was read.
        if (i >= vec.size()) return {};
        // std::vector<bool> packs its elements into bits, so there is no bool to take the address
        // of; the element is copied out instead.
        if constexpr (std::is_same_v<E, bool>) {
            bool b = vec[i];
            return Value::of(b);
        } else {
            return codecFor<E>()->read(&vec[i]);
        }
    }

private:
    static std::size_t resize(void* slot, std::size_t n) {
        static_cast<std::vector<E>*>(slot)->resize(n);
        return n;
    }
    // Does no bounds check, so i must be below the size last set by resize(). The address lasts
    // until the vector is resized again.
    static void* at(void* slot, std::size_t i) {
        if constexpr (std::is_same_v<E, bool>) return nullptr; // lists of booleans are not content
        else return &(*static_cast<std::vector<E>*>(slot))[i];
    }
};

// The fallback for structs. It knows nothing of the members itself: loadRecord works from the
// TypeInfo found under typeid(T).
template <class T>
class RecordCodec final : public FieldCodec {
public:
    std::string describe(const Registry& registry) const override {
        const TypeInfo* t = codec::typeOf(registry, typeid(T));
        return "a record" + (t ? " " + recordName(t) : std::string());
    }
    bool load(void* slot, const nlohmann::json& j, LoadContext& ctx) const override {
        const TypeInfo* t = codec::typeOf(ctx.registry(), typeid(T));
        if (!t) return ctx.fail("a registered record type");
        return codec::loadRecord(slot, j, ctx, *t);
    }
    Value read(void* slot) const override { return codec::recordValue(slot, typeid(T)); }

private:
    static std::string recordName(const TypeInfo* t);
};

} // namespace detail

// The branches are tried in order and the first match wins. Each returns a function-local static,
// built on first use and kept until the program ends, so callers may hold on to the pointer and
// must not delete it.
template <class F>
const FieldCodec* codecFor() {
    using namespace detail;
    if constexpr (std::is_arithmetic_v<F> || std::is_enum_v<F>) {
        static const NumberCodec<F> c;
        return &c;
    } else if constexpr (std::is_same_v<F, std::atomic<bool>>) {
        static const AtomicFlagCodec c;
        return &c;
    } else if constexpr (std::is_same_v<F, std::string>) {
        static const TextCodec c;
        return &c;
    } else if constexpr (std::is_same_v<F, glm::vec2>) {
        static const VectorCodec<glm::vec2, 2> c;
        return &c;
    } else if constexpr (std::is_same_v<F, glm::vec3>) {
        static const VectorCodec<glm::vec3, 3> c;
        return &c;
    } else if constexpr (std::is_same_v<F, glm::vec4>) {
        static const VectorCodec<glm::vec4, 4> c;
        return &c;
    } else if constexpr (std::is_same_v<F, glm::quat>) {
        static const QuatCodec c;
        return &c;
    } else if constexpr (std::is_same_v<F, Ref<SceneObject>>) {
        // Has to precede the IsRef branch, which also matches Ref<SceneObject> and would treat it
        // as a component reference.
        static const ObjectRefCodec c;
        return &c;
    } else if constexpr (IsRef<F>::value) {
        static const ComponentRefCodec<typename IsRef<F>::type> c;
        return &c;
    } else if constexpr (std::is_same_v<F, TemplateRef>) {
        static const PrefabCodec c;
        return &c;
    } else if constexpr (std::is_same_v<F, ClipRef>) {
        static const ClipCodec c;
        return &c;
    } else if constexpr (std::is_same_v<F, MixerRef>) {
        static const MixerCodec c;
        return &c;
    } else if constexpr (std::is_same_v<F, MaterialRef>) {
        static const MaterialCodec c;
        return &c;
    } else if constexpr (IsConstShared<F>::value) {
        // Comes after the template, clip, mixer and material types, so if one of those is itself a
        // shared_ptr to const it still gets its own codec.
        static const AssetCodec<typename IsConstShared<F>::type> c;
        return &c;
    } else if constexpr (std::is_same_v<F, CallbackList>) {
        static const CallbacksCodec c;
        return &c;
    } else if constexpr (IsVector<F>::value) {
        static const VectorListCodec<typename IsVector<F>::type> c;
        return &c;
    } else {
        // Any type not matched above compiles and lands here. A forgotten registration therefore
        // shows up when content is loaded ("a registered record type"), not at compile time.
        static const RecordCodec<F> c;
        return &c;
    }
}

// The codec of a number field that may not go below zero (durations, counts, rewards, prices).
template <class F>
const FieldCodec* nonNegativeCodecFor() {
    // bool needs its own exclusion because std::is_arithmetic_v<bool> is true. Enumerations aren't
    // arithmetic and are turned away too.
    static_assert(std::is_arithmetic_v<F> && !std::is_same_v<F, bool>, "only numbers have a sign");
    // A separate static from the one in codecFor<F>(), so the same number type has two codecs and
    // the choice is made where the field is registered.
    static const detail::NumberCodec<F> c(true);
    return &c;
}

namespace codec {
// Declared ahead of the two definitions below, which call it by its qualified name. Being a plain
// function, it can be defined where TypeInfo is complete, so this header needn't include that
// type.
std::string typeNameOf(const TypeInfo* t);
}
template <class T>
std::string detail::ComponentRefCodec<T>::typeName(const TypeInfo* t) { return codec::typeNameOf(t); }
template <class T>
std::string detail::RecordCodec<T>::recordName(const TypeInfo* t) { return codec::typeNameOf(t); }

} // namespace sk
