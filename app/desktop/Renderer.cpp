#include "Renderer.h"

#include "GlUtil.h"

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace desktop {

namespace {

const char* kWorldVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uExtent;
uniform float uDepthBias;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vLocal = aPos * uExtent;
    vLocalNormal = aNormal;
    gl_Position = uViewProj * w;
    // Flat slabs lying in one plane: the upper layers win the depth test.
    gl_Position.z -= uDepthBias * gl_Position.w;
}
)";

// Textures are worked out from the surface's own metric coordinates, so they tile per metre
// whatever the object's size: no image files, no stretching.
// Compiled once per texture (TEX is defined in front), so that each surface runs only its own
// texture's code: a software renderer pays for every branch of a shader, taken or not.
const char* kWorldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uOffset;
uniform vec3 uExtent;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
float vnoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}

// How much of this pixel the band a < x < b covers, smoothed over the pixel's footprint so
// that thin markings neither shimmer nor break up in the distance (they fade instead).
float band(float x, float a, float b) {
    float w = max(fwidth(x), 1e-4);
    return clamp(min(x - a, b - x) / w + 0.5, 0.0, 1.0) * clamp((b - a) / w, 0.0, 1.0);
}
// Fine detail of `cells` per metre fades out once a pixel spans more than a cell.
float detail(vec2 uv, float cells) { return clamp(1.5 - length(fwidth(uv)) * cells, 0.0, 1.0); }
// Distance from the nearest dash centre, dashes every `period` metres.
float dashes(float along, float period) { return abs(along - period * floor(along / period + 0.5)); }

vec3 asphalt(vec3 base, vec2 uv) {
    float a = (hash(floor(uv * 30.0)) - 0.5) * 0.12 * detail(uv, 30.0) + vnoise(uv * 0.4) * 0.12;
    return base * (0.94 + a);
}

// What the emission lights, in what colour: the whole surface in its own hue, unless the texture
// says otherwise (window panes).
vec3 glowTint;

