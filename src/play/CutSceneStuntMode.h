#pragma once
// A cutscene camera's move: on its first frame (when the gameplay controller first shows the
// camera) it flies its object from the start marker to the end marker in `jouneyTime` seconds,
// turning it from the start marker's rotation to the end marker's. It plays once; showing the
// camera again does not replay it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {
class SceneObject;
}

class CutSceneStuntMode : public sk::Component {
public:
    sk::Ref<sk::SceneObject> startPosition;
    sk::Ref<sk::SceneObject> endPosition;
    float jouneyTime = 1.f;

    void onFirstFrame() override;

    // One step per frame until `duration` has passed, then the object sits at pos2.
    sk::Sequence LerpFromTo(glm::vec3 pos1, glm::vec3 pos2, float duration, sk::Ref<sk::SceneObject> rot1,
                            sk::Ref<sk::SceneObject> rot2);

    // The normalised blend of two rotations along the shorter way round.
    static glm::quat blendRotation(const glm::quat& from, const glm::quat& to, float t);

    static void describe(sk::Describe<CutSceneStuntMode>& d);
};
