// Course objects: cash pickups, destructible objects, objects that vanish when hit, delayed
// reactions, self-hiding objects and level labels.
#include "runner/AllTypes.h"
#include "gameplay/GameManager.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "play/AutoDisable.h"
#include "play/CashCheckpoint.h"
#include "play/GeneralScript.h"
#include "play/ObjectOff.h"
#include "play/destructionobject.h"
#include "play/lookat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using sk::SceneObject;

// Every test gets its own runtime with a scene, a player with a collider and a traffic collider
// that is not the player. The tests call the collision and trigger handlers directly instead of
// simulating contacts, and let time pass only through frames, so each delay is checked just before
// and just after it ends.
class Course : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* off = rt.scene().createObject("Inactive");
        // The manager sits below an inactive object, so the fixture sets the shared instance
        // itself instead of relying on the component's start-up.
        off->setActive(false);
        gm = rt.scene().createObject("GameManager", off)->addComponent<GameManager>();
        GameManager::instance = sk::refTo(gm);
        player = rt.scene().createObject("Player");
        player->tag = "Player";
        playerCollider = player->addComponent<sk::BoxCollider>();
        stranger = rt.scene().createObject("Traffic")->addComponent<sk::BoxCollider>();
        // Components learn who the player is from here; the label test clears it to cover the case
        // without one.
        gm->CurrentPlayer = sk::refTo(player);
    }
    // The instance is static and would otherwise carry over from one test's scene into the next.
    void TearDown() override { GameManager::instance.reset(); }
    void advance(float seconds) {
        // The small slack absorbs rounding in the summed steps, so 0.2 seconds is four frames of
        // 0.05 and not sometimes five.
        for (float t = 0.f; t < seconds - 1e-4f; t += 0.05f) rt.frame(0.05f);
    }
    sk::Collision hitBy(SceneObject* o) {
        sk::Collision c;
        c.gameObject = o;
        return c;
    }
    int cash() { return rt.prefs().getInt("Cash"); }

    sk::Runtime rt{buildGameRegistry()};
    GameManager* gm = nullptr;
    SceneObject* player = nullptr;
    sk::BoxCollider* playerCollider = nullptr;
    sk::BoxCollider* stranger = nullptr;
};

TEST_F(Course, PickupPaysTenHidesAndComesBackAfterFourSeconds) {
    SceneObject* o = rt.scene().createObject("Cash");
    auto* pickup = o->addComponent<CashCheckpoint>();
    // The pickup hides the very object it sits on, so its return after the wait has to work while
    // that object is inactive.
    pickup->chk = sk::refTo(o);
    rt.prefs().setInt("Cash", 3);
    pickup->onTriggerEnter(*stranger);
    EXPECT_EQ(cash(), 3) << "only the player collects";
    pickup->onTriggerEnter(*playerCollider);
    EXPECT_EQ(cash(), 13);
    EXPECT_FALSE(o->activeSelf());
    advance(3.9f);
    EXPECT_FALSE(o->activeSelf());
    advance(0.2f);
    EXPECT_TRUE(o->activeSelf());
    pickup->onTriggerEnter(*playerCollider);
    EXPECT_EQ(cash(), 23);
}

TEST_F(Course, PickupsAndLabelsTurnToThePlayerOnlyBetweenTenAndSixty) {
    SceneObject* o = rt.scene().createObject("Label");
    o->addComponent<lookat>();
    for (float d : {10.f, 60.f, 5.f, 80.f, 30.f}) {
        // Back to facing along z, at right angles to the player on the x axis, so a turn from an
        // earlier distance cannot count for this one.
        o->setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        player->setPosition({d, 0.f, 0.f});
        rt.frame(0.05f);
        const bool turned = glm::dot(o->forward(), glm::vec3(1.f, 0.f, 0.f)) > 0.99f;
        // Both limits are exclusive: at exactly 10 or 60 the label stays as it was, and of these
        // distances only 30 turns it.
        EXPECT_EQ(turned, d > 10.f && d < 60.f) << d;
    }
    gm->CurrentPlayer.reset();
    rt.frame(0.05f); // no player: nothing to face, nothing breaks
}

TEST_F(Course, LabelShowsTheFirstFlaggedKindsLevelPlusOne) {
    rt.prefs().setInt("CurrentCheckpointLevel", 2);
    rt.prefs().setInt("CurrentDriftLevel", 4);
    rt.prefs().setInt("CurrentParkingLevel", INT_MAX); // damaged: shown as the level played, 4
    struct Case {
        // With two flags set the checkpoint level wins over the drift level: 2 + 1 gives "Level
        // 3". The last kind has no saved level here and shows "Level 1"; with no flag the text is
        // left alone.
        bool chk, pk, dif, dest;
        const char* text;
    } cases[] = {{false, false, true, false, "Level 5"}, {true, false, true, false, "Level 3"},
                 {false, true, false, false, "Level 5"}, {false, false, false, true, "Level 1"},
                 {false, false, false, false, "unchanged"}};
    for (const auto& c : cases) {
        auto tree = std::make_shared<SceneObject>("Label");
        auto* t = tree->addComponent<sk::Text>();
        t->text = "unchanged";
        auto* l = tree->addComponent<lookat>();
        l->currentlevel = t->object().getRef<sk::Text>();
        l->chk = c.chk, l->pk = c.pk, l->dif = c.dif, l->dest = c.dest;
        // The flags and the text reference are set before the tree joins the scene. No frame runs
        // before the check, so the label has to be written during the add itself.
        rt.scene().add(tree);
        EXPECT_EQ(t->text, c.text);
    }
}