vec3 surface(vec3 base) {
    vec3 n = abs(vLocalNormal);
    vec2 uv; vec2 size;
    bool top = n.y >= n.x && n.y >= n.z;
    if (top) { uv = vLocal.xz; size = uExtent.xz; }
    else if (n.x >= n.z) { uv = vLocal.zy; size = uExtent.zy; }
    else { uv = vLocal.xy; size = uExtent.xy; }
    vec2 metres = uv; // before any scrolling
    uv += uOffset * 4.0;
    // Long flat things (roads, runways, tracks) run along their longer side.
    bool lengthwise = size.x <= size.y;
    float across = lengthwise ? metres.x : metres.y;
    float along = lengthwise ? uv.y : uv.x;
    float halfWidth = 0.5 * min(size.x, size.y);
    float halfLength = 0.5 * max(size.x, size.y);
    // A software renderer builds (and compiles) a triangle set-up for each set of shader inputs
    // it meets, at several milliseconds each: the plain surface reads the same inputs as the
    // textured ones, under a test that never holds (extents are never negative).
    if (TEX == 0 && uExtent.x < 0.0) return vLocal + vLocalNormal;
    if (TEX == 1) { // checker, 2 m squares
        float c = mod(floor(uv.x * 0.5) + floor(uv.y * 0.5), 2.0);
        return base * mix(1.0, 0.6, c);
    }
    if (TEX == 2) { // grass
        float g = vnoise(uv * 0.05) * 0.35 + vnoise(uv * 0.35) * 0.3 + vnoise(uv * 3.0) * 0.2 * detail(uv, 3.0)
                + vnoise(uv * 11.0) * 0.2 * detail(uv, 11.0);
        return base * (0.7 + 0.5 * g);
    }
    if (TEX == 3) return asphalt(base, uv);
    if (TEX == 4) { // road: white edge lines, dashed yellow centre line (3 m dashes every 6 m)
        vec3 col = asphalt(base, uv);
        if (!top) return col;
        float edge = band(halfWidth - abs(across), 0.35, 0.6);
        float centre = band(abs(across), -1.0, 0.12) * band(dashes(along, 6.0), -1.0, 1.5);
        col = mix(col, vec3(0.9), edge);
        return mix(col, vec3(0.95, 0.8, 0.2), centre);
    }
    if (TEX == 5) { // stripes, for barriers and ramps
        return mix(base, vec3(0.95), step(0.5, fract((uv.x + uv.y) * 0.5)));
    }
    if (TEX == 6) { // runway: edge lines and threshold bars at both ends
        vec3 col = asphalt(base, uv);
        if (!top) return col;
        float edge = band(halfWidth - abs(across), 1.0, 1.9);
        float fromEnd = halfLength - abs(along);
        float keys = band(fromEnd, 6.0, 36.0) * band(mod(abs(across) - 3.0, 3.6), 0.0, 1.8)
                   * band(abs(across), 3.0, halfWidth - 3.0);
        float bar = band(fromEnd, 48.0, 52.0) * band(abs(across), -1.0, halfWidth - 3.0);
        return mix(col, vec3(0.93), max(edge, max(keys, bar)));
    }
    if (TEX == 7) { // dirt: lumpy earth, pebbles, and tyre ruts along narrow tracks
        float d = vnoise(uv * 0.08) * 0.3 + vnoise(uv * 0.7) * 0.25 + vnoise(uv * 4.0) * 0.15 * detail(uv, 4.0);
        float pebble = smoothstep(0.7, 0.8, vnoise(uv * 5.0)) * detail(uv, 5.0);
        vec3 col = base * (0.72 + 0.5 * d) * (1.0 - 0.25 * pebble);
        if (top && halfLength > 3.0 * halfWidth) {
            float rut = band(abs(abs(across) - 1.0), -1.0, 0.35) * (0.6 + 0.4 * vnoise(vec2(along * 0.3, across)));
            col *= 1.0 - 0.28 * rut;
        }
        return col;
    }
    if (TEX == 8) { // windows: a grid of panes on the walls, floors 3.5 m, bays 4 m; a plain roof
        if (top) {
            glowTint = vec3(0.0);
            return base * (0.82 + 0.1 * vnoise(uv * 0.5));
        }
        float height = metres.y + 0.5 * size.y;
        float u = metres.x + 0.5 * size.x - 0.5 * mod(size.x, 4.0);
        float pane = band(mod(height, 3.5), 1.0, 2.7) * band(mod(u, 4.0), 0.8, 3.2)
                   * band(height, 0.9, size.y - 0.8) * band(u, 0.0, size.x - mod(size.x, 4.0));
        float h = hash(floor(vec2(u / 4.0, height / 3.5)));
        vec3 glass = mix(vec3(0.16, 0.22, 0.3), vec3(0.42, 0.52, 0.62), h);
        // At night the emission lights about two rooms in three, each a little warmer or paler.
        glowTint = pane * step(0.34, fract(h * 7.31)) * mix(vec3(1.0, 0.78, 0.45), vec3(1.0, 0.9, 0.7), fract(h * 3.7));
        return mix(base, glass, pane);
    }
    return base;
}

void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    glowTint = uColor.rgb / max(max(uColor.r, uColor.g), max(uColor.b, 0.001));
    vec3 col = surface(uColor.rgb) * (ambient + uLightColor * diffuse) + uEmission * glowTint;
    if (uFog != 0) {
        float d = length(vWorld - uCameraPos);
        col = mix(col, uFogColor, clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0));
    }
    fragColor = vec4(col, uColor.a);
}
)";

