#pragma once
// The running event's next objective, for the minimap and the marker in the view: the armed
// checkpoint or parking spot of the current course set (the one zone of its chain that is
// switched on), or the destructible set of a destruction level. None while no event runs.
namespace sk {
class Runtime;
class SceneObject;
} // namespace sk

class EventTarget {
public:
    static sk::SceneObject* next(sk::Runtime& rt);
};
