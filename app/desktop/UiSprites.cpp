#include "UiSprites.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

namespace desktop {

namespace {

using glm::vec2;

// Shapes as signed distances (negative inside) in icon units: the icon's square spans -1..1
// on both axes, y pointing down.
float circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }
// The band is centred on radius r, so it reaches half the thickness to both sides: radius 0.84 and
// thickness 0.14 cover 0.77 to 0.91.
float ring(vec2 p, vec2 c, float r, float thickness) { return std::abs(glm::length(p - c) - r) - thickness * 0.5f; }
// The half extents include the rounding: the core shrinks by the radius and the final subtraction
// grows it back, so a larger radius never enlarges the box. Keep the radius within the smaller
// half extent.
float box(vec2 p, vec2 c, vec2 half, float radius = 0.f) {
    const vec2 q = glm::abs(p - c) - half + radius;
    // The first term measures outside the core, the second is the negative depth inside it; one of
    // them is zero at any point.
    return glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}
// A stroke from a to b with round ends.
float segment(vec2 p, vec2 a, vec2 b, float thickness) {
    const vec2 pa = p - a, ba = b - a;
    // The clamped projection picks the nearest point of the stroke, which makes the round ends.
    // The two end points must differ, or this divides zero by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - thickness * 0.5f;
}
// Takes the smallest distance to an edge and finds the side by counting crossings, so concave
// outlines work and the points may run either way round. Callers subtract a small constant from
// the result to grow the outline and round its corners.
float polygon(vec2 p, std::initializer_list<vec2> points) {
    const vec2* v = points.begin();
    const std::size_t n = points.size();
    // Distances stay squared until the return, which saves a root per edge. The sign starts
    // positive, meaning outside.
    float d = glm::dot(p - v[0], p - v[0]), s = 1.f;
    // j trails i and starts at the last point, so the outline closes without repeating its first
    // point.
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const vec2 e = v[j] - v[i], w = p - v[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // The sign flips for an edge that crosses the horizontal line through p on one particular
        // side; an odd number of flips means inside. The mixed >= and < in the tests above count a
        // vertex level with p once, not twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// An ellipse, near enough for an anti-aliased edge.
float ellipse(vec2 p, vec2 c, vec2 radii, float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    const vec2 q{cs * (p.x - c.x) + sn * (p.y - c.y), -sn * (p.x - c.x) + cs * (p.y - c.y)};
    // k is 1 on the edge, so k - 1 is a relative distance; scaling it by the smaller radius keeps
    // the value from overstating the true distance outside.
    const float k = glm::length(q / radii);
    return (k - 1.f) * std::min(radii.x, radii.y);
}
// With y pointing down, a positive angle turns the point clockwise on screen.
vec2 rotate(vec2 p, float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    return {cs * p.x - sn * p.y, sn * p.x + cs * p.y};
}
// The three set operations on distances: the minimum is the union, the maximum the intersection,
// and cutting b intersects with its negated distance, its outside. The results keep the right
// sign, though away from the edge they may be only bounds on the true distance.
float join(float a, float b) { return std::min(a, b); }
float cut(float a, float b) { return std::max(a, -b); }
float overlap(float a, float b) { return std::max(a, b); }

constexpr float kPi = 3.14159265f;

float lock(vec2 p) {
    // Shifting the sample point moves the drawing the other way: adding 0.04 to y raises the lock
    // by 0.04. Other icons centre themselves by the same trick.
    p.y += 0.04f;
    const float body = box(p, {0.f, 0.32f}, {0.66f, 0.5f}, 0.14f);
    // The second distance is negative above y = -0.28, so only the ring's upper half stays; the
    // legs carry it down into the body, whose top is at -0.18.
    const float arc = overlap(ring(p, {0.f, -0.28f}, 0.38f, 0.18f), p.y + 0.28f);
    const float legs = join(segment(p, {-0.38f, -0.28f}, {-0.38f, -0.1f}, 0.18f), segment(p, {0.38f, -0.28f}, {0.38f, -0.1f}, 0.18f));
    const float keyhole = join(circle(p, {0.f, 0.22f}, 0.13f), box(p, {0.f, 0.42f}, {0.055f, 0.16f}, 0.03f));
    return cut(join(body, join(arc, legs)), keyhole);
}

float arrowLeft(vec2 p) {
    p.x += 0.08f;
    return join(segment(p, {0.3f, -0.62f}, {-0.3f, 0.f}, 0.3f), segment(p, {-0.3f, 0.f}, {0.3f, 0.62f}, 0.3f));
}
float arrowRight(vec2 p) { return arrowLeft({-p.x, p.y}); }

float back(vec2 p) {
    const float head = join(segment(p, {-0.42f, 0.f}, {-0.06f, -0.36f}, 0.16f), segment(p, {-0.42f, 0.f}, {-0.06f, 0.36f}, 0.16f));
    return join(ring(p, {0.f, 0.f}, 0.84f, 0.14f), join(head, segment(p, {-0.42f, 0.f}, {0.42f, 0.f}, 0.16f)));
}

// A coin with a dollar sign stamped out of it.
float cash(vec2 p) {
    float coin = cut(circle(p, {0.f, 0.f}, 0.92f), ring(p, {0.f, 0.f}, 0.75f, 0.07f));
    const float w = 0.14f;
    // The S: an upper bowl open at its lower right, a lower bowl open at its upper left.
    const vec2 top{0.f, -0.18f}, bottom{0.f, 0.18f};
    // The removed quarter is where x > 0.02 and y > -0.28. The line for the lower bowl mirrors it
    // through the centre, removing x < -0.02 and y < 0.28, and the two bowls overlap around y = 0
    // to form the S.
    const float upper = cut(ring(p, top, 0.2f, w), overlap(top.x + 0.02f - p.x, top.y - 0.1f - p.y));
    const float lower = cut(ring(p, bottom, 0.2f, w), overlap(p.x - bottom.x + 0.02f, p.y - bottom.y - 0.1f));
    const float sign = join(join(upper, lower), segment(p, {0.f, -0.58f}, {0.f, 0.58f}, 0.1f));
    return cut(coin, sign);
}

float gear(vec2 p) {
    float d = circle(p, {0.f, 0.f}, 0.62f);
    // Turning the sample back by k times 45 degrees turns the tooth forward by as much. A tooth
    // spans y from -0.94 to -0.54 and so overlaps the body, whose radius is 0.62.
    for (int k = 0; k < 8; ++k) d = join(d, box(rotate(p, -static_cast<float>(k) * kPi / 4.f), {0.f, -0.74f}, {0.15f, 0.2f}, 0.05f));
    return cut(d, circle(p, {0.f, 0.f}, 0.26f));
}

float play(vec2 p) { return polygon(p, {{-0.4f, -0.66f}, {0.74f, 0.f}, {-0.4f, 0.66f}}) - 0.1f; }

// A hatchback from the side, facing right.
float car(vec2 p) {
    p.y += 0.02f;
    const vec2 rear{-0.52f, 0.32f}, front{0.52f, 0.32f};
    float d = join(box(p, {0.f, 0.12f}, {0.95f, 0.2f}, 0.12f),
                   polygon(p, {{-0.62f, 0.f}, {-0.38f, -0.4f}, {0.26f, -0.4f}, {0.6f, 0.f}}) - 0.06f);
    d = cut(d, join(polygon(p, {{-0.46f, -0.06f}, {-0.3f, -0.3f}, {-0.06f, -0.3f}, {-0.06f, -0.06f}}),
                    polygon(p, {{0.04f, -0.06f}, {0.04f, -0.3f}, {0.22f, -0.3f}, {0.42f, -0.06f}})));
    // The arches are cut before the wheels are added. With radii 0.28 and 0.2 this leaves a gap of
    // 0.08 around the wheels; cutting afterwards would remove the wheels as well.
    d = cut(d, join(circle(p, rear, 0.28f), circle(p, front, 0.28f)));
    const float wheels = join(circle(p, rear, 0.2f), circle(p, front, 0.2f));
    const float hubs = join(circle(p, rear, 0.07f), circle(p, front, 0.07f));
    return join(d, cut(wheels, hubs));
}

// A shopping trolley.
float cart(vec2 p) {
    float basket = polygon(p, {{-0.58f, -0.48f}, {0.84f, -0.48f}, {0.64f, 0.14f}, {-0.42f, 0.14f}}) - 0.04f;
    for (float x : {-0.22f, 0.1f, 0.42f}) basket = cut(basket, segment(p, {x, -0.34f}, {x - 0.02f, 0.01f}, 0.09f));
    const float frame = join(join(segment(p, {-0.96f, -0.72f}, {-0.7f, -0.72f}, 0.13f), segment(p, {-0.7f, -0.72f}, {-0.42f, 0.36f}, 0.13f)),
                             segment(p, {-0.42f, 0.36f}, {0.64f, 0.36f}, 0.13f));
    const float wheels = join(circle(p, {-0.3f, 0.64f}, 0.14f), circle(p, {0.52f, 0.64f}, 0.14f));
    return join(join(basket, frame), wheels);
}

// The power symbol.
float exitIcon(vec2 p) {
    p.y -= 0.06f;
    // The wedge opens upwards from just below the centre and leaves a gap in the ring for the
    // vertical stroke.
    const float arc = cut(ring(p, {0.f, 0.f}, 0.64f, 0.18f), polygon(p, {{0.f, 0.1f}, {-0.62f, -1.2f}, {0.62f, -1.2f}}));
    return join(arc, segment(p, {0.f, -0.92f}, {0.f, -0.18f}, 0.18f));
}

float calendar(vec2 p) {
    // The opening spans y from -0.16 to 0.68 in a body from -0.62 to 0.82, which leaves a thick
    // header above and thin rims elsewhere.
    float d = cut(box(p, {0.f, 0.1f}, {0.8f, 0.72f}, 0.14f), box(p, {0.f, 0.26f}, {0.66f, 0.42f}, 0.04f));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            d = join(d, box(p, {-0.4f + 0.4f * static_cast<float>(col), 0.06f + 0.38f * static_cast<float>(row)}, {0.12f, 0.11f}, 0.03f));
    return join(d, join(segment(p, {-0.4f, -0.88f}, {-0.4f, -0.52f}, 0.16f), segment(p, {0.4f, -0.88f}, {0.4f, -0.52f}, 0.16f)));
}

float star(vec2 p) {
    p.y -= 0.06f;
    vec2 v[10];
    for (int k = 0; k < 10; ++k) {
        // Starts straight up, since y points down, and steps 36 degrees, alternating the tips at
        // 0.92 with the notches at 0.4.
        const float a = -kPi / 2.f + static_cast<float>(k) * kPi / 5.f;
        const float r = k % 2 ? 0.4f : 0.92f;
        v[k] = {r * std::cos(a), r * std::sin(a)};
    }
    return polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}) - 0.03f;
}

// Two quavers joined by a beam.
float music(vec2 p) {
    const float heads = join(ellipse(p, {-0.46f, 0.52f}, {0.27f, 0.19f}, -0.4f), ellipse(p, {0.46f, 0.36f}, {0.27f, 0.19f}, -0.4f));
    const float stems = join(segment(p, {-0.23f, 0.46f}, {-0.23f, -0.5f}, 0.11f), segment(p, {0.69f, 0.3f}, {0.69f, -0.76f}, 0.11f));
    // The beam's ends match the outer edges of the stems: -0.23 - 0.055 = -0.285 and 0.69 + 0.055
    // = 0.745. Move them together.
    const float beam = polygon(p, {{-0.285f, -0.5f}, {0.745f, -0.8f}, {0.745f, -0.56f}, {-0.285f, -0.26f}});
    return join(heads, join(stems, beam));
}

float speaker(vec2 p) {
    p.x += 0.06f;
    float d = join(box(p, {-0.5f, 0.f}, {0.2f, 0.24f}, 0.04f), polygon(p, {{-0.36f, -0.24f}, {0.08f, -0.62f}, {0.08f, 0.62f}, {-0.36f, 0.24f}}) - 0.03f);
    // Keeps only the right-hand part of the rings as sound waves. It must reach beyond the outer
    // one, which ends at x = 0.08 + 0.76 = 0.84.
    const float wedge = polygon(p, {{0.08f, 0.f}, {1.3f, -1.2f}, {1.3f, 1.2f}});
    for (float r : {0.4f, 0.7f}) d = join(d, overlap(ring(p, {0.08f, 0.f}, r, 0.12f), wedge));
    return d;
}

float check(vec2 p) { return join(segment(p, {-0.66f, 0.04f}, {-0.22f, 0.48f}, 0.26f), segment(p, {-0.22f, 0.48f}, {0.7f, -0.48f}, 0.26f)); }

float closeIcon(vec2 p) {
    return join(segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.26f), segment(p, {0.6f, -0.6f}, {-0.6f, 0.6f}, 0.26f));
}

