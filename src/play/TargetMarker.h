#pragma once
// A marker in the view over the running event's next checkpoint or parking spot: it stands
// `height` metres above the objective, bobs and turns, and its `visual` shows only while there
// is an objective. Its own object stays on, so it keeps looking.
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

    void onLateUpdate() override;

    static void describe(sk::Describe<TargetMarker>& d);

private:
    float clock_ = 0.f;
};
