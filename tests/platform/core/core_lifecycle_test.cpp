// The engine semantics the game relies on: lifecycle order, activation through parents,
// sequences, delayed calls, weak handles, templates and scene loads.
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using sk::Runtime;
using sk::SceneObject;

// Set only while a test runs: it points at the fixture's journal and doesn't own it, so components
// can log without knowing the fixture.
std::vector<std::string>* gJournal = nullptr;

// Lines are dropped when no journal is set. TearDown clears the pointer before the fixture's
// members are destroyed, so a hook that runs while the Runtime goes away writes nothing.
void note(const std::string& s) {
    if (gJournal) gJournal->push_back(s);
}

// Writes one line per hook as id plus a suffix, such as "a.create". The tests mostly compare whole
// lists, so one more line or another order in a pass breaks them.
class Recorder : public sk::Component {
public:
    std::string id;
    explicit Recorder(std::string name = "r") : id(std::move(name)) {}
    void onCreate() override { note(id + ".create"); }
    void onEnable() override { note(id + ".enable"); }
    void onFirstFrame() override { note(id + ".first"); }
    void onUpdate() override { note(id + ".update"); }
    void onLateUpdate() override { note(id + ".late"); }
    void onDisable() override { note(id + ".disable"); }
    void onDestroy() override { note(id + ".destroy"); }
};

// Each test gets its own Runtime and journal. The journal is declared before the Runtime, so it is
// destroyed after it.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal = &journal;
    }
    void TearDown() override { gJournal = nullptr; }
    // A fixed step makes the waits countable in frames: 0.1 s is 6 frames, 0.5 s is 30 and 1 s is
    // 60.
    void frame() { rt.frame(1.f / 60.f); }
    // Hands over the lines and leaves the journal empty, so each check sees only what happened
    // since the last take. A bare take() throws away setup lines.
    std::vector<std::string> take() { return std::exchange(journal, {}); }

    std::vector<std::string> journal;
    Runtime rt;
};

using Lines = std::vector<std::string>;

TEST_F(CoreTest, LifecycleRunsInOrderAndInCreationOrder) {
    SceneObject* a = rt.scene().createObject("A");
    a->addComponent<Recorder>("a");
    SceneObject* b = rt.scene().createObject("B");
    b->addComponent<Recorder>("b");
    // Both objects are active, so create and enable run inside addComponent, before any frame.
    EXPECT_EQ(take(), (Lines{"a.create", "a.enable", "b.create", "b.enable"}));
    frame();
    // Each pass goes over all components before the next pass starts: every first-frame call, then
    // every update, then every late update.
    EXPECT_EQ(take(), (Lines{"a.first", "b.first", "a.update", "b.update", "a.late", "b.late"}));
    frame();
    EXPECT_EQ(take(), (Lines{"a.update", "b.update", "a.late", "b.late"}));
    rt.scene().destroy(a);
    frame(); // a still runs this frame: destroy takes effect at its end
    EXPECT_EQ(take(), (Lines{"a.update", "b.update", "a.late", "b.late", "a.disable", "a.destroy"}));
}

TEST_F(CoreTest, CreationWaitsForFirstActivationAndEnableFollowsParents) {
    // The tree is built outside the scene, so no hook can run before add(), and the inactive flag
    // is already set by then.
    auto tree = std::make_shared<SceneObject>("Parent");
    tree->addComponent<Recorder>("p");
    auto child = std::make_shared<SceneObject>("Child");
    child->addComponent<Recorder>("c");
    tree->addChild(child);
    tree->setActive(false);
    SceneObject* parent = rt.scene().add(tree);
    EXPECT_TRUE(take().empty()) << "an object loaded inactive is not created";
    // activeSelf is the object's own flag; activeInHierarchy also needs every parent to be active.
    // The child is on by itself but held off by its parent.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->setActive(true);
    // The parent comes first, and each component is enabled right after its own creation, not
    // after the whole tree has been created.
    EXPECT_EQ(take(), (Lines{"p.create", "p.enable", "c.create", "c.enable"}));

    parent->setActive(false);
    EXPECT_EQ(take(), (Lines{"p.disable", "c.disable"}));
    // The child is already disabled through its parent, so changing its own flag here logs
    // nothing; the flag only counts when the parent comes back.
    child->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(take(), (Lines{"p.enable"})) << "an inactive child stays disabled";
    child->setActive(true);
    EXPECT_EQ(take(), (Lines{"c.enable"})) << "creation runs once only";
}

