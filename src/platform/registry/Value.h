#pragma once
// A value read through the registry: what scenario queries see and `set` writes.
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <typeindex>

namespace sk {

class SceneObject;
class Component;
struct TypeInfo;
class FieldCodec;

struct Value {
    enum class Kind { Empty, Bool, Int, Float, Text, Vector, Object, Component, Record, List };
    Kind kind = Kind::Empty;
    bool boolean = false;
    long long integer = 0;
    double number = 0.0;
    std::string text;
    glm::vec4 vector{0.f};
    int vectorSize = 0;
    Ref<SceneObject> object;
    Ref<Component> component;
    // Records (plain value structs and data assets) and lists point into their owner. A codec
    // gives a record's C++ class; Registry::named fills in its registered class.
    void* address = nullptr;
    std::type_index recordClass = typeid(void);
    const TypeInfo* recordType = nullptr;
    const FieldCodec* listCodec = nullptr;

    static Value of(bool b) { Value v; v.kind = Kind::Bool; v.boolean = b; return v; }
    static Value of(long long i) { Value v; v.kind = Kind::Int; v.integer = i; return v; }
    static Value of(double d) { Value v; v.kind = Kind::Float; v.number = d; return v; }
    static Value of(std::string s) { Value v; v.kind = Kind::Text; v.text = std::move(s); return v; }

    bool isNumeric() const { return kind == Kind::Int || kind == Kind::Float || kind == Kind::Bool; }
    double asNumber() const { return kind == Kind::Int ? static_cast<double>(integer) : kind == Kind::Bool ? (boolean ? 1.0 : 0.0) : number; }
    // Text form for printing and comparing: numbers in shortest form, refs as paths or "null".
    std::string toString() const;
};

} // namespace sk
