// One physics step of the test course with one driving car and 300 static boxes, through the
// engine (scene sync, vehicle, contacts) and in a bare Bullet world with the same bodies.
#include "../tests/platform/physics_course.h"

#include "platform/physics/BulletIncludes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBoxes = 300;

// Rows of 30 along x, 10 apart, each new row 10 further along z: box 0 sits at (-150, 0.5, 200)
// and box 299 at (140, 0.5, 290).
glm::vec3 boxAt(int i) { return {-150.f + 10.f * static_cast<float>(i % 30), 0.5f, 200.f + 10.f * static_cast<float>(i / 30)}; }

void BM_CourseStep(benchmark::State& state) {
    course::Course c;
    for (int i = 0; i < kBoxes; ++i) course::box(c.rt.scene(), "Crate", boxAt(i), {1.f, 1.f, 1.f});
    c.hold(0.6f, 0.6f); // circles near the start
    c.run(3.f);
    sk::PhysicsWorld& world = c.physics();
    // The timed loop calls fixedStep directly instead of running whole frames, so the inputs are
    // written to the controller before each step.
    for (auto _ : state) {
        c.ctl->gasInput = 0.6f;
        c.ctl->steerInput = 0.6f;
        world.fixedStep(0.02f);
    }
    benchmark::DoNotOptimize(c.car->position());
}
BENCHMARK(BM_CourseStep);

// The same bodies straight in Bullet.
void BM_BareBulletStep(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet keeps only raw pointers to shapes, bodies and meshes, so these vectors own them until
    // the function ends; unique_ptr keeps each address fixed while a vector grows.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> statics; // static rigid bodies: the stock wheel rays need them
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    // Mass 0 makes the body static. The transform is set before addRigidBody because the
    // broadphase takes the body's bounds when it is added. A trigger still generates contacts but
    // pushes nothing.
    auto addStatic = [&](btCollisionShape* shape, const btVector3& at, bool trigger = false) {
        auto o = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape));
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addRigidBody(o.get());
        statics.push_back(std::move(o));
    };
    // Ground grid and ramp.
    {
        sk::MeshCollider grid;
        grid.setHeightGrid(13, 81, 50.f, {});
        auto mesh = std::make_unique<btTriangleMesh>();
        // Each three indices make one triangle; testing t + 2 also copes with an empty list, where
        // size() - 2 would wrap. The corners are copied, so grid may go at the end of this block.
        for (std::size_t t = 0; t + 2 < grid.triangles.size(); t += 3)
            mesh->addTriangle(sk::bt::v(grid.vertices[static_cast<std::size_t>(grid.triangles[t])]),
                              sk::bt::v(grid.vertices[static_cast<std::size_t>(grid.triangles[t + 1])]),
                              sk::bt::v(grid.vertices[static_cast<std::size_t>(grid.triangles[t + 2])]));
        shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
        meshes.push_back(std::move(mesh));
        addStatic(shapes.back().get(), btVector3(0, 0, 1900));
        auto ramp = std::make_unique<btTriangleMesh>();
        const float L = course::kRampLength, H = course::kRampHeight;
        ramp->addTriangle({-4, 0, 0}, {-4, H, L}, {4, 0, 0});
        ramp->addTriangle({4, 0, 0}, {-4, H, L}, {4, H, L});
        shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(ramp.get(), true));
        meshes.push_back(std::move(ramp));
        addStatic(shapes.back().get(), btVector3(course::kRampLane, 0, course::kRampStart));
    }
    // btBoxShape takes half extents: this wall is 12 wide, 3 high and 1 thick, and its centre at y
    // 1.5 puts its foot at 0.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(6, 1.5f, 0.5f)));
    addStatic(shapes.back().get(), btVector3(course::kWallLane, 1.5f, 40));
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(4, 1.5f, 2)));
    addStatic(shapes.back().get(), btVector3(course::kTriggerLane, 1.5f, 30), true);
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(3, 0.25f, 3)));
    addStatic(shapes.back().get(), btVector3(course::kPadLane, 0.25f, 20));
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    for (int i = 0; i < kBoxes; ++i) addStatic(shapes.back().get(), sk::bt::v(boxAt(i)));

    // The car: a chassis box lowered to its centre of mass, four ray-cast wheels.
    btCompoundShape chassisShape;
    btBoxShape chassisBox(btVector3(0.9f, 0.35f, 2.1f));
    // Raising the box by its own half height puts the body's origin, its centre of mass, at the
    // box's underside: with the body at y 0.5 the box spans 0.5 to 1.2. The child must be in place
    // before the inertia is calculated from the compound.
    chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.35f, 0)), &chassisBox);
    btVector3 inertia;
    chassisShape.calculateLocalInertia(1200, inertia);
    btRigidBody chassis(btRigidBody::btRigidBodyConstructionInfo(1200, nullptr, &chassisShape, inertia));
    chassis.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)));
    // A sleeping chassis would make steps cheaper, so it is kept awake throughout.
    chassis.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle car(tuning, &chassis, &raycaster);
    car.setCoordinateSystem(0, 1, 2);
    // Wheels 0 and 1 are the front pair at z 1.3, 2 and 3 the rear pair; drive relies on this
    // order to steer the front and power the rear.
    for (int i = 0; i < 4; ++i)
        car.addWheel(btVector3(i % 2 ? 0.8f : -0.8f, 0.17f, i < 2 ? 1.3f : -1.3f), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f,
                     0.36f, tuning, i < 2);
    // As an action, the vehicle is updated inside stepSimulation, wheel rays included.
    world.addAction(&car);
    auto drive = [&] {
        car.applyEngineForce(2000, 2);
        car.applyEngineForce(2000, 3);
        car.setSteeringValue(0.3f, 0);
        car.setSteeringValue(0.3f, 1);
    };
    // 150 steps of 0.02 are 3 seconds of driving before timing starts. With 0 as the substep
    // limit, each call makes exactly one step of the length given.
    for (int i = 0; i < 150; ++i) {
        drive();
        world.stepSimulation(0.02f, 0, 0.02f);
    }
    for (auto _ : state) {
        drive();
        world.stepSimulation(0.02f, 0, 0.02f);
    }
    benchmark::DoNotOptimize(chassis.getWorldTransform());
    // The car, chassis and static bodies are destroyed before the world, which was declared
    // earlier, so they are taken out first to leave it no dangling pointers.
    world.removeAction(&car);
    world.removeRigidBody(&chassis);
    for (auto& o : statics) world.removeRigidBody(o.get());
}
BENCHMARK(BM_BareBulletStep);

} // namespace