// The direction from the camera through a point of the far plane, kept homogeneous
// (p.xyz - camera * p.w has the direction of p.xyz / p.w - camera), is linear across the
// screen: worked out at the corners and interpolated, it leaves each pixel a normalisation.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
    vec4 p = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vDir = (p.xyz - uCameraPos * p.w) * sign(p.w);
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float t = clamp(vDir.y * inversesqrt(dot(vDir, vDir)) * 3.0, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uSky, sqrt(t)), 1.0);
}
)";

struct Vertex {
    glm::vec3 pos, normal;
};
struct MeshData {
    std::vector<Vertex> v;
    std::vector<unsigned> i;
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        const auto base = static_cast<unsigned>(v.size());
        v.insert(v.end(), {{a, n}, {b, n}, {c, n}, {d, n}});
        i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 n) {
        const auto base = static_cast<unsigned>(v.size());
        v.insert(v.end(), {{a, n}, {b, n}, {c, n}});
        i.insert(i.end(), {base, base + 1, base + 2});
    }
};

// All meshes fit the unit cube centred on the origin; `size` and the object's scale stretch it.
MeshData boxMesh() {
    MeshData m;
    const float h = 0.5f;
    m.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    m.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    m.quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    m.quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    m.quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    m.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return m;
}

MeshData planeMesh() {
    MeshData m;
    m.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return m;
}

// A wedge rising along +Z: flat at the -Z end, full height at the +Z end.
MeshData rampMesh() {
    MeshData m;
    const float h = 0.5f;
    const glm::vec3 slope = glm::normalize(glm::vec3(0, 1, -1));
    m.quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope);
    m.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    m.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    m.tri({h, -h, -h}, {h, -h, h}, {h, h, h}, {1, 0, 0});
    m.tri({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-1, 0, 0});
    return m;
}

// A convex side profile (points (z, y) anticlockwise seen from +x, in the unit square) drawn
// as a solid across x, its half-width shrinking from 0.5 at the bottom to 0.5 * topWidth at the
// top: the rounded-off look of a car's flanks.
MeshData profileMesh(const std::vector<glm::vec2>& profile, float topWidth) {
    MeshData m;
    auto halfWidth = [&](float y) { return 0.5f * (1.f + (topWidth - 1.f) * (y + 0.5f)); };
    auto at = [&](glm::vec2 p, float side) { return glm::vec3(side * halfWidth(p.y), p.y, p.x); };
    const std::size_t n = profile.size();
    for (float side : {1.f, -1.f}) {
        // The flank: a fan over the convex profile, its normal leaning in with the taper.
        const glm::vec3 normal = glm::normalize(glm::vec3(side, 0.5f * (1.f - topWidth), 0.f));
        for (std::size_t k = 1; k + 1 < n; ++k) {
            if (side > 0.f) m.tri(at(profile[0], side), at(profile[k], side), at(profile[k + 1], side), normal);
            else m.tri(at(profile[0], side), at(profile[k + 1], side), at(profile[k], side), normal);
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 a = profile[k], b = profile[(k + 1) % n];
        const glm::vec2 edge = b - a;
        // Outward in the profile's plane for an anticlockwise profile (seen from +x: z right, y up).
        const glm::vec3 normal = glm::normalize(glm::vec3(0.f, -edge.x, edge.y));
        m.quad(at(a, -1.f), at(a, 1.f), at(b, 1.f), at(b, -1.f), normal);
    }
    return m;
}

MeshData carBodyMesh() {
    // Tail (-z) to nose (+z): a rounded boot, the waist, a bonnet sloping to a blunt nose.
    return profileMesh({{-0.5f, -0.3f}, {-0.46f, -0.5f}, {0.46f, -0.5f}, {0.5f, -0.3f}, {0.5f, 0.05f}, {0.44f, 0.32f},
                        {0.1f, 0.5f}, {-0.44f, 0.5f}, {-0.5f, 0.3f}},
                       0.9f);
}

MeshData carCabinMesh() {
    // The windscreen rakes back further than the rear window.
    return profileMesh({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.05f, 0.5f}, {-0.32f, 0.5f}}, 0.8f);
}

