#pragma once
// What a component header needs to declare its description: `static void describe(sk::Describe<T>&)`.
// The chain itself (fields, methods, static fields) is written in the class's .cpp, which
// includes platform/registry/Registry.h.
namespace sk {
template <class T>
class Describe;
} // namespace sk