// A hand pointing up with its index finger, the other fingers folded.
float hand(vec2 p) {
    p.y -= 0.04f;
    const float finger = segment(p, {-0.2f, -0.84f}, {-0.2f, 0.1f}, 0.3f);
    float palm = box(p, {0.12f, 0.44f}, {0.46f, 0.4f}, 0.22f);
    for (float x : {0.09f, 0.32f, 0.53f}) palm = join(palm, segment(p, {x, -0.04f}, {x, 0.2f}, 0.24f - 0.02f * x));
    const float thumb = segment(p, {-0.28f, 0.5f}, {-0.64f, 0.16f}, 0.26f);
    float d = join(join(finger, palm), thumb);
    // Creases between the folded fingers and along the thumb.
    for (float x : {-0.03f, 0.205f, 0.425f}) d = cut(d, segment(p, {x, -0.08f}, {x, 0.2f}, 0.045f));
    return cut(d, segment(p, {-0.36f, 0.3f}, {-0.2f, 0.44f}, 0.045f));
}

float pause(vec2 p) { return join(box(p, {-0.3f, 0.f}, {0.16f, 0.7f}, 0.06f), box(p, {0.3f, 0.f}, {0.16f, 0.7f}, 0.06f)); }

// A circular arrow going round clockwise.
float reset(vec2 p) {
    // The wedge takes the upper right out of the ring; the arrowhead sits where the gap begins,
    // centred on the ring's radius of 0.62.
    const float arc = cut(ring(p, {0.f, 0.f}, 0.62f, 0.18f), polygon(p, {{0.f, 0.f}, {0.f, -1.3f}, {1.3f, -1.3f}, {1.3f, -0.45f}}));
    return join(arc, polygon(p, {{-0.06f, -0.98f}, {0.36f, -0.62f}, {-0.06f, -0.26f}}) - 0.02f);
}

