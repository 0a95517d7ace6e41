#pragma once
// Tyre smoke and skid marks while the car slides: each wheel on the ground whose sideways slip
// passes `slideSlip` (above `minSpeed` km/h) lays a dark strip on the ground behind it every
// `markLength` metres, and the rear wheels puff smoke that rises, grows and fades over
// `puffLife` seconds. Marks and puffs are pools of scene objects, made once and reused oldest
// first, so a long drift costs nothing more; the marks stay on the ground where they were laid.
// Sits on the car beside its CarController.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

class TyreEffects : public sk::Component {
public:
    float slideSlip = 0.25f;
    float minSpeed = 12.f;     // km/h
    float markLength = 0.7f;   // m per strip
    float markWidth = 0.22f;
    int maxMarks = 240;
    float puffEvery = 0.07f;   // s between puffs of a sliding rear wheel
    float puffLife = 1.2f;     // s
    int maxPuffs = 36;
    int marksLaid = 0;         // strips laid so far
    int puffsMade = 0;         // puffs made so far

    void onFirstFrame() override;
    void onLateUpdate() override;
    void onDestroy() override;

    static void describe(sk::Describe<TyreEffects>& d);

private:
    struct Puff {
        sk::Ref<sk::SceneObject> object;
        float age = 0.f;
        glm::vec3 at{0.f};
    };
    void layMark(int wheel, const glm::vec3& from, const glm::vec3& to);
    void puff(const glm::vec3& at);

    sk::Ref<sk::SceneObject> root_; // the pools, in the world (not under the car)
    std::vector<sk::Ref<sk::SceneObject>> marks_;
    std::vector<Puff> puffs_;
    std::array<bool, 4> laying_{};
    std::array<glm::vec3, 4> lastMark_{};
    std::array<float, 2> sincePuff_{};
    std::size_t nextMark_ = 0, nextPuff_ = 0;
};
