// The keyframed animator: its tracks on its object, looping, its named events, and enabling.
#include "runner/AllTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

namespace {

using sk::AnimationEvent;
using sk::AnimationKey;

class Animators : public ::testing::Test {
protected:
    void SetUp() override {
        sk::Log::clear();
    }
    void advance(float seconds, float step = 0.1f) {
        for (float t = 0.f; t < seconds - 1e-4f; t += step) rt.frame(step);
    }
    // An object whose Button counts the animation events named "Press".
    sk::Animator& animated(sk::SceneObject*& o, bool widget) {
        o = rt.scene().createObject("Popup");
        if (widget) o->addComponent<sk::RectTransform>();
        o->addComponent<sk::Image>();
        o->addComponent<sk::Text>();
        o->addComponent<sk::Button>()->onClick.addListener([this] { ++presses; });
        return *o->addComponent<sk::Animator>();
    }
    sk::Runtime rt{buildGameRegistry()};
    int presses = 0;
};

TEST_F(Animators, TracksInterpolateHoldTheirEndsAndPutTheObjectBackWhenDisabled) {
    sk::SceneObject* o = nullptr;
    sk::Animator& a = animated(o, true);
    a.setEnabled(false);
    o->setLocalScale(glm::vec3(2.f));
    o->getComponent<sk::RectTransform>()->anchoredPosition = {5.f, 6.f};
    o->getComponent<sk::Image>()->color = {0.1f, 0.2f, 0.3f, 1.f};
    a.loop = false;
    a.length = 3.f;
    // Keys out of order on purpose; the scale track starts at 1 s (held before it).
    a.scaleKeys = {AnimationKey{2.f, {3.f, 3.f, 3.f, 0.f}}, AnimationKey{1.f, {1.f, 1.f, 1.f, 0.f}}};
    a.positionKeys = {AnimationKey{0.f, {0.f, 0.f, 0.f, 0.f}}, AnimationKey{2.f, {100.f, -50.f, 0.f, 0.f}}};
    a.colorKeys = {AnimationKey{0.f, {1.f, 0.f, 0.f, 1.f}}, AnimationKey{1.f, {0.f, 0.f, 1.f, 0.5f}}};
    a.setEnabled(true);
    EXPECT_FLOAT_EQ(o->localScale().x, 1.f) << "before its first key a track holds that key";
    advance(1.5f);
    EXPECT_NEAR(o->localScale().y, 2.f, 1e-4f);
    EXPECT_NEAR(o->getComponent<sk::RectTransform>()->anchoredPosition.x, 75.f, 1e-3f);
    EXPECT_NEAR(o->localPosition().x, 0.f, 1e-6f) << "a widget moves by its anchored position";
    EXPECT_NEAR(o->getComponent<sk::Image>()->color.b, 1.f, 1e-5f);
    EXPECT_NEAR(o->getComponent<sk::Text>()->color.a, 0.5f, 1e-5f);
    advance(5.f);
    EXPECT_TRUE(a.finished());
    EXPECT_FLOAT_EQ(o->localScale().z, 3.f);
    a.setEnabled(false);
    EXPECT_FLOAT_EQ(o->localScale().x, 2.f);
    EXPECT_EQ(o->getComponent<sk::RectTransform>()->anchoredPosition, glm::vec2(5.f, 6.f));
    EXPECT_FLOAT_EQ(o->getComponent<sk::Image>()->color.r, 0.1f);
    a.setEnabled(true);
    EXPECT_FLOAT_EQ(a.clipTime(), 0.f) << "enabled again, the clip starts over";
    EXPECT_FALSE(a.finished());

    // Not a widget: the object's own position; a track with no keys leaves its value alone.
    sk::SceneObject* w = nullptr;
    sk::Animator& b = animated(w, false);
    b.setEnabled(false);
    w->setLocalScale(glm::vec3(4.f));
    b.positionKeys = {AnimationKey{0.f, {0.f, 0.f, 0.f, 0.f}}, AnimationKey{1.f, {0.f, 10.f, 0.f, 0.f}}};
    b.setEnabled(true);
    advance(0.5f);
    EXPECT_NEAR(w->localPosition().y, 5.f, 1e-4f);
    EXPECT_FLOAT_EQ(w->localScale().x, 4.f);
}

TEST_F(Animators, EventsFireOnceEachPassAndLoopsStartAgain) {
    sk::SceneObject* o = nullptr;
    sk::Animator& a = animated(o, true);
    a.length = 1.f;
    a.loop = true;
    a.events = {AnimationEvent{0.5f, "Press"}};
    a.scaleKeys = {AnimationKey{0.f, {1.f, 1.f, 1.f, 0.f}}, AnimationKey{1.f, {2.f, 2.f, 2.f, 0.f}}};
    a.setEnabled(false);
    a.setEnabled(true);
    advance(0.4f);
    EXPECT_EQ(presses, 0);
    advance(0.2f);
    EXPECT_EQ(presses, 1);
    advance(2.0f);
    EXPECT_EQ(presses, 3) << "once in each loop";
    EXPECT_NEAR(o->localScale().x, 1.6f, 1e-3f) << "the loop starts its tracks again";
    a.step(3.f); // one long step passes three loops
    EXPECT_EQ(presses, 6);

    // Not looping: an event at the end fires once, one at 0 when the clip starts.
    a.loop = false;
    a.events = {AnimationEvent{0.f, "Press"}, AnimationEvent{1.f, "Press"}};
    a.setEnabled(false);
    a.setEnabled(true);
    EXPECT_EQ(presses, 7);
    advance(3.f);
    EXPECT_EQ(presses, 8);
    EXPECT_TRUE(a.finished());

    // Disabled: nothing plays; a name no component takes is logged and skipped.
    a.events = {AnimationEvent{0.2f, "NoSuchMethod"}};
    a.setEnabled(false);
    advance(1.f);
    EXPECT_FALSE(sk::Log::contains("NoSuchMethod"));
    a.setEnabled(true);
    advance(0.3f);
    EXPECT_TRUE(sk::Log::contains("no component takes the animation event 'NoSuchMethod'"));
    EXPECT_EQ(presses, 8);
}

TEST_F(Animators, AnEventThatDisablesItsAnimatorStopsTheClipAndOddDataDoesNoHarm) {
    sk::SceneObject* o = nullptr;
    sk::Animator& a = animated(o, true);
    o->getComponent<sk::Button>()->onClick.addListener([&a] { a.setEnabled(false); });
    a.length = 1.f;
    a.events = {AnimationEvent{0.3f, "Press"}, AnimationEvent{0.6f, "Press"}};
    a.setEnabled(false);
    a.setEnabled(true);
    a.step(5.f);
    EXPECT_EQ(presses, 1) << "the events after the one that stopped the clip do not fire";

    // A zero-length clip, a negative speed, non-finite keys: no crash, no endless loop.
    a.length = 0.f;
    a.events.clear();
    a.scaleKeys = {AnimationKey{std::numeric_limits<float>::quiet_NaN(), {9.f, 9.f, 9.f, 0.f}}};
    a.setEnabled(true);
    a.step(1.f);
    a.speed = -1.f;
    a.step(1.f);
    a.speed = 1.f;
    a.length = 1e-9f;
    a.loop = true;
    a.step(1e6f);
    EXPECT_FLOAT_EQ(o->localScale().x, 1.f);
}

} // namespace
