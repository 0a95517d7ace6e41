/*
 * Collects 2D triangles in window pixels and draws them in as few calls as it can. Between begin()
 * and end(), shapes, quads and glyphs are appended to one CPU vertex list; flush() uploads and
 * draws it with the current texture, clip and depth. Changing any of those flushes first, so
 * vertices keep the state they were added under and the order of drawing is kept. init() must have
 * succeeded before the first pass, and the GL calls need a current context.
 */
#include "DrawList2D.h"

#include "GlUtil.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace desktop {

namespace {

// The attribute locations must match the order of sizes in init(). Pixels have y down and clip
// space y up, hence the flip: on an 800 x 600 target (0, 0) becomes (-1, 1) and (400, 300) becomes
// (0, 0).
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in float aRadius;
layout(location = 6) in float aShape;
uniform vec2 uScreen;
uniform float uDepth; // a world label's depth, so that nearer scenery covers it
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out float vRadius;
out float vShape;
void main() {
    vUv = aUv; vColor = aColor; vLocal = aLocal; vHalf = aHalf; vRadius = aRadius; vShape = aShape;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, uDepth, 1.0);
}
)";

// Masks read the bound texture's coverage; measured shapes are rounded rects whose edge is
// worked out here, smooth at any size.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in float vRadius;
in float vShape;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    float cover;
    if (vShape > 0.5) {
        vec2 q = abs(vLocal) - vHalf + vRadius;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        cover = clamp(0.5 - d, 0.0, 1.0);
    } else {
        cover = texture(uTexture, vUv).r;
    }
    fragColor = vec4(vColor.rgb, vColor.a * cover);
}
)";

} // namespace

// Ids still 0 are skipped, so this body makes no GL call for a list that was never initialised.
DrawList2D::~DrawList2D() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (blank_) glDeleteTextures(1, &blank_);
    if (program_) glDeleteProgram(program_);
}

// Only a shader failure makes this return false. A missing font is logged and kept in fontOk_, so
// shapes can still be drawn.
bool DrawList2D::init(std::string& error) {
    program_ = buildProgram(kVertex, kFragment, error);
    if (!program_) return false;
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    depthLoc_ = glGetUniformLocation(program_, "uDepth");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Floats per attribute, in the order of Vertex's fields. They add up to 14 and give the
    // offsets 0, 2, 4, 8, 10, 12 and 13; a change to Vertex needs the same change here and in the
    // vertex shader.
    const int sizes[] = {2, 2, 4, 2, 2, 1, 1};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[i]);
    }
    glBindVertexArray(0);
    // Measured shapes sample nothing, but a texture is always bound: a 1 x 1 white one until
    // a caller names another.
    const unsigned char white = 255;
    glGenTextures(1, &blank_);
    glBindTexture(GL_TEXTURE_2D, blank_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    // The default minifying filter expects mip levels; with only level 0 uploaded the texture
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::string fontError;
    fontOk_ = font_.load(fontError);
    if (!fontOk_) sk::Log::write(fontError);
    return true;
}

void DrawList2D::begin(int width, int height) {
    height_ = height;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of 1, so the target's alpha gathers coverage: 0.5 over an
    // empty target stays 0.5, where SRC_ALPHA would store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
    glUniform1f(depthLoc_, 0.f);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // The vertex array does not record this binding, and flush() uploads through it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Set directly, not through use(), so nothing is drawn here; vertices already in the list
    // would go out with this pass.
    texture_ = blank_;
    clip_ = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    drawCalls_ = 0;
}

void DrawList2D::end() {
    // Comes first because the last batch still needs the scissor, blending and vertex array.
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// The flush must come before the new values are stored, or waiting vertices would be drawn with
// the wrong texture or clip.
void DrawList2D::use(GLuint texture, const PixelRect& clip) {
    const bool sameClip = clip.x == clip_.x && clip.y == clip_.y && clip.width == clip_.width && clip.height == clip_.height;
    if (texture == texture_ && sameClip) return;
    flush();
    texture_ = texture;
    clip_ = clip;
}

// The depth is one uniform for a whole batch, so what is waiting is drawn at the old depth first.
// Tested quads do not write depth and so cannot hide each other. Calling with `test` false also
// turns depth writes back on, which later depth clears and world drawing rely on.
void DrawList2D::setDepth(float ndcDepth, bool test) {
    flush();
    glUniform1f(depthLoc_, ndcDepth);
    if (test) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
}

void DrawList2D::flush() {
    if (vertices_.empty()) return;
    // GL measures the scissor from the bottom left: on a 600 high target a clip at y = 100, 50
    // high, starts at 600 - 100 - 50 = 450.
    glScissor(static_cast<GLint>(std::floor(clip_.x)), static_cast<GLint>(std::floor(static_cast<float>(height_) - clip_.y - clip_.height)),
              static_cast<GLsizei>(std::ceil(clip_.width)), static_cast<GLsizei>(std::ceil(clip_.height)));
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
}

// Two triangles, 0-1-2 and 0-2-3, share the diagonal from top left to bottom right. The trailing
// zeros leave shape at 0, so the fragment shader reads the texture.
void DrawList2D::quad(const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], const glm::vec4& top, const glm::vec4& bottom) {
    const glm::vec4* colors[4] = {&top, &top, &bottom, &bottom};
    for (int k : {0, 1, 2, 0, 2, 3}) {
        const glm::vec4& c = *colors[k];
        vertices_.push_back({p[k].x, p[k].y, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f});
    }
}

void DrawList2D::quad(const PixelRect& r, float u0, float v0, float u1, float v1, const glm::vec4& c) {
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    quad({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, c, c);
}

// The radius is limited to half the shorter side: a 100 x 20 rect asked for 50 gets 10 and becomes
// a pill. At its right edge the shader finds distance 0 and half coverage, reaching full half a
// pixel inside and none half a pixel outside. No texture is needed, so it joins whatever batch is
// open.
void DrawList2D::measuredRoundRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom) {
    if (r.width <= 0.f || r.height <= 0.f) return;
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    radius = std::clamp(radius, 0.f, std::min(hx, hy));
    // One pixel of margin so the smoothed edge is not cut off.
    const float x0 = r.x - 1.f, y0 = r.y - 1.f, x1 = r.x + r.width + 1.f, y1 = r.y + r.height + 1.f;
    auto v = [&](float x, float y, const glm::vec4& c) {
        return Vertex{x, y, 0.f, 0.f, c.r, c.g, c.b, c.a, x - (r.x + hx), y - (r.y + hy), hx, hy, radius, 1.f};
    };
    const Vertex q[6] = {v(x0, y0, top), v(x1, y0, top), v(x1, y1, bottom), v(x0, y0, top), v(x1, y1, bottom), v(x0, y1, bottom)};
    vertices_.insert(vertices_.end(), q, q + 6);
}

// The atlas's texture must already be selected with use(); this only appends to the current batch.
// The pen is moved by font_.quad, and nothing is added when that returns false.
void DrawList2D::glyph(const Font::Atlas& atlas, unsigned codepoint, float& x, float baseline, const glm::vec4& c) {
    GlyphQuad g;
    if (!font_.quad(atlas, codepoint, x, baseline, g)) return;
    quad({{g.x0, g.y0}, {g.x1, g.y0}, {g.x1, g.y1}, {g.x0, g.y1}}, {{g.s0, g.t0}, {g.s1, g.t0}, {g.s1, g.t1}, {g.s0, g.t1}}, c, c);
}

} // namespace desktop
