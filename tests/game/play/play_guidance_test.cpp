// The guidance in the drive: the minimap's marks (the car turned to its heading, the zones that
// are shown, the running event's next objective) and the marker in the view over that
// objective, as a checkpoint chain is driven, and with no event running.
#include "runner/AllTypes.h"
#include "base/SavedKeys.h"
#include "gameplay/checkpointhandler.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"
#include "play/EventTarget.h"
#include "play/MiniMap.h"
#include "play/TargetMarker.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using sk::SceneObject;

class Guidance : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = rt.scene();
        course = s.createObject("Course");
        course->setActive(false);
        for (glm::vec3 at : {glm::vec3(300.f, 0.f, 90.f), glm::vec3(-600.f, 0.f, -225.f)}) {
            SceneObject* c = s.createObject("Checkpoint", course);
            c->setLocalPosition(at);
            c->setActive(false);
            chain.push_back(c);
        }
        auto* set = course->addComponent<checkpointhandler>();
        for (auto* c : chain) set->checkpoints.push_back(sk::refTo(c));

        zone = s.createObject("Zone");
        zone->setLocalPosition({-150.f, 0.f, 45.f});
        car = s.createObject("Car");
        car->setLocalPosition({150.f, 0.f, -90.f});
        car->setLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f))); // facing east
        car->addComponent<sk::CarController>();

        SceneObject* m = s.createObject("MiniMap");
        m->addComponent<sk::RectTransform>()->sizeDelta = {300.f, 180.f};
        map = m->addComponent<MiniMap>();
        map->worldSize = {1500.f, 900.f};
        auto mark = [&](const char* name) {
            SceneObject* o = s.createObject(name, m);
            o->addComponent<sk::RectTransform>();
            return o;
        };
        carMark = mark("Car");
        targetMark = mark("Target");
        zoneMark = mark("Zone");
        map->carMark = sk::refTo(carMark);
        map->targetMark = sk::refTo(targetMark);
        map->zones = {sk::refTo(zone)};
        map->zoneMarks = {sk::refTo(zoneMark)};

        SceneObject* marker = s.createObject("Marker");
        visual = s.createObject("Visual", marker);
        auto* tm = marker->addComponent<TargetMarker>();
        tm->visual = sk::refTo(visual);
        tm->bob = 0.f;
        markerObject = marker;
        rt.frame(0.02f);
    }
    void TearDown() override { checkpointhandler::instance.reset(); }
    glm::vec2 at(const SceneObject* mark) const { return mark->getComponent<sk::RectTransform>()->anchoredPosition; }

    sk::Runtime rt{buildGameRegistry()};
    SceneObject *course = nullptr, *zone = nullptr, *car = nullptr, *carMark = nullptr, *targetMark = nullptr,
               *zoneMark = nullptr, *visual = nullptr, *markerObject = nullptr;
    std::vector<SceneObject*> chain;
    MiniMap* map = nullptr;
};

