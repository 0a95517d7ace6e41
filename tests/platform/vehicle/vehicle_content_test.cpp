// The test course and the test car as content: they load, and the car drives on them.
#include "runner/AllTypes.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <gtest/gtest.h>

namespace {

// Loads the course scene from its content file, then drives the car it holds with a held throttle
// at 50 Hz. State set by the content is checked before the first frame, and motion, wheel and
// camera positions and ground contact after stepping.
TEST(VehicleContent, TheTestCourseLoadsAndTheCarDrivesOnIt) {
    sk::Runtime rt{buildGameRegistry()};
    sk::ContentLoader loader(rt, SKIDLINE_ASSETS_DIR);
    std::string error;
    ASSERT_TRUE(rt.loadSceneNow(
        [&](sk::Scene& s, std::string& err) {
            return loader.loadSceneFile(std::string(SKIDLINE_ASSETS_DIR) + "/scenes/testcourse.json", s, err);
        },
        -1, &error))
        << error;
    sk::SceneObject* car = rt.scene().find("/Car");
    ASSERT_NE(car, nullptr);
    auto* ctl = car->getComponent<sk::CarController>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(sk::VehicleSceneManager::player(), ctl);
    // Nothing in this test starts the engine, so it must already be running once the scene has
    // loaded.
    EXPECT_TRUE(ctl->engineRunning);
    EXPECT_FLOAT_EQ(ctl->maxSpeed, 190.f);

    // Half a second lets the car settle on its wheels before the throttle opens for 150 frames, or
    // 3 s.
    for (int i = 0; i < 25; ++i) rt.frame(0.02f);
    EXPECT_TRUE(ctl->isGrounded);
    rt.input().driving.throttle = 1.f;
    for (int i = 0; i < 150; ++i) rt.frame(0.02f);
    EXPECT_GT(ctl->speed, 50.f);
    // Keeps the car within about 8 degrees of upright.
    EXPECT_GT(car->up().y, 0.99f);
    // The wheel objects follow the wheels, the camera follows the car.
    EXPECT_LT(glm::length(rt.scene().find("/Car/WheelFL")->position() - car->transformPoint({-0.8f, 0.36f, 1.3f})), 0.25f);
    EXPECT_LT(glm::length(rt.scene().find("/CarCamera")->position() - car->position()), 15.f);

    sk::RaycastHit hit;
    // The ray starts 0.8 m above the car's origin and ends 2.2 m below it, yet the hit must be the
    // ground and not the car.
    ASSERT_TRUE(sk::PhysicsWorld::of(rt).raycast(car->position() + glm::vec3(0, 0.8f, 0), {0, -1, 0}, 3.f, &hit));
    EXPECT_EQ(hit.object(), rt.scene().find("/Ground"));
    EXPECT_TRUE(rt.scene().find("/Pad")->getComponent<sk::Rigidbody>()->isKinematic);
}

} // namespace
