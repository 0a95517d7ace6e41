#pragma once
// Colliders: the shapes of scene objects for physics. A collider on an object that has a
// Rigidbody (on itself or a parent) is part of that body; any other collider is static and
// follows its object's transform. Trigger colliders report overlaps instead of colliding.
// A disabled collider, or one whose object is inactive, takes no part in physics at all.
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;

namespace sk {

class Rigidbody;
class SceneObject;

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.f}; // shape centre in the object's local frame
    float friction = 0.6f;
    float bounciness = 0.f;

    // The Rigidbody this collider belongs to (on its object or a parent), if any.
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;

    // The shape, scaled by the object's world scale, centred at its own origin.
    virtual std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) const = 0;
    // Whether a point (in the collider's rotated frame relative to the object origin, in world
    // units) lies inside the shape. Rays cast from inside a collider do not hit it.
    virtual bool containsScaled(const glm::vec3& point, const glm::vec3& scale) const = 0;
    bool containsPoint(const glm::vec3& world) const;
    // Static-only shapes (triangle meshes) never join a moving body.
    virtual bool staticOnly() const { return false; }

    void onEnable() override;
    void onDisable() override;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};
    std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) const override;
    bool containsScaled(const glm::vec3& p, const glm::vec3& scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) const override;
    bool containsScaled(const glm::vec3& p, const glm::vec3& scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included
    int direction = 1;   // axis: 0 x, 1 y, 2 z
    std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) const override;
    bool containsScaled(const glm::vec3& p, const glm::vec3& scale) const override;
};

// A static triangle mesh (terrain, roads, ramps). Triangles are index triples into vertices.
class MeshCollider : public Collider {
public:
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;

    // Fills the mesh with a height grid of cols x rows points, `cell` metres apart, centred on
    // the object; heights are row-major (rows along +Z). Missing heights read as 0.
    void setHeightGrid(int cols, int rows, float cell, const std::vector<float>& heights);

    std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) const override;
    bool containsScaled(const glm::vec3&, const glm::vec3&) const override { return false; }
    bool staticOnly() const override { return true; }
};

// One contact that began this physics step, as seen from one side.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's body, if any
    SceneObject* gameObject = nullptr;// the other collider's object
    glm::vec3 point{0.f};             // a contact point in world space
    glm::vec3 normal{0.f, 1.f, 0.f};  // pointing from the other collider towards this one
    glm::vec3 relativeVelocity{0.f};  // this side's velocity minus the other's, before the step
    const std::string& tag() const;
};

} // namespace sk