TEST_F(Guidance, MapMarksFollowTheCarTheZonesAndTheNextCheckpoint) {
    // No event: the car and the zone show, no objective.
    rt.prefs().setString(keys::Mode, "null");
    rt.frame(0.02f);
    EXPECT_EQ(at(carMark), glm::vec2(30.f, -18.f)); // 150 m east, 90 m south on a 5 m/px map
    EXPECT_NEAR(glm::degrees(2.f * std::atan2(carMark->localRotation().z, carMark->localRotation().w)), -90.f, 0.1f)
        << "facing east turns the arrow a quarter clockwise";
    EXPECT_EQ(at(zoneMark), glm::vec2(-30.f, 9.f));
    EXPECT_FALSE(targetMark->activeSelf());
    EXPECT_FALSE(visual->activeSelf());

    // A checkpoint event: the first checkpoint is the objective, on the map and in the view.
    rt.prefs().setString(keys::Mode, "checkpoint");
    course->setActive(true);
    zone->setActive(false);
    rt.frame(0.02f);
    EXPECT_TRUE(targetMark->activeSelf());
    EXPECT_EQ(at(targetMark), glm::vec2(60.f, 18.f));
    EXPECT_FALSE(zoneMark->activeSelf()) << "hidden zones leave the map";
    EXPECT_TRUE(visual->activeSelf());
    EXPECT_NEAR(markerObject->position().x, 300.f, 1e-3f);
    EXPECT_GT(markerObject->position().y, 3.f) << "the marker stands over it";

    // Passed: the next one, beyond the map's edge, sits on the edge towards it.
    chain[0]->setActive(false);
    chain[1]->setActive(true);
    rt.frame(0.02f);
    EXPECT_EQ(at(targetMark), glm::vec2(-120.f, -45.f));
    EXPECT_NEAR(markerObject->position().z, -225.f, 1e-3f);
    chain[1]->setLocalPosition({-1500.f, 0.f, 0.f});
    rt.frame(0.02f);
    EXPECT_EQ(at(targetMark), glm::vec2(-150.f, 0.f));

    // The event left: no objective though the course set is still on.
    rt.prefs().setString(keys::Mode, "null");
    rt.frame(0.02f);
    EXPECT_FALSE(targetMark->activeSelf());
    EXPECT_FALSE(visual->activeSelf());
    EXPECT_EQ(EventTarget::next(rt), nullptr);
}

TEST_F(Guidance, NoCarNoMarksAndADamagedMapStaysFinite) {
    car->setActive(false);
    map->worldSize = {0.f, -5.f};
    rt.frame(0.02f);
    EXPECT_FALSE(carMark->activeSelf());
    const glm::vec2 z = at(zoneMark);
    EXPECT_TRUE(std::isfinite(z.x) && std::isfinite(z.y));
}

TEST_F(Guidance, ArrowLiesOverTheGroundDirectionAndFacesTheViewBehind) {
    // The first checkpoint of a running chain is where the guide leads.
    rt.prefs().setString(keys::Mode, "checkpoint");
    course->setActive(true);
    chain[0]->setActive(true);
    SceneObject* target = chain[0];
    SceneObject* arrow = rt.scene().createObject("Arrow");
    auto* tm = markerObject->getComponent<TargetMarker>();
    tm->arrow = sk::refTo(arrow);
    tm->arrowHeight = 3.f;
    tm->arrowAhead = 1.f;
    tm->arrowTilt = 50.f;
    const glm::vec3 behind(-1.f, 0.f, 0.f); // the car faces east
    // The objective ahead, behind, to the left, to the right and off at a slant.
    for (glm::vec3 d : {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1),
                        glm::vec3(0.6f, 0, -0.8f)}) {
        target->setLocalPosition(car->position() + d * 100.f);
        rt.frame(0.02f);
        ASSERT_TRUE(arrow->activeSelf());
        const glm::vec3 f = arrow->forward();
        const glm::vec3 flat = glm::normalize(glm::vec3(f.x, 0.f, f.z));
        EXPECT_GT(glm::dot(flat, d), 0.9999f) << "over the ground it points at the objective";
        const glm::vec3 n = arrow->rotation() * glm::vec3(0.f, 1.f, 0.f);
        EXPECT_GT(glm::dot(n, behind), 0.5f) << "its face leans towards the view behind the car";
        EXPECT_NEAR(glm::dot(f, n), 0.f, 1e-4f);
        EXPECT_NEAR(arrow->position().y, car->position().y + 3.f, 1e-4f);
        EXPECT_NEAR(arrow->position().x, car->position().x + 1.f, 1e-4f) << "a metre ahead of the car";
    }
    // Up to the objective, the arrow goes; the marker stays.
    target->setLocalPosition(car->position() + glm::vec3(3.f, 0.f, 0.f));
    rt.frame(0.02f);
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_TRUE(visual->activeSelf());
}

} // namespace
