#pragma once
// Scrolls the main texture of its object's material sideways at a fixed 0.75 offsets a second
// of game time since start-up (an airport windsock's banner).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/render/Render.h"

class MoveTexture : public sk::Component {
public:
    void onFirstFrame() override;
    void onUpdate() override;

    // The main texture offset at `seconds` of game time.
    static glm::vec2 offsetAt(double seconds, float speed);

    static void describe(sk::Describe<MoveTexture>& d);

private:
    float scrollSpeed = 0.75f;
    sk::Ref<sk::MeshRenderer> rend;
};
