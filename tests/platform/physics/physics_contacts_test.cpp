// Bodies and contacts: shapes at rest, the drag law, kinematic and teleported bodies, rotation
// freeze, trigger enter and exit rules, collision enter, who hears about them, and sleeping.
#include "physics_course.h"

#include "runner/AllTypes.h"
#include "platform/physics/PhysicsInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Writes every callback it gets as one line of text into a journal shared with other listeners, so
// a test can check both what was heard and in which order. It only borrows the journal.
class Listener : public sk::Component {
public:
    explicit Listener(Journal* j, std::string id) : journal(j), name(std::move(id)) {}
    Journal* journal;
    std::string name;
    void onTriggerEnter(sk::Collider& o) override { journal->push_back(name + " enter " + o.object().name); }
    void onTriggerExit(sk::Collider& o) override { journal->push_back(name + " exit " + o.object().name); }
    void onCollisionEnter(const sk::Collision& c) override {
        journal->push_back(name + " hit " + c.gameObject->name + " " + c.tag());
        lastNormal = c.normal;
        lastSpeed = glm::length(c.relativeVelocity);
    }
    glm::vec3 lastNormal{0.f};
    float lastSpeed = 0.f;
};

class Physics : public ::testing::Test {
protected:
    // Built without the car, so c.car, c.ctl and c.rb stay null and accelerateTo, which reads
    // c.ctl, cannot be used here.
    course::Course c{false};
    Journal journal;

    sk::SceneObject* ball(glm::vec3 at, const char* name = "Ball") {
        sk::SceneObject* o = c.rt.scene().createObject(name);
        o->setLocalPosition(at);
        o->addComponent<sk::Rigidbody>();
        o->addComponent<sk::SphereCollider>();
        return o;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) c.rt.frame(0.02f);
    }
    // Hands over the entries and leaves the journal empty, so each check covers only what was
    // heard since the previous take.
    Journal take() { return std::exchange(journal, {}); }
};

TEST_F(Physics, ShapesComeToRestOnTheGroundAndOnTerrain) {
    sk::Scene& s = c.rt.scene();
    sk::SceneObject* terrain = s.createObject("Hill");
    terrain->setLocalPosition({-200.f, 5.f, 200.f});
    // The hill lies above the course ground, so a sphere that fell through it would end at 0.5
    // instead of 5 + 0.5 = 5.5.
    terrain->addComponent<sk::MeshCollider>()->setHeightGrid(3, 3, 10.f, {});
    struct Case {
        const char* what;
        glm::vec3 at;
        float restY;
    };
    const Case cases[] = {{"box", {0, 3, 0}, 0.5f}, {"sphere", {5, 3, 0}, 0.5f}, {"capsule", {10, 3, 0}, 1.f},
                          {"sphere on terrain", {-200, 8, 200}, 5.5f}};
    std::vector<sk::SceneObject*> bodies;
    for (const Case& k : cases) {
        sk::SceneObject* o = s.createObject(k.what);
        o->setLocalPosition(k.at);
        o->addComponent<sk::Rigidbody>();
        const std::string w = k.what;
        if (w == "box") o->addComponent<sk::BoxCollider>();
        else if (w == "capsule") o->addComponent<sk::CapsuleCollider>();
        else o->addComponent<sk::SphereCollider>();
        bodies.push_back(o);
    }
    // 200 frames of 0.02 s give each shape 4 s to fall and settle before its height and speed are
    // read.
    step(200);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_NEAR(bodies[i]->position().y, cases[i].restY, 0.05f) << cases[i].what;
        EXPECT_LT(glm::length(bodies[i]->getComponent<sk::Rigidbody>()->velocity), 0.05f) << cases[i].what;
    }
}

TEST_F(Physics, DragDividesVelocityEachStep) {
    for (float drag : {0.f, 0.5f, 2.f}) {
        sk::SceneObject* o = ball({0.f, 50.f, 0.f});
        auto* rb = o->getComponent<sk::Rigidbody>();
        // With gravity off and 50 m of free air below, drag is the one thing left to change the
        // velocity.
        rb->useGravity = false;
        rb->drag = drag;
        rb->velocity = {10.f, 0.f, 0.f};
        step(10);
        // Each step divides the speed by 1 + drag * 0.02. For drag 2 that is 10 / 1.04^10, about
        // 6.76 after ten steps; for drag 0 it stays 10.
        EXPECT_NEAR(rb->velocity.x, 10.f / std::pow(1.f + drag * 0.02f, 10.f), 1e-3f) << "drag " << drag;
        c.rt.scene().destroy(o);
        // Lets a frame pass after the destroy, before the next ball is made at the same point.
        step();
    }
}

