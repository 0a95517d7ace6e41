// The challenge levels of the gameplay scene as a decent driver meets them: every course can be
// driven in its time at a modest pace, every checkpoint sits on open ground inside the map, the
// drift targets can be banked in the time left, the destructible sets hold their targets, the
// levels grow harder and better paid as they go, and nothing solid stands on a road or in the
// way of an event. Failures print the whole table of levels (or of what stands in the way).
#include "runner/AllTypes.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/checkpointhandler.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Render.h"
#include "play/DriftPointController.h"
#include "play/destructionobject.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr float kPace = 12.5f;         // m/s, 45 km/h: a modest average through the streets
constexpr float kStart = 8.f;          // s, the 7.75 s start sequence
constexpr float kDrivingShare = 0.75f; // a quarter of the time kept for turns and mistakes
constexpr float kSlidingShare = 0.25f; // share of the free time a decent driver spends sliding
// The positive points in a set must exceed 1.2 times the target: a target of 10 needs more than
// 12.
constexpr float kSpareDestruction = 1.2f;

// One measured figure of one level. Whether limit is a minimum or a maximum differs from check to
// check, so the check that adds the row decides ok itself.
struct Row {
    std::string kind;
    int level;
    std::string figure;
    float value, limit;
    bool ok;
};

// All rows as a table, the failing ones marked.
std::string table(const std::vector<Row>& rows) {
    std::string out = "\nkind         level  figure                     value     limit\n";
    char line[160];
    for (const Row& r : rows) {
        // snprintf cuts an overlong row at the end of the buffer instead of writing past it.
        std::snprintf(line, sizeof line, "%-12s %5d  %-24s %8.2f  %8.2f%s\n", r.kind.c_str(), r.level,
                      r.figure.c_str(), r.value, r.limit, r.ok ? "" : "   <-- FAILS");
        out += line;
    }
    return out;
}

// Takes one verdict over the complete list, so a failure prints the passing rows beside the
// failing ones. The table text is built when the expectation fails. An empty list passes, because
// all_of is true for no rows.
void expectAll(const std::vector<Row>& rows) {
    const bool ok = std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.ok; });
    EXPECT_TRUE(ok) << table(rows);
}

// One level of any kind, in the terms the checks use.
struct Level {
    std::string kind;
    int number; // from 1
    // Duration is in seconds. The unit of target follows the kind: checkpoints, drift points,
    // parking spots or destruction points.
    float duration, reward, target;
    int needed; // checkpoints to drive through (0: none)
    // Points into the loaded scene, so a Level is usable as long as that scene is.
    const checkpointhandler* course;
};