MeshData cylinderMesh(int segments = 24) {
    MeshData m;
    const float h = 0.5f, r = 0.5f;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 6.2831853f * s / segments, a1 = 6.2831853f * (s + 1) / segments;
        const glm::vec3 p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
        const auto base = static_cast<unsigned>(m.v.size());
        m.v.insert(m.v.end(), {{p0 + glm::vec3(0, -h, 0), p0 / r}, {p1 + glm::vec3(0, -h, 0), p1 / r},
                               {p1 + glm::vec3(0, h, 0), p1 / r}, {p0 + glm::vec3(0, h, 0), p0 / r}});
        m.i.insert(m.i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        m.tri({0, h, 0}, p0 + glm::vec3(0, h, 0), p1 + glm::vec3(0, h, 0), {0, 1, 0});
        m.tri({0, -h, 0}, p1 + glm::vec3(0, -h, 0), p0 + glm::vec3(0, -h, 0), {0, -1, 0});
    }
    return m;
}

// A sphere, or with `middle` > 0 a capsule: the two half spheres pulled apart by `middle`
// and squeezed so that the whole still fits the unit cube.
MeshData roundMesh(float middle, int rings = 16, int segments = 24) {
    MeshData m;
    const float capScale = 1.f / (1.f + middle); // vertical squeeze of the caps
    for (int r = 0; r <= rings; ++r) {
        const float phi = 3.14159265f * r / rings; // 0 top .. pi bottom
        const float y = std::cos(phi), ring = std::sin(phi);
        const float offset = (r <= rings / 2 ? middle : -middle) * 0.5f;
        for (int s = 0; s <= segments; ++s) {
            const float a = 6.2831853f * s / segments;
            const glm::vec3 n{ring * std::cos(a), y, ring * std::sin(a)};
            const glm::vec3 p{0.5f * n.x, (0.5f * y + offset * 0.5f) * capScale, 0.5f * n.z};
            m.v.push_back({p, n});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<unsigned>(r * (segments + 1) + s), b = a + static_cast<unsigned>(segments + 1);
            m.i.insert(m.i.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

glm::vec3 rgb(const glm::vec4& c) { return {c.r, c.g, c.b}; }

// Flat slabs whose tops lie in one plane (a highway over a street, two streets at a crossing)
// would fight over every pixel they share. Within each such plane a slab is lifted one depth
// step above every smaller slab it overlaps (later ones above earlier ones of the same size),
// so the picture is steady: the highway runs through, a crossing shows one road's markings.
// Slabs that overlap nothing stay where they are, which keeps the steps few.
template <class Item>
void layerFlatSlabs(std::vector<Item>& items) {
    struct Slab {
        std::size_t index;
        long top; // millimetres
        float area;
        glm::vec2 lo, hi; // footprint on the ground
    };
    std::vector<Slab> slabs;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const auto& r = *items[k].r;
        if (r.mesh != sk::MeshKind::Box && r.mesh != sk::MeshKind::Cylinder && r.mesh != sk::MeshKind::Plane) continue;
        const glm::vec3 extent = glm::abs(r.size * r.object().lossyScale());
        if (extent.y > 0.1f || extent.x < 1.f || extent.z < 1.f) continue;
        const glm::mat4& m = items[k].model;
        const glm::vec3 top = glm::vec3(m * glm::vec4(0.f, r.mesh == sk::MeshKind::Plane ? 0.f : 0.5f, 0.f, 1.f));
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (float x : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) {
                const glm::vec3 c = glm::vec3(m * glm::vec4(x, 0.f, z, 1.f));
                lo = glm::min(lo, glm::vec2(c.x, c.z));
                hi = glm::max(hi, glm::vec2(c.x, c.z));
            }
        slabs.push_back({k, std::lround(top.y * 1000.f), extent.x * extent.z, lo, hi});
        items[k].slab = true;
        items[k].top = top.y;
    }
    std::stable_sort(slabs.begin(), slabs.end(), [](const Slab& a, const Slab& b) {
        return a.top != b.top ? a.top < b.top : a.area < b.area;
    });
    for (std::size_t k = 0; k < slabs.size(); ++k) {
        int layer = 0;
        for (std::size_t j = k; j-- > 0 && slabs[j].top == slabs[k].top;) {
            const bool overlap = slabs[j].lo.x < slabs[k].hi.x && slabs[k].lo.x < slabs[j].hi.x && slabs[j].lo.y < slabs[k].hi.y &&
                                 slabs[k].lo.y < slabs[j].hi.y;
            if (overlap) layer = std::max(layer, items[slabs[j].index].layer + 1);
        }
        items[slabs[k].index].layer = layer;
    }
}

// The planes (inward normals) of the view volume of a view-projection matrix.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& viewProj) {
    const glm::mat4 m = glm::transpose(viewProj);
    return {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
}

// Whether the unit cube through `model` (every mesh fits it) may reach into the view: a sphere
// round it (sheared by a parent's scale or not) is not wholly behind any plane.
bool inFrustum(const std::array<glm::vec4, 6>& planes, const glm::mat4& model) {
    const glm::vec3 centre(model[3]);
    const float radius = 0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) + glm::length(glm::vec3(model[2])));
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius * glm::length(glm::vec3(p))) return false;
    return true;
}