TEST_F(Physics, KinematicBodiesFollowTheirTransformAndTeleportsMoveBodies) {
    // A ball dropped on the kinematic pad rests on it; the pad stays put.
    sk::SceneObject* b = ball({course::kPadLane, 3.f, 20.f});
    step(150);
    // The pad's top is at 0.25 + 0.25 = 0.5, and the ball's centre rests its radius of 0.5 above
    // that.
    EXPECT_NEAR(b->position().y, 1.f, 0.05f);
    EXPECT_EQ(c.pad->position(), glm::vec3(course::kPadLane, 0.25f, 20.f));
    // Moving the pad by code moves its body: rays find it at the new place.
    c.pad->setLocalPosition({course::kPadLane, 0.25f, 60.f});
    sk::RaycastHit hit;
    // No step runs between the move and the ray, so the query itself must see the new place;
    // otherwise the ray would go on to the ground.
    ASSERT_TRUE(c.physics().raycast({course::kPadLane, 5.f, 60.f}, {0.f, -1.f, 0.f}, 10.f, &hit));
    EXPECT_EQ(hit.object(), c.pad);
    // Teleporting a dynamic body keeps its velocity.
    auto* rb = b->getComponent<sk::Rigidbody>();
    b->setLocalPosition({0.f, 20.f, 0.f});
    rb->velocity = {0.f, 0.f, 5.f};
    step();
    EXPECT_NEAR(b->position().y, 20.f, 0.05f);
    // One step at 5 m/s covers 5 * 0.02 = 0.1 m, counted from the new position. The fall in that
    // step is far below the tolerance on y.
    EXPECT_NEAR(b->position().z, 0.1f, 0.01f);
}

TEST_F(Physics, FreezeRotationKeepsABodyUpright) {
    sk::SceneObject* o = c.rt.scene().createObject("Crate");
    o->setLocalPosition({0.f, 3.f, 0.f});
    o->setLocalRotation(glm::angleAxis(glm::radians(30.f), glm::vec3(0.f, 0.f, 1.f)));
    auto* rb = o->addComponent<sk::Rigidbody>();
    rb->freezeRotation = true;
    o->addComponent<sk::BoxCollider>();
    // The crate starts tilted by 30 degrees and spinning, and lands on an edge. Without the freeze
    // both the landing and the spin would turn it.
    rb->angularVelocity = {0.f, 3.f, 0.f};
    step(100);
    EXPECT_LT(glm::length(glm::vec3(glm::eulerAngles(o->rotation())) - glm::vec3(0, 0, glm::radians(30.f))), 1e-3f);
}

TEST_F(Physics, TriggerEnterAndExitFollowTheRules) {
    c.trigger->addComponent<Listener>(&journal, "zone");
    // The zone covers z from 28 to 32, so a ball at z = 0 starts well outside it.
    sk::SceneObject* b = ball({course::kTriggerLane, 1.f, 0.f}, "Ball");
    auto* rb = b->getComponent<sk::Rigidbody>();
    rb->useGravity = false;
    b->addComponent<Listener>(&journal, "ball");
    step(2);
    EXPECT_TRUE(take().empty());

    // Teleported inside: nothing in this frame's step, enter on the next one, on both sides.
    b->setLocalPosition({course::kTriggerLane, 1.5f, 30.f});
    // Setting the position must not call listeners by itself; contacts are reported from a step.
    EXPECT_TRUE(take().empty());
    step();
    // The comparison includes the order: the zone's listener is called before the ball's.
    EXPECT_EQ(take(), (Journal{"zone enter Ball", "ball enter Zone"}));
    step(5);
    EXPECT_TRUE(take().empty()) << "staying inside says nothing";

    // Deactivated inside: no exit; back on: a fresh enter.
    b->setActive(false);
    step(3);
    EXPECT_TRUE(take().empty());
    b->setActive(true);
    step();
    EXPECT_EQ(take(), (Journal{"zone enter Ball", "ball enter Zone"}));

    // A disabled collider gets no more contacts, not even an exit.
    auto* sphere = b->getComponent<sk::SphereCollider>();
    sphere->setEnabled(false);
    step(3);
    EXPECT_TRUE(take().empty());
    sphere->setEnabled(true);
    step();
    EXPECT_EQ(take(), (Journal{"zone enter Ball", "ball enter Zone"}));

    // A disabled listener hears nothing; leaving gives one exit on each side.
    b->getComponent<Listener>()->setEnabled(false);
    // At 20 m/s, 25 steps cover about 10 m, which takes the ball from z = 30 past the zone's end
    // at 32.
    rb->velocity = {0.f, 0.f, 20.f};
    step(25);
    EXPECT_EQ(take(), (Journal{"zone exit Ball"}));
}

