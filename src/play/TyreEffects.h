#pragma once
// Tyre smoke and skid marks while the car slides, and sparks and dust when it hits something:
// each wheel on the ground whose sideways slip passes `slideSlip` (above `minSpeed` km/h) lays a
// dark strip on the ground behind it every `markLength` metres, and the rear wheels puff smoke,
// soft camera-facing sprites that rise, grow and thin out over `puffLife` seconds. A mark fades
// away over the last third of its `markLife` seconds. When the car's velocity changes by more
// than `impactSpeed` m/s from one frame to the next (a crash, not braking), a burst of
// `sparksPerHit` sparks flies off the car's leading side with a puff of dust. Marks, puffs and
// sparks are pools of scene objects, made once and reused oldest first, so a long drift costs
// nothing more. Sits on the car beside its CarController.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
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
    float markLife = 24.f;     // s
    float impactSpeed = 4.5f;  // m/s of velocity lost or gained in one frame
    int sparksPerHit = 10;
    float sparkLife = 0.6f;    // s
    int marksLaid = 0;         // strips laid so far
    int puffsMade = 0;         // puffs made so far
    int hits = 0;              // bursts of sparks so far

    void onFirstFrame() override;
    void onLateUpdate() override;
    void onDestroy() override;

    static void describe(sk::Describe<TyreEffects>& d);

private:
    struct Puff {
        sk::Ref<sk::SceneObject> object;
        float age = 0.f;
        glm::vec3 at{0.f};
        float grow = 1.f; // how large it ends, a share of the usual
    };
    struct Mark {
        sk::Ref<sk::SceneObject> object;
        float age = 0.f;
    };
    struct Spark {
        sk::Ref<sk::SceneObject> object;
        float age = 0.f;
        glm::vec3 at{0.f}, velocity{0.f};
    };
    void layMark(int wheel, const glm::vec3& from, const glm::vec3& to);
    void puff(const glm::vec3& at, float grow = 1.f);
    int switchOn(sk::SceneObject& o);
    void countPools();
    void ageMarks(float dt);
    std::optional<std::uint64_t> switches() const;
    void agePuffs(float dt);
    void ageSparks(float dt);
    void watchForHits(float dt);
    void burst(const glm::vec3& at, const glm::vec3& away);
    float random(); // 0..1, the same sequence every run

    sk::Ref<sk::SceneObject> root_; // the pools, in the world (not under the car)
    std::vector<Mark> marks_;
    std::vector<Puff> puffs_;
    std::vector<Spark> sparks_;
    std::size_t nextSpark_ = 0;
    bool tracking_ = false;
    glm::vec3 lastPos_{0.f}, lastVelocity_{0.f};
    unsigned seed_ = 12345u;
    std::array<bool, 4> laying_{};
    std::array<glm::vec3, 4> lastMark_{};
    std::array<float, 2> sincePuff_{};
    std::size_t nextMark_ = 0, nextPuff_ = 0;
    // The marks on the ground (indices, in pool order) and how many puffs and sparks are in the
    // air, right while the scene's count of objects switched on or off is `knownSwitches_`.
    std::vector<std::size_t> liveMarks_;
    int puffsUp_ = 0, sparksUp_ = 0;
    std::uint64_t knownSwitches_ = ~std::uint64_t{0};
};