// Whether a point lies outside the unit cube through `model`, by a margin; false for a
// degenerate model.
bool outsideUnitCube(const glm::mat4& model, glm::vec3 point) {
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) return false;
    const glm::vec3 local = glm::vec3(glm::inverse(model) * glm::vec4(point, 1.f));
    return glm::any(glm::greaterThan(glm::abs(local), glm::vec3(0.501f)));
}

// The depth offset of one layer of a slab, in normalised device depth: what
// glPolygonOffset(-1, -4) gives its top in a 24-bit depth buffer, the plane's steepest depth
// slope per pixel plus four of the buffer's steps. A plane's window depth is affine across the
// window, so the slope is one number for the whole top.
float layerDepthStep(const glm::mat4& model, float topY, const glm::mat4& invViewProj, int width, int height) {
    const glm::vec3 up = glm::normalize(glm::transpose(glm::inverse(glm::mat3(model))) * glm::vec3(0.f, 1.f, 0.f));
    const glm::vec3 top = glm::vec3(model * glm::vec4(0.f, topY, 0.f, 1.f));
    // The plane in normalised device coordinates: x, y, z on it satisfy dot(p, (x, y, z, 1)) = 0.
    const glm::vec4 p = glm::transpose(invViewProj) * glm::vec4(up, -glm::dot(up, top));
    if (std::abs(p.z) < 1e-12f) return 0.f; // seen edge on: no pixels to separate
    const float slopeX = std::abs(p.x / p.z) / static_cast<float>(width);  // window depth per pixel
    const float slopeY = std::abs(p.y / p.z) / static_cast<float>(height);
    return 2.f * (std::min(std::max(slopeX, slopeY), 0.5f) + 4.f / 16777216.f);
}

} // namespace

int Renderer::textureId(const std::string& name) {
    if (name == "checker") return 1;
    if (name == "grass") return 2;
    if (name == "asphalt") return 3;
    if (name == "road") return 4;
    if (name == "stripes") return 5;
    if (name == "runway") return 6;
    if (name == "dirt") return 7;
    if (name == "windows") return 8;
    return 0;
}

