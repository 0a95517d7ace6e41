#pragma once
// Reaching game classes from the windowed app by their registered names, so the app needs no
// game header: static instances, numeric and flag fields, methods.
#include <string_view>

namespace sk {
class Component;
class Registry;
class Scene;
class SceneObject;
} // namespace sk

namespace desktop {

// The component a class's static field refers to (nullptr when the class, the field or the
// instance is absent).
sk::Component* staticInstance(const sk::Registry& registry, std::string_view className, std::string_view field);
// The fields below are found in the registry of the component's run.
// A numeric (or flag) field of a component; false when there is no such field.
bool readNumber(const sk::Component& c, std::string_view field, double& out);
// A scene-object field of a component (nullptr when absent or empty).
sk::SceneObject* readObject(const sk::Component& c, std::string_view field);
// A component field of a component (nullptr when absent or empty).
sk::Component* readComponent(const sk::Component& c, std::string_view field);
// The first enabled component of a class, in scene order.
sk::Component* firstOfClass(const sk::Scene& scene, std::string_view className);

} // namespace desktop