TEST_F(CoreTest, DisabledComponentIsCreatedButNotUpdated) {
    SceneObject* o = rt.scene().createObject("O");
    auto* r = o->addComponent<Recorder>("r");
    take();
    r->setEnabled(false);
    EXPECT_EQ(take(), (Lines{"r.disable"}));
    frame();
    EXPECT_TRUE(take().empty());
    r->setEnabled(true);
    frame();
    // The frame spent disabled did not use up onFirstFrame: it waits for the first frame in which
    // the component is enabled.
    EXPECT_EQ(take(), (Lines{"r.enable", "r.first", "r.update", "r.late"}));
}

// --- sequences ------------------------------------------------------------------------------------

struct Probe {
    // The progress marks live outside the component, so a test can still read them after the
    // component or the sequence has been destroyed.
    int step = 0;
    bool frameFreed = false;
};

// Held as a local of the coroutine, so its destructor runs both when the body finishes and when a
// suspended frame is destroyed. The Probe must therefore outlive the sequence.
struct FreedFlag {
    Probe* probe;
    ~FreedFlag() { probe->frameFreed = true; }
};

class Sequencer : public sk::Component {
public:
    Probe* probe = nullptr;
    // step holds the last stage reached, one per wait: 1 before the game-time wait, 2 before the
    // real-time wait, 3 before the next-frame wait and 4 at the end. probe must be set before the
    // body starts, since its first lines use it.
    sk::Sequence run() {
        FreedFlag guard{probe};
        probe->step = 1;
        co_await sk::wait(1.f);
        probe->step = 2;
        co_await sk::waitRealtime(1.f);
        probe->step = 3;
        co_await sk::nextFrame();
        probe->step = 4;
    }
    // Has no game-time wait, so it can finish while the game clock stands still.
    sk::Sequence realOnly() {
        co_await sk::waitRealtime(0.5f);
        probe->step = 10;
    }
    void NamedCall() { ++calls; }
    int calls = 0;
};