Renderer::~Renderer() {
    for (auto& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
    if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool Renderer::init(std::string& error) {
    for (std::size_t t = 0; t < programs_.size(); ++t) {
        const std::string fragment = "#version 330 core\n#define TEX " + std::to_string(t) + "\n" + kWorldFragment;
        const GLuint program = buildProgram(kWorldVertex, fragment.c_str(), error);
        if (!program) return false;
        programs_[t] = program;
        auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
        u_[t] = {loc("uModel"), loc("uViewProj"), loc("uNormalMat"), loc("uExtent"), loc("uColor"),
                 loc("uEmission"), loc("uOffset"), loc("uLightDir"), loc("uLightColor"),
                 loc("uAmbient"), loc("uCameraPos"), loc("uFog"), loc("uFogColor"), loc("uFogRange"), loc("uDepthBias")};
    }
    skyProgram_ = buildProgram(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_) return false;
    auto skyLoc = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    sky_ = {skyLoc("uInvViewProj"), skyLoc("uCameraPos"), skyLoc("uSky"), skyLoc("uHorizon")};
    buildMeshes();
    return true;
}

void Renderer::buildMeshes() {
    std::array<MeshData, std::tuple_size_v<decltype(meshes_)>> data = {boxMesh(),  cylinderMesh(), roundMesh(0.f), planeMesh(),
                        rampMesh(), roundMesh(1.f), carBodyMesh(),  carCabinMesh()};
    // Every triangle anticlockwise seen from outside (the side its normals point to), so that
    // the back faces of closed meshes can be culled.
    for (MeshData& d : data)
        for (std::size_t t = 0; t + 2 < d.i.size(); t += 3) {
            const Vertex &a = d.v[d.i[t]], &b = d.v[d.i[t + 1]], &c = d.v[d.i[t + 2]];
            if (glm::dot(glm::cross(b.pos - a.pos, c.pos - a.pos), a.normal + b.normal + c.normal) < 0.f) std::swap(d.i[t + 1], d.i[t + 2]);
        }
    for (std::size_t k = 0; k < meshes_.size(); ++k) {
        Mesh& m = meshes_[k];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].v.size() * sizeof(Vertex)), data[k].v.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].i.size() * sizeof(unsigned)), data[k].i.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
        m.indexCount = static_cast<GLsizei>(data[k].i.size());
    }
    const float tri[6] = {-1.f, -1.f, 3.f, -1.f, -1.f, 3.f};
    GLuint vbo = 0;
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

bool Renderer::prepareTarget(int width, int height) {
    if (fbo_ && width == fboWidth_ && height == fboHeight_) return true;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fboWidth_ = complete ? width : 0;
    fboHeight_ = complete ? height : 0;
    return complete;
}

void Renderer::drawWorldScaled(const sk::Scene& scene, int width, int height, float scale,
                               const std::function<void(int width, int height)>& overWorld) {
    const int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
    // At full size, or where the smaller buffer cannot be made, draw straight into the window.
    if (scale >= 0.999f || w >= width || h >= height || !prepareTarget(w, h)) {
        drawWorld(scene, width, height);
        if (overWorld) overWorld(width, height);
        return;
    }
    GLint window = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    drawWorld(scene, w, h);
    // What belongs to the world (labels hidden by the scenery in front of them) goes in while its
    // depth is at hand.
    if (overWorld) overWorld(w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window));
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
    glViewport(0, 0, width, height);
}

