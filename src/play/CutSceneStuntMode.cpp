#include "play/CutSceneStuntMode.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

#include <algorithm>

void CutSceneStuntMode::describe(sk::Describe<CutSceneStuntMode>& d) {
    d.field("startPosition", &CutSceneStuntMode::startPosition)
        .field("endPosition", &CutSceneStuntMode::endPosition)
        .field("jouneyTime", &CutSceneStuntMode::jouneyTime);
}

glm::quat CutSceneStuntMode::blendRotation(const glm::quat& from, const glm::quat& to, float t) {
    // q and -q are the same rotation; blending towards the nearer one never swings the long way.
    const glm::quat target = glm::dot(from, to) < 0.f ? -to : to;
    const glm::quat q = from * (1.f - t) + target * t;
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : from;
}

void CutSceneStuntMode::onFirstFrame() {
    sk::SceneObject* a = startPosition.get();
    sk::SceneObject* b = endPosition.get();
    if (!a || !b) return; // a camera without its markers stays where it is
    startSequence(LerpFromTo(a->position(), b->position(), jouneyTime, startPosition, endPosition));
}

sk::Sequence CutSceneStuntMode::LerpFromTo(glm::vec3 pos1, glm::vec3 pos2, float duration, sk::Ref<sk::SceneObject> rot1,
                                           sk::Ref<sk::SceneObject> rot2) {
    float t = 0.f;
    for (bool first = true;; first = false) {
        if (!first) t += time().deltaTime;
        if (!(t < duration)) break;
        const float k = std::clamp(t / duration, 0.f, 1.f);
        object().setPosition(pos1 + (pos2 - pos1) * k);
        // The markers are read as they are now: a marker moved during the flight is followed.
        if (sk::SceneObject* r1 = rot1.get())
            if (sk::SceneObject* r2 = rot2.get()) object().setRotation(blendRotation(r1->rotation(), r2->rotation(), k));
        co_await sk::nextFrame();
    }
    object().setPosition(pos2);
}
