/*
 * Turns collider fields into Bullet shapes, tests whether points lie inside them, and enters or
 * removes colliders in the physics world as they are enabled and disabled. Sizes are multiplied by
 * the object's world scale, so shapes and tests both work in world units. The shapes leave out
 * center, while containsPoint subtracts it before it calls containsScaled.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletIncludes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {
glm::vec3 absScale(const glm::vec3& s) { return glm::abs(s); }
float maxOf(const glm::vec3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }

// A triangle mesh shape that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The Bullet base keeps only a pointer to the triangles. It is built first, from mesh.get(),
    // and then the move gives them to mesh_, so they live as long as the shape.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

private:
    std::unique_ptr<btTriangleMesh> mesh_;
};
} // namespace

// Searches from the collider's own object upwards. A disabled body is passed over, so a collider
// can belong to an active one further up.
Rigidbody* Collider::attachedRigidbody() const {
    for (const SceneObject* o = objectPtr(); o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

const std::string& Collider::tag() const { return object().tag; }
const std::string& Collision::tag() const {
    // Gives the returned reference something lasting to point to when there is no object.
    static const std::string none;
    return gameObject ? gameObject->tag : none;
}

bool Collider::containsPoint(const glm::vec3& world) const {
    const SceneObject& o = object();
    const glm::vec3 scale = o.lossyScale();
    const glm::quat r = o.rotation();
    // Undoes position and rotation but not scale. With the object at (10,0,0), unrotated, scale 2
    // and center (1,0,0), the point (12,0,0) becomes (2,0,0) - (2,0,0), the middle of the shape.
    const glm::vec3 local = glm::inverse(r) * (world - o.position()) - center * scale;
    return containsScaled(local, scale);
}

void Collider::onEnable() { PhysicsWorld::of(runtime()).addCollider(*this); }
void Collider::onDisable() {
    // find may give null, and then there is nothing to remove.
    if (auto* w = PhysicsWorld::find(runtime())) w->removeCollider(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::createShape(const glm::vec3& scale) const {
    // Bullet takes half extents. The absolute value allows mirrored scales and the minimum gives a
    // flat box some thickness: size (2,0,4) at scale (1,1,-1) gives (1, 0.001, 2).
    const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(1e-3f));
    return std::make_unique<btBoxShape>(bt::v(half));
}
bool BoxCollider::containsScaled(const glm::vec3& p, const glm::vec3& scale) const {
    const glm::vec3 half = glm::abs(size * scale) * 0.5f;
    return std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z;
}

std::unique_ptr<btCollisionShape> SphereCollider::createShape(const glm::vec3& scale) const {
    // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1,-3,2) gives 1.5.
    return std::make_unique<btSphereShape>(std::max(radius * maxOf(scale), 1e-3f));
}
bool SphereCollider::containsScaled(const glm::vec3& p, const glm::vec3& scale) const {
    return glm::length(p) <= radius * maxOf(scale);
}

namespace {
// Radius and half length of the straight part of a capsule in world units.
void capsuleSize(const CapsuleCollider& c, const glm::vec3& scale, float& r, float& half) {
    const glm::vec3 s = absScale(scale);
    const int axis = std::clamp(c.direction, 0, 2);
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // The radius comes first because the caps are part of the height. Radius 0.5 and height 2
    // along y at scale (1,3,2) give r = 1 and half = 3 - 1 = 2. A height below the diameter leaves
    // half at 0, a sphere.
    r = std::max(c.radius * across, 1e-3f);
    half = std::max(c.height * along * 0.5f - r, 0.f);
}
} // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::createShape(const glm::vec3& scale) const {
    float r = 0, half = 0;
    capsuleSize(*this, scale, r, half);
    switch (std::clamp(direction, 0, 2)) {
    // Bullet's capsule height runs between the cap centres, so it is the straight part alone.
    case 0: return std::make_unique<btCapsuleShapeX>(r, half * 2.f);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, half * 2.f);
    default: return std::make_unique<btCapsuleShape>(r, half * 2.f);
    }
}
bool CapsuleCollider::containsScaled(const glm::vec3& p, const glm::vec3& scale) const {
    float r = 0, half = 0;
    capsuleSize(*this, scale, r, half);
    glm::vec3 q = p;
    const int axis = std::clamp(direction, 0, 2);
    // Keeps only the distance beyond the straight part, which leaves a plain sphere test. With
    // half = 2, a y of -2.5 becomes 0.5.
    q[axis] = std::max(std::abs(q[axis]) - half, 0.f);
    return glm::length(q) <= r;
}

void MeshCollider::setHeightGrid(int cols, int rows, float cell, const std::vector<float>& heights) {
    vertices.clear();
    triangles.clear();
    // The old mesh is already cleared, so bad arguments leave it empty; the negated test also
    // refuses a NaN cell.
    if (cols < 2 || rows < 2 || !(cell > 0.f)) return;
    // Three columns 2 apart start at -2 and run -2, 0, 2.
    const float x0 = -0.5f * cell * static_cast<float>(cols - 1);
    const float z0 = -0.5f * cell * static_cast<float>(rows - 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * cols + c);
            vertices.emplace_back(x0 + cell * static_cast<float>(c), i < heights.size() ? heights[i] : 0.f,
                                  z0 + cell * static_cast<float>(r));
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            const int a = r * cols + c, b = a + 1, d = a + cols, e = d + 1;
            // Both triangles are wound to face +Y on flat ground. With 3 columns the first cell
            // gives 0,3,1 and 1,3,4.
            triangles.insert(triangles.end(), {a, d, b, b, d, e});
        }
}

std::unique_ptr<btCollisionShape> MeshCollider::createShape(const glm::vec3& scale) const {
    auto mesh = std::make_unique<btTriangleMesh>();
    const int n = static_cast<int>(vertices.size());
    int added = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            Log::write("MeshCollider on " + object().path() + ": triangle index out of range, skipped");
            continue;
        }
        // The scale goes into the vertices themselves, so a later change of scale needs a new
        // shape.
        mesh->addTriangle(bt::v(vertices[static_cast<std::size_t>(a)] * scale),
                          bt::v(vertices[static_cast<std::size_t>(b)] * scale),
                          bt::v(vertices[static_cast<std::size_t>(c)] * scale));
        ++added;
    }
    // Without one valid triangle there is no shape, so callers must be ready for null.
    if (added == 0) return nullptr;
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

} // namespace sk
