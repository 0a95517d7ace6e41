#pragma once
// What the world looks like, as data: meshes, materials with named colour and texture-offset
// properties, cameras and lights. The windowed app draws it; headless runs only keep it.
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <array>

namespace sk {

// A material: a base colour, named colour properties ("_EmissionColor") and named texture
// offsets ("_MainTex"). Shared between renderers that use the same one.
class Material {
public:
    std::string name;
    glm::vec4 color{1.f};
    std::string texture;   // procedural texture name ("road", "checker", ...); empty for none
    bool transparent = false;

    // Named colours and texture offsets ("_EmissionColor", "_MainTex"); a material has a few, so
    // they are kept in small lists written every frame by some components without allocating.
    bool hasProperty(std::string_view property) const { return find(colors_, property) || find(offsets_, property); }
    void setColor(std::string_view property, const glm::vec4& c) { set(colors_, property, c); }
    glm::vec4 getColor(std::string_view property) const {
        const glm::vec4* c = find(colors_, property);
        return c ? *c : glm::vec4(0.f);
    }
    void setTextureOffset(std::string_view property, const glm::vec2& o) { set(offsets_, property, o); }
    glm::vec2 getTextureOffset(std::string_view property) const {
        const glm::vec2* o = find(offsets_, property);
        return o ? *o : glm::vec2(0.f);
    }

private:
    template <class V>
    using Properties = std::vector<std::pair<std::string, V>>;
    template <class V>
    static const V* find(const Properties<V>& list, std::string_view name) {
        for (const auto& [n, v] : list)
            if (n == name) return &v;
        return nullptr;
    }
    template <class V>
    static void set(Properties<V>& list, std::string_view name, const V& value) {
        for (auto& [n, v] : list)
            if (n == name) {
                v = value;
                return;
            }
        list.emplace_back(std::string(name), value);
    }
    Properties<glm::vec4> colors_;
    Properties<glm::vec2> offsets_;
};
using MaterialRef = std::shared_ptr<Material>;

// CarBody and CarCabin are the car's own shapes, seen from the side as profiles and drawn
// narrower towards the top: the body with a sloping bonnet and a rounded tail, the cabin (the
// glasshouse) with a raked windscreen and rear window. Like the others they fill the unit cube
// (nose towards +z); the size stretches them into each car's proportions. A Sprite is a flat
// square that always faces the camera (smoke, dust, sparks), its size giving width and height.
// A Profile is the solid of the renderer's `outline`: a side view (z, y pairs in the unit
// square, in order round the shape; it may be concave, a car's flank with its wheel arches cut
// out) drawn across x, its half-width shrinking from 0.5 at the bottom to 0.5 * `taper` at the
// top. A Rim is a wheel's face round its axle (y, like the Cylinder's): an outer ring and a hub
// joined by five spokes, open between them, so that a turning wheel shows it turns.
enum class MeshKind { Box, Cylinder, Sphere, Plane, Ramp, Capsule, CarBody, CarCabin, Sprite, Profile, Rim };
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 11> enumNames(MeshKind) {
    return {"Box", "Cylinder", "Sphere", "Plane", "Ramp", "Capsule", "CarBody", "CarCabin", "Sprite", "Profile", "Rim"};
}

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    glm::vec3 size{1.f};     // mesh extent before the object's scale
    glm::vec4 color{1.f};    // the colour of the material made for it when none is given
    std::string texture;
    bool transparent = false;
    MaterialRef material;    // created on first use when empty
    bool castShadows = true;
    // A small prop is not drawn beyond this many metres (times the graphics quality's draw
    // distance) unless it glows: far off it covers a pixel or two and still costs a draw.
    // 0 draws it as far as the fog lets anything be seen.
    float cullDistance = 0.f;
    std::vector<float> outline; // a Profile's side view: z0, y0, z1, y1, ... (see MeshKind)
    float taper = 1.f;          // a Profile's width at the top, against its width at the bottom

    Material& sharedMaterial();
    void onCreate() override;

private:
    bool created_ = false;
    bool madeEarly_ = false; // the material was made before creation (for a reference while loading)
};

class Camera : public Component {
public:
    float fieldOfView = 60.f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    int depth = 0;            // the enabled camera with the highest depth draws the world
    glm::vec4 backgroundColor{0.53f, 0.72f, 0.9f, 1.f};
};

// A directional light (the sun: along the object's forward, everywhere), or a local one: a
// point light shining all round, or a spot light shining a cone along the object's forward,
// both fading out at `range` metres ("kind" in content). A local light on (or just under) an
// object with a material shines as strongly as that material glows (a street lamp's bulb, a
// head light): off by day, on at night.
enum class LightType { Directional, Point, Spot };
constexpr std::array<std::string_view, 3> enumNames(LightType) { return {"Directional", "Point", "Spot"}; }

class Light : public Component {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    float range = 12.f;       // metres, local lights
    float spotAngle = 90.f;   // degrees across the cone, spot lights
    bool shadows = true;      // a directional light casts shadows
};

// Scene-wide look, kept on the scene.
struct RenderSettings {
    glm::vec4 ambient{0.45f, 0.47f, 0.52f, 1.f};
    bool fog = true;
    glm::vec4 fogColor{0.7f, 0.78f, 0.86f, 1.f};
    float fogStart = 150.f;
    float fogEnd = 700.f;
    glm::vec4 sky{0.53f, 0.72f, 0.9f, 1.f};
};

} // namespace sk