float camera(vec2 p) {
    float d = join(box(p, {0.f, 0.14f}, {0.86f, 0.56f}, 0.14f), polygon(p, {{-0.38f, -0.36f}, {-0.24f, -0.62f}, {0.24f, -0.62f}, {0.38f, -0.36f}}) - 0.04f);
    d = cut(d, circle(p, {0.f, 0.16f}, 0.38f));
    return join(d, circle(p, {0.f, 0.16f}, 0.24f));
}

// An arrowhead pointing up: the car on the minimap.
float pointer(vec2 p) { return polygon(p, {{0.f, -0.95f}, {0.7f, 0.85f}, {0.f, 0.45f}, {-0.7f, 0.85f}}) - 0.03f; }

// A filled circle: the backing of round HUD pieces.
float disc(vec2 p) { return circle(p, {0.f, 0.f}, 0.98f); }

// A rev counter's dial: an arc from 120 degrees left of straight up, over the top, to 120
// degrees right, with a long tick at each of its seven equal steps (a thousand revs each for the
// cars' 7000 rpm, which the HUD numbers) and a short one halfway between.
float gauge(vec2 p) {
    // Angle from straight up, positive to the left (y points down in icon units).
    const float a = std::atan2(-p.x, -p.y);
    const float reach = 120.f * kPi / 180.f;
    float d = overlap(ring(p, {0.f, 0.f}, 0.9f, 0.07f), std::abs(a) - reach);
    constexpr int kHalfSteps = 14;
    for (int k = 0; k <= kHalfSteps; ++k) {
        const float t = reach - static_cast<float>(k) * 2.f * reach / static_cast<float>(kHalfSteps);
        const vec2 dir{-std::sin(t), -std::cos(t)};
        const float inner = (k % 2 == 0) ? 0.66f : 0.76f;
        d = join(d, segment(p, dir * inner, dir * 0.86f, 0.06f));
    }
    return d;
}

