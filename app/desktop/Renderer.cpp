#include "Renderer.h"

#include "GlUtil.h"
#include "WorldShaders.h"

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace desktop {

namespace {

using namespace shaders;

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

// The triangles of a simple polygon (anticlockwise), by clipping off its ears one at a time:
// a car's flank with its arches cut out is concave. Collinear corners are dropped.
std::vector<std::array<std::size_t, 3>> triangulate(const std::vector<glm::vec2>& p) {
    auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    std::vector<std::size_t> left(p.size());
    for (std::size_t k = 0; k < p.size(); ++k) left[k] = k;
    std::vector<std::array<std::size_t, 3>> out;
    while (left.size() > 3) {
        const std::size_t m = left.size();
        bool clipped = false;
        for (std::size_t k = 0; k < m && !clipped; ++k) {
            const std::size_t ia = left[(k + m - 1) % m], ib = left[k], ic = left[(k + 1) % m];
            const glm::vec2 a = p[ia], b = p[ib], c = p[ic];
            const float turn = cross(a, b, c);
            if (std::abs(turn) < 1e-7f) { // a straight run: the corner adds nothing
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
                clipped = true;
                break;
            }
            if (turn < 0.f) continue; // a notch, not an ear
            bool empty = true;
            for (std::size_t j : left) {
                if (j == ia || j == ib || j == ic) continue;
                if (cross(a, b, p[j]) >= 0.f && cross(b, c, p[j]) >= 0.f && cross(c, a, p[j]) >= 0.f) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.push_back({ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
        }
        if (!clipped) break; // not a simple polygon: what is left is dropped
    }
    if (left.size() == 3) out.push_back({left[0], left[1], left[2]});
    return out;
}

// The solid of a side outline (z, y pairs in the unit square, either way round) drawn across x,
// its half-width shrinking from 0.5 at the bottom to 0.5 * taper at the top. Empty when the
// outline is not a shape.
MeshData outlineMesh(const std::vector<float>& pairs, float taper) {
    MeshData m;
    std::vector<glm::vec2> p;
    for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
        const glm::vec2 q = glm::clamp(glm::vec2(pairs[k], pairs[k + 1]), glm::vec2(-0.5f), glm::vec2(0.5f));
        if (p.empty() || glm::length(q - p.back()) > 1e-5f) p.push_back(q);
    }
    while (p.size() > 1 && glm::length(p.front() - p.back()) <= 1e-5f) p.pop_back();
    if (p.size() < 3) return m;
    float area = 0.f;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const glm::vec2 a = p[k], b = p[(k + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::abs(area) < 1e-6f) return m;
    if (area < 0.f) std::reverse(p.begin(), p.end());
    taper = std::clamp(taper, 0.05f, 2.f);
    auto at = [&](glm::vec2 q, float side) { return glm::vec3(side * 0.5f * (1.f + (taper - 1.f) * (q.y + 0.5f)), q.y, q.x); };
    const auto tris = triangulate(p);
    for (float side : {1.f, -1.f}) {
        // The flank is flat: one normal, leaning in with the taper.
        const glm::vec3 normal = glm::normalize(glm::vec3(side, 0.5f * (1.f - taper), 0.f));
        for (const auto& t : tris) m.tri(at(p[t[0]], side), at(p[t[1]], side), at(p[t[2]], side), normal);
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
        const glm::vec2 a = p[k], b = p[(k + 1) % p.size()];
        const glm::vec3 qa = at(a, -1.f), qb = at(a, 1.f), qc = at(b, 1.f), qd = at(b, -1.f);
        glm::vec3 normal = glm::cross(qb - qa, qd - qa);
        if (glm::length(normal) < 1e-9f) continue;
        normal = glm::normalize(normal);
        // Outward from an anticlockwise outline (seen from +x: z right, y up).
        if (glm::dot(normal, glm::vec3(0.f, -(b - a).x, (b - a).y)) < 0.f) normal = -normal;
        m.quad(qa, qb, qc, qd, normal);
    }
    return m;
}

// A wheel's face round the y axis, within the unit cube: the rim's outer ring and the hub joined
// by five spokes, with the tyre showing between them.
MeshData rimMesh() {
    MeshData m;
    const float h = 0.5f;
    // A convex polygon in the xz plane drawn as a slab through the cube's height.
    auto prism = [&](const std::vector<glm::vec2>& poly) {
        const std::size_t n = poly.size();
        for (std::size_t k = 1; k + 1 < n; ++k) {
            m.tri({poly[0].x, h, poly[0].y}, {poly[k].x, h, poly[k].y}, {poly[k + 1].x, h, poly[k + 1].y}, {0, 1, 0});
            m.tri({poly[0].x, -h, poly[0].y}, {poly[k + 1].x, -h, poly[k + 1].y}, {poly[k].x, -h, poly[k].y}, {0, -1, 0});
        }
        glm::vec2 centre(0.f);
        for (glm::vec2 q : poly) centre += q / static_cast<float>(n);
        for (std::size_t k = 0; k < n; ++k) {
            const glm::vec2 a = poly[k], b = poly[(k + 1) % n];
            glm::vec2 out(b.y - a.y, a.x - b.x);
            if (glm::dot(out, 0.5f * (a + b) - centre) < 0.f) out = -out;
            const glm::vec3 normal = glm::normalize(glm::vec3(out.x, 0.f, out.y));
            m.quad({a.x, -h, a.y}, {b.x, -h, b.y}, {b.x, h, b.y}, {a.x, h, a.y}, normal);
        }
    };
    auto polar = [](float r, float a) { return glm::vec2(r * std::cos(a), r * std::sin(a)); };
    const float tau = 6.2831853f;
    const int ring = 20;
    for (int s = 0; s < ring; ++s) {
        const float a0 = tau * static_cast<float>(s) / ring, a1 = tau * static_cast<float>(s + 1) / ring;
        prism({polar(0.4f, a0), polar(0.5f, a0), polar(0.5f, a1), polar(0.4f, a1)});
    }
    std::vector<glm::vec2> hub;
    for (int s = 0; s < 10; ++s) hub.push_back(polar(0.14f, tau * static_cast<float>(s) / 10.f));
    prism(hub);
    for (int s = 0; s < 5; ++s) {
        const float a = tau * static_cast<float>(s) / 5.f;
        const glm::vec2 along = polar(1.f, a), across = polar(1.f, a + 0.25f * tau);
        prism({along * 0.12f - across * 0.06f, along * 0.42f - across * 0.035f, along * 0.42f + across * 0.035f,
               along * 0.12f + across * 0.06f});
    }
    return m;
}

// A square facing -z (towards a camera looking along +z), for camera-facing sprites.
MeshData spriteMesh() {
    MeshData m;
    m.quad({0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
    return m;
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
    if (name == "smoke") return 9;
    if (name == "pavement") return 10;
    if (name == "bays") return 11;
    if (name == "street") return 12;
    if (name == "glass") return 13;
    if (name == "paint") return 14;
    return 0;
}

Renderer::~Renderer() {
    auto drop = [](Mesh& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    };
    for (auto& m : meshes_) drop(m);
    for (auto& [key, m] : profiles_) drop(m);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (smoothFbo_) glDeleteFramebuffers(1, &smoothFbo_);
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    for (GLuint rb : {msColorRb_, msDepthRb_})
        if (rb) glDeleteRenderbuffers(1, &rb);
    if (smoothRb_) glDeleteRenderbuffers(1, &smoothRb_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
    for (GLuint p : {skyProgram_, shadowProgram_, postProgram_})
        if (p) glDeleteProgram(p);
}

bool Renderer::buildWorldProgram(std::size_t index, std::string& error) {
    const std::size_t t = index % kTextures, variant = index / kTextures;
    const std::string defines = "#version 330 core\n#define TEX " + std::to_string(t) + "\n#define SHADOWS " +
                                std::to_string(variant & 1) + "\n#define LIGHTS " + std::to_string((variant >> 1) & 1) + "\n";
    const std::string vertex = defines + kWorldVertex, fragment = defines + kWorldFragment;
    const GLuint program = buildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!program) return false;
    programs_[index] = program;
    auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
    u_[index] = {loc("uModel"), loc("uViewProj"), loc("uNormalMat"), loc("uExtent"), loc("uColor"),
                 loc("uEmission"), loc("uOffset"), loc("uLightDir"), loc("uLightColor"),
                 loc("uAmbient"), loc("uGroundAmbient"), loc("uCameraPos"), loc("uFog"), loc("uFogColor"), loc("uFogRange"),
                 loc("uDepthBias"), loc("uShadowMatrix"), loc("uShadowNormalOffset"), loc("uShadowMap"),
                 loc("uShadowStrength"), loc("uShadowTexel"), loc("uShadowTaps"), loc("uLightCount"), loc("uLightPos"),
                 loc("uLightAxis"), loc("uLightTint")};
    return true;
}

bool Renderer::init(std::string& error) {
    // The plain and the sunlit programs are needed by day; those with lamps wait for the night.
    for (std::size_t k = 0; k < 2 * kTextures; ++k)
        if (!buildWorldProgram(k, error)) return false;
    skyProgram_ = buildProgram(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_) return false;
    auto skyLoc = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    sky_ = {skyLoc("uInvViewProj"), skyLoc("uCameraPos"), skyLoc("uSky"), skyLoc("uHorizon")};
    if (!buildPasses(error)) return false;
    buildMeshes();
    return true;
}

bool Renderer::buildPasses(std::string& error) {
    shadowProgram_ = buildProgram(kShadowVertex, kShadowFragment, error);
    postProgram_ = shadowProgram_ ? buildProgram(kPostVertex, kPostFragment, error) : 0;
    if (!postProgram_) return false;
    shadowMvp_ = glGetUniformLocation(shadowProgram_, "uLightModelViewProj");
    postTexel_ = glGetUniformLocation(postProgram_, "uTexel");
    postSmooth_ = glGetUniformLocation(postProgram_, "uSmooth");
    glUseProgram(postProgram_);
    glUniform1i(glGetUniformLocation(postProgram_, "uImage"), 0);
    glUseProgram(0);
    // The shadow sampler always has a depth texture behind it, a texel of one when shadows are off.
    return prepareShadowMap(1);
}
namespace {

// Every triangle anticlockwise seen from outside (the side its normals point to), so that the
// back faces of closed meshes can be culled; then into GL buffers.
template <class Mesh>
Mesh upload(MeshData& d) {
    for (std::size_t t = 0; t + 2 < d.i.size(); t += 3) {
        const Vertex &a = d.v[d.i[t]], &b = d.v[d.i[t + 1]], &c = d.v[d.i[t + 2]];
        if (glm::dot(glm::cross(b.pos - a.pos, c.pos - a.pos), a.normal + b.normal + c.normal) < 0.f) std::swap(d.i[t + 1], d.i[t + 2]);
    }
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.v.size() * sizeof(Vertex)), d.v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.i.size() * sizeof(unsigned)), d.i.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
    m.indexCount = static_cast<GLsizei>(d.i.size());
    return m;
}

} // namespace

void Renderer::buildMeshes() {
    // A Profile without an outline draws as a box.
    std::array<MeshData, std::tuple_size_v<decltype(meshes_)>> data = {boxMesh(),  cylinderMesh(), roundMesh(0.f), planeMesh(),
                        rampMesh(), roundMesh(1.f), carBodyMesh(),  carCabinMesh(), spriteMesh(), boxMesh(), rimMesh()};
    for (std::size_t k = 0; k < meshes_.size(); ++k) meshes_[k] = upload<Mesh>(data[k]);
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

const Renderer::Mesh& Renderer::meshFor(const sk::MeshRenderer& r) {
    const auto kind = static_cast<std::size_t>(std::clamp(static_cast<int>(r.mesh), 0, static_cast<int>(meshes_.size()) - 1));
    if (r.mesh != sk::MeshKind::Profile || r.outline.size() < 6) return meshes_[kind];
    auto found = profiles_.find(ProfileLess::View{&r.outline, r.taper});
    if (found != profiles_.end()) return found->second;
    MeshData d = outlineMesh(r.outline, r.taper);
    if (d.i.empty()) d = boxMesh();
    return profiles_.emplace(std::make_pair(r.outline, r.taper), upload<Mesh>(d)).first->second;
}

bool Renderer::prepareTarget(int width, int height) {
    if (fbo_ && width == fboWidth_ && height == fboHeight_) return true;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &colorTex_);
        glGenRenderbuffers(1, &depthRb_);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fboWidth_ = complete ? width : 0;
    fboHeight_ = complete ? height : 0;
    return complete;
}

bool Renderer::prepareShadowMap(int size) {
    if (shadowTex_ && size == shadowSize_) {
        if (shadowSoft_ != quality_.softShadows) {
            shadowSoft_ = quality_.softShadows;
            const GLint filter = shadowSoft_ ? GL_LINEAR : GL_NEAREST;
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTex_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glActiveTexture(GL_TEXTURE0);
        }
        return true;
    }
    if (!shadowTex_) {
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    shadowSoft_ = quality_.softShadows;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, shadowSoft_ ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, shadowSoft_ ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (size == 1) { // cleared once to "far": nothing in shadow
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    shadowSize_ = complete ? size : 0;
    return complete;
}

void Renderer::drawWorldScaled(const sk::Scene& scene, int width, int height, float scale,
                               const std::function<void(int width, int height)>& overWorld) {
    const int w = std::max(1, std::min(width, static_cast<int>(static_cast<float>(width) * scale)));
    const int h = std::max(1, std::min(height, static_cast<int>(static_cast<float>(height) * scale)));
    const bool full = w >= width && h >= height;
    // At full size without smoothing, or where the world's own picture cannot be made, draw
    // straight into the window.
    if ((full && !quality_.antialias && quality_.samples <= 1) || !prepareTarget(w, h)) {
        drawWorld(scene, width, height);
        if (overWorld) overWorld(width, height);
        return;
    }
    GLint window = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    const bool multisample = quality_.samples > 1 && prepareMultisampleTarget(w, h, quality_.samples);
    glBindFramebuffer(GL_FRAMEBUFFER, multisample ? msFbo_ : fbo_);
    drawWorld(scene, w, h);
    // What belongs to the world (labels hidden by the scenery in front of them) goes in while its
    // depth is at hand.
    if (overWorld) overWorld(w, h);
    if (multisample) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    putOnWindow(w, h, width, height, static_cast<GLuint>(window));
}

void Renderer::putOnWindow(int w, int h, int width, int height, GLuint window) {
    glDisable(GL_SCISSOR_TEST);
    GLuint source = fbo_;
    const bool stretch = w != width || h != height;
    if (quality_.antialias) {
        // Smoothed at the world's own size (fewer pixels to look at than the window's), into the
        // window itself when that is the same size.
        if (stretch && !prepareSmoothTarget(w, h)) {
            source = fbo_;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, stretch ? smoothFbo_ : window);
            glViewport(0, 0, w, h);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glUseProgram(postProgram_);
            glUniform2f(postTexel_, 1.f / static_cast<float>(w), 1.f / static_cast<float>(h));
            glUniform1i(postSmooth_, 1);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, colorTex_);
            glBindVertexArray(skyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++drawCalls_;
            glBindVertexArray(0);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDepthMask(GL_TRUE);
            source = smoothFbo_;
        }
    }
    if (stretch || !quality_.antialias) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
        glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    glViewport(0, 0, width, height);
}

bool Renderer::prepareMultisampleTarget(int width, int height, int samples) {
    if (msFbo_ && width == msWidth_ && height == msHeight_ && samples == msSamples_) return true;
    if (!msFbo_) {
        glGenFramebuffers(1, &msFbo_);
        glGenRenderbuffers(1, &msColorRb_);
        glGenRenderbuffers(1, &msDepthRb_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepthRb_);
    const bool complete = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    msWidth_ = complete ? width : 0;
    msHeight_ = complete ? height : 0;
    msSamples_ = complete ? samples : 0;
    return complete;
}

bool Renderer::prepareSmoothTarget(int width, int height) {
    if (smoothFbo_ && width == smoothWidth_ && height == smoothHeight_) return true;
    if (!smoothFbo_) {
        glGenFramebuffers(1, &smoothFbo_);
        glGenRenderbuffers(1, &smoothRb_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, smoothRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, smoothRb_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    smoothWidth_ = complete ? width : 0;
    smoothHeight_ = complete ? height : 0;
    return complete;
}

void Renderer::skipWorld(int width, int height) {
    drawCalls_ = 0;
    view_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

struct Renderer::Item {
    const sk::MeshRenderer* r;
    const Renderer::Mesh* mesh;
    glm::mat4 model;
    float distance;
    int layer = 0;       // depth-bias steps towards the camera
    bool slab = false;   // a flat slab lying on the ground (road, field, ground plate)
    bool ground = false; // drawn with the ground: a slab, or a thicker block much wider than high
    float top = 0.f;     // a ground item's top height
};

struct Renderer::Frame {
    static constexpr int kMaxLights = 8; // as in the world shader
    const sk::RenderSettings* look = nullptr;
    int width = 0, height = 0;
    const sk::Camera* camera = nullptr;
    const sk::Light* sun = nullptr;
    std::vector<const sk::MeshRenderer*> renderers;
    std::vector<const sk::Light*> locals;
    glm::vec3 camPos{0.f};
    glm::quat camRot{1.f, 0.f, 0.f, 0.f};
    glm::mat4 viewProj{1.f}, inv{1.f};
    std::array<glm::vec4, 6> frustum{};
    glm::vec3 lightDir{0.f, -1.f, 0.f}, lightColor{0.f};
    float fogEnd = 0.f; // how far anything is drawn when there is fog
    std::vector<Item> opaque, transparent;
    // The sun's shadows.
    float shadowStrength = 0.f, shadowTexel = 0.f, normalOffset = 0.f;
    glm::mat4 shadowMatrix{1.f};
    std::array<glm::vec4, 6> shadowPlanes{}; // the box the depth map covers
    // The local lights of this frame.
    int lightCount = 0;
    std::array<glm::vec4, kMaxLights> lightPos{}, lightAxis{};
    std::array<glm::vec3, kMaxLights> lightTint{};
    // GL state of the pass.
    std::array<bool, kPrograms> prepared{};
    std::size_t current = kPrograms;
    GLuint boundMesh = 0;
};

void Renderer::drawWorld(const sk::Scene& scene, int width, int height) {
    Frame f;
    if (!beginFrame(scene, width, height, f)) return;
    collectItems(f);
    collectLights(f);
    drawShadowMap(f);
    // Opaque objects front to back, so that hidden pixels fail the depth test before they are
    // shaded; the ground (seen mostly behind everything else: slabs, and the field they lie on,
    // which is too thick to count as a slab) comes last, the higher and upper-layered pieces first.
    std::stable_sort(f.opaque.begin(), f.opaque.end(), [](const Item& a, const Item& b) {
        if (a.ground != b.ground) return b.ground;
        if (!a.ground) return a.distance < b.distance;
        if (a.top != b.top) return a.top > b.top;
        return a.layer > b.layer;
    });
    for (const Item& it : f.opaque) drawItem(f, it, true);
    glDisable(GL_CULL_FACE);
    drawSky(f);
    f.boundMesh = 0;
    f.current = kPrograms;
    if (!f.transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& it : f.transparent) drawItem(f, it, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

// Finds the camera, the sun and what there is to draw, clears the picture and sets up the view.
// False when there is nothing to see.
bool Renderer::beginFrame(const sk::Scene& scene, int width, int height, Frame& f) {
    drawCalls_ = 0;
    view_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const sk::RenderSettings& look = scene.render;
    f.look = &look;
    f.width = width;
    f.height = height;
    // The enabled camera with the highest depth; the first directional light is the sun.
    scene.forEachComponent([&](sk::Component& c) {
        if (!c.isActiveAndEnabled()) return;
        if (auto* r = dynamic_cast<const sk::MeshRenderer*>(&c)) f.renderers.push_back(r);
        else if (auto* cam = dynamic_cast<const sk::Camera*>(&c)) {
            if (!f.camera || cam->depth > f.camera->depth) f.camera = cam;
        } else if (auto* l = dynamic_cast<const sk::Light*>(&c)) {
            if (l->type != sk::LightType::Directional) f.locals.push_back(l);
            else if (!f.sun) f.sun = l;
        }
    });
    glClearColor(look.sky.r, look.sky.g, look.sky.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!f.camera || width <= 0 || height <= 0) return false;

    // The engine's frame has +Z forward and +X right; flip Z into OpenGL's view space.
    const sk::Camera& camera = *f.camera;
    const sk::SceneObject& camObj = camera.object();
    f.camPos = camObj.position();
    f.camRot = camObj.rotation();
    const glm::mat4 camWorld = glm::translate(glm::mat4(1.f), f.camPos) * glm::mat4_cast(f.camRot);
    const glm::mat4 view = glm::scale(glm::mat4(1.f), {1.f, 1.f, -1.f}) * glm::inverse(camWorld);
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.f, 170.f));
    const float nearClip = std::max(camera.nearClip, 0.01f);
    const glm::mat4 proj = glm::perspective(fov, static_cast<float>(width) / static_cast<float>(height), nearClip,
                                            std::max(camera.farClip, camera.nearClip + 1.f));
    f.viewProj = proj * view;
    f.inv = glm::inverse(f.viewProj);
    f.frustum = frustumPlanes(f.viewProj);
    f.fogEnd = look.fogEnd * std::max(quality_.drawDistance, 0.1f);
    view_ = {true, f.viewProj, f.camPos, std::tan(fov * 0.5f), nearClip, look.fog, look.fogStart, look.fogEnd, width, height};

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    f.lightDir = glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    if (f.sun) {
        f.lightDir = glm::normalize(f.sun->object().forward());
        f.lightColor = rgb(f.sun->color) * f.sun->intensity;
    }
    return true;
}

// Sorts the renderers into the opaque and the see-through, and marks the ground.
void Renderer::collectItems(Frame& f) {
    f.opaque.reserve(f.renderers.size());
    const glm::mat4 facing = glm::mat4_cast(f.camRot);
    for (const sk::MeshRenderer* r : f.renderers) {
        const sk::Material* mat = r->material.get();
        const bool see = mat ? (mat->transparent || mat->color.a < 0.999f) : (r->transparent || r->color.a < 0.999f);
        glm::mat4 model;
        if (r->mesh == sk::MeshKind::Sprite) { // square to the camera, where its object is
            const sk::SceneObject& o = r->object();
            model = glm::translate(glm::mat4(1.f), o.position()) * facing * glm::scale(glm::mat4(1.f), r->size * o.lossyScale());
        } else {
            model = r->object().worldMatrix() * glm::scale(glm::mat4(1.f), r->size);
        }
        const float d = glm::length(glm::vec3(model[3]) - f.camPos);
        (see ? f.transparent : f.opaque).push_back({r, &meshFor(*r), model, d});
    }
    std::sort(f.transparent.begin(), f.transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    layerFlatSlabs(f.opaque);
    for (Item& it : f.opaque) {
        const sk::MeshRenderer& r = *it.r;
        it.ground = it.slab;
        if (it.slab || (r.mesh != sk::MeshKind::Box && r.mesh != sk::MeshKind::Cylinder)) continue;
        const glm::vec3 extent = glm::abs(r.size * r.object().lossyScale());
        if (std::min(extent.x, extent.z) < 1.f || extent.y > 0.05f * std::min(extent.x, extent.z)) continue;
        it.ground = true;
        it.top = glm::vec3(it.model * glm::vec4(0.f, 0.5f, 0.f, 1.f)).y;
    }
}

// The local lights that shine now, nearest the camera first: each as strong as the glow of the
// material of its object (or the object it hangs from), where there is one.
void Renderer::collectLights(Frame& f) {
    struct Lit {
        const sk::Light* light;
        float strength, distance;
    };
    std::vector<Lit> lit;
    for (const sk::Light* l : f.locals) {
        float strength = l->intensity;
        const sk::SceneObject& at = l->object();
        const auto* own = at.getComponent<sk::MeshRenderer>();
        if (!own && at.parent()) own = at.parent()->getComponent<sk::MeshRenderer>();
        if (own && own->material) {
            const glm::vec4 glow = own->material->getColor("_EmissionColor");
            strength *= std::max({glow.r, glow.g, glow.b});
        }
        const float distance = glm::length(l->object().position() - f.camPos);
        if (strength <= 0.01f || l->range <= 0.f || (f.look->fog && distance - l->range > f.fogEnd)) continue;
        lit.push_back({l, strength, distance});
    }
    std::stable_sort(lit.begin(), lit.end(), [](const Lit& a, const Lit& b) { return a.distance < b.distance; });
    f.lightCount = static_cast<int>(std::min<std::size_t>(lit.size(), Frame::kMaxLights));
    for (int k = 0; k < f.lightCount; ++k) {
        const sk::Light& l = *lit[static_cast<std::size_t>(k)].light;
        const auto i = static_cast<std::size_t>(k);
        f.lightPos[i] = glm::vec4(l.object().position(), l.range);
        const float cosHalf = std::cos(glm::radians(std::clamp(l.spotAngle, 1.f, 179.f) * 0.5f));
        f.lightAxis[i] = glm::vec4(glm::normalize(l.object().forward()), l.type == sk::LightType::Spot ? cosHalf : -2.f);
        f.lightTint[i] = rgb(l.color) * lit[i].strength;
    }
}

// The sun's depth map over a square round the view ahead of the camera (where the car is),
// drawn when the sun is up and strong enough to cast a shadow worth seeing.
void Renderer::drawShadowMap(Frame& f) {
    const float sunStrength = glm::dot(f.lightColor, glm::vec3(0.3f, 0.59f, 0.11f));
    // Shade keeps a share of the sun: the sky round it still lights what the sun does not reach.
    f.shadowStrength = 0.65f * std::clamp((sunStrength - 0.22f) / 0.25f, 0.f, 1.f) * std::clamp(-f.lightDir.y * 4.f, 0.f, 1.f);
    if (!f.sun || !f.sun->shadows || quality_.shadowMapSize <= 0 || f.shadowStrength <= 0.f ||
        !prepareShadowMap(quality_.shadowMapSize)) {
        f.shadowStrength = 0.f;
        return;
    }
    const float radius = 45.f;
    const int size = shadowSize_;
    glm::vec3 ahead = f.camRot * glm::vec3(0.f, 0.f, 1.f);
    ahead.y = 0.f;
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : glm::vec3(0.f, 0.f, 1.f);
    glm::vec3 centre = f.camPos + ahead * (radius * 0.55f);
    const glm::vec3 up = std::abs(f.lightDir.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
    glm::mat4 lightView = glm::lookAt(centre - f.lightDir * 150.f, centre, up);
    // Moved in whole texels only, so that the shadows' edges hold still as the view moves.
    const float texel = 2.f * radius / static_cast<float>(size);
    const glm::vec4 c = lightView * glm::vec4(centre, 1.f);
    lightView = glm::translate(glm::mat4(1.f), glm::vec3(c.x - texel * std::round(c.x / texel), c.y - texel * std::round(c.y / texel), 0.f) * -1.f) *
                lightView;
    const glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 1.f, 400.f);
    const glm::mat4 lightViewProj = lightProj * lightView;
    const glm::mat4 toTexture = glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
    f.shadowMatrix = toTexture * lightViewProj;
    f.shadowTexel = 1.f / static_cast<float>(size);
    f.normalOffset = 1.5f * texel;

    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(shadowProgram_);
    f.shadowPlanes = frustumPlanes(lightViewProj);
    GLuint bound = 0;
    for (const Item& it : f.opaque) {
        // The ground only receives; what lies flat on it would only shadow itself.
        if (it.ground || !it.r->castShadows || !inFrustum(f.shadowPlanes, it.model)) continue;
        glUniformMatrix4fv(shadowMvp_, 1, GL_FALSE, glm::value_ptr(lightViewProj * it.model));
        if (it.mesh->vao != bound) glBindVertexArray(it.mesh->vao);
        bound = it.mesh->vao;
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, f.width, f.height);
}

// Each texture's program gets the frame's shared uniforms when it is first used.
void Renderer::useProgram(Frame& f, std::size_t t) {
    if (t == f.current) return;
    if (!programs_[t]) {
        std::string error;
        if (!buildWorldProgram(t, error)) t %= kTextures; // the plain variant of the texture, built at start
    }
    f.current = t;
    glUseProgram(programs_[t]);
    if (f.prepared[t]) return;
    f.prepared[t] = true;
    const Uniforms& u = u_[t];
    const sk::RenderSettings& look = *f.look;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform3fv(u.lightDir, 1, glm::value_ptr(f.lightDir));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(f.lightColor));
    // The sky lights what faces up; what faces down sees the ground, darker and warmer.
    const glm::vec3 ambient = rgb(look.ambient);
    glUniform3fv(u.ambient, 1, glm::value_ptr(ambient * 1.08f));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(ambient * glm::vec3(0.62f, 0.58f, 0.52f)));
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(f.camPos));
    glUniform1i(u.fog, look.fog ? 1 : 0);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(rgb(look.fogColor)));
    glUniform2f(u.fogRange, look.fogStart * std::min(quality_.drawDistance, 1.f), f.fogEnd);
    glUniform1i(u.shadowMap, 1);
    glUniform1f(u.shadowStrength, f.shadowStrength);
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
    glUniform1f(u.shadowNormalOffset, f.normalOffset);
    glUniform1f(u.shadowTexel, f.shadowTexel);
    glUniform1i(u.shadowTaps, quality_.shadowTaps);
    glUniform1i(u.lightCount, f.lightCount);
    if (f.lightCount > 0) {
        glUniform4fv(u.lightPos, f.lightCount, glm::value_ptr(f.lightPos[0]));
        glUniform4fv(u.lightAxis, f.lightCount, glm::value_ptr(f.lightAxis[0]));
        glUniform3fv(u.lightTint, f.lightCount, glm::value_ptr(f.lightTint[0]));
    }
}

void Renderer::drawItem(Frame& f, const Item& it, bool opaquePass) {
    if (!inFrustum(f.frustum, it.model)) return;
    if (f.look->fog && !it.ground && it.distance - 0.9f * glm::length(glm::vec3(it.model[0]) + glm::vec3(it.model[1]) + glm::vec3(it.model[2])) > f.fogEnd)
        return; // lost in the fog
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
    // A small prop far off covers a pixel or two but costs a draw: it stops at its own distance
    // (a share of it on a lower quality), unless it glows.
    if (opaquePass && r.cullDistance > 0.f && emission == glm::vec3(0.f) && it.distance > r.cullDistance * quality_.drawDistance)
        return;
    const glm::vec3 extent = r.size * r.object().lossyScale();
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(it.model)));
    // Only what a lamp reaches runs the lamps' light.
    bool reached = false;
    if (f.lightCount > 0) {
        const glm::vec3 centre(it.model[3]);
        const float radius = 0.5f * (glm::length(glm::vec3(it.model[0])) + glm::length(glm::vec3(it.model[1])) + glm::length(glm::vec3(it.model[2])));
        for (int k = 0; k < f.lightCount && !reached; ++k) {
            const glm::vec4& p = f.lightPos[static_cast<std::size_t>(k)];
            reached = glm::length(glm::vec3(p) - centre) < p.w + radius;
        }
    }
    // Only what the sun's depth map covers looks it up.
    const bool shaded = f.shadowStrength > 0.f && inFrustum(f.shadowPlanes, it.model);
    const std::size_t variant = (shaded ? 1u : 0u) | (reached ? 2u : 0u);
    useProgram(f, variant * kTextures + static_cast<std::size_t>(std::clamp(textureId(texture), 0, static_cast<int>(kTextures) - 1)));
    const Uniforms& u = u_[f.current];
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform3fv(u.extent, 1, glm::value_ptr(glm::abs(extent)));
    glUniform4fv(u.color, 1, glm::value_ptr(color));
    glUniform3fv(u.emission, 1, glm::value_ptr(emission));
    glUniform2fv(u.offset, 1, glm::value_ptr(offset));
    // Raised in the shader rather than by glPolygonOffset: a software renderer builds its
    // triangle set-up anew for every offset it meets.
    const float topY = r.mesh == sk::MeshKind::Plane ? 0.f : 0.5f; // a plane is its own top
    glUniform1f(u.depthBias, it.layer > 0 ? static_cast<float>(it.layer) * layerDepthStep(it.model, topY, f.inv, f.width, f.height) : 0.f);
    const int kind = static_cast<int>(r.mesh);
    // The back faces of a solid seen from outside are always hidden behind its front; the
    // view's Z flip mirrors the winding, and so does a mirroring model matrix. A see-through
    // solid shows its far side, a plane has no other side, and from inside there is no front.
    if (opaquePass && kind != static_cast<int>(sk::MeshKind::Plane) && kind != static_cast<int>(sk::MeshKind::Sprite) &&
        outsideUnitCube(it.model, f.camPos)) {
        glEnable(GL_CULL_FACE);
        glFrontFace(glm::determinant(glm::mat3(it.model)) > 0.f ? GL_CW : GL_CCW);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (it.mesh->vao != f.boundMesh) {
        glBindVertexArray(it.mesh->vao);
        f.boundMesh = it.mesh->vao;
    }
    glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
}

// Sky: from the horizon (fog colour) up to the sky colour, drawn after the opaque world on the
// far plane so that only the pixels the world left empty are shaded.
void Renderer::drawSky(const Frame& f) {
    const sk::RenderSettings& look = *f.look;
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(f.inv));
    glUniform3fv(sky_.cameraPos, 1, glm::value_ptr(f.camPos));
    const glm::vec3 sky = rgb(look.sky);
    const glm::vec3 horizon = look.fog ? rgb(look.fogColor) : glm::mix(sky, glm::vec3(1.f), 0.35f);
    glUniform3fv(sky_.sky, 1, glm::value_ptr(sky));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(horizon));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
}

} // namespace desktop
