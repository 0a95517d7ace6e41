#pragma once
// The running event's next objective, for the minimap and the marker in the view: the armed
// checkpoint or parking spot of the current course set (the one zone of its chain that is
// switched on), or the destructible set of a destruction level. None while no event runs.
//
// The guide leads there during an event; while none runs it leads to the briefing zone of the
// event chosen on the mode screen, or else to the briefing zone nearest the player's car.
namespace sk {
class Runtime;
class SceneObject;
} // namespace sk

class EventTarget {
public:
    static sk::SceneObject* next(sk::Runtime& rt);

    struct Guide {
        sk::SceneObject* target = nullptr;
        bool isZone = false; // a briefing zone rather than an objective of the running event
    };
    static Guide guide(sk::Runtime& rt);
};
