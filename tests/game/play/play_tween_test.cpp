// The scale tweens and the grouped whole-number format.
#include "runner/AllTypes.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

namespace {

using sk::SceneObject;

TEST(NumberFormatN0, RoundsToNearestAndGroupsByThrees) {
    // Halves round away from zero, so 2.5 gives "3" where rounding to even would give "2".
    // Grouping comes after rounding: 999.5 first becomes 1000 and so gains a separator. -0.4 comes
    // out as plain "0", with no minus sign left over.
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1234.6, "1,235"}, {0.4, "0"}, {0.5, "1"}, {2.5, "3"},   {-1234.5, "-1,235"}, {-0.4, "0"},
                 {999.5, "1,000"},  {100, "100"}, {1e6, "1,000,000"}, {12345678.9, "12,345,679"}};
    for (const auto& c : cases) EXPECT_EQ(sk::formatN0(c.v, sk::NumberCulture::invariant()), c.text) << c.v;
}

TEST(NumberFormatN0, CultureGivesTheSeparatorAndGroupSizes) {
    // "\3" is a single character whose value is the group size, counted from the right. The last
    // size repeats, so "\3\2" below cuts 1234567 into 567, 34 and 12.
    sk::NumberCulture german{".", "\3"};
    EXPECT_EQ(sk::formatN0(1234567.0, german), "1.234.567");
    sk::NumberCulture indian{",", "\3\2"};
    EXPECT_EQ(sk::formatN0(1234567.0, indian), "12,34,567");
    sk::NumberCulture none{"", ""};
    EXPECT_EQ(sk::formatN0(1234567.0, none), "1234567");
    for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        const auto c = sk::NumberCulture::fromLocaleName(name);
        EXPECT_EQ(sk::formatN0(1234.6, c), "1,235") << name;
    }
}

class Tweens : public ::testing::Test {
protected:
    void advance(float seconds) {
        // Time passes in whole frames of 0.25 s, so a span that is no multiple of it is rounded
        // up. Quarter seconds are exact in a float and add up without drift.
        for (float t = 0.f; t < seconds - 1e-4f; t += 0.25f) rt.frame(0.25f);
    }
    sk::Runtime rt{buildGameRegistry()};
};

TEST_F(Tweens, ScaleToReachesItsEndAndRewindGoesBackToTheFirstStart) {
    SceneObject* box = rt.scene().createObject("RewardBox");
    sk::tween::scaleTo(*box, 2.f, 4.f);
    advance(2.f);
    EXPECT_FLOAT_EQ(box->localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(box->localScale().z, 1.5f);
    advance(3.f);
    EXPECT_FLOAT_EQ(box->localScale().y, 2.f);
    sk::tween::scaleTo(*box, 3.f, 1.f); // a second event: same component, start kept
    EXPECT_EQ(sk::tween::count(*box), 1);
    // Half of the 1 s tween from the current scale 2 to 3 gives 2.5. The rewind then returns to 1,
    // the scale before the first tween, not to 2.
    advance(0.5f);
    EXPECT_FLOAT_EQ(box->localScale().x, 2.5f);
    sk::tween::rewind(*box);
    EXPECT_FLOAT_EQ(box->localScale().x, 1.f);
    advance(1.f);
    EXPECT_FLOAT_EQ(box->localScale().x, 1.f) << "a rewound tween waits for play";
}

TEST_F(Tweens, PulseBreathesUntilPausedAndRewinds) {
    SceneObject* tile = rt.scene().createObject("Tile");
    tile->setLocalScale(glm::vec3(2.f));
    // The end value multiplies the starting scale: 2 * 1.1 = 2.2 after 0.75 s, then back to 2
    // after another 0.75 s.
    sk::ScalePulse& p = sk::tween::pulse(*tile, 1.1f, 0.75f);
    advance(0.75f);
    EXPECT_NEAR(tile->localScale().x, 2.2f, 1e-5f);
    advance(0.75f);
    EXPECT_NEAR(tile->localScale().x, 2.f, 1e-5f);
    advance(7.5f);
    EXPECT_TRUE(p.isPlaying()) << "without end";
    // These two frames stop 0.375 s into an upswing, since the time before them made whole 1.5 s
    // cycles. The scale is then between its two ends, so a pause that jumped to either of them
    // would show.
    rt.frame(0.125f);
    rt.frame(0.25f);
    const float held = tile->localScale().x;
    EXPECT_GT(held, 2.f);
    sk::tween::pause(*tile);
    advance(0.5f);
    EXPECT_EQ(tile->localScale().x, held);
    sk::tween::rewind(*tile);
    EXPECT_EQ(tile->localScale(), glm::vec3(2.f));
}

TEST_F(Tweens, DelayCountsAgainAfterRewindAndACompletedTweenReplays) {
    SceneObject* label = rt.scene().createObject("Label");
    auto* t = label->addComponent<sk::ScaleTween>();
    t->endValue = 1.5f;
    t->duration = 0.5f;
    t->delay = 0.5f;
    // The way up and the way back count as one loop each, so two loops take 1 s after the 0.5 s
    // delay and end on the starting scale.
    t->loops = 2;
    t->loopType = sk::TweenLoop::Yoyo;
    t->Play();
    advance(0.5f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.5f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.f);
    EXPECT_TRUE(t->isComplete());
    t->Play();
    advance(0.75f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.25f);
    t->Rewind();
    t->Play();
    advance(0.5f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.f) << "the delay again";
}

TEST_F(Tweens, ContentNamesAndPlayOnEnable) {
    const sk::TypeInfo* pulse = rt.registry().find("ScalePulse");
    ASSERT_NE(pulse, nullptr);
    for (const char* f : {"endValue", "duration", "delay", "loops", "loopType", "playOnEnable"})
        EXPECT_NE(pulse->field(f), nullptr) << f;
    for (const char* m : {"Play", "Pause", "Rewind"}) EXPECT_NE(pulse->method(m), nullptr) << m;

    auto tree = std::make_shared<SceneObject>("Glow");
    auto* p = tree->addComponent<sk::ScalePulse>();
    p->playOnEnable = true;
    // Switched off before it joins the scene, so that the later setActive is what triggers
    // playOnEnable.
    tree->setActive(false);
    SceneObject* o = rt.scene().add(tree);
    EXPECT_FALSE(p->isPlaying());
    o->setActive(true);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(rt.registry().call(*p, "Pause"));
    EXPECT_FALSE(p->isPlaying());
}

} // namespace
