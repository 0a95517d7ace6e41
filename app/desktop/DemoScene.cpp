/*
 * Assembles a small drivable world from primitive meshes and gives it its behaviour.
 * buildDemoScene places the static scenery first, then the light and camera, then the car and last
 * the interface, because the car needs the camera and the interface needs the car. From then on
 * DemoDriver::onUpdate turns the driving input into speed, heading and a new pose, and the
 * interface acts through two listeners. The Reset listener writes the same pose, speed and heading
 * that the driver works from.
 */
#include "DemoScene.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Render.h"
#include "platform/ui/Widgets.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

// Drives the demo car straight from the player's controls (no physics) and keeps the camera
// behind it. Escape leaves.
class DemoDriver : public sk::Component {
public:
    // A null reference is allowed: the car still drives and the camera stays where it is.
    sk::Ref<sk::SceneObject> cameraObject;
    float speed = 0.f; // m/s
    // Radians about the y axis; 0 faces +z. The car's rotation is rebuilt from this every update,
    // so turning the object alone does not last.
    float heading = 0.f;

    // Speed is settled first, then heading, then position, so each step uses this frame's value of
    // the one before. The rotation is about y only, so the car's height never changes here and
    // ramps do not lift it.
    void onUpdate() override {
        const float dt = time().deltaTime;
        const sk::DrivingInput& in = runtime().input().driving;
        // The brake doubles as reverse: above 0.5 m/s it slows the car at 16 m/s², below that it
        // pushes backwards at a gentler 6.
        const float accel = in.throttle * 9.f - in.brake * (speed > 0.5f ? 16.f : 6.f);
        speed = std::clamp(speed + accel * dt, -8.f, 40.f);
        // Drag takes a share of the speed per second. With full throttle the car levels off near 9
        // / 0.25 = 36 m/s, short of the 40 limit. The inner min stops a long frame from turning
        // the factor negative and reversing the car.
        speed *= 1.f - std::min(1.f, (0.25f + in.handbrake * 2.5f) * dt);
        // Steering fades with speed, so a standing car cannot turn on the spot: at 4 m/s full lock
        // gives 0.8 rad/s, from 8 m/s on 1.6. A negative speed flips the sign, as a reversing car
        // does.
        heading += in.steer * dt * std::clamp(speed / 8.f, -1.f, 1.f) * 1.6f;
        const glm::quat rot = glm::angleAxis(heading, glm::vec3(0, 1, 0));
        sk::SceneObject& car = object();
        glm::vec3 p = car.localPosition() + rot * glm::vec3(0, 0, 1) * speed * dt;
        // The ground reaches 200 m from the centre; this keeps the car 10 m inside its edge. Speed
        // is left alone, so the car can slide along the limit.
        p.x = std::clamp(p.x, -190.f, 190.f);
        p.z = std::clamp(p.z, -190.f, 190.f);
        car.setPose(p, rot);
        if (auto* cam = cameraObject.get()) {
            const glm::vec3 target = p + rot * glm::vec3(0.f, 3.2f, -8.5f);
            // Closes a part of the gap each frame: a tenth at 60 frames per second. The cap at 1
            // keeps frames longer than 1/6 s from overshooting the target.
            cam->setPosition(glm::mix(cam->position(), target, std::min(1.f, dt * 6.f)));
            cam->lookAt(p + glm::vec3(0, 1.f, 0));
        }
        if (runtime().input().backPressed) runtime().app().quit();
    }
};

// Transparency follows from the colour: any alpha below 1 marks the renderer transparent, as for
// the checkpoint zone's 0.35.
sk::MeshRenderer* mesh(sk::SceneObject* o, sk::MeshKind kind, glm::vec3 size, glm::vec4 color, const std::string& texture = {}) {
    auto* r = o->addComponent<sk::MeshRenderer>();
    r->mesh = kind;
    r->size = size;
    r->color = color;
    r->texture = texture;
    r->transparent = color.a < 1.f;
    return r;
}