TEST_F(Physics, CollisionEnterReachesBothSidesOnceWithTheOtherObject) {
    c.ground->addComponent<Listener>(&journal, "ground");
    sk::SceneObject* b = ball({0.f, 2.f, 0.f}, "Ball");
    auto* heard = b->addComponent<Listener>(&journal, "ball");
    step(100);
    // The ball stays on the ground for the rest of the 100 steps, so a repeated enter would show
    // up as extra lines. Each line ends with the tag of the other object.
    EXPECT_EQ(take(), (Journal{"ground hit Ball Untagged", "ball hit Ground Ground"}));
    EXPECT_NEAR(heard->lastNormal.y, 1.f, 0.05f) << "pointing from the ground to the ball";
    EXPECT_GT(heard->lastSpeed, 4.f) << "the speed of the fall";
}

TEST_F(Physics, CallbacksMayDeactivateObjectsSafely) {
    struct Vanisher : sk::Component {
        void onTriggerEnter(sk::Collider& other) override { other.object().setActive(false); }
    };
    c.trigger->addComponent<Vanisher>();
    sk::SceneObject* a = ball({course::kTriggerLane, 1.5f, 30.f}, "A");
    // 2 m from A, so the two balls do not touch each other, yet still inside the zone, which
    // reaches 4 m to each side of the lane.
    sk::SceneObject* b = ball({course::kTriggerLane + 2.f, 1.5f, 30.f}, "B");
    a->addComponent<Listener>(&journal, "a");
    b->addComponent<Listener>(&journal, "b");
    step(3);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(take().empty()) << "the zone's own enter switched them off before their turn";
}

// Colliders placed very far away or at positions that are no numbers: the ground cells they would
// fall in are held to the grid's edge (the undefined-behaviour build checks that no conversion
// overflows), rays near the course are not disturbed, and a collider moved back is found again.
TEST_F(Physics, FarAndNonFiniteCollidersLeaveTheRaysSound) {
    sk::SceneObject* post = course::box(c.rt.scene(), "Post", {0.f, 1.f, 0.f}, {1.f, 2.f, 1.f});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const glm::vec3 places[] = {{1e12f, 0.f, 1e12f}, {-1e12f, 0.f, 3e38f}, {nan, 0.f, 0.f}, {inf, 0.f, -inf}};
    std::vector<sk::SceneObject*> strays;
    for (const glm::vec3& at : places) strays.push_back(course::box(c.rt.scene(), "Stray", at, {4.f, 4.f, 4.f}));
    step();
    sk::RaycastHit hit;
    ASSERT_TRUE(c.physics().raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, &hit));
    EXPECT_EQ(hit.object(), post);
    // Out there a float cannot tell one metre from the next; a ray there must only come back.
    c.physics().raycast({1e12f, 50.f, 1e12f}, {0.f, -1.f, 0.f}, 100.f, &hit);
    EXPECT_FALSE(c.physics().raycast({nan, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, &hit) && hit.object() == post);
    // Moved back from far away, each is found on the course again.
    strays[0]->setLocalPosition({40.f, 0.f, 40.f});
    step();
    ASSERT_TRUE(c.physics().raycast({40.f, 10.f, 40.f}, {0.f, -1.f, 0.f}, 20.f, &hit));
    EXPECT_EQ(hit.object(), strays[0]);
}

} // namespace

