#pragma once
// Scrolls the main texture of its object's material sideways at `scrollSpeed` offsets a second
// of game time since start-up (a scrolling billboard).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/render/Render.h"

class ScrollMainOffset : public sk::Component {
public:
    float scrollSpeed = 0.5f;

    void onFirstFrame() override;
    void onUpdate() override;

    static void describe(sk::Describe<ScrollMainOffset>& d);

private:
    sk::Ref<sk::MeshRenderer> rend;
};
