// Visual helpers: emission fades, texture scrolls, scale by position, the rev needle and the
// resolution scaler.
#include "runner/AllTypes.h"
#include "platform/core/EulerAngles.h"
#include "platform/core/Runtime.h"
#include "platform/render/Render.h"
#include "platform/vehicle/CarDashboard.h"
#include "play/CustomRpm.h"
#include "play/Emissionsetter.h"
#include "play/MoveTexture.h"
#include "play/ResolutionScaler.h"
#include "play/Scalaeable.h"
#include "play/ScrollMainOffset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using sk::SceneObject;

// GoogleTest builds a new fixture, and so a new runtime and empty scene, for each test. The day
// flag and the two instance references are static and outlive it, so they have to be put back by
// hand.
class Helpers : public ::testing::Test {
protected:
    // Runs before rt is destroyed, so the static references are let go while their objects still
    // exist. The emission test ends by day; without setDay(false) the next fader in this process
    // would start in daylight.
    void TearDown() override {
        Emissionsetter::setDay(false);
        Emissionsetter::instance.reset();
        ResolutionScaler::instance.reset();
    }
    // At the default step ten frames make one second of game time, as long as timeScale is 1.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    sk::Runtime rt{buildGameRegistry()};
};

TEST_F(Helpers, EmissionFadesInAtNightOutByDayAndStandsStillWhenPaused) {
    SceneObject* lamp = rt.scene().createObject("Lamp");
    auto* look = lamp->addComponent<sk::MeshRenderer>();
    auto* fader = lamp->addComponent<Emissionsetter>();
    // The fader writes to the renderer's own material, which is why the emission lambda can read
    // the result back through look.
    fader->mat = look->material;
    EXPECT_EQ(Emissionsetter::instance.get(), fader);
    const auto emission = [&] { return look->material->getColor("_EmissionColor"); };

    // The level is already 0 and the day fade lowers it, so five frames also show that it is held
    // at 0 and doesn't go negative.
    Emissionsetter::setDay(true); // by day an unlit lamp stays unlit
    frames(5);
    EXPECT_EQ(fader->currentEmissionFrequency, 0.f);
    EXPECT_EQ(emission(), glm::vec4(0.f));

    Emissionsetter::setDay(false); // night: one second to full, at the default rate
    frames(5);
    EXPECT_NEAR(fader->currentEmissionFrequency, 0.5f, 1e-5f);
    // The level itself rises linearly, 5 frames of 0.1 s to 0.5, but the colour written is its
    // gamma-encoded value, about 0.735.
    EXPECT_NEAR(emission().r, Emissionsetter::linearToGamma(0.5f), 1e-5f);
    EXPECT_EQ(emission().r, emission().a); // white, all four channels
    rt.time().timeScale = 0.f; // paused: the fade waits
    frames(10);
    EXPECT_NEAR(fader->currentEmissionFrequency, 0.5f, 1e-5f);
    rt.time().timeScale = 1.f;
    // Another full second on top of 0.5 would reach 1.5; the exact comparisons below need the
    // level held at 1.
    frames(10);
    EXPECT_EQ(fader->currentEmissionFrequency, 1.f);
    EXPECT_EQ(emission(), glm::vec4(1.f));

    // The rate is in levels per second: 4 x 0.1 s takes 0.4 a frame, so 1 goes to 0.6, then 0.2,
    // and the third step stops at 0 instead of -0.2.
    fader->pingFrequency = 4.f; // a faster fader is out in a quarter second
    Emissionsetter::setDay(true);
    frames(1);
    EXPECT_NEAR(fader->currentEmissionFrequency, 0.6f, 1e-5f);
    frames(2);
    EXPECT_EQ(fader->currentEmissionFrequency, 0.f);
}

// sRGB has two branches. 0.5 takes the power curve, 1.055 x 0.5^(1/2.4) - 0.055 = 0.7354, while
// 0.002 lies below the 0.0031308 threshold and takes the straight part with slope 12.92.
TEST(EmissionGamma, EncodesLinearLevelsAsSrgb) {
    EXPECT_FLOAT_EQ(Emissionsetter::linearToGamma(0.f), 0.f);
    EXPECT_FLOAT_EQ(Emissionsetter::linearToGamma(1.f), 1.f);
    EXPECT_NEAR(Emissionsetter::linearToGamma(0.5f), 0.7354f, 1e-4f);
    EXPECT_NEAR(Emissionsetter::linearToGamma(0.002f), 0.002f * 12.92f, 1e-6f);
}