// Height is left out, so slopes do not lengthen a course: 3 m along x and 4 m along z count as 5
// m.
float horizontalDistance(const glm::vec3& a, const glm::vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

// Straight-line length of StartPos -> checkpoints[0] -> ... -> checkpoints[needed - 1].
float courseLength(const Level& l) {
    // Needs StartPos and the first needed checkpoints to exist, which add() has asserted for each
    // level. With needed at 0 the length is 0.
    glm::vec3 at = l.course->StartPos->position();
    float length = 0.f;
    for (int i = 0; i < l.needed; ++i) {
        const glm::vec3 next = l.course->checkpoints[i]->position();
        length += horizontalDistance(at, next);
        at = next;
    }
    return length;
}

class ContentLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rt_ = std::make_unique<sk::Runtime>(buildGameRegistry());
        loader_ = std::make_unique<sk::ContentLoader>(*rt_, SKIDLINE_ASSETS_DIR);
        addLevelValidator(*loader_);
        loader_->install();
        std::string error;
        loaded_ = rt_->loadSceneNow(2, &error);
        error_ = error;
    }
    static void TearDownTestSuite() {
        if (rt_) rt_->loadSceneNow([](sk::Scene&, std::string&) { return true; });
        loader_.reset();
        rt_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << error_;
        gm_ = rt_->scene().findComponent<GameManager>(true);
        ASSERT_NE(gm_, nullptr);
        ASSERT_NO_FATAL_FAILURE(collect());
    }

    // Gathers one kind of level. The entry types differ but share the names leveldata and
    // Checkpoints, so one template serves four lists, and fill supplies what is special to the
    // kind. The order of the entries becomes the level number, starting from 1.
    template <class Entry, class Fill>
    void add(const std::vector<Entry>& entries, const char* kind, Fill fill) {
        ASSERT_EQ(entries.size(), 5u) << kind;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            ASSERT_TRUE(e.leveldata) << kind << " " << i + 1;
            ASSERT_TRUE(e.Checkpoints) << kind << " " << i + 1;
            // The template keyword is required because the type of e depends on Entry; without it
            // the compiler would read the angle bracket as a comparison.
            const auto* course = e.Checkpoints->template getComponent<checkpointhandler>();
            ASSERT_NE(course, nullptr) << kind << " " << i + 1;
            ASSERT_TRUE(course->StartPos) << kind << " " << i + 1;
            for (const auto& c : course->checkpoints) ASSERT_TRUE(c) << kind << " " << i + 1;
            // Target and needed start at 0 and are set by fill on the next line. A kind that has
            // no course to drive leaves needed as it is.
            Level l{kind, int(i) + 1, e.leveldata->Duration, e.leveldata->Reward, 0.f, 0, course};
            fill(*e.leveldata, l);
            // Checked after fill has set the number: courseLength indexes the checkpoints up to
            // needed and would run past the end of a shorter list.
            ASSERT_LE(l.needed, int(course->checkpoints.size())) << kind << " " << i + 1;
            levels_.push_back(l);
        }
    }

    // The kinds are appended one after another, so neighbours in levels_ belong to the same kind
    // except where two blocks meet. The check on growing difficulty relies on this order.
    void collect() {
        add(gm_->_checkpointslevels, "checkpoint", [](const LevelCheckpoint& r, Level& l) {
            l.target = r.Totalcheckpoint;
            l.needed = int(r.Totalcheckpoint);
        });
        add(gm_->_driftlevels, "drift", [](const LevelDrifting& r, Level& l) {
            l.target = r.TotalDriftPoints;
            l.needed = int(r.Checkpoint);
        });
        // The parking record supplies no count here, so every spot on the course has to be visited
        // and their number is also the target.
        add(gm_->_parkinglevels, "parking", [](const LevelParking&, Level& l) {
            l.needed = int(l.course->checkpoints.size());
            l.target = float(l.needed);
        });
        // Needed stays 0 for destruction levels, and drivenLevels() leaves them out of the course
        // checks.
        add(gm_->_destructionlevels, "destruction",
            [](const DestructionCheckpoint& r, Level& l) { l.target = r.Obstacles; });
    }

    // The pointers lead into levels_ and hold as long as that list is not changed, which is the
    // case once SetUp has finished.
    std::vector<const Level*> drivenLevels() const {
        std::vector<const Level*> out;
        for (const Level& l : levels_)
            if (l.kind != "destruction") out.push_back(&l);
        return out;
    }

    // The lowest drift rate of the cars the player can drive.
    float slowestDriftIncrement() const {
        float rate = 1e9f;
        for (const auto& t : gm_->PlayerVehicles) {
            EXPECT_TRUE(t);
            if (!t) continue;
            // The drift rate sits on a component of the car, so each template is built for real.
            // The car lives for one turn of the loop, and EXPECT is used because ASSERT cannot
            // leave a function that returns a value.
            auto car = t->build();
            const auto* drift = car->getComponent<DriftPointController>();
            EXPECT_NE(drift, nullptr) << t->name;
            if (drift) rate = std::min(rate, drift->driftincrement);
        }
        return rate;
    }

    static std::unique_ptr<sk::Runtime> rt_;
    static std::unique_ptr<sk::ContentLoader> loader_;
    static bool loaded_;
    static std::string error_;
    GameManager* gm_ = nullptr;
    std::vector<Level> levels_;
};

std::unique_ptr<sk::Runtime> ContentLevels::rt_;
std::unique_ptr<sk::ContentLoader> ContentLevels::loader_;
bool ContentLevels::loaded_ = false;
std::string ContentLevels::error_;