TEST_F(Physics, RaysFindStaticCollidersWhereverTheirParentsMovedThem) {
    sk::SceneObject* base = c.rt.scene().createObject("Base");
    sk::SceneObject* post = course::box(c.rt.scene(), "Post", {0.f, 1.f, 0.f}, {1.f, 2.f, 1.f});
    post->setParent(base);
    step();
    // Looks straight down from y = 10 and returns the first object hit. Beside the post that is
    // the ground, so a miss shows as another object rather than as null.
    auto hitAt = [&](float x, float z) {
        sk::RaycastHit hit;
        return c.physics().raycast({x, 10.f, z}, {0.f, -1.f, 0.f}, 20.f, &hit) ? hit.object() : nullptr;
    };
    base->setLocalPosition({-30.f, 0.f, 60.f});
    EXPECT_EQ(hitAt(-30.f, 60.f), post) << "moved by its parent, found there before any step";
    EXPECT_NE(hitAt(0.f, 0.f), post);
    base->setLocalScale({4.f, 1.f, 4.f});
    // Scaled by 4, the post spans x from -32 to -28. Unscaled it would end at -30.5 and the ray at
    // -31.5 would miss it.
    EXPECT_EQ(hitAt(-31.5f, 60.f), post) << "grown with its parent";
    step();
    base->setActive(false);
    base->setActive(true);
    base->setLocalPosition({30.f, 0.f, 60.f});
    EXPECT_EQ(hitAt(30.f, 60.f), post) << "switched off and on, then moved";
    // A long ray (it crosses too many ground cells for the grid, so it walks the broadphase)
    // finds the same collider.
    sk::RaycastHit far;
    ASSERT_TRUE(c.physics().raycast({-270.f, 1.f, 60.f}, {1.f, 0.f, 0.f}, 400.f, &far));
    EXPECT_EQ(far.object(), post);
    // The ray starts at x = -270 and the post's centre is at x = 30, 300 m away. Its near face is
    // half the scaled width, 2 m, closer.
    EXPECT_NEAR(far.distance, 300.f - 2.f, 0.01f);
}

namespace {

bool awake(sk::PhysicsWorld& world, sk::SceneObject* o) {
    btRigidBody* body = sk::bulletBodyOf(world, *o->getComponent<sk::Rigidbody>());
    return body && body->isActive();
}

} // namespace

// A box at rest sleeps (its pose kept, its velocity nought) and each kind of change wakes it.
TEST_F(Physics, RestingBodiesSleepAndWakeOnAnyChange) {
    struct Case {
        const char* what;
        std::function<void(sk::SceneObject*, sk::Rigidbody*)> poke;
        std::function<bool(sk::SceneObject*)> woke; // seen a second later
    };
    const glm::vec3 at{-100.f, 0.5f, 0.f};
    auto fellBack = [](sk::SceneObject* o) { return std::abs(o->position().y - 0.5f) < 0.05f; };
    auto pushed = [at](sk::SceneObject* o) { return o->position().x > at.x + 0.2f; };
    const Case cases[] = {
        {"velocity", [](auto*, auto* rb) { rb->velocity = {4.f, 0.f, 0.f}; }, pushed},
        {"force", [](auto*, auto* rb) { rb->addForce({5.f, 0.f, 0.f}, sk::ForceMode::Impulse); }, pushed},
        {"teleport", [](auto* o, auto*) { o->setLocalPosition({-100.f, 3.f, 0.f}); }, fellBack},
        {"kinematic flag", [](auto* o, auto* rb) { rb->isKinematic = true; o->setLocalPosition({-100.f, 3.f, 0.f}); }, nullptr},
        {"contact", [this](auto*, auto*) {
             sk::SceneObject* b = ball({-103.f, 0.5f, 0.f}, "Hitter");
             b->getComponent<sk::Rigidbody>()->velocity = {12.f, 0.f, 0.f};
         }, pushed},
    };
    for (const Case& k : cases) {
        sk::SceneObject* box = course::box(c.rt.scene(), "Crate", at, {1.f, 1.f, 1.f});
        auto* rb = box->addComponent<sk::Rigidbody>();
        step(150);
        ASSERT_FALSE(awake(c.physics(), box)) << k.what << ": a resting box sleeps";
        EXPECT_EQ(rb->velocity, glm::vec3(0.f)) << k.what;
        k.poke(box, rb);
        if (!k.woke) { // the kinematic case: frozen up there, then let go from rest
            step();
            rb->isKinematic = false;
            step(50);
            EXPECT_TRUE(fellBack(box)) << k.what << ": " << box->position().y;
        } else {
            step(50);
            EXPECT_TRUE(k.woke(box)) << k.what << " at " << box->position().x << ", " << box->position().y;
        }
        for (auto& r : c.rt.scene().roots())
            if (r->name == "Crate" || r->name == "Hitter") c.rt.scene().destroy(r.get());
        step();
    }
}