TEST_F(Course, DestructibleBreaksOnceAndUsesTheNewestObjectsPoints) {
    auto make = [&](const char* name, float points, bool plus) {
        auto tree = std::make_shared<SceneObject>(name);
        auto intact = std::make_shared<SceneObject>("Intact");
        auto effect = std::make_shared<SceneObject>("Effect");
        effect->setActive(false);
        tree->addChild(intact);
        tree->addChild(effect);
        tree->addComponent<sk::BoxCollider>();
        auto* d = tree->addComponent<destructionobject>();
        d->disableobject = sk::refTo(intact.get());
        d->particle = sk::refTo(effect.get());
        d->points = points;
        d->pointbox = plus;
        // The first call creates the shared parent and the second finds it again, so both objects
        // end up in one set.
        SceneObject* set = rt.scene().find("/Set") ? rt.scene().find("/Set") : rt.scene().createObject("Set");
        rt.scene().add(tree, set);
        return d;
    };
    destructionobject* plus = make("Plus", 10.f, true);
    destructionobject* minus = make("Minus", 4.f, false);
    // The object added last takes over the shared instance, which decides the points used below.
    EXPECT_EQ(destructionobject::instance.get(), minus);
    EXPECT_EQ(plus->particle->parent(), rt.scene().find("/Set")) << "the effect sits below the set's root";

    plus->onCollisionEnter(hitBy(stranger->objectPtr()));
    EXPECT_FALSE(plus->broken());
    // Two contacts in a row, one of each sort, must count as a single break.
    plus->onCollisionEnter(hitBy(player));
    plus->onTriggerEnter(*playerCollider);
    // The object that was hit decides the sign and the instance the amount: the first adds 4, not
    // its own 10, and the second takes 4 away, back to 0.
    EXPECT_EQ(gm->event.points, 4.f) << "the newest object's amount, once";
    EXPECT_FALSE(plus->object().getComponent<sk::BoxCollider>()->enabled());
    EXPECT_FALSE(plus->disableobject->activeSelf());
    EXPECT_TRUE(plus->particle->activeSelf());

    minus->onTriggerEnter(*playerCollider);
    EXPECT_EQ(gm->event.points, 0.f);
    advance(4.9f);
    EXPECT_TRUE(plus->object().activeSelf());
    advance(0.2f);
    EXPECT_FALSE(plus->object().activeSelf());
    // Having moved out from under the broken object, the effect is not hidden along with it after
    // five seconds.
    EXPECT_TRUE(plus->particle->activeSelf()) << "the effect plays on";
}

TEST_F(Course, ObjectOffVanishesAfterItsDelayWhenThePlayerHitsIt) {
    auto* off = rt.scene().createObject("Cone")->addComponent<ObjectOff>();
    off->DestroyAfter = 1.f;
    off->onCollisionEnter(hitBy(stranger->objectPtr()));
    // Twice the delay, so a countdown wrongly started by the stranger would show.
    advance(2.f);
    EXPECT_TRUE(off->object().activeSelf());
    off->onCollisionEnter(hitBy(player));
    advance(0.9f);
    EXPECT_TRUE(off->object().activeSelf());
    advance(0.2f);
    EXPECT_FALSE(off->object().activeSelf());
}

TEST_F(Course, GeneralScriptDefersEveryReactionEvenWithoutAWait) {
    std::vector<std::string> calls;
    auto tree = std::make_shared<SceneObject>("Gate");
    auto* g = tree->addComponent<GeneralScript>();
    g->onEnableEvents.addListener([&] { calls.push_back("enable"); });
    g->onDisableEvents.addListener([&] { calls.push_back("disable"); });
    g->OnTriggerEnterEvent.addListener([&] { calls.push_back("enter"); });
    g->OnTriggerExitEvent.addListener([&] { calls.push_back("exit"); });
    g->OnTriggerEnterEventWait = 1.f;
    // The listeners are attached before the add, because adding the tree is what enables the
    // component.
    SceneObject* gate = rt.scene().add(tree);
    EXPECT_TRUE(calls.empty()) << "not inside the enable";
    rt.frame(0.05f);
    EXPECT_EQ(calls, std::vector<std::string>{"enable"});

    // The stranger's entry must not be queued; the total of four calls at the end confirms it.
    g->onTriggerEnter(*stranger);
    g->onTriggerEnter(*playerCollider);
    g->onTriggerExit(*playerCollider);
    EXPECT_EQ(calls.size(), 1u);
    rt.frame(0.05f);
    // The exit has no wait set, so it runs on the next frame and overtakes the entry, which came
    // first but waits a second.
    EXPECT_EQ(calls.back(), "exit");
    advance(1.f);
    EXPECT_EQ(calls.back(), "enter");

    gate->setActive(false);
    rt.frame(0.05f);
    EXPECT_EQ(calls.back(), "disable") << "the delayed call outlives the deactivation";
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(Course, AutoDisableHidesTwoSecondsAfterEachShowingUnlessHiddenFirst) {
    SceneObject* fader = rt.scene().createObject("Fader");
    fader->addComponent<AutoDisable>();
    advance(1.95f);
    EXPECT_TRUE(fader->activeSelf());
    advance(0.1f);
    EXPECT_FALSE(fader->activeSelf());

    fader->setActive(true);
    advance(1.f);
    fader->setActive(false); // hidden by someone else: the pending hide is dropped
    fader->setActive(true);
    // By now 2.5 seconds have passed since the first showing, so a leftover hide would already
    // have struck, but only 1.5 since the second.
    advance(1.5f);
    EXPECT_TRUE(fader->activeSelf()) << "counted afresh from the second showing";
    advance(0.55f);
    EXPECT_FALSE(fader->activeSelf());
}

} // namespace
