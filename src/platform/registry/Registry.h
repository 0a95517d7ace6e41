#pragma once
// The registry: every component class, plain value record and data-asset class, under the
// names the game's content uses, with its factory, its editor fields, its public methods
// callable by name and its static fields. Scene loading, bound callback lists, button bindings
// and the scenario runner all go through it.
//
//     void Door::describe(sk::Describe<Door>& d) {
//         d.field("openTime", &Door::openTime)
//          .method("Open", &Door::Open)
//          .staticField("instance", &Door::instance);
//     }
//     registry.add<Door>("Door");
//
// A run's registry belongs to its Runtime (runtime.registry()); the app builds the game's one and
// a test builds its own with its fixture types. Filled before the run starts, read-only after.
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Saturate.h"
#include "platform/registry/Codecs.h"
#include "platform/registry/Describe.h"
#include "platform/registry/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace sk {

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void* self)> address; // self is the exact class (T*)
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component* self, const CallArg& arg)> call;
    // Methods of the scene object itself (class "SceneObject") act on the call's target object.
    std::function<void(SceneObject& target, const CallArg& arg)> callOnObject;
    // ArgKind::Object: the component class the argument must be.
    std::type_index argClass = typeid(void);
};

struct StaticInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    void* address = nullptr;
};

struct TypeInfo {
    enum class Category { Component, Record, Asset, Object };
    std::string name;
    Category category = Category::Component;
    std::type_index cpp = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticInfo> statics;
    std::function<std::shared_ptr<Component>()> createComponent; // components
    std::function<std::shared_ptr<void>()> createRecord;         // data assets
    std::function<void*(Component*)> fromComponent;              // Component* -> T* as void*

    const FieldInfo* field(std::string_view n) const;
    // The first method of that name; with a kind, the overload taking that kind of argument.
    const MethodInfo* method(std::string_view n) const;
    const MethodInfo* method(std::string_view n, ArgKind kind) const;
    const StaticInfo* staticField(std::string_view n) const;
};

// Marks a number field that may not go below zero: .field("Reward", &T::Reward, sk::nonNegative).
struct NonNegative {};
inline constexpr NonNegative nonNegative{};

template <class T>
class Describe {
public:
    explicit Describe(TypeInfo& info) : info_(&info) {}

    template <class F>
    Describe& field(const char* name, F T::*member) {
        info_->fields.push_back(FieldInfo{name, codecFor<F>(), [member](void* self) -> void* {
                                              return &(static_cast<T*>(self)->*member);
                                          }});
        return *this;
    }
    template <class F>
    Describe& field(const char* name, F T::*member, NonNegative) {
        info_->fields.push_back(FieldInfo{name, nonNegativeCodecFor<F>(), [member](void* self) -> void* {
                                              return &(static_cast<T*>(self)->*member);
                                          }});
        return *this;
    }
    // A field of a part the class holds, registered on the class under its own name:
    // .field("timeRemaining", &Car::engine, &Engine::timeRemaining).
    template <class P, class F>
    Describe& field(const char* name, P T::*part, F P::*member) {
        info_->fields.push_back(FieldInfo{name, codecFor<F>(), [part, member](void* self) -> void* {
                                              return &((static_cast<T*>(self)->*part).*member);
                                          }});
        return *this;
    }
    Describe& method(const char* name, void (T::*m)()) {
        info_->methods.push_back(MethodInfo{name, ArgKind::None, [m](Component* self, const CallArg&) {
                                                if (auto* t = dynamic_cast<T*>(self)) (t->*m)();
                                            },
                                            nullptr});
        return *this;
    }
    // A method of one argument; methods may share a name when their arguments differ in kind
    // (a screen by its kind, an integer, or the screen itself, an object path in content).
    template <class A>
    Describe& method(const char* name, void (T::*m)(A)) {
        using Arg = std::remove_cvref_t<A>;
        MethodInfo info{name, argKindOf<Arg>(), [m](Component* self, const CallArg& a) {
                            if (auto* t = dynamic_cast<T*>(self)) (t->*m)(argAs<Arg>(a));
                        },
                        nullptr};
        if constexpr (std::is_pointer_v<Arg>) info.argClass = std::type_index(typeid(std::remove_pointer_t<Arg>));
        info_->methods.push_back(std::move(info));
        return *this;
    }
    template <class F>
    Describe& staticField(const char* name, F* address) {
        info_->statics.push_back(StaticInfo{name, codecFor<F>(), address});
        return *this;
    }

private:
    template <class Arg>
    static constexpr ArgKind argKindOf() {
        if constexpr (std::is_same_v<Arg, bool>) return ArgKind::Bool;
        else if constexpr (std::is_integral_v<Arg> || std::is_enum_v<Arg>) return ArgKind::Int;
        else if constexpr (std::is_pointer_v<Arg>) {
            static_assert(std::is_base_of_v<Component, std::remove_pointer_t<Arg>>, "pointer arguments are components");
            return ArgKind::Object;
        }
        else if constexpr (std::is_floating_point_v<Arg>) return ArgKind::Float;
        else return ArgKind::Text;
    }
    template <class Arg>
    static Arg argAs(const CallArg& a) {
        if constexpr (std::is_same_v<Arg, std::string>) {
            if (auto* s = std::get_if<std::string>(&a)) return *s;
            return {};
        } else if constexpr (std::is_pointer_v<Arg>) {
            // A component that is gone (or of another class) arrives as null.
            if (auto* r = std::get_if<Ref<Component>>(&a)) return dynamic_cast<Arg>(r->get());
            return nullptr;
        } else {
            if constexpr (std::is_enum_v<Arg>) {
                if (auto* i = std::get_if<int>(&a)) return static_cast<Arg>(*i);
                if (auto* f = std::get_if<float>(&a)) return static_cast<Arg>(saturatingCast<int>(*f));
                return Arg{};
            }
            if (auto* i = std::get_if<int>(&a)) return static_cast<Arg>(*i);
            if (auto* f = std::get_if<float>(&a)) {
                if constexpr (std::is_integral_v<Arg> && !std::is_same_v<Arg, bool>) return saturatingCast<Arg>(*f);
                else return static_cast<Arg>(*f);
            }
            if (auto* b = std::get_if<bool>(&a)) return static_cast<Arg>(*b);
            return Arg{};
        }
    }
    TypeInfo* info_;
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Each add refuses (std::logic_error) a class name that is taken, and a C++ class that is
    // registered already under another name.
    template <class T>
    void add(const std::string& name) {
        add<T>(name, [](Describe<T>& d) { T::describe(d); });
    }
    // For classes that keep their description outside (engine widgets).
    template <class T, class Fn>
    void add(const std::string& name, Fn describe) {
        TypeInfo& info = begin<T>(name);
        if constexpr (std::is_base_of_v<Component, T>) {
            info.category = TypeInfo::Category::Component;
            // A component made here knows its class, so className() needs no look-up.
            const TypeInfo* type = &info;
            info.createComponent = [type] {
                auto c = std::make_shared<T>();
                c->type_ = type;
                return std::static_pointer_cast<Component>(c);
            };
            info.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        }
        Describe<T> d(info);
        describe(d);
    }
    // A plain value record (an entry inside another class's field).
    template <class T>
    void addRecord(const std::string& name) {
        TypeInfo& info = begin<T>(name);
        info.category = TypeInfo::Category::Record;
        Describe<T> d(info);
        T::describe(d);
    }
    // A data asset: authored once, referenced by name.
    template <class T>
    void addAsset(const std::string& name) {
        TypeInfo& info = begin<T>(name);
        info.category = TypeInfo::Category::Asset;
        info.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        Describe<T> d(info);
        T::describe(d);
    }