// Rays meet a sleeping body where it sleeps, where code moved it between two steps (at once,
// before the next step), and not once it is gone.
TEST_F(Physics, RaysMeetSleepingBodiesWhereTheyAre) {
    sk::SceneObject* box = course::box(c.rt.scene(), "Crate", {-100.f, 0.5f, 20.f}, {1.f, 1.f, 1.f});
    box->addComponent<sk::Rigidbody>();
    sk::SceneObject* other = course::box(c.rt.scene(), "Other", {-110.f, 0.5f, 20.f}, {1.f, 1.f, 1.f});
    other->addComponent<sk::Rigidbody>();
    step(150);
    ASSERT_FALSE(awake(c.physics(), box));
    ASSERT_FALSE(awake(c.physics(), other));
    auto down = [&](float x, float z) {
        sk::RaycastHit hit;
        return c.physics().raycast({x, 5.f, z}, {0.f, -1.f, 0.f}, 10.f, &hit) ? hit.object() : nullptr;
    };
    EXPECT_EQ(down(-100.f, 20.f), box);
    EXPECT_EQ(down(-110.f, 20.f), other);
    box->setLocalPosition({-100.f, 0.5f, 40.f}); // 20 m on, past a ground cell's edge
    EXPECT_EQ(down(-100.f, 40.f), box);
    EXPECT_NE(down(-100.f, 20.f), box);
    c.rt.scene().destroy(other); // at the end of the frame
    step(2);
    EXPECT_NE(down(-110.f, 20.f), other);
}

// A trigger moved onto a sleeping body still sees it enter, on both sides, and moved away again
// sees it leave.
TEST_F(Physics, ATriggerMovedOntoASleepingBodyReportsTheEnter) {
    sk::SceneObject* box = course::box(c.rt.scene(), "Crate", {course::kTriggerLane, 0.5f, 60.f}, {1.f, 1.f, 1.f});
    box->addComponent<sk::Rigidbody>();
    box->addComponent<Listener>(&journal, "crate");
    c.trigger->addComponent<Listener>(&journal, "zone");
    step(150);
    ASSERT_FALSE(awake(c.physics(), box));
    take();
    c.trigger->setLocalPosition({course::kTriggerLane, 1.5f, 60.f});
    step(2);
    EXPECT_EQ(take(), (Journal{"zone enter Crate", "crate enter Zone"}));
    step(150);
    ASSERT_FALSE(awake(c.physics(), box));
    take();
    c.trigger->setLocalPosition({course::kTriggerLane, 1.5f, 30.f});
    step(2);
    EXPECT_EQ(take(), (Journal{"zone exit Crate", "crate exit Zone"}));
}

// A sleeping box keeps touching the ground as far as the callbacks know: asleep it hears
// nothing more, and woken it does not land again; a second box dropped on it is one new contact.
TEST_F(Physics, ContactsOfSleepingBodiesLastWhileTheySleep) {
    sk::SceneObject* box = course::box(c.rt.scene(), "Crate", {-100.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});
    auto* rb = box->addComponent<sk::Rigidbody>();
    box->addComponent<Listener>(&journal, "crate");
    step(150);
    ASSERT_FALSE(awake(c.physics(), box));
    take();
    step(50);
    EXPECT_TRUE(take().empty()) << "asleep on the ground";
    rb->velocity = {3.f, 0.f, 0.f};
    step(20);
    EXPECT_TRUE(take().empty()) << "woken, still on the ground";
    step(150);
    ASSERT_FALSE(awake(c.physics(), box));
    sk::SceneObject* top = course::box(c.rt.scene(), "Top", box->position() + glm::vec3(0.f, 2.f, 0.f), {1.f, 1.f, 1.f});
    top->addComponent<sk::Rigidbody>();
    step(40);
    EXPECT_EQ(take(), (Journal{"crate hit Top Untagged"}));
}