struct IconShape {
    std::string_view name;
    float (*shape)(vec2);
};
// The order here fixes an icon's cell in the atlas, and a new entry needs no other change: the
// constructor sizes the atlas from this table and spriteKind() searches it.
constexpr IconShape kIcons[] = {
    {"lock", lock},         {"arrow_left", arrowLeft}, {"arrow_right", arrowRight}, {"back", back},     {"cash", cash},
    {"gear", gear},         {"play", play},            {"car", car},                {"cart", cart},     {"exit", exitIcon},
    {"calendar", calendar}, {"star", star},            {"music", music},            {"speaker", speaker}, {"check", check},
    {"close", closeIcon},   {"hand", hand},            {"pause", pause},            {"reset", reset},   {"camera", camera},
    {"disc", disc},         {"gauge", gauge},          {"pointer", pointer},
};

constexpr int kColumns = 8;
// Icons keep this margin inside their cell, so the smaller mip levels do not bleed.
constexpr int kIconMargin = 8;

} // namespace

namespace {
// Made up, ours: nothing here exists on any store.
constexpr PromoGame kPromoGames[] = {
    {"rally", "Skidline Rally", 0xd9534f, 0x6e1f1c, 0xffd86b, "car"},
    {"harbor", "Harbor Drift", 0x1f7fb8, 0x0b3550, 0xbff1ea, "car"},
    {"dune", "Dune Jumper", 0xe0a040, 0x7a4a12, 0xfff1c9, "star"},
    {"tow", "Tow Truck Tycoon", 0x3cb371, 0x17502f, 0xf3f3f3, "cash"},
};
} // namespace

