// The player cars' bodies as content: every drawn outline is a shape (no edge crosses another,
// so it can be filled), and each body's wheel arches leave its tyres room to turn and bounce;
// the materials content names come out in their own colours.
#include "player_car_course.h"

#include "platform/render/Render.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Outline = std::vector<glm::vec2>; // z, y

float cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool edgesCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0.f && d2 < 0.f) || (d1 < 0.f && d2 > 0.f)) && ((d3 > 0.f && d4 < 0.f) || (d3 < 0.f && d4 > 0.f));
}

// The first two edges that cross, as "i/j", or empty.
std::string crossing(const Outline& p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours round the end
            if (edgesCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return std::to_string(i) + "/" + std::to_string(j);
        }
    return {};
}

float distanceToEdge(glm::vec2 q, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = glm::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.f, 1.f);
    return glm::length(q - (a + t * ab));
}

bool inside(const Outline& p, glm::vec2 q) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
}

// A Profile's outline in metres of its parent's frame (z, y).
Outline metres(const sk::MeshRenderer& r) {
    Outline out;
    const glm::vec3 at = r.object().localPosition();
    for (std::size_t k = 0; k + 1 < r.outline.size(); k += 2)
        out.push_back({at.z + r.outline[k] * r.size.z, at.y + r.outline[k + 1] * r.size.y});
    return out;
}

TEST(CarBodies, OutlinesAreShapesAndTheArchesClearTheTyres) {
    // Wheels at z +-1.3 with a 0.36 m radius on their hubs 0.36 m up; the springs and the
    // body's lean move them a few centimetres against the arches.
    const float wheelRadius = 0.36f, room = 0.03f;
    for (int i = 0; i < carcourse::kCars; ++i) {
        SCOPED_TRACE(testing::Message() << "PlayerCar" << i);
        carcourse::CarOnCourse c(i);
        ASSERT_TRUE(c.car) << c.error;
        std::vector<sk::MeshRenderer*> renderers;
        c.car->getComponentsInChildren(renderers, true);
        int profiles = 0;
        for (const sk::MeshRenderer* r : renderers) {
            if (r->mesh != sk::MeshKind::Profile) continue;
            ++profiles;
            const std::string& name = r->object().name;
            ASSERT_GE(r->outline.size(), 6u) << name;
            ASSERT_EQ(r->outline.size() % 2, 0u) << name;
            for (float v : r->outline) EXPECT_LE(std::abs(v), 0.5f) << name << ": outside its unit square";
            EXPECT_EQ(crossing(metres(*r)), "") << name << ": edges that cross";
        }
        EXPECT_GE(profiles, 3) << "the body, the glass and its frame";
        const sk::SceneObject* body = c.car->find("Bodywork/Body");
        ASSERT_TRUE(body);
        const Outline side = metres(*body->getComponent<sk::MeshRenderer>());
        for (float z : {1.3f, -1.3f}) {
            const glm::vec2 hub{z, 0.36f};
            EXPECT_FALSE(inside(side, hub)) << "the wheel at z " << z << " is in the body";
            float nearest = 1e9f;
            for (std::size_t k = 0; k < side.size(); ++k) nearest = std::min(nearest, distanceToEdge(hub, side[k], side[(k + 1) % side.size()]));
            EXPECT_GT(nearest, wheelRadius + room) << "the arch at z " << z << " grazes the tyre";
        }
    }
}

// The brake-light strip's material is named by the car's root, which loads before the strip
// itself: the material still comes out in the strip's own colour, not the default white.
TEST(CarBodies, AMaterialNamedWhileLoadingTakesItsRenderersColour) {
    carcourse::CarOnCourse c(0);
    ASSERT_TRUE(c.car) << c.error;
    const sk::SceneObject* strip = c.car->find("Bodywork/BrakeLights");
    ASSERT_TRUE(strip);
    const auto* r = strip->getComponent<sk::MeshRenderer>();
    ASSERT_TRUE(r && r->material);
    EXPECT_EQ(r->material->color, r->color);
    EXPECT_LT(r->color.g, 0.1f) << "a dark red strip";
}

} // namespace