TEST_F(ContentLevels, EveryCourseCanBeDrivenInItsTimeAtAModestPace) {
    std::vector<Row> rows;
    for (const Level* l : drivenLevels()) {
        // The pace the course asks for when a quarter of the time after the start is kept spare.
        const float pace = courseLength(*l) / (kDrivingShare * (l->duration - kStart));
        // The duration is compared as well because a level no longer than the start sequence would
        // give a negative pace, which would pass. A 60 s level has 0.75 * 52 = 39 s for driving,
        // enough for a course of 487.5 m.
        rows.push_back({l->kind, l->number, "needed pace m/s", pace, kPace, l->duration > kStart && pace <= kPace});
    }
    expectAll(rows);
}

TEST_F(ContentLevels, EveryCheckpointSitsOnOpenGroundInsideTheMap) {
    sk::SceneObject* env = rt_->scene().find("/Environment");
    sk::SceneObject* earth = rt_->scene().find("/Environment/Ground/Earth");
    ASSERT_NE(env, nullptr);
    ASSERT_NE(earth, nullptr);
    const auto* ground = earth->getComponent<sk::BoxCollider>();
    ASSERT_NE(ground, nullptr);
    const glm::vec3 g = earth->position();
    const glm::vec3 half = ground->size * 0.5f;
    // The ground is a box around its centre, so its surface lies half its height above its
    // position. The zone heights and the test points below are measured from this surface.
    const float groundTop = g.y + half.y;
    std::vector<sk::BoxCollider*> solids;
    env->getComponentsInChildren(solids, true);
    // Triggers do not stop a car. The ground is removed too, because a checkpoint whose own
    // position lies at or below the surface would otherwise count as blocked.
    std::erase_if(solids, [&](const sk::BoxCollider* c) { return c->isTrigger || c == ground; });
    // With no solid boxes left the test for blocked zones would pass without having compared
    // anything.
    ASSERT_FALSE(solids.empty());

    std::vector<Row> rows;
    for (const Level* l : drivenLevels()) {
        float worstEdge = 1e9f; // metres from the nearest map edge
        int onGround = 0, clear = 0;
        const int n = int(l->course->checkpoints.size());
        for (const auto& c : l->course->checkpoints) {
            const glm::vec3 p = c->position();
            // The distance to the nearer edge on each axis, negative outside the map. On ground
            // reaching 100 m from its centre, a checkpoint 97 m out has 3 m left and misses the 5
            // m limit.
            worstEdge = std::min({worstEdge, half.x - std::abs(p.x - g.x), half.z - std::abs(p.z - g.z)});
            // The zone reaches down to the road and up past the car's body.
            const auto* box = c->getComponent<sk::BoxCollider>();
            if (box && box->isTrigger) {
                const float bottom = p.y + box->center.y - box->size.y * 0.5f;
                const float top = p.y + box->center.y + box->size.y * 0.5f;
                // The bottom may lie from 1 m below to 0.25 m above the surface, and the top at
                // least 1 m above it. A zone 3 m high centred 1 m above the surface spans -0.5 to
                // 2.5 and fits.
                if (bottom <= groundTop + 0.25f && bottom >= groundTop - 1.f && top >= groundTop + 1.f) ++onGround;
            }
            // Tested at two heights, half a metre above the surface and at the checkpoint's own
            // position, so a low block under a raised checkpoint is found too.
            const glm::vec3 atCar{p.x, groundTop + 0.5f, p.z};
            const bool blocked = std::any_of(solids.begin(), solids.end(), [&](const sk::BoxCollider* s) {
                return s->containsPoint(atCar) || s->containsPoint(p);
            });
            if (!blocked) ++clear;
        }
        rows.push_back({l->kind, l->number, "min metres to map edge", worstEdge, 5.f, worstEdge >= 5.f});
        rows.push_back({l->kind, l->number, "zones on the ground", float(onGround), float(n), onGround == n});
        rows.push_back({l->kind, l->number, "zones clear of blocks", float(clear), float(n), clear == n});
    }
    expectAll(rows);
}