TEST_F(Helpers, TexturesScrollWithGameTimeAndStopWhenPaused) {
    SceneObject* sock = rt.scene().createObject("Sock");
    auto* sockLook = sock->addComponent<sk::MeshRenderer>();
    sock->addComponent<MoveTexture>();
    SceneObject* board = rt.scene().createObject("Board");
    auto* boardLook = board->addComponent<sk::MeshRenderer>();
    board->addComponent<ScrollMainOffset>()->scrollSpeed = 0.2f;
    // The expected 1.5 also shows that the offset keeps growing past 1 and isn't wrapped into one
    // texture width.
    frames(20); // 2 s
    EXPECT_NEAR(sockLook->material->getTextureOffset("_MainTex").x, 2.f * 0.75f, 1e-4f);
    EXPECT_NEAR(boardLook->material->getTextureOffset("_MainTex").x, 2.f * 0.2f, 1e-4f);
    EXPECT_EQ(sockLook->material->getTextureOffset("_MainTex").y, 0.f);
    rt.time().timeScale = 0.f;
    frames(20);
    EXPECT_NEAR(sockLook->material->getTextureOffset("_MainTex").x, 1.5f, 1e-4f);
}

// The scale is 1 + 0.75 x offset / inverseFrequency with the ratio held at 1: 10 / 20 gives 1.375,
// and 500 / 20 still gives 1.75. An empty result tells the caller to leave the scale as it is.
TEST(ScaleByPosition, GrowsToTheRightOfThePivotAndLeavesTheRestAlone) {
    const glm::vec3 one(1.f);
    struct Case {
        float offset, inverseFrequency;
        std::optional<float> scale;
    } cases[] = {
        {0.f, 20.f, 1.f},   {10.f, 20.f, 1.375f}, {20.f, 20.f, 1.75f}, {500.f, 20.f, 1.75f}, // the table at the defaults
        {-0.5f, 20.f, std::nullopt},                                                         // left of the pivot
        {10.f, 0.f, std::nullopt},  {0.f, 0.f, std::nullopt},                                // no span: no division by zero
        {10.f, -20.f, std::nullopt},                                                         // a span to the left
    };
    for (const Case& c : cases) {
        const auto got = Scalaeable::scaleFor(c.offset, c.inverseFrequency, 0.75f, one);
        // ASSERT ends the test on a mismatch, so *c.scale below is read only when the case holds a
        // value.
        ASSERT_EQ(got.has_value(), c.scale.has_value()) << c.offset << " / " << c.inverseFrequency;
        if (got) {
            EXPECT_EQ(*got, glm::vec3(*c.scale)) << c.offset;
        }
    }
}

TEST_F(Helpers, ScaledObjectLeftOfThePivotKeepsWhateverScaleItHad) {
    SceneObject* pivot = rt.scene().createObject("Pivot");
    SceneObject* right = rt.scene().createObject("Right");
    right->setLocalPosition({10.f, 0.f, 0.f});
    SceneObject* left = rt.scene().createObject("Left");
    left->setLocalPosition({-3.f, 0.f, 0.f});
    // A start scale other than 1 tells "left alone" apart from "reset to 1".
    left->setLocalScale(glm::vec3(2.5f));
    for (SceneObject* o : {right, left}) o->addComponent<Scalaeable>()->centrePivot = sk::refTo(pivot);
    frames(1);
    EXPECT_EQ(right->localScale(), glm::vec3(1.375f));
    EXPECT_EQ(left->localScale(), glm::vec3(2.5f));
}

TEST(RevNeedle, ReadsTheDashboardNeedleWithoutAWrapAtRest) {
    // minR 120: divf = 180 / 240 = 0.75.
    struct Case {
        float z, want;
    } cases[] = {
        {0.f, 120.f},              // at rest: no jump by a whole sweep
        {359.9995f, 120.f},        // a hair below zero
        {0.0004f, 120.f},          // a hair above
        {330.f, 120.f - 40.f},     // 30 degrees clockwise on the dashboard moves 40 here
        {180.f, -120.f},           // the dashboard's half turn is the whole sweep
    };
    for (const Case& c : cases) EXPECT_NEAR(CustomRpm::needleAngle(c.z, 120.f, 0.75f), c.want, 1e-3f) << c.z;
}

