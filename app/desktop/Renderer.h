#pragma once
// The world renderer: primitive meshes with their materials, one directional light, ambient
// light, fog and a sky gradient, seen through the active camera. One vertex array per mesh
// kind, built once; per object only a handful of uniforms change.
#include "WorldView.h"

#include "platform/render/Render.h"

#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <string>

namespace sk {
class Scene;
}

namespace desktop {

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
    // The camera and fog of the last drawWorld.
    const WorldView& lastView() const { return view_; }

    // Procedural texture names the world shader knows ("road", "checker", ...); 0 for none.
    static int textureId(const std::string& name);

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    void buildMeshes();
    bool prepareTarget(int width, int height);
    static constexpr std::size_t kTextures = 9; // 0 plain, then the textureId()s
    std::array<GLuint, kTextures> programs_{};
    GLuint skyProgram_ = 0, skyVao_ = 0;
    // One per MeshKind, in its order.
    std::array<Mesh, static_cast<std::size_t>(sk::MeshKind::CarCabin) + 1> meshes_{};
    int drawCalls_ = 0;
    WorldView view_;
    // The smaller buffer of a render scale.
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    struct Uniforms {
        GLint model, viewProj, normalMat, extent, color, emission, offset, lightDir, lightColor, ambient, cameraPos, fog,
            fogColor, fogRange, depthBias;
    };
    std::array<Uniforms, kTextures> u_{};
    struct SkyUniforms {
        GLint invViewProj, cameraPos, sky, horizon;
    } sky_{};
};

} // namespace desktop