// Anchor and pivot are the same point, so `pos` is the offset between matching corners. With
// anchor {1, 1} and pos {-24, -16} the box's top right corner sits 24 left of and 16 below the
// parent's.
sk::SceneObject* uiObject(sk::Scene& scene, sk::SceneObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                          glm::vec2 size) {
    auto* o = scene.createObject(name, parent);
    auto* rt = o->addComponent<sk::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

// The ground, the roads crossing on it and a parking lot.
void addGround(sk::Scene& scene) {
    auto* ground = scene.createObject("Ground");
    mesh(ground, sk::MeshKind::Plane, {400.f, 1.f, 400.f}, {0.33f, 0.55f, 0.25f, 1.f}, "grass");
    auto* road = scene.createObject("Road");
    // The flat pieces lie at slightly different heights (0.02, 0.018, 0.015) so that they do not
    // flicker against the ground or, where the roads cross, against each other.
    road->setLocalPosition({0.f, 0.02f, 0.f});
    mesh(road, sk::MeshKind::Plane, {10.f, 1.f, 380.f}, {0.32f, 0.32f, 0.34f, 1.f}, "road");
    auto* cross = scene.createObject("Cross road");
    cross->setLocalPosition({0.f, 0.015f, 60.f});
    mesh(cross, sk::MeshKind::Plane, {380.f, 1.f, 10.f}, {0.32f, 0.32f, 0.34f, 1.f}, "road");
    auto* lot = scene.createObject("Parking lot");
    lot->setLocalPosition({-30.f, 0.018f, 20.f});
    mesh(lot, sk::MeshKind::Plane, {30.f, 1.f, 24.f}, {0.5f, 0.5f, 0.52f, 1.f}, "checker");
}

// Blocks along both sides of the road.
void addBuildings(sk::Scene& scene) {
    const glm::vec4 blockColors[] = {{0.85f, 0.8f, 0.7f, 1}, {0.6f, 0.65f, 0.75f, 1}, {0.8f, 0.6f, 0.45f, 1}, {0.7f, 0.7f, 0.7f, 1}};
    for (int i = 0; i < 16; ++i) {
        auto* b = scene.createObject("Building " + std::to_string(i));
        // Even numbers go left and odd ones right, two to a row. Building 3 is on the right in row
        // 1: 12 m high, at x = 18, z = -86. Half the height as y puts its base on the ground.
        const float side = i % 2 ? 1.f : -1.f;
        const float h = 8.f + static_cast<float>((i * 7) % 5) * 4.f;
        b->setLocalPosition({side * (18.f + static_cast<float>(i % 3) * 4.f), h * 0.5f, -120.f + static_cast<float>(i / 2) * 34.f});
        mesh(b, sk::MeshKind::Box, {10.f, h, 12.f}, blockColors[i % 4]);
    }
}

// On the road: a ramp, cones, a glowing checkpoint zone and a coin.
void addRoadProps(sk::Scene& scene) {
    auto* ramp = scene.createObject("Ramp");
    ramp->setLocalPosition({0.f, 0.75f, 30.f});
    mesh(ramp, sk::MeshKind::Ramp, {6.f, 1.5f, 8.f}, {0.95f, 0.55f, 0.1f, 1.f}, "stripes");
    for (int i = 0; i < 6; ++i) {
        auto* cone = scene.createObject("Cone " + std::to_string(i));
        // Three pairs at x = -3.5 and 3.5, 5 m apart: cone 3 stands at 3.5, z = 15.
        cone->setLocalPosition({-3.5f + static_cast<float>(i % 2) * 7.f, 0.4f, 10.f + static_cast<float>(i / 2) * 5.f});
        mesh(cone, sk::MeshKind::Cylinder, {0.5f, 0.8f, 0.5f}, {1.f, 0.4f, 0.05f, 1.f});
    }
    auto* zone = scene.createObject("Checkpoint zone");
    zone->setLocalPosition({0.f, 1.5f, 90.f});
    auto* zr = mesh(zone, sk::MeshKind::Cylinder, {8.f, 3.f, 8.f}, {0.2f, 0.9f, 0.3f, 0.35f});
    zr->sharedMaterial().setColor("_EmissionColor", {0.05f, 0.3f, 0.08f, 1.f});
    auto* coin = scene.createObject("Cash");
    coin->setLocalPosition({3.f, 1.f, 45.f});
    auto* cr = mesh(coin, sk::MeshKind::Sphere, {1.f, 1.f, 1.f}, {1.f, 0.85f, 0.1f, 1.f});
    cr->sharedMaterial().setColor("_EmissionColor", {0.4f, 0.3f, 0.f, 1.f});
}

// The car of boxes and wheels, driven by a DemoDriver that keeps `camera` behind it.
sk::SceneObject* addCar(sk::Scene& scene, sk::SceneObject* camera) {
    auto* car = scene.createObject("Car");
    car->setLocalPosition({0.f, 0.f, -10.f});
    auto* body = scene.createObject("Body", car);
    body->setLocalPosition({0.f, 0.65f, 0.f});
    mesh(body, sk::MeshKind::Box, {1.8f, 0.7f, 4.2f}, {0.85f, 0.1f, 0.1f, 1.f});
    auto* cabin = scene.createObject("Cabin", car);
    cabin->setLocalPosition({0.f, 1.25f, -0.3f});
    mesh(cabin, sk::MeshKind::Box, {1.6f, 0.55f, 2.f}, {0.15f, 0.18f, 0.22f, 1.f});
    for (int i = 0; i < 4; ++i) {
        auto* w = scene.createObject("Wheel " + std::to_string(i), car);
        // Bit 0 of the index picks the side and the first two wheels are the front pair. The
        // height of 0.36 is half of the 0.72 diameter, so the wheels touch the ground.
        w->setLocalPosition({(i % 2 ? 0.85f : -0.85f), 0.36f, (i < 2 ? 1.35f : -1.35f)});
        // Lays the cylinder's upright axis along x, as an axle.
        w->setLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
        mesh(w, sk::MeshKind::Cylinder, {0.72f, 0.3f, 0.72f}, {0.08f, 0.08f, 0.08f, 1.f});
    }
    auto* driver = car->addComponent<DemoDriver>();
    driver->cameraObject = sk::refTo(camera);
    return car;
}

// The canvas: a title, the keys, a button that puts `car` back at the start and a volume slider.
void addInterface(sk::Scene& scene, sk::SceneObject* car) {
    auto* canvasObject = scene.createObject("Canvas");
    canvasObject->addComponent<sk::Canvas>();
    auto* title = uiObject(scene, canvasObject, "Title", {0.f, 1.f}, {24.f, -16.f}, {700.f, 60.f});
    auto* t = title->addComponent<sk::Text>();
    t->text = "<color=#ffcc33>Skid</color>line demo";
    t->fontSize = 40;
    t->alignment = sk::TextAnchor::UpperLeft;
    auto* help = uiObject(scene, canvasObject, "Help", {0.f, 0.f}, {24.f, 16.f}, {900.f, 40.f});
    auto* ht = help->addComponent<sk::Text>();
    ht->text = "W/S gas and brake, A/D steer, Space handbrake, Esc quit";
    ht->fontSize = 22;
    ht->alignment = sk::TextAnchor::LowerLeft;
    auto* button = uiObject(scene, canvasObject, "Reset", {1.f, 1.f}, {-24.f, -16.f}, {180.f, 56.f});
    // The listener holds a plain pointer, so the car must live as long as the button can be
    // clicked. Speed and heading are cleared with the pose; otherwise the next update would bring
    // back the old rotation and carry on moving.
    button->addComponent<sk::Button>()->onClick.addListener([car] {
        car->setPose({0.f, 0.f, -10.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        if (auto* d = car->getComponent<DemoDriver>()) d->speed = d->heading = 0.f;
    });
    auto* label = uiObject(scene, button, "Label", {0.5f, 0.5f}, {0.f, 0.f}, {180.f, 56.f});
    label->addComponent<sk::Text>()->text = "Reset";
    auto* volume = uiObject(scene, canvasObject, "Volume", {1.f, 1.f}, {-24.f, -90.f}, {180.f, 28.f});
    auto* slider = volume->addComponent<sk::Slider>();
    slider->initialValue = 1.f;
    // Holds the scene by reference, so the scene must outlive the slider's use.
    slider->addListener([&scene](float v) { scene.runtime().audio().listenerVolume = v; });
}

} // namespace

bool buildDemoScene(sk::Scene& scene, std::string&) {
    scene.name = "Demo";
    addGround(scene);
    addBuildings(scene);
    addRoadProps(scene);

    auto* sun = scene.createObject("Sun");
    sun->setLocalRotation(glm::quat(glm::radians(glm::vec3(50.f, -30.f, 0.f))));
    sun->addComponent<sk::Light>();

    // Starts 8 m behind the car, close to the 8.5 m the driver aims for, so the first frames show
    // no large camera move.
    auto* camera = scene.createObject("Main Camera");
    camera->setLocalPosition({0.f, 3.2f, -18.f});
    camera->addComponent<sk::Camera>();

    auto* car = addCar(scene, camera);
    addInterface(scene, car);
    return true;
}

} // namespace desktop