TEST_F(Helpers, TheHudNeedleFollowsTheDashboard) {
    SceneObject* hud = rt.scene().createObject("RevCounter");
    SceneObject* source = rt.scene().createObject("RPMNeedle", hud);
    SceneObject* needle = rt.scene().createObject("Needle", hud);
    // An arbitrary start angle, so the check after the first frame passes only if the needle was
    // really written.
    needle->setLocalRotation(sk::fromEulerDegrees({0.f, 0.f, 77.f}));
    auto* dash = hud->addComponent<sk::CarDashboard>();
    dash->RPMNeedle = sk::refTo(source);
    auto* rpm = hud->addComponent<CustomRpm>();
    // The sweep is 2 x |-90| = 180, which makes divf 180 / 180 = 1, so dashboard degrees carry
    // over one to one. The sign still counts for the rest position, read back as 270 because Euler
    // angles come out in 0 to 360.
    rpm->minR = -90.f; // a negative rest angle sweeps by its size all the same
    rpm->RpmNeedle = sk::refTo(needle);
    rpm->dashboard = sk::refTo(dash);
    frames(1); // no car: the dashboard rests at 0
    EXPECT_FLOAT_EQ(rpm->totaldiff, 180.f);
    EXPECT_FLOAT_EQ(rpm->divf, 1.f);
    EXPECT_NEAR(sk::eulerDegrees(needle->localRotation()).z, 270.f, 1e-3f); // -90
    source->setLocalRotation(glm::angleAxis(glm::radians(-45.f), glm::vec3(0, 0, 1)));
    // Called directly instead of through a frame, so no dashboard update comes between the
    // rotation set by hand and its reading: -90 - 45 = -135.
    rpm->onUpdate();
    EXPECT_NEAR(sk::eulerDegrees(needle->localRotation()).z, 360.f - 135.f, 1e-3f);
}

TEST(ResolutionArithmetic, TruncatesToWholePixels) {
    EXPECT_EQ(ResolutionScaler::scaled(1920.f, 0.75f), 1440);
    EXPECT_EQ(ResolutionScaler::scaled(1080.f, 0.75f), 810);
    EXPECT_EQ(ResolutionScaler::scaled(1366.f, 0.75f), 1024); // 1024.5
    EXPECT_EQ(ResolutionScaler::scaled(768.f, 0.75f), 576);
    // Plain truncation of 0.1 would give 0; the result never drops below one pixel here.
    EXPECT_EQ(ResolutionScaler::scaled(1.f, 0.1f), 1);
}

TEST_F(Helpers, TheFirstScalerSetsTheRunsResolutionALaterOneRemovesItself) {
    sk::Application& app = rt.app();
    // The sizes must be set before the component is added, since the scaler applies its 0.75
    // during addComponent, as the checks before any frame show.
    app.screenWidth = app.resolutionWidth = 1920;
    app.screenHeight = app.resolutionHeight = 1080;
    SceneObject* first = rt.scene().createObject("ResolutionScaler");
    auto* scaler = first->addComponent<ResolutionScaler>();
    EXPECT_EQ(ResolutionScaler::instance.get(), scaler);
    EXPECT_EQ(app.resolutionWidth, 1440);
    EXPECT_EQ(app.resolutionHeight, 810);
    EXPECT_EQ(app.targetFrameRate, 60);
    EXPECT_TRUE(first->keepOnLoad);
    EXPECT_FLOAT_EQ(scaler->defaultResolutionWidth, 1920.f);

    SceneObject* again = rt.scene().createObject("ResolutionScaler");
    // Had the second scaler taken effect, the width would be 960 or the instance would have
    // changed. Its raw pointer must not be used after the next frame, which destroys the object.
    again->addComponent<ResolutionScaler>()->resolutionScale = 0.5f;
    const sk::Ref<SceneObject> secondOne = sk::refTo(again); // the object itself is gone after the frame
    frames(1);
    EXPECT_TRUE(secondOne.empty());
    EXPECT_EQ(ResolutionScaler::instance.get(), scaler);
    EXPECT_EQ(app.resolutionWidth, 1440);

    // Factors multiply the stored full size, not the current resolution: 0 right after 2 gives
    // 1920, not 3840. Factors below 1 count as 1, and 9 is held at 4, giving 4 x 1920 = 7680.
    struct Case {
        int scale, width, height;
    } cases[] = {{1, 1920, 1080}, {2, 3840, 2160}, {0, 1920, 1080}, {-3, 1920, 1080}, {9, 7680, 4320}};
    for (const Case& c : cases) {
        scaler->SetResolutionCustom(c.scale);
        EXPECT_EQ(app.resolutionWidth, c.width) << c.scale;
        EXPECT_EQ(app.resolutionHeight, c.height) << c.scale;
    }
}

} // namespace
