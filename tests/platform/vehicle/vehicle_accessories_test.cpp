// The vehicle package around the car: rev needle, brake lights and their material,
// the chase camera, the control mode and the registered names scenarios use.
#include "../physics/physics_course.h"

#include "runner/AllTypes.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"
#include "platform/vehicle/BrakeLight.h"
#include "platform/vehicle/CarDashboard.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <gtest/gtest.h>

namespace {

// Runs the accessories against a live car on the physics course and checks what they show after
// frames have been stepped. The fixture lets the course run for half a second before a test
// begins. Tests then attach a component or look one up, change the car through its controller or
// held inputs, and step again before reading results, because the accessories react during frames.
// The last test reaches the car through the registry, by name.
class Accessories : public ::testing::Test {
protected:
    course::Course c;
    void SetUp() override { c.run(0.5f); }
};

TEST_F(Accessories, TheRevNeedleFollowsTheEngine) {
    sk::SceneObject* needle = c.rt.scene().createObject("Needle");
    auto* dash = c.rt.scene().createObject("Dashboard")->addComponent<sk::CarDashboard>();
    dash->RPMNeedle = sk::refTo(needle);
    // A stopped engine reads no revs, which pins the needle to its minimum before the idle and
    // driving readings are compared.
    c.ctl->StopEngine();
    c.run(0.1f);
    EXPECT_FLOAT_EQ(dash->needleAngle(), dash->minNeedleAngle);
    c.ctl->StartEngine();
    c.run(0.5f);
    const float idle = dash->needleAngle();
    EXPECT_GT(idle, 0.f);
    c.accelerateTo(60.f);
    const float revving = dash->needleAngle();
    EXPECT_GT(revving, idle);
    // Turned clockwise: the z euler angle reads 360 - d for d degrees turned.
    const float z = glm::degrees(glm::eulerAngles(needle->localRotation()).z);
    // This holds only below half a turn, since glm gives z between -180 and 180: a needle turned
    // 120 degrees reads -120, but one turned 200 would read 160.
    EXPECT_NEAR(-z, revving, 0.01f);
}

TEST_F(Accessories, BrakeLightsTintTheirMaterialWhileBraking) {
    auto* light = c.car->addComponent<sk::BrakeLight>();
    c.run(0.1f); // no material: nothing to tint, nothing breaks
    auto material = std::make_shared<sk::Material>();
    light->brakeMaterial = material;

    // The order matters: 0.1 sits exactly on the threshold and still lights, 0.05 and 0 must put
    // the light out again, and 1 must relight it.
    for (float brake : {0.5f, 0.1f, 0.05f, 0.f, 1.f}) {
        c.hold(0.f, 0.f, brake);
        c.run(0.04f);
        const glm::vec4 want = brake >= 0.1f ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 0, 1);
        EXPECT_EQ(material->getColor("_EmissionColor"), want) << "brake " << brake;
    }
    light->brakeMaterial.reset();
    c.run(0.04f); // absent material: skipped
}

TEST_F(Accessories, TheChaseCameraFollowsThePlayerVehicle) {
    sk::SceneObject* cam = c.rt.scene().createObject("CarCamera");
    auto* chase = cam->addComponent<sk::ChaseCamera>();
    c.run(0.1f);
    // Projects the camera-to-car offset onto the car's heading, so sideways offset doesn't count
    // and a positive result means behind: with the car at z 10 facing +z and the camera at z 4, it
    // gives 6.
    auto behind = [&] { return glm::dot(c.car->position() - cam->position(), c.car->forward()); };
    EXPECT_NEAR(behind(), chase->distance, 0.3f);
    c.accelerateTo(80.f);
    c.hold(0.5f, 0.4f);
    c.run(2.f);
    EXPECT_GT(behind(), 2.f) << "still behind the car";
    EXPECT_LT(glm::length(cam->position() - c.car->position()), 20.f);
    EXPECT_GT(cam->position().y, c.car->position().y + 1.f);
    // Both vectors have unit length, so 0.95 allows about 18 degrees between the view direction
    // and the car.
    EXPECT_GT(glm::dot(cam->forward(), glm::normalize(c.car->position() - cam->position())), 0.95f) << "looking at it";
}

TEST_F(Accessories, ControlModesAndRegisteredNames) {
    sk::MobileControls::setControlMode(sk::MobileControls::Gyro);
    EXPECT_EQ(sk::MobileControls::controlMode, 1);
    sk::MobileControls::setControlMode(7);
    EXPECT_EQ(sk::MobileControls::controlMode, 1) << "unknown modes leave it";
    // The mode is static and outlives the fixture, so leaving Gyro set would carry over into later
    // tests in the same process.
    sk::MobileControls::setControlMode(sk::MobileControls::TouchScreen);

    const auto& r = c.rt.registry();
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "CarController",
                             "VehicleSceneManager", "CarDashboard", "BrakeLight", "MobileControls", "ChaseCamera"})
        EXPECT_NE(r.find(name), nullptr) << name;
    const sk::TypeInfo* car = r.find("CarController");
    for (const char* field : {"speed", "engineRunning", "isGrounded", "gasInput", "brakeInput", "steerInput", "handbrakeInput",
                              "mass", "engineForce", "maxSpeed"})
        EXPECT_NE(car->field(field), nullptr) << field;
    // Scenario-style control through the registry.
    ASSERT_TRUE(r.call(*c.ctl, "StopEngine"));
    EXPECT_FALSE(c.ctl->engineRunning);
    ASSERT_TRUE(r.call(*c.ctl, "StartEngine"));
    EXPECT_TRUE(c.ctl->engineRunning);
    const sk::StaticInfo* active = r.find("VehicleSceneManager")->staticField("activePlayerVehicle");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->codec->read(active->address).component.get(), c.ctl);
    const sk::FieldInfo* speed = car->field("speed");
    c.accelerateTo(30.f);
    // Accelerating first makes the speed nonzero, so a codec that returned a plain zero could not
    // pass.
    EXPECT_NEAR(speed->codec->read(speed->address(car->fromComponent(c.ctl))).asNumber(), c.ctl->speed, 1e-4);
}

} // namespace