// A one-time area cutscene freezes the car for seconds: none may stand on the line a course is
// driven along (start, then each checkpoint in turn), where it would break an event's run.
TEST_F(ContentLevels, NoAreaCutsceneStandsOnACourse) {
    constexpr float kClearance = 20.f; // metres either side of the line
    std::vector<const sk::SceneObject*> cutscenes;
    for (const char* tag : {"AirPortCutscene", "OffRoadCutscene"})
        if (const sk::SceneObject* z = rt_->scene().findWithTag(tag)) cutscenes.push_back(z);
    ASSERT_EQ(cutscenes.size(), 2u);
    auto distanceToSegment = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        const glm::vec2 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
        return glm::length(p - (a + t * ab));
    };
    std::vector<Row> rows;
    for (const Level* l : drivenLevels()) {
        float nearest = 1e9f;
        glm::vec3 at = l->course->StartPos->position();
        for (int i = 0; i < l->needed; ++i) {
            const glm::vec3 next = l->course->checkpoints[i]->position();
            for (const sk::SceneObject* z : cutscenes) {
                const glm::vec3 p = z->position();
                nearest = std::min(nearest, distanceToSegment({p.x, p.z}, {at.x, at.z}, {next.x, next.z}));
            }
            at = next;
        }
        rows.push_back({l->kind, l->number, "metres to a cutscene zone", nearest, kClearance, nearest >= kClearance});
    }
    expectAll(rows);
}

TEST_F(ContentLevels, DriftTargetsCanBeBankedInTheTimeLeft) {
    const float increment = slowestDriftIncrement();
    ASSERT_GT(increment, 0.f);
    std::vector<Row> rows;
    for (const Level& l : levels_) {
        if (l.kind != "drift") continue;
        // The time left after the start sequence and the drive at the modest pace. For 90 s and a
        // 250 m course that is 90 - 8 - 20 = 62 s, of which a quarter, 15.5 s, is spent sliding.
        // At a rate of 10 this allows 155 points.
        const float free = l.duration - kStart - courseLength(l) / kPace;
        const float reachable = increment * kSlidingShare * free;
        rows.push_back({l.kind, l.number, "TotalDriftPoints", l.target, reachable, l.target <= reachable});
    }
    expectAll(rows);
}

TEST_F(ContentLevels, DestructionSetsHoldTheirTargetWithPointsToSpare) {
    std::vector<Row> rows;
    for (const Level& l : levels_) {
        if (l.kind != "destruction") continue;
        float plus = 0.f;
        int minus = 0;
        // Without a prefab or a place to put it, both sums stay 0 and both rows fail, so a missing
        // set shows up in the table instead of ending the test.
        if (l.course->DestPrefab && l.course->DestPos) {
            // The set has to stay in this variable while the raw pointers gathered from its
            // children are in use.
            auto set = l.course->DestPrefab->build();
            std::vector<destructionobject*> objects;
            set->getComponentsInChildren(objects, true);
            for (const auto* o : objects) {
                if (o->pointbox)
                    plus += o->points;
                else
                    ++minus;
            }
        }
        // A target of 0 gives a share of 0 rather than a division by zero, and the row fails on
        // the target anyway.
        const float share = l.target > 0.f ? plus / l.target : 0.f;
        rows.push_back({l.kind, l.number, "plus points / Obstacles", share, kSpareDestruction,
                        l.target > 0.f && share > kSpareDestruction});
        rows.push_back({l.kind, l.number, "minus objects", float(minus), 1.f, minus >= 1});
    }
    expectAll(rows);
}

TEST_F(ContentLevels, LevelsGrowHarderAndBetterPaid) {
    std::vector<Row> rows;
    for (std::size_t i = 1; i < levels_.size(); ++i) {
        const Level& prev = levels_[i - 1];
        const Level& l = levels_[i];
        if (l.kind != prev.kind) continue;
        // Targets are compared per second, so a longer level must ask for more. The small factor
        // below forgives rounding: 3 in 30 s and 4 in 40 s are the same rate but may differ in the
        // last digit as floats.
        const float rate = l.target / l.duration, prevRate = prev.target / prev.duration;
        rows.push_back({l.kind, l.number, "target per second", rate, prevRate, rate >= prevRate * (1.f - 1e-5f)});
        rows.push_back({l.kind, l.number, "reward", l.reward, prev.reward, l.reward >= prev.reward});
    }
    // Four kinds with five levels each have four neighbouring pairs, and each pair gives two rows,
    // 32 in total. A wrong number would mean that pairs were skipped.
    ASSERT_EQ(rows.size(), 4u * 4u * 2u);
    expectAll(rows);
}

// --- what stands in the way ---------------------------------------------------------------------

