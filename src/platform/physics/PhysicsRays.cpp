#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <utility>
#include <vector>

// Ray casts: the grid of static colliders that short rays take their candidates from, the
// filter, the exact tests, and the nearest hit.

namespace sk {

using phys::BodyRec;
using phys::ColliderRec;

namespace {

// A layer outside 0..31 has no bit in the mask and passes under any mask; testing the range first
// also keeps the shift defined. With mask 5 (bits 0 and 2), layer 2 passes and layer 1 does not.
bool layerIn(const SceneObject& o, unsigned mask) {
    return o.layer < 0 || o.layer >= 32 || (mask & (1u << o.layer)) != 0;
}

// Climbs the parent chain, so the root itself counts as within its subtree. A null root contains
// nothing, which is how a ray without an ignored object keeps everything.
bool within(const SceneObject& o, const SceneObject* root) {
    if (!root) return false;
    for (const SceneObject* x = &o; x; x = x->parent())
        if (x == root) return true;
    return false;
}

} // namespace

// Solid standalone colliders in the static grid; rays never hit triggers.
void phys::gridPlace(PhysicsWorld::Impl& m, ColliderRec& c) {
    const btBroadphaseProxy* proxy = c.standalone ? c.standalone->getBroadphaseHandle() : nullptr;
    m.grid.place(c, c.col->isTrigger ? nullptr : proxy);
}

// --- queries -----------------------------------------------------------------------------------

namespace {

// Serves as the filter only: the exact tests in rayTest collect their hits in separate callbacks.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    const btCollisionObject* ignoreBody = nullptr;
    const SceneObject* ignore = nullptr;
    unsigned mask = kDefaultRaycastLayers;
    glm::vec3 origin{0.f};