// For "promo/rally/title" the key is "rally" and the view "title"; "promo/rally" finds the same
// game with an empty view. The view points into the caller's characters, so it must not outlive
// them, and it is left untouched when null is returned.
const PromoGame* promoGame(std::string_view sprite, std::string_view* view) {
    constexpr std::string_view prefix = "promo/";
    if (sprite.substr(0, prefix.size()) != prefix) return nullptr;
    sprite.remove_prefix(prefix.size());
    const auto slash = sprite.find('/');
    const std::string_view key = sprite.substr(0, slash);
    for (const PromoGame& g : kPromoGames)
        if (g.key == key) {
            if (view) *view = slash == std::string_view::npos ? std::string_view{} : sprite.substr(slash + 1);
            return &g;
        }
    return nullptr;
}

// A promotion name with an unknown game falls through to Plain. Icon is returned for names in
// kIcons, the same table that fills the atlas's icon list, so SpriteAtlas::icon() finds those
// names.
SpriteKind spriteKind(std::string_view name) {
    if (name == "rounded") return SpriteKind::Rounded;
    if (promoGame(name)) return SpriteKind::Promo;
    if (name == "select") return SpriteKind::Select;
    if (name == "unselect") return SpriteKind::Unselect;
    for (const IconShape& icon : kIcons)
        if (icon.name == name) return SpriteKind::Icon;
    return SpriteKind::Plain;
}