// A footprint on the ground: a convex outline in x and z, anticlockwise.
using Outline = std::vector<glm::vec2>;

Outline hull(std::vector<glm::vec2> p) {
    std::sort(p.begin(), p.end(), [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p.size() < 3) return p;
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    Outline h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0.f) --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0.f) --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

// Whether two convex outlines overlap (no edge of either separates them).
bool overlap(const Outline& a, const Outline& b) {
    for (const Outline* o : {&a, &b})
        for (std::size_t i = 0; i < o->size(); ++i) {
            const glm::vec2 e = (*o)[(i + 1) % o->size()] - (*o)[i];
            const glm::vec2 axis(-e.y, e.x);
            float aLo = 1e30f, aHi = -1e30f, bLo = 1e30f, bHi = -1e30f;
            for (glm::vec2 p : a) aLo = std::min(aLo, glm::dot(p, axis)), aHi = std::max(aHi, glm::dot(p, axis));
            for (glm::vec2 p : b) bLo = std::min(bLo, glm::dot(p, axis)), bHi = std::max(bHi, glm::dot(p, axis));
            if (aHi <= bLo || bHi <= aLo) return false;
        }
    return true;
}

// The ground under a box of `half` extents round `centre` in an object's frame, grown by `grow`.
Outline boxOutline(const sk::SceneObject& o, glm::vec3 centre, glm::vec3 half, float grow = 0.f) {
    const glm::mat4 m = o.worldMatrix();
    std::vector<glm::vec2> corners;
    for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f})
            for (float z : {-1.f, 1.f}) {
                const glm::vec3 w = glm::vec3(m * glm::vec4(centre + half * glm::vec3(x, y, z), 1.f));
                corners.emplace_back(w.x, w.z);
            }
    Outline h = hull(corners);
    if (grow <= 0.f) return h;
    std::vector<glm::vec2> grown;
    for (glm::vec2 p : h)
        for (float a = 0.f; a < 6.283f; a += 0.7854f) grown.push_back(p + grow * glm::vec2(std::cos(a), std::sin(a)));
    return hull(grown);
}