void Renderer::skipWorld(int width, int height) {
    drawCalls_ = 0;
    view_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::drawWorld(const sk::Scene& scene, int width, int height) {
    drawCalls_ = 0;
    view_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const sk::RenderSettings& look = scene.render;

    // The enabled camera with the highest depth; the first light.
    const sk::Camera* camera = nullptr;
    const sk::Light* light = nullptr;
    std::vector<const sk::MeshRenderer*> renderers;
    scene.forEachComponent([&](sk::Component& c) {
        if (!c.isActiveAndEnabled()) return;
        if (auto* r = dynamic_cast<const sk::MeshRenderer*>(&c)) renderers.push_back(r);
        else if (auto* cam = dynamic_cast<const sk::Camera*>(&c)) {
            if (!camera || cam->depth > camera->depth) camera = cam;
        } else if (auto* l = dynamic_cast<const sk::Light*>(&c)) {
            if (!light) light = l;
        }
    });

    glClearColor(look.sky.r, look.sky.g, look.sky.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || width <= 0 || height <= 0) return;

    // The engine's frame has +Z forward and +X right; flip Z into OpenGL's view space.
    const sk::SceneObject& camObj = camera->object();
    const glm::vec3 camPos = camObj.position();
    const glm::mat4 camWorld = glm::translate(glm::mat4(1.f), camPos) * glm::mat4_cast(camObj.rotation());
    const glm::mat4 view = glm::scale(glm::mat4(1.f), {1.f, 1.f, -1.f}) * glm::inverse(camWorld);
    const float fov = glm::radians(std::clamp(camera->fieldOfView, 1.f, 170.f));
    const float nearClip = std::max(camera->nearClip, 0.01f);
    const glm::mat4 proj = glm::perspective(fov, static_cast<float>(width) / static_cast<float>(height), nearClip,
                                            std::max(camera->farClip, camera->nearClip + 1.f));
    const glm::mat4 viewProj = proj * view;
    view_ = {true, viewProj, camPos, std::tan(fov * 0.5f), nearClip, look.fog, look.fogStart, look.fogEnd, width, height};


    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glm::vec3 lightDir = glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    glm::vec3 lightColor(0.f);
    if (light) {
        lightDir = glm::normalize(light->object().forward());
        lightColor = rgb(light->color) * light->intensity;
    }
    // The frame's shared uniforms go to each texture's program when it is first used.
    std::array<bool, kTextures> prepared{};
    std::size_t current = kTextures;
    auto use = [&](std::size_t t) {
        if (t == current) return;
        current = t;
        glUseProgram(programs_[t]);
        if (prepared[t]) return;
        prepared[t] = true;
        const Uniforms& u = u_[t];
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
        glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
        glUniform3fv(u.ambient, 1, glm::value_ptr(rgb(look.ambient)));
        glUniform3fv(u.cameraPos, 1, glm::value_ptr(camPos));
        glUniform1i(u.fog, look.fog ? 1 : 0);
        glUniform3fv(u.fogColor, 1, glm::value_ptr(rgb(look.fogColor)));
        glUniform2f(u.fogRange, look.fogStart, look.fogEnd);
    };

    struct Item {
        const sk::MeshRenderer* r;
        glm::mat4 model;
        float distance;
        int layer = 0; // depth-bias steps towards the camera
        bool slab = false;   // a flat slab lying on the ground (road, field, ground plate)
        bool ground = false; // drawn with the ground: a slab, or a thicker block much wider than high
        float top = 0.f;     // a ground item's top height
    };
    std::vector<Item> opaque, transparent;
    opaque.reserve(renderers.size());
    for (const sk::MeshRenderer* r : renderers) {
        const sk::Material* mat = r->material.get();
        const bool see = mat ? (mat->transparent || mat->color.a < 0.999f) : (r->transparent || r->color.a < 0.999f);
        const glm::mat4 model = r->object().worldMatrix() * glm::scale(glm::mat4(1.f), r->size);
        const float d = glm::length(glm::vec3(model[3]) - camPos);
        (see ? transparent : opaque).push_back({r, model, d});
    }
    std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    layerFlatSlabs(opaque);
    for (Item& it : opaque) {
        const sk::MeshRenderer& r = *it.r;
        it.ground = it.slab;
        if (it.slab || (r.mesh != sk::MeshKind::Box && r.mesh != sk::MeshKind::Cylinder)) continue;
        const glm::vec3 extent = glm::abs(r.size * r.object().lossyScale());
        if (std::min(extent.x, extent.z) < 1.f || extent.y > 0.05f * std::min(extent.x, extent.z)) continue;
        it.ground = true;
        it.top = glm::vec3(it.model * glm::vec4(0.f, 0.5f, 0.f, 1.f)).y;
    }
    const std::array<glm::vec4, 6> frustum = frustumPlanes(viewProj);
    const glm::mat4 inv = glm::inverse(viewProj);

    int boundMesh = -1;
    auto drawItem = [&](const Item& it, bool opaquePass) {
        if (!inFrustum(frustum, it.model)) return;
        const sk::MeshRenderer& r = *it.r;
        const sk::Material* mat = r.material.get();
        const glm::vec4 color = mat ? mat->color : r.color;
        const std::string& texture = mat ? mat->texture : r.texture;
        glm::vec3 emission(0.f);
        glm::vec2 offset(0.f);
        if (mat) {
            emission = rgb(mat->getColor("_EmissionColor"));
            offset = mat->getTextureOffset("_MainTex");
        }
        const glm::vec3 extent = r.size * r.object().lossyScale();
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(it.model)));
        use(static_cast<std::size_t>(std::clamp(textureId(texture), 0, static_cast<int>(kTextures) - 1)));
        const Uniforms& u = u_[current];
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
        glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform3fv(u.extent, 1, glm::value_ptr(glm::abs(extent)));
        glUniform4fv(u.color, 1, glm::value_ptr(color));
        glUniform3fv(u.emission, 1, glm::value_ptr(emission));
        glUniform2fv(u.offset, 1, glm::value_ptr(offset));
        // Raised in the shader rather than by glPolygonOffset: a software renderer builds its
        // triangle set-up anew for every offset it meets.
        const float topY = r.mesh == sk::MeshKind::Plane ? 0.f : 0.5f; // a plane is its own top
        glUniform1f(u.depthBias, it.layer > 0 ? static_cast<float>(it.layer) * layerDepthStep(it.model, topY, inv, width, height) : 0.f);
        const int kind = std::clamp(static_cast<int>(r.mesh), 0, static_cast<int>(meshes_.size()) - 1);
        // The back faces of a solid seen from outside are always hidden behind its front; the
        // view's Z flip mirrors the winding, and so does a mirroring model matrix. A see-through
        // solid shows its far side, a plane has no other side, and from inside there is no front.
        if (opaquePass && kind != static_cast<int>(sk::MeshKind::Plane) && outsideUnitCube(it.model, camPos)) {
            glEnable(GL_CULL_FACE);
            glFrontFace(glm::determinant(glm::mat3(it.model)) > 0.f ? GL_CW : GL_CCW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        if (kind != boundMesh) {
            glBindVertexArray(meshes_[static_cast<std::size_t>(kind)].vao);
            boundMesh = kind;
        }
        glDrawElements(GL_TRIANGLES, meshes_[static_cast<std::size_t>(kind)].indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    };
    // Opaque objects front to back, so that hidden pixels fail the depth test before they are
    // shaded; the ground (seen mostly behind everything else: slabs, and the field they lie on,
    // which is too thick to count as a slab) comes last, the higher and upper-layered pieces first.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        if (a.ground != b.ground) return b.ground;
        if (!a.ground) return a.distance < b.distance;
        if (a.top != b.top) return a.top > b.top;
        return a.layer > b.layer;
    });
    for (const Item& it : opaque) drawItem(it, true);
    glDisable(GL_CULL_FACE);
    // Sky: from the horizon (fog colour) up to the sky colour, drawn after the opaque world on
    // the far plane so that only the pixels the world left empty are shaded.
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.cameraPos, 1, glm::value_ptr(camPos));
    const glm::vec3 sky = rgb(look.sky);
    const glm::vec3 horizon = look.fog ? rgb(look.fogColor) : glm::mix(sky, glm::vec3(1.f), 0.35f);
    glUniform3fv(sky_.sky, 1, glm::value_ptr(sky));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(horizon));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    boundMesh = -1;
    current = kTextures;
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& it : transparent) drawItem(it, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

} // namespace desktop