SpriteAtlas::SpriteAtlas() {
    // The three extra cells are the rounded panel, the empty gap and the solid block. With 23
    // icons that makes 26 cells in 4 rows, so the atlas is 1024 x 512; the height is rounded up to
    // a power of two.
    const int cells = static_cast<int>(std::size(kIcons)) + 3;
    const int rows = (cells + kColumns - 1) / kColumns;
    width_ = kColumns * kCell;
    height_ = 1;
    while (height_ < rows * kCell) height_ *= 2;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    // Each cell is a shape's signed distance in texels at every texel centre.
    std::vector<std::pair<int, std::function<float(float, float)>>> jobs;
    int cell = 0;
    // (128 - 16) / 2 = 56, so an icon's -1..1 square fills texels 8 to 120 of its cell.
    const float half = static_cast<float>(kCell - 2 * kIconMargin) * 0.5f; // texels per icon unit
    for (const IconShape& icon : kIcons) {
        // Converts the texel to icon units and the distance back to texels, which the one-texel
        // soft edge relies on. Holding the entry by reference is fine because the table is static.
        jobs.emplace_back(cell, [&icon, half](float x, float y) {
            return icon.shape({(x - kCell * 0.5f) / half, (y - kCell * 0.5f) / half}) * half;
        });
        const float m = static_cast<float>(kIconMargin);
        // The coordinates leave out the margin, so a quad shows exactly the icon's square.
        icons_.push_back({icon.name, {cellU(cell, m), cellV(cell, m), cellU(cell, kCell - m), cellV(cell, kCell - m)}});
        ++cell;
    }
    // The solid block keeps an empty cell between it and the rounded panel, whose soft edge
    // reaches the rim of its cell.
    roundedCell_ = cell;
    solidCell_ = cell + 2;
    jobs.emplace_back(solidCell_, [](float, float) { return -1.f; });
    // 2 * 48 + 16 = 112 texels a side from an offset of 6, so the panel spans 6 to 118 on both
    // axes.
    const float side = 2.f * kRadius + kStraight;
    const float mid = kPad + side * 0.5f;
    jobs.emplace_back(roundedCell_, [side, mid](float x, float y) { return box({x, y}, {mid, mid}, {side * 0.5f, side * 0.5f}, kRadius); });

    // Bands of rows, so that the busiest shapes spread over the threads too.
    constexpr int kBand = 16;
    // Writes one band of one cell. Bands never share a texel, so threads may write pixels_ without
    // a lock.
    auto fill = [&](int cell, int band, const std::function<float(float, float)>& distance) {
        const int cx = (cell % kColumns) * kCell, cy = (cell / kColumns) * kCell;
        for (int y = band * kBand; y < (band + 1) * kBand; ++y)
            for (int x = 0; x < kCell; ++x) {
                // Distance in texels to coverage: a one-texel soft edge.
                const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                // Coverage is full from half a texel inside, one half on the edge itself and zero
                // from half a texel outside.
                const float a = std::clamp(0.5f - d, 0.f, 1.f);
                pixels_[static_cast<std::size_t>(cy + y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cx + x)] =
                    static_cast<unsigned char>(std::lround(a * 255.f));
            }
    };
    // The cells are apart, so they rasterise side by side: the window waits for them at start-up.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<std::size_t> next{0};
    // The band height must divide the cell size, or the last rows of a cell would stay empty.
    constexpr std::size_t kBands = kCell / kBand;
    auto work = [&] {
        // Each index is handed out once and names a job and a band: with 8 bands a job, k = 19 is
        // band 3 of job 2.
        for (std::size_t k; (k = next.fetch_add(1)) < jobs.size() * kBands;)
            fill(jobs[k / kBands].first, static_cast<int>(k % kBands), jobs[k / kBands].second);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    // The helpers use jobs, next and fill by reference, so they must end before this scope does
    // and before the pixels are read.
    for (std::thread& t : helpers) t.join();
}

// For cell 9, in column 1 and row 1, an offset of 8 texels gives u = 136 / 1024; cellV() gives v =
// 136 / 512. Row 0 of pixels_ is at v = 0.
float SpriteAtlas::cellU(int cell, float texel) const {
    return (static_cast<float>((cell % kColumns) * kCell) + texel) / static_cast<float>(width_);
}
float SpriteAtlas::cellV(int cell, float texel) const {
    return (static_cast<float>((cell / kColumns) * kCell) + texel) / static_cast<float>(height_);
}

// The pointer refers to an entry of this atlas's own list, so it must not outlive the atlas.
const SpriteUv* SpriteAtlas::icon(std::string_view name) const {
    for (const Named& n : icons_)
        if (n.name == name) return &n.uv;
    return nullptr;
}

// The middle of the block is 64 texels from its rim, so filtering around it still reads full
// coverage.
float SpriteAtlas::solidU() const { return cellU(solidCell_, kCell * 0.5f); }
float SpriteAtlas::solidV() const { return cellV(solidCell_, kCell * 0.5f); }
// Useful offsets are the panel's edges at 6 and 118 and the ends of its corners at 54 and 70.
float SpriteAtlas::roundedU(float texel) const { return cellU(roundedCell_, texel); }
float SpriteAtlas::roundedV(float texel) const { return cellV(roundedCell_, texel); }

} // namespace desktop