    // The scene object's own methods that bound calls may name, under the class "SceneObject".
    void addObjectMethod(const std::string& name, ArgKind arg,
                         std::function<void(SceneObject& target, const CallArg& arg)> call);

    const TypeInfo* find(std::string_view name) const;
    // Whether a group of types (`group`, known by its class `className`) is in already: then
    // the log says so, as registering it again would be a mistake of the caller's.
    bool registeredAlready(std::string_view className, std::string_view group) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const { return find(std::type_index(typeid(T))); }
    const std::string& classNameOf(const Component& c) const; // empty for unregistered classes
    const MethodInfo* findMethod(std::string_view className, std::string_view method) const;
    std::vector<const TypeInfo*> all() const;
    bool empty() const { return types_.empty(); }
    // A value read through a codec, with the class of a record it points at filled in.
    Value named(Value v) const;

    // Creates a component by class name (nullptr when unknown).
    std::shared_ptr<Component> create(std::string_view className) const;
    // Calls a registered method on a component; false when it has no such method.
    bool call(Component& target, std::string_view method, const CallArg& arg = {}) const;

    // Services: a lower layer of the game asks for an interface (`Service`) that a higher one
    // implements; the higher one provides a finder for it here, beside its classes. `Key`
    // tells two finders of one interface apart. Providing a key twice is refused.
    template <class Service, class Key = Service>
    void provideService(Service* (*finder)(Runtime&)) {
        provideErased(std::type_index(typeid(Key)), typeid(Service).name(),
                      [finder](Runtime& rt) -> void* { return finder(rt); });
    }
    // The service's implementation in `runtime`; null when nothing provides it or the finder
    // has none at the moment.
    template <class Service, class Key = Service>
    Service* service(Runtime& runtime) const {
        auto it = services_.find(std::type_index(typeid(Key)));
        return it == services_.end() ? nullptr : static_cast<Service*>(it->second(runtime));
    }

private:
    void provideErased(std::type_index key, const char* service, std::function<void*(Runtime&)> finder);
    template <class T>
    TypeInfo& begin(const std::string& name) {
        return begin(name, std::type_index(typeid(T)));
    }
    TypeInfo& begin(const std::string& name, std::type_index cpp);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, std::function<void*(Runtime&)>> services_;
};

} // namespace sk
