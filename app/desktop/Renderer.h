#pragma once
// The world renderer: primitive meshes with their materials, seen through the active camera;
// a sun that casts shadows (a depth map fitted round the view), sky and ground ambient light,
// lamps and head lights, fog and a sky gradient. The world is drawn into a picture of its own,
// at the render scale, and put on the window smoothed along its edges. One vertex array per
// mesh kind, built once; per object only a handful of uniforms change.
#include "WorldView.h"

#include "platform/render/Render.h"

#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <string>

namespace sk {
class Scene;
}

namespace desktop {

// What the graphics quality buys: the sun's shadows (the side of its depth map, 0 for none, and
// filtered taps per pixel), smoothed edges, and how far the world is drawn (a share of the fog's
// distance).
struct WorldQuality {
    int shadowMapSize = 1024;
    int shadowTaps = 1;
    bool softShadows = true; // each tap blends four texels of the depth map (hard-edged without)
    bool antialias = true; // smoothed in a pass over the finished picture
    int samples = 0;       // or drawn multisampled (2, 4), where the driver can
    float drawDistance = 1.f;
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool init(std::string& error);
    // Clears and draws the scene's world into the current framebuffer of width x height pixels.
    void drawWorld(const sk::Scene& scene, int width, int height);
    // The same at `scale` of that size (a render scale below 1): drawn into a smaller buffer of
    // our own and stretched over the window's framebuffer, which is bound again afterwards.
    // `overWorld` draws into the world's buffer, at its size, before it is stretched.
    void drawWorldScaled(const sk::Scene& scene, int width, int height, float scale,
                         const std::function<void(int width, int height)>& overWorld = {});
    // In place of a world that something opaque hides entirely: clears the window's
    // framebuffer of width x height and draws nothing.
    void skipWorld(int width, int height);
    int lastDrawCalls() const { return drawCalls_; }
    void setQuality(const WorldQuality& q) { quality_ = q; }
    const WorldQuality& quality() const { return quality_; }
    // The camera and fog of the last drawWorld.
    const WorldView& lastView() const { return view_; }

    // Procedural texture names the world shader knows ("road", "checker", ...); 0 for none.
    static int textureId(const std::string& name);

    struct Frame;
    struct Item;

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    void buildMeshes();
    // The mesh a renderer draws: its kind's, or for a Profile the one made (once) from its outline.
    const Mesh& meshFor(const sk::MeshRenderer& r);
    bool buildPasses(std::string& error);
    bool prepareTarget(int width, int height);
    bool prepareShadowMap(int size);
    bool prepareSmoothTarget(int width, int height);
    bool prepareMultisampleTarget(int width, int height, int samples);
    // The steps of drawWorld.
    bool beginFrame(const sk::Scene& scene, int width, int height, Frame& f);
    void collectItems(Frame& f);
    void collectLights(Frame& f);
    void drawShadowMap(Frame& f);
    void useProgram(Frame& f, std::size_t program);
    void drawItem(Frame& f, const Item& it, bool opaquePass);
    void drawSky(const Frame& f);
    void putOnWindow(int w, int h, int width, int height, GLuint window);
    static constexpr std::size_t kTextures = 15; // 0 plain, then the textureId()s
    // World programs by variant (1: sun shadows, 2: local lights, 3: both), then texture; made
    // on first use beyond the plain and shadowed ones.
    static constexpr std::size_t kVariants = 4;
    static constexpr std::size_t kPrograms = kVariants * kTextures;
    bool buildWorldProgram(std::size_t index, std::string& error);
    std::array<GLuint, kPrograms> programs_{};
    GLuint skyProgram_ = 0, skyVao_ = 0;
    // One per MeshKind, in its order.
    std::array<Mesh, enumNames(sk::MeshKind{}).size()> meshes_{};
    // Profiles by outline and taper, made as they are first drawn; looked up without a copy.
    struct ProfileLess {
        using is_transparent = void;
        using View = std::pair<const std::vector<float>*, float>;
        static View view(const std::pair<std::vector<float>, float>& k) { return {&k.first, k.second}; }
        static View view(const View& v) { return v; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const View x = view(a), y = view(b);
            return *x.first != *y.first ? *x.first < *y.first : x.second < y.second;
        }
    };
    std::map<std::pair<std::vector<float>, float>, Mesh, ProfileLess> profiles_;
    int drawCalls_ = 0;
    WorldView view_;
    WorldQuality quality_;
    // The world's own picture (at the render scale) and its depth.
    GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    // The multisampled picture, resolved into the world's own.
    GLuint msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;
    int msWidth_ = 0, msHeight_ = 0, msSamples_ = 0;
    // The smoothed picture, at the world's size, before it is stretched over the window.
    GLuint smoothFbo_ = 0, smoothRb_ = 0;
    int smoothWidth_ = 0, smoothHeight_ = 0;
    // The sun's depth map.
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowSoft_ = true;
    GLuint shadowProgram_ = 0;
    GLint shadowMvp_ = -1;
    GLuint postProgram_ = 0, postVao_ = 0;
    GLint postTexel_ = -1, postSmooth_ = -1;
    struct Uniforms {
        GLint model, viewProj, normalMat, extent, color, emission, offset, lightDir, lightColor, ambient, groundAmbient,
            cameraPos, fog, fogColor, fogRange, depthBias, shadowMatrix, shadowNormalOffset, shadowMap, shadowStrength,
            shadowTexel, shadowTaps, lightCount, lightPos, lightAxis, lightTint;
    };
    std::array<Uniforms, kPrograms> u_{};
    struct SkyUniforms {
        GLint invViewProj, cameraPos, sky, horizon;
    } sky_{};
};

} // namespace desktop