    // Cheap rejections come first, the containsPoint tests later. For a body, layer and subtree
    // are judged by the body's own object, and an origin inside one part drops the whole body.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignoreBody) return false;
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        if (o->getUserIndex() == phys::kColliderOwner) {
            auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
            const SceneObject& so = c->col->object();
            if (!layerIn(so, mask) || within(so, ignore) || c->col->containsPoint(origin)) return false;
        } else if (o->getUserIndex() == phys::kBodyOwner) {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            const SceneObject& so = b->rb->object();
            if (!layerIn(so, mask) || within(so, ignore)) return false;
            for (const ColliderRec* p : b->parts)
                if (p->col->containsPoint(origin)) return false;
        }
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

} // namespace

namespace {

// Broadphase candidates along a ray that pass the filter.
struct Candidates : btBroadphaseRayCallback {
    // Clears the shared buffer, so results of an earlier ray must be used up before this is built.
    // The direction is made unit length, which makes distances along the ray world distances. From
    // (0,0,0) to (0,0,-10), the inverse z is -1, its sign flag is 1 and m_lambda_max is 10.
    Candidates(const btVector3& from, const btVector3& to, const RayCallback& f, std::vector<btCollisionObject*>& out)
        : filter(&f), found(out) {
        found.clear();
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (filter->needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    const RayCallback* filter;
    std::vector<btCollisionObject*>& found; // the world's buffer, reused ray after ray
};

// Exact ray against a box (Bullet's iterative ray test is unreliable on large boxes). Rays that
// start inside do not hit.
bool rayBox(const btVector3& from, const btVector3& to, const btBoxShape& box, const btTransform& pose, float& fraction,
            btVector3& normal) {
    // In the box's own frame the faces are axis-aligned, and fractions along the segment stay the
    // same as in the world.
    const btTransform inv = pose.inverse();
    const btVector3 a = inv(from), b = inv(to), d = b - a;
    const btVector3 h = box.getHalfExtentsWithMargin();
    float tmin = 0.f, tmax = 1.f;
    int axis = -1;
    float sign = 0.f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: no crossing to compute, so the ray either lies between
        // them or misses.
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        // The interval tmin..tmax is where the ray is inside all slabs so far. With half size 1, a
        // ray from x = -3 to x = 1 gives t0 = 0.5 and t1 = 1, so it enters at fraction 0.5 through
        // the face with normal -x.
        float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
        float s = -1.f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.f;
        }
        // Only an entry after the start sets the axis. A start inside or exactly on the entry face
        // leaves it at -1, which is reported as no hit.
        if (t0 > tmin) {
            tmin = t0;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false; // started inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = tmin;
    normal = pose.getBasis() * n;
    return true;
}

// Bodies first, then colliders, each in the order they were registered.
std::pair<int, std::uint64_t> registrationOrder(const btCollisionObject* o) {
    if (o->getUserIndex() == phys::kBodyOwner) return {0, static_cast<const BodyRec*>(o->getUserPointer())->id};
    if (o->getUserIndex() == phys::kColliderOwner) return {1, static_cast<const ColliderRec*>(o->getUserPointer())->id};
    return {2, 0};
}

// Candidates of a short ray: the static colliders of the grid cells it crosses and the large ones,
// and every body, each kept when the ray meets its broadphase bounds (as the trees would).
// False for a ray that crosses too many cells.
bool gridCandidates(PhysicsWorld::Impl& m, const btVector3& from, const btVector3& to, Candidates& out) {
    using StaticGrid = phys::CellGrid<ColliderRec>;
    // A ray that is no numbers is left to the trees.
    if (!StaticGrid::placeable(from.x(), to.x()) || !StaticGrid::placeable(from.z(), to.z())) return false;
    const int x0 = StaticGrid::cellOf(std::min(from.x(), to.x())), x1 = StaticGrid::cellOf(std::max(from.x(), to.x()));
    const int z0 = StaticGrid::cellOf(std::min(from.z(), to.z())), z1 = StaticGrid::cellOf(std::max(from.z(), to.z()));
    if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > StaticGrid::kMaxCellsPerRay) return false;
    const std::uint64_t stamp = ++m.rayCount;
    auto consider = [&](btCollisionObject* o) {
        btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
        if (!proxy) return;
        btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar tmin = 1.f;
        if (btRayAabb2(from, out.m_rayDirectionInverse, out.m_signs, bounds, tmin, 0.f, out.m_lambda_max))
            out.process(proxy);
    };
    auto considerCollider = [&](ColliderRec* c) {
        if (c->cells.rayStamp == stamp) return; // met in another cell already
        c->cells.rayStamp = stamp;
        consider(c->standalone.get());
    };
    auto considerSleeper = [&](BodyRec* b) {
        if (b->cells.rayStamp == stamp) return;
        b->cells.rayStamp = stamp;
        if (!b->alive.expired()) consider(b->body.get()); // the next step's sync drops a body gone
    };
    for (ColliderRec* c : m.grid.large) considerCollider(c);
    for (BodyRec* b : m.sleepers.large) considerSleeper(b);
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            if (auto it = m.grid.cells.find(StaticGrid::key(x, z)); it != m.grid.cells.end())
                for (ColliderRec* c : it->second) considerCollider(c);
            if (m.sleepers.cells.empty()) continue;
            if (auto it = m.sleepers.cells.find(StaticGrid::key(x, z)); it != m.sleepers.cells.end())
                for (BodyRec* b : it->second) considerSleeper(b);
        }
    // The bodies awake; the sleeping ones stand in the grid of sleepers.
    for (BodyRec* b : m.awake)
        if (b->inWorld) consider(b->body.get());
    return true;
}

} // namespace


bool PhysicsWorld::Impl::rayTest(const btVector3& from, const btVector3& to, phys::RayResult& out,
                                 const btCollisionObject* ignoreBody, const SceneObject* ignore, unsigned mask) {
    RayCallback filter(from, to);
    filter.ignoreBody = ignoreBody;
    filter.ignore = ignore;
    filter.mask = mask;
    filter.origin = bt::v(from);
    filter.m_collisionFilterGroup = phys::kBodies; // meets bodies, static solids and triggers (then skipped)
    filter.m_collisionFilterMask = phys::kBodies | phys::kStatic | phys::kTriggers;
    Candidates candidates(from, to, filter, rayCandidates);
    if (!gridCandidates(*this, from, to, candidates)) {
        // A long ray: both broadphase trees walked with our own stack, kept between rays (the
        // broadphase's own ray test builds a new one on the heap for every ray).
        struct Leaves : btDbvt::ICollide {
            explicit Leaves(Candidates& c) : candidates(&c) {}
            void Process(const btDbvtNode* leaf) override { candidates->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
            Candidates* candidates;
        } leaves(candidates);
        const btVector3 none(0, 0, 0);
        for (btDbvt& tree : broadphase.m_sets)
            tree.rayTestInternal(tree.m_root, from, to, candidates.m_rayDirectionInverse, candidates.m_signs,
                                 candidates.m_lambda_max, none, none, rayStack, leaves);
    }
    // The nearest hit wins; among hits at the very same distance, the first registered.
    std::sort(candidates.found.begin(), candidates.found.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return registrationOrder(a) < registrationOrder(b);
    });

    float best = 2.f;
    btVector3 bestNormal(0, 1, 0);
    const btCollisionObject* bestObject = nullptr;
    int bestChild = -1;
    auto test = [&](const btCollisionObject* o, const btCollisionShape* shape, const btTransform& pose, int child) {
        float f = 2.f;
        btVector3 n;
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!rayBox(from, to, *static_cast<const btBoxShape*>(shape), pose, f, n)) return;
        } else {
            // Bullet's own test, for the shapes other than boxes (most rays meet boxes only).
            const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
            btCollisionWorld::ClosestRayResultCallback one(from, to);
            btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, pose, one);
            if (!one.hasHit()) return;
            f = one.m_closestHitFraction;
            n = one.m_hitNormalWorld;
        }
        if (f < best) {
            best = f;
            bestNormal = n;
            bestObject = o;
            bestChild = child;
        }
    };
    for (const btCollisionObject* o : candidates.found) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (shape->isCompound()) {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                test(o, c->getChildShape(i), pose * c->getChildTransform(i), i);
        } else {
            test(o, shape, pose, -1);
        }
    }
    if (!bestObject) return false;
    out.fraction = best;
    out.point = bt::v(from.lerp(to, best));
    out.normal = glm::normalize(bt::v(bestNormal));
    out.collider = nullptr;
    out.body = nullptr;
    if (bestObject->getUserIndex() == phys::kColliderOwner) {
        out.collider = static_cast<ColliderRec*>(bestObject->getUserPointer());
    } else if (bestObject->getUserIndex() == phys::kBodyOwner) {
        out.body = static_cast<BodyRec*>(bestObject->getUserPointer());
        if (!out.body->parts.empty()) {
            const auto n = static_cast<int>(out.body->parts.size());
            out.collider = out.body->parts[static_cast<std::size_t>(bestChild >= 0 && bestChild < n ? bestChild : 0)];
        }
    }
    return true;
}

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float length, RaycastHit* hit,
                           const SceneObject* ignore, unsigned layerMask) {
    const float len = glm::length(direction);
    if (len < 1e-6f || !(length > 0.f)) return false;
    if (rayBatches_ == 0 || !batchSynced_) {
        syncForRays(); // what code moved since the last step
        batchSynced_ = rayBatches_ > 0;
    }
    const glm::vec3 dir = direction / len;
    phys::RayResult r;
    if (!impl_->rayTest(bt::v(origin), bt::v(origin + dir * length), r, nullptr, ignore, layerMask)) return false;
    if (hit) {
        hit->point = r.point;
        hit->normal = r.normal;
        hit->distance = r.fraction * length;
        hit->collider = r.collider ? r.collider->col : nullptr;
        hit->rigidbody = r.body ? r.body->rb : (r.collider && r.collider->owner ? r.collider->owner->rb : nullptr);
    }
    return true;
}

} // namespace sk
