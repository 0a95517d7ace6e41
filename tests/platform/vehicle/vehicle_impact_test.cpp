// Hits and what follows them, with a player car: the bounce off a wall and the hit's record
// and thud; the chase camera beside a building, at a hit and at speed; the car put back on its
// wheels from its belly. The scene is tests/fixtures/vehicle_hazards.json: flat ground, a wall
// across the way, a building beside it and a block to get stuck on.
#include "player_car_course.h"

#include "platform/audio/Synth.h"
#include "platform/render/Render.h"
#include "platform/vehicle/ChaseCamera.h"
#include "play/CarRecovery.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace carcourse;

constexpr float kFrame = 1.f / 60.f;
constexpr float kWallZ = 79.5f; // the wall's near face

struct Hazards {
    sk::Runtime rt{buildGameRegistry()};
    std::unique_ptr<sk::ContentLoader> loader;
    sk::SceneObject* car = nullptr;
    sk::CarController* ctl = nullptr;
    sk::SceneObject* cam = nullptr;
    sk::ChaseCamera* chase = nullptr;
    std::string error;

    Hazards() {
        sk::addSynthesizedClips(rt.audio(), false);
        loader = std::make_unique<sk::ContentLoader>(rt, SKIDLINE_ASSETS_DIR);
        loader->install();
        std::ifstream in(std::string(SKIDLINE_ASSETS_DIR) + "/../tests/fixtures/vehicle_hazards.json");
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        if (!rt.loadSceneNow([&](sk::Scene& s, std::string& err) { return loader->loadSceneText(text, "hazards", s, err); },
                             -1, &error))
            return;
        car = rt.scene().find("/Car");
        ctl = car ? car->getComponent<sk::CarController>() : nullptr;
        cam = rt.scene().find("/CarCamera");
        chase = cam ? cam->getComponent<sk::ChaseCamera>() : nullptr;
        run(0.5f);
    }
    void run(float seconds) {
        const int n = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
    void hold(float throttle, float steer = 0.f) { rt.input().driving = sk::DrivingInput{throttle, 0.f, steer, 0.f}; }
    void place(glm::vec3 at, float yaw = 0.f) {
        rt.teleportPlayer(at, glm::angleAxis(glm::radians(yaw), glm::vec3(0.f, 1.f, 0.f)));
        run(0.5f);
    }
    float forward() const { return ctl->forwardSpeed(); }
};

// Full throttle from `runUp` metres short of the wall until the first hit; the speed then.
float driveIntoTheWall(Hazards& h, float runUp, float throttle = 1.f) {
    h.place({0.f, 0.05f, kWallZ - runUp - 2.5f});
    h.hold(throttle);
    float hitAt = 0.f;
    for (int i = 0; i < 1200 && h.ctl->impacts == 0; ++i) {
        hitAt = h.ctl->speed;
        h.rt.frame(kFrame);
    }
    return hitAt;
}

TEST(VehicleImpact, AWallHitBouncesTheCarBackAndIsRecordedAndHeard) {
    Hazards h;
    ASSERT_TRUE(h.ctl) << h.error;
    const float mass = h.ctl->mass;
    const float hitAt = driveIntoTheWall(h, 55.f);
    ASSERT_EQ(h.ctl->impacts, 1) << "one hit";
    EXPECT_GT(hitAt, 70.f);
    // The impulse is the whole stop and the bounce: at least the momentum into the wall.
    EXPECT_GT(h.ctl->lastImpactImpulse, mass * hitAt / 3.6f * 0.9f);
    EXPECT_LT(h.ctl->lastImpactImpulse, mass * hitAt / 3.6f * 1.5f);
    EXPECT_NEAR(h.ctl->lastImpactPoint.z, kWallZ, 0.3f);
    EXPECT_LT(glm::dot(h.ctl->lastImpactNormal, glm::vec3(0.f, 0.f, -1.f)), 1.01f);
    EXPECT_GT(glm::dot(h.ctl->lastImpactNormal, glm::vec3(0.f, 0.f, -1.f)), 0.95f) << "pointing away from the wall";
    float back = 0.f;
    h.hold(0.f);
    for (int i = 0; i < 20; ++i) {
        h.rt.frame(kFrame);
        back = std::min(back, h.forward());
    }
    std::printf("wall hit at %.0f km/h: bounced back at %.1f km/h, impulse %.0f N s\n", hitAt, -back * 3.6f,
                h.ctl->lastImpactImpulse);
    EXPECT_LT(back, -2.f) << "a small bounce, not a dead stop";
    EXPECT_GT(back, -8.f) << "and a small one";
    EXPECT_LT(h.car->position().z, kWallZ) << "never through the wall";
    ASSERT_EQ(h.rt.audio().playedCount("impact"), 1u);
    const float hardVolume = h.rt.audio().oneShots().back().volume;

    Hazards soft;
    driveIntoTheWall(soft, 4.f, 0.6f);
    ASSERT_EQ(soft.ctl->impacts, 1) << "a slow hit is a hit too";
    ASSERT_EQ(soft.rt.audio().playedCount("impact"), 1u);
    EXPECT_LT(soft.rt.audio().oneShots().back().volume, hardVolume * 0.8f) << "a softer hit sounds softer";
    EXPECT_LT(soft.ctl->lastImpactImpulse, h.ctl->lastImpactImpulse * 0.5f);
}

TEST(VehicleImpact, PushingAgainstAWallIsNoRunOfHits) {
    Hazards h;
    ASSERT_TRUE(h.ctl) << h.error;
    h.place({0.f, 0.05f, kWallZ - 2.6f}); // nose just short of the wall
    h.hold(1.f);
    h.run(4.f);
    EXPECT_LE(h.ctl->impacts, 1) << "creeping into it at walking pace";
    EXPECT_LT(h.ctl->speed, 10.f);
}

bool insideTheBuilding(const glm::vec3& p) {
    return p.x > -14.05f && p.x < -3.95f && p.z > 14.95f && p.z < 25.05f && p.y < 10.05f;
}

TEST(VehicleImpact, TheChaseCameraStaysOutOfBuildingsWithoutJitter) {
    Hazards h;
    ASSERT_TRUE(h.chase) << h.error;
    // Facing away from the building, 1.5 m from its wall: the camera's place is inside it.
    h.place({-2.5f, 0.05f, 20.f}, 90.f);
    // Jitter is back and forth: the way the camera travels while settling is about as long as
    // where it gets to.
    float travelled = 0.f;
    glm::vec3 last = h.cam->position(), settling{0.f};
    for (int i = 0; i < 120; ++i) {
        h.rt.frame(kFrame);
        const glm::vec3 now = h.cam->position();
        ASSERT_FALSE(insideTheBuilding(now)) << "frame " << i << " at " << now.x << ", " << now.y << ", " << now.z;
        if (i == 20) settling = now;
        if (i > 20) travelled += glm::length(now - last);
        last = now;
    }
    EXPECT_LT(travelled, 1.2f * glm::length(last - settling) + 0.01f) << "standing still, the camera settles smoothly";
    EXPECT_LT(h.cam->position().x, -2.5f) << "still behind the car";
    EXPECT_GT(glm::dot(h.cam->forward(), glm::normalize(h.car->position() - h.cam->position())), 0.9f);
    // Driving away from the building the camera eases back to its distance.
    h.hold(0.4f);
    float biggestStep = 0.f;
    last = h.cam->position();
    for (int i = 0; i < 240; ++i) {
        h.rt.frame(kFrame);
        const glm::vec3 now = h.cam->position();
        ASSERT_FALSE(insideTheBuilding(now)) << "frame " << i;
        biggestStep = std::max(biggestStep, glm::length((now - h.car->position()) - (last - h.car->position())));
        last = now;
    }
    const float behind = glm::dot(h.car->position() - h.cam->position(), h.car->forward());
    EXPECT_GT(behind, h.chase->distance - 0.5f);
    EXPECT_LT(biggestStep, 0.3f) << "no jump as it comes out";
}

TEST(VehicleImpact, AHitShakesTheCameraAndSpeedWidensItsView) {
    std::vector<glm::vec3> shots[2];
    float fastView = 0.f, baseView = 0.f;
    for (int k = 0; k < 2; ++k) {
        Hazards h;
        ASSERT_TRUE(h.chase) << h.error;
        if (k == 1) h.chase->shakeStrength = 0.f;
        const sk::Camera* camera = h.cam->getComponent<sk::Camera>();
        baseView = camera->fieldOfView;
        driveIntoTheWall(h, 55.f);
        fastView = camera->fieldOfView;
        for (int i = 0; i < 30; ++i) {
            h.rt.frame(kFrame);
            shots[k].push_back(h.cam->position());
        }
        h.hold(0.f);
        h.run(5.f);
        EXPECT_NEAR(camera->fieldOfView, baseView, 0.5f) << "back to its own view at rest";
    }
    EXPECT_GT(fastView, baseView + 1.f) << "wider at speed";
    EXPECT_LT(fastView, baseView + 8.f) << "but only a touch";
    float most = 0.f;
    for (std::size_t i = 0; i < shots[0].size(); ++i) most = std::max(most, glm::length(shots[0][i] - shots[1][i]));
    EXPECT_GT(most, 0.05f) << "the hit shakes the camera";
    EXPECT_LT(glm::length(shots[0].back() - shots[1].back()), 0.02f) << "briefly";
}

TEST(VehicleImpact, ACarOnItsBellyIsPutBackOnItsWheels) {
    Hazards h;
    ASSERT_TRUE(h.ctl) << h.error;
    auto* recovery = h.car->getComponent<CarRecovery>();
    ASSERT_TRUE(recovery);
    h.hold(1.f);
    h.run(2.f); // a way driven on four wheels
    h.hold(0.f);
    h.place({30.f, 1.2f, 0.f}); // dropped onto the block: wheels in the air, body on the block
    h.hold(1.f);                // full throttle does nothing for a car on its belly
    h.run(2.f);
    EXPECT_FALSE(h.ctl->wheel(0).grounded || h.ctl->wheel(1).grounded || h.ctl->wheel(2).grounded ||
                 h.ctl->wheel(3).grounded);
    EXPECT_EQ(recovery->recoveries, 0);
    h.run(1.5f);
    EXPECT_EQ(recovery->recoveries, 1);
    h.hold(0.f);
    h.run(1.f);
    EXPECT_TRUE(h.ctl->isGrounded);
    EXPECT_GT(h.car->up().y, 0.99f);
    EXPECT_LT(std::abs(h.car->position().x), 1.f) << "back on the way it drove, not on the block";
}

} // namespace