Outline disc(glm::vec2 c, float r) {
    Outline d;
    for (int k = 0; k < 16; ++k) {
        const float a = 6.2831853f * float(k) / 16.f;
        d.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return d;
}

// A straight way `width` wide from a to b.
Outline corridor(glm::vec3 a, glm::vec3 b, float width) {
    glm::vec2 p(a.x, a.z), q(b.x, b.z);
    const glm::vec2 d = glm::length(q - p) > 1e-3f ? glm::normalize(q - p) : glm::vec2(0.f, 1.f);
    const glm::vec2 side = glm::vec2(-d.y, d.x) * (width * 0.5f);
    return hull({p - side, p + side, q + side, q - side});
}

std::string pathOf(const sk::SceneObject& o) {
    return (o.parent() ? pathOf(*o.parent()) : std::string()) + "/" + o.name;
}

TEST_F(ContentLevels, NoSolidPropStandsOnARoadOrInAnEventsWay) {
    const sk::Scene& scene = rt_->scene();
    constexpr float kCarWay = 8.f;     // the width of way a car needs
    constexpr float kZoneMargin = 1.5f; // room round a zone to drive into it
    // What is meant to be driven at or over: the ground and the map's edge, the roundabout's
    // island, the off-road track's jump ramp and cones.
    const std::vector<std::string_view> meantToBeHit = {"/Environment/Ground/", "/Environment/City/Island",
                                                        "/Environment/Offroad/JumpRamp", "/Environment/Offroad/Cone"};

    struct Solid {
        std::string path;
        Outline ground;
    };
    std::vector<Solid> solids;
    struct Area {
        std::string what;
        Outline ground;
    };
    std::vector<Area> areas;
    for (const auto& root : scene.roots()) {
        std::vector<sk::Collider*> colliders;
        root->getComponentsInChildren(colliders, true);
        for (const sk::Collider* c : colliders) {
            const sk::SceneObject& o = c->object();
            const std::string path = pathOf(o);
            const glm::vec3 s = o.lossyScale();
            if (c->isTrigger) {
                // A place an event or a pickup asks the car to reach (not the sensors that only
                // work a lamp or a gate).
                if (o.getComponentByClass("GeneralScript")) continue;
                if (const auto* box = dynamic_cast<const sk::BoxCollider*>(c))
                    areas.push_back({"zone " + path, boxOutline(o, box->center, box->size * 0.5f, kZoneMargin)});
                continue;
            }
            if (std::any_of(meantToBeHit.begin(), meantToBeHit.end(), [&](std::string_view p) { return path.starts_with(p); }))
                continue;
            if (const auto* box = dynamic_cast<const sk::BoxCollider*>(c)) {
                solids.push_back({path, boxOutline(o, box->center, box->size * 0.5f)});
            } else if (const auto* cap = dynamic_cast<const sk::CapsuleCollider*>(c)) {
                const glm::vec3 at = glm::vec3(o.worldMatrix() * glm::vec4(cap->center, 1.f));
                solids.push_back({path, disc({at.x, at.z}, cap->radius * std::max({s.x, s.y, s.z}))});
            } else if (const auto* ball = dynamic_cast<const sk::SphereCollider*>(c)) {
                const glm::vec3 at = glm::vec3(o.worldMatrix() * glm::vec4(ball->center, 1.f));
                solids.push_back({path, disc({at.x, at.z}, ball->radius * std::max({s.x, s.y, s.z}))});
            }
        }
        // The carriageways: streets, highway, roads, the runway, the off-road track; the roundabout.
        std::vector<sk::MeshRenderer*> meshes;
        root->getComponentsInChildren(meshes, true);
        for (const sk::MeshRenderer* m : meshes) {
            const sk::SceneObject& o = m->object();
            if (m->texture == "road" || m->texture == "runway" || o.name == "OffroadTrack" || o.name == "Roundabout")
                areas.push_back({"road " + pathOf(o), m->mesh == sk::MeshKind::Cylinder
                                                          ? disc({o.position().x, o.position().z}, 0.5f * m->size.x * o.lossyScale().x)
                                                          : boxOutline(o, glm::vec3(0.f), m->size * 0.5f, 0.3f)});
        }
    }
    // The ways into events: straight ahead of every course's start, and for a destructible set
    // up to it and round it; the spawn street; every marker's run-up.
    for (const Level& l : levels_) {
        const sk::SceneObject& start = *l.course->StartPos;
        const std::string name = l.kind + " " + std::to_string(l.number);
        areas.push_back({"start of " + name, corridor(start.position(), start.position() + start.forward() * 30.f, kCarWay)});
        if (l.course->DestPos && l.course->DestPrefab) {
            const glm::vec3 dest = l.course->DestPos->position();
            areas.push_back({"way to the set of " + name, corridor(start.position(), dest, kCarWay)});
            auto set = l.course->DestPrefab->build();
            float reach = 0.f;
            for (const auto& piece : set->children()) reach = std::max(reach, glm::length(piece->localPosition()));
            areas.push_back({"set of " + name, disc({dest.x, dest.z}, reach + 4.f)});
        }
    }
    const sk::SceneObject* spawn = scene.find("/PlayerSpawnPos");
    ASSERT_NE(spawn, nullptr);
    areas.push_back({"spawn street", corridor(spawn->position(), spawn->position() + spawn->forward() * 350.f, kCarWay)});
    if (const sk::SceneObject* markers = scene.find("/World/Markers"))
        for (const auto& m : markers->children())
            areas.push_back({"run-up " + m->name, corridor(m->position(), m->position() + m->forward() * 40.f, kCarWay)});

    // Enough of each to mean something: the city's props, its streets, the events' zones.
    ASSERT_GT(solids.size(), 200u);
    ASSERT_GT(std::count_if(areas.begin(), areas.end(), [](const Area& a) { return a.what.starts_with("road "); }), 10);
    ASSERT_GT(std::count_if(areas.begin(), areas.end(), [](const Area& a) { return a.what.starts_with("zone "); }), 40);
    std::string inTheWay;
    for (const Solid& s : solids)
        for (const Area& a : areas)
            if (overlap(s.ground, a.ground)) inTheWay += "  " + s.path + "  on  " + a.what + "\n";
    EXPECT_TRUE(inTheWay.empty()) << solids.size() << " solids, " << areas.size() << " places kept clear; in the way:\n"
                                  << inTheWay;
}

} // namespace
