#pragma once
// The guide in the view. A marker stands `height` metres above where the guide leads (the
// running event's next checkpoint, parking spot or destructible set; while no event runs, the
// chosen or the nearest briefing zone), bobs and turns; its `visual` shows only while there is
// such a target. An optional `arrow` (a world object, not a child of the car, modelled as a flat
// arrow pointing along its +z) floats `arrowHeight` metres up and `arrowAhead` metres in front
// of the player's car's middle (behind it when negative). Its face leans `arrowTilt` degrees back towards the chase view behind the
// car, so that view sees the arrow's shape rather than its edge; within that face it points
// where the ground direction to the target is (away from the view reads as up the screen,
// towards it as down, sideways as sideways). It hides once the car is within `arrowHideWithin`
// metres, where it would only spin. While the guide leads to a briefing zone, marker and arrow
// stand down once the car is within `zoneHideWithin` metres of the zone's middle (inside its
// length): the car is there. Its own object stays on, so it keeps looking.
//
// The guide's state is kept for whoever draws it: `guideTarget`, `guideIsZone`, `standingDown`,
// `guideDistance` (metres along the ground from the car), `guideBearing` (degrees from north, +z, clockwise
// towards east, +x) and `arrowYaw`, the heading along the ground of the arrow object's +z as it
// ends up in the world, on the same scale (read back from it, so a parent turning it shows).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

class TargetMarker : public sk::Component {
public:
    sk::Ref<sk::SceneObject> visual;
    float height = 6.f;    // m above the objective
    float bob = 0.6f;      // m up and down
    float spin = 90.f;     // degrees a second
    sk::Ref<sk::SceneObject> arrow;
    float arrowHeight = 3.f; // m above the car
    float arrowAhead = 0.f; // m
    float arrowTilt = 0.f;  // degrees the face leans towards the view behind the car
    float arrowHideWithin = 6.f; // m
    float zoneHideWithin = 0.f;  // m

    // State.
    sk::Ref<sk::SceneObject> guideTarget;
    bool guideIsZone = false;
    bool standingDown = false; // at the zone it leads to: nothing drawn
    float guideDistance = 0.f;
    float guideBearing = 0.f;
    float arrowYaw = 0.f;

    void onLateUpdate() override;

    static void describe(sk::Describe<TargetMarker>& d);

private:
    void pointArrow(const sk::SceneObject* target);
    float clock_ = 0.f;
};