TEST_F(CoreTest, SequenceRunsItsFirstStepAtOnceAndWaitsByClock) {
    Probe p;
    auto* s = rt.scene().createObject("S")->addComponent<Sequencer>();
    s->probe = &p;
    s->startSequence(s->run());
    EXPECT_EQ(p.step, 1) << "the first step runs inside startSequence";
    // 59 frames make 59/60 s, just short of the wait; the 60th completes it.
    for (int i = 0; i < 59; ++i) frame();
    EXPECT_EQ(p.step, 1);
    frame(); // 60 frames of 1/60 s: one second of game time
    EXPECT_EQ(p.step, 2);
    // The real-time wait begins in the frame that set step 2 and takes 60 more. It counts the
    // seconds passed to frame(), not the wall clock, so the test needs no sleeping.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(p.step, 3);
    frame();
    EXPECT_EQ(p.step, 4);
    // The body ran to its end, so its locals are gone, and the scheduler no longer counts the
    // sequence as running.
    EXPECT_TRUE(p.frameFreed);
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(CoreTest, GameTimeWaitsStandStillAtTimeScaleZero) {
    Probe game, real;
    auto* s = rt.scene().createObject("S")->addComponent<Sequencer>();
    s->probe = &game;
    s->startSequence(s->run());
    auto* s2 = rt.scene().createObject("S2")->addComponent<Sequencer>();
    s2->probe = &real;
    s2->startSequence(s2->realOnly());
    rt.time().timeScale = 0.f;
    // 600 frames are 10 s of real time, far beyond both waits: the 0.5 s real-time wait ends,
    // while the 1 s game-time wait gets no nearer.
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_EQ(game.step, 1);
    EXPECT_EQ(real.step, 10);
    EXPECT_DOUBLE_EQ(rt.time().time, 0.0);
    // The Runtime is a fixture member and outlives this body. A frame still suspended then would
    // run ~FreedFlag on a Probe that no longer exists.
    s->stopAllSequences(); // before the probes go out of scope
}

// stop is a plain function pointer, so the lambdas given for it can't capture; all they need comes
// in through the arguments.
struct StopCase {
    const char* name;
    void (*stop)(Runtime&, Sequencer&);
};

class SequenceStopTest : public CoreTest, public ::testing::WithParamInterface<StopCase> {};

// Every way of stopping must leave the sequence at step 1 with its frame freed. The parent object
// is there for the case that switches off the parent instead of the owner.
TEST_P(SequenceStopTest, SequenceEndsWithItsOwnerAndItsFrameIsFreed) {
    Probe p;
    SceneObject* parent = rt.scene().createObject("Parent");
    auto* s = rt.scene().createObject("S", parent)->addComponent<Sequencer>();
    s->probe = &p;
    s->startSequence(s->run());
    GetParam().stop(rt, *s);
    // Destruction takes effect at the end of a frame, so s may be dangling from here on; the
    // checks read only the Probe and the scheduler.
    frame();
    // The whole sequence needs about 121 frames, so one that was still alive would have moved past
    // step 1 by now.
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(p.step, 1);
    EXPECT_TRUE(p.frameFreed);
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, SequenceStopTest,
    ::testing::Values(StopCase{"deactivated", [](Runtime&, Sequencer& s) { s.object().setActive(false); }},
                      StopCase{"parent_deactivated", [](Runtime&, Sequencer& s) { s.object().parent()->setActive(false); }},
                      StopCase{"destroyed", [](Runtime& r, Sequencer& s) { r.scene().destroy(&s.object()); }},
                      StopCase{"component_destroyed", [](Runtime& r, Sequencer& s) { r.scene().destroy(&s); }},
                      StopCase{"stopped", [](Runtime&, Sequencer& s) { s.stopAllSequences(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, SequenceOnInactiveObjectDoesNotStart) {
    Probe p;
    SceneObject* o = rt.scene().createObject("S");
    auto* s = o->addComponent<Sequencer>();
    s->probe = &p;
    o->setActive(false);
    s->startSequence(s->run());
    // Step 0 means the body was never entered: calling run() only makes the sequence, and
    // startSequence is what runs its first step.
    EXPECT_EQ(p.step, 0);
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

// --- delayed calls -------------------------------------------------------------------------------

TEST_F(CoreTest, DelayedCallsFireOnceAfterTheirDelayAndCanBeCancelled) {
    SceneObject* o = rt.scene().createObject("S");
    auto* s = o->addComponent<Sequencer>();
    int a = 0, b = 0;
    s->invoke("A", 0.5f, [&] { ++a; });
    s->invoke("B", 0.5f, [&] { ++b; });
    EXPECT_TRUE(s->isInvoking("B"));
    // Cancelling goes by name, so "A", due at the same moment, stays pending.
    s->cancelInvoke("B");
    EXPECT_FALSE(s->isInvoking("B"));
    // 29 frames are about 0.483 s, still under the delay; the 30th reaches 0.5 s.
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_EQ(a, 0);
    frame();
    EXPECT_EQ(a, 1);
    // Two more delays' worth of frames would show up a call that repeats.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(CoreTest, DelayedCallCancelledByAnotherDueInTheSameFrameDoesNotFire) {
    auto* s = rt.scene().createObject("S")->addComponent<Sequencer>();
    int second = 0;
    // Both calls fall due in the same frame and the first one queued runs first. The cancel must
    // therefore still hold for a call that is already due, not just for later ones.
    s->invoke("First", 0.1f, [&] { s->cancelInvoke("Second"); });
    s->invoke("Second", 0.1f, [&] { ++second; });
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(second, 0);
}

TEST_F(CoreTest, DelayedCallSurvivesDeactivationButNotDestruction) {
    SceneObject* o = rt.scene().createObject("S");
    auto* s = o->addComponent<Sequencer>();
    int fired = 0;
    s->invoke("ReEnable", 0.1f, [&] { ++fired; });
    o->setActive(false);
    // The delay is 6 frames, so 10 leave room to spare.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(fired, 1) << "a pending call still fires on an inactive object";
    s->invoke("Later", 0.1f, [&] { ++fired; });
    // The object goes at the end of the next frame, well before the new call would be due in the
    // sixth, so the count stays at 1.
    rt.scene().destroy(o);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(fired, 1);
}

// --- handles, templates, loads -------------------------------------------------------------------

TEST_F(CoreTest, WeakHandlesReadEmptyOnceTheTargetIsDestroyed) {
    SceneObject* o = rt.scene().createObject("O");
    auto* r = o->addComponent<Recorder>("r");
    sk::Ref<SceneObject> obj = sk::refTo(o);
    sk::Ref<Recorder> comp = sk::refTo(r);
    // A static handle outlives the fixture and its Runtime, so it must neither keep the target
    // alive nor depend on it.
    static sk::Ref<Recorder> staticInstance;
    staticInstance = comp;
    rt.scene().destroy(o);
    EXPECT_TRUE(obj) << "destroy takes effect at the end of the frame";
    frame();
    EXPECT_FALSE(obj);
    // Destroying the object also empties handles to its components, not just handles to the object
    // itself.
    EXPECT_FALSE(comp);
    EXPECT_FALSE(staticInstance);
    EXPECT_EQ(comp.get(), nullptr);
    EXPECT_EQ(rt.scene().find("/O"), nullptr);
}

struct Counter : sk::Component {
    int value = 0;
};

// Changes a component value and a child's active flag in the first copy, then checks that the
// second still has what the template built: value 7 and an active Lid.
TEST_F(CoreTest, TemplateCopiesAreIndependent) {
    sk::Template t{"Box", [] {
                       auto root = std::make_shared<SceneObject>("Box");
                       root->addComponent<Counter>()->value = 7;
                       root->addChild(std::make_shared<SceneObject>("Lid"));
                       return root;
                   }};
    SceneObject* parent = rt.scene().createObject("Holder");
    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    SceneObject* one = rt.scene().instantiate(t, {1, 2, 3}, glm::quat(1, 0, 0, 0), parent);
    SceneObject* two = rt.scene().instantiate(t, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    one->getComponent<Counter>()->value = 1;
    one->find("Lid")->setActive(false);
    EXPECT_EQ(two->getComponent<Counter>()->value, 7);
    EXPECT_TRUE(two->find("Lid")->activeSelf());
    EXPECT_EQ(one->parent(), parent);
    EXPECT_NEAR(one->position().y, 2.f, 1e-5f);
    // A leading slash starts the path at the scene's roots. The second copy has no parent, so it
    // isn't under Holder and can't be mistaken for this one.
    EXPECT_EQ(rt.scene().find("/Holder/Box"), one);
}

TEST_F(CoreTest, KeptObjectsSurviveSceneLoadsAndOthersGo) {
    SceneObject* kept = rt.scene().createObject("Keeper");
    kept->keepOnLoad = true;
    kept->addComponent<Recorder>("k");
    rt.scene().createObject("Local")->addComponent<Recorder>("l");
    frame();
    take();
    sk::Ref<SceneObject> keptRef = sk::refTo(kept);
    // The builder fills the scene it is given and returns true to accept it; the string carries
    // the error when it returns false.
    rt.loadScene([](sk::Scene& s, std::string&) {
        s.createObject("Fresh")->addComponent<Recorder>("f");
        return true;
    }, 1);
    frame();
    const Lines afterLoad = take();
    // With f.enable as the last line, the load must come after this frame's update and late
    // passes. The new object therefore gets its first frame only in the next one.
    EXPECT_EQ(afterLoad.back(), "f.enable");
    EXPECT_NE(std::find(afterLoad.begin(), afterLoad.end(), "l.destroy"), afterLoad.end());
    EXPECT_EQ(std::find(afterLoad.begin(), afterLoad.end(), "k.destroy"), afterLoad.end());
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(rt.scene().buildIndex, 1);
    EXPECT_EQ(rt.scene().find("/Keeper"), kept);
    EXPECT_EQ(rt.scene().find("/Local"), nullptr);
    frame();
    // The kept object stays ahead of the new one in the passes and gets no second first-frame
    // call.
    EXPECT_EQ(take(), (Lines{"f.first", "k.update", "f.update", "k.late", "f.late"}))
        << "first-frame calls of the frame come before its per-frame calls";
}

TEST_F(CoreTest, FailedSceneBuildKeepsTheCurrentScene) {
    rt.scene().createObject("Here")->addComponent<Recorder>("h");
    take();
    std::string error;
    // The builder fails after it has already added an object. That object's create hook never
    // runs, unlike in the live scene where addComponent runs it at once, and the current scene's
    // object is neither disabled nor destroyed.
    EXPECT_FALSE(rt.loadSceneNow([](sk::Scene& s, std::string& err) {
        s.createObject("Half")->addComponent<Recorder>("half");
        err = "broken content";
        return false;
    }, 2, &error));
    EXPECT_EQ(error, "broken content");
    EXPECT_NE(rt.scene().find("/Here"), nullptr);
    EXPECT_TRUE(take().empty()) << "nothing of the refused scene ever ran";
}

TEST_F(CoreTest, ExecutorRunsPostsFromOtherThreadsOnTheFrame) {
    // A plain int is enough: the posted calls run on the thread that calls frame(), and the
    // workers only post.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) rt.executor().post([&] { ++ran; });
        });
    // Joining first makes sure that all 4 x 100 posts are queued before the frame that is expected
    // to run them.
    for (auto& w : workers) w.join();
    EXPECT_EQ(ran, 0);
    frame();
    EXPECT_EQ(ran, 400);
}

TEST_F(CoreTest, FindWithTagTakesTheFirstActiveInSceneOrder) {
    SceneObject* a = rt.scene().createObject("A");
    a->tag = "Player";
    // A has the tag and comes first, but is inactive and so skipped. C, a child of B, comes ahead
    // of D, so a search must go below the root objects to find it.
    a->setActive(false);
    SceneObject* b = rt.scene().createObject("B");
    SceneObject* c = rt.scene().createObject("C", b);
    c->tag = "Player";
    SceneObject* d = rt.scene().createObject("D");
    d->tag = "Player";
    EXPECT_EQ(rt.scene().findWithTag("Player"), c);
}

} // namespace

namespace {

// Counts its per-frame calls; the base class leaves every hook to the empty default.
class Ticker : public sk::Component {
public:
    int updates = 0;
    void onUpdate() override { ++updates; }
};
// Overrides no hook, so the passes have nothing to call on it and its neighbours must run as if it
// weren't there.
class Silent : public sk::Component {};

// Switches `other` on from inside its own update (it comes later in creation order).
class Waker : public sk::Component {
public:
    sk::Component* other = nullptr;
    void onUpdate() override {
        note("waker.update");
        // Runs in the middle of the update pass, so the set of enabled components changes while
        // the pass is going through it.
        if (other) other->setEnabled(true);
    }
};

// Rests from its update after `left` more updates, until a Rouser wakes it.
class Rester : public sk::Component {
public:
    std::string id;
    int left = 0;
    explicit Rester(std::string name) : id(std::move(name)) {}
    void onUpdate() override {
        note(id + ".update");
        // The test comes before the decrement: with left = 1 the first update goes on and the
        // second rests. After that left is negative, so each wake gives just one update before it
        // rests again.
        if (left-- <= 0) restUpdate();
    }
    void wake() { wakeUpdate(); }
};
class Rouser : public sk::Component {
public:
    Rester* other = nullptr;
    void onUpdate() override {
        note("rouser.update");
        // Wakes its target on every update while other is set, so the test clears the pointer to
        // get a single wake.
        if (other) other->wake();
    }
};

} // namespace

TEST_F(CoreTest, ComponentRestingFromItsUpdateIsCalledAgainInItsPlaceOnceWoken) {
    SceneObject* o = rt.scene().createObject("O");
    // The two Rousers write the same line on either side of the Rester, so the place of r.update
    // in the list shows whether it kept its turn.
    auto* early = o->addComponent<Rouser>();
    auto* r = o->addComponent<Rester>("r");
    auto* late = o->addComponent<Rouser>();
    r->left = 1;
    frame();
    frame(); // r rests after this update
    take();
    frame();
    EXPECT_EQ(take(), (Lines{"rouser.update", "rouser.update"}));
    // Woken by a component before it: called in this same pass, in its place.
    early->other = r;
    frame();
    EXPECT_EQ(take(), (Lines{"rouser.update", "r.update", "rouser.update"}));
    early->other = nullptr;
    frame();
    take();
    // Woken by one after it: its turn has gone by, it is called in the next frame.
    late->other = r;
    frame();
    EXPECT_EQ(take(), (Lines{"rouser.update", "rouser.update"}));
    // Cleared before the next frame, so the r.update seen there can only come from the wake
    // already made.
    late->other = nullptr;
    frame();
    EXPECT_EQ(take(), (Lines{"rouser.update", "r.update", "rouser.update"}));
    // Woken while switched off: it comes back when switched on, not before.
    r->setEnabled(false);
    r->wake();
    frame();
    EXPECT_EQ(take(), (Lines{"rouser.update", "rouser.update"}));
    // Enough updates left that it won't rest again in the frame being checked.
    r->left = 5;
    r->setEnabled(true);
    frame();
    EXPECT_EQ(take(), (Lines{"rouser.update", "r.update", "rouser.update"}));
}

TEST_F(CoreTest, PassesCallOnlySwitchedOnComponentsInCreationOrderAsTheyComeAndGo) {
    SceneObject* o = rt.scene().createObject("O");
    auto* a = o->addComponent<Recorder>("a");
    auto* waker = o->addComponent<Waker>();
    auto* b = o->addComponent<Recorder>("b");
    o->addComponent<Silent>();
    frame(); // all three start
    b->setEnabled(false);
    frame();
    take();
    // Off, then on again from inside the pass by a component before it: it runs in this pass,
    // in its place.
    waker->other = b;
    frame();
    // b.enable stands inside the update pass, right after the waker's line. There is no b.first,
    // since b had its first frame earlier, and b also joins the late pass of the same frame.
    EXPECT_EQ(take(), (Lines{"a.update", "waker.update", "b.enable", "b.update", "a.late", "b.late"}));
    // Off and on again between frames keeps the creation order.
    waker->other = nullptr;
    a->setEnabled(false);
    a->setEnabled(true);
    // b.object() is the object that all these components share, so this switches every one of them
    // off and on, and the order must still be that of creation.
    b->object().setActive(false);
    b->object().setActive(true);
    take();
    frame();
    EXPECT_EQ(take(), (Lines{"a.update", "waker.update", "b.update", "a.late", "b.late"}));
    // Switched on from inside the pass by a component after it: its turn has gone by.
    a->setEnabled(false);
    frame();
    auto* late = o->addComponent<Waker>();
    frame(); // the new waker starts
    late->other = a;
    take();
    frame();
    // a misses the update pass but is on by the time the late pass starts, so it gets onLateUpdate
    // in the same frame and in its old first place.
    EXPECT_EQ(take(), (Lines{"waker.update", "b.update", "waker.update", "a.enable", "a.late", "b.late"}));
    late->other = nullptr;
    // A destroyed component is never called again, and its neighbours go on.
    rt.scene().destroy(a);
    frame();
    take();
    frame();
    EXPECT_EQ(take(), (Lines{"waker.update", "b.update", "waker.update", "b.late"}));
}

TEST_F(CoreTest, WorldPosesFollowEveryChangeAboveThem) {
    SceneObject* root = rt.scene().createObject("Root");
    SceneObject* mid = rt.scene().createObject("Mid", root);
    SceneObject* leaf = rt.scene().createObject("Leaf", mid);
    leaf->setLocalPosition({1.f, 0.f, 0.f});
    // Reading the position here gives the leaf a computed world pose, which the changes further up
    // must then make stale.
    EXPECT_EQ(leaf->position(), glm::vec3(1.f, 0.f, 0.f));
    // A parent two levels up moves, turns and grows: the leaf's cached pose is out of date.
    root->setLocalPosition({10.f, 0.f, 0.f});
    EXPECT_EQ(leaf->position(), glm::vec3(11.f, 0.f, 0.f));
    mid->setLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f)));
    // A quarter turn about y takes the leaf's offset (1, 0, 0) to (0, 0, -1); adding the root's
    // (10, 0, 0) gives (10, 0, -1).
    EXPECT_NEAR(glm::distance(leaf->position(), glm::vec3(10.f, 0.f, -1.f)), 0.f, 1e-5f);
    root->setLocalScale(glm::vec3(2.f));
    // Scaling the root doubles the offsets below it but not its own position, so z goes from -1 to
    // -2 and x stays 10.
    EXPECT_NEAR(glm::distance(leaf->position(), glm::vec3(10.f, 0.f, -2.f)), 0.f, 1e-5f);
    EXPECT_EQ(leaf->lossyScale(), glm::vec3(2.f));
    // Moved under another parent (keeping its world pose), then that parent moves.
    SceneObject* other = rt.scene().createObject("Other");
    const glm::vec3 before = leaf->position();
    // Keeping the world pose means that the local pose is worked out afresh against the new
    // parent, so the check allows a small rounding error.
    leaf->setParent(other);
    EXPECT_NEAR(glm::distance(leaf->position(), before), 0.f, 1e-4f);
    // The new parent must now reach the leaf: from about (10, 0, -2) it goes to (10, 5, -2).
    other->setLocalPosition({0.f, 5.f, 0.f});
    EXPECT_NEAR(glm::distance(leaf->position(), before + glm::vec3(0.f, 5.f, 0.f)), 0.f, 1e-4f);
    // The world-to-local matrix follows too.
    EXPECT_NEAR(glm::distance(leaf->inverseTransformPoint(leaf->position()), glm::vec3(0.f)), 0.f, 1e-4f);
}
