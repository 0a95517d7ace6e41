#include "UiRenderer.h"

#include "GlUtil.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace desktop {

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform float uDepth; // a world label's depth, so that nearer scenery covers it
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, uDepth, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * vec4(1.0, 1.0, 1.0, texture(uTexture, vUv).r); }
)";

bool parseHex(std::string_view hex, glm::vec4& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t k = 0; k < hex.size() / 2; ++k) {
        const std::string part(hex.substr(k * 2, 2));
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 16);
        if (!end || *end) return false;
        c[k] = static_cast<float>(v) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool namedColor(std::string_view name, glm::vec4& out) {
    static const std::map<std::string, glm::vec4, std::less<>> names = {
        {"red", {1, 0, 0, 1}},       {"green", {0, 0.5f, 0, 1}}, {"lime", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"cyan", {0, 1, 1, 1}},     {"magenta", {1, 0, 1, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}


bool underCanvas(const sk::SceneObject& o) {
    for (const sk::SceneObject* p = &o; p; p = p->parent())
        if (p->getComponent<sk::Canvas>()) return true;
    return false;
}

// World labels: one font point is this many metres at scale 1, so a 40-point label stands
// 0.8 m tall. On screen it keeps between these pixel sizes, so a far label stays legible and
// a near one does not swamp the view.
constexpr float kMetresPerPoint = 0.02f;
constexpr float kMinLabelPixels = 12.f, kMaxLabelPixels = 96.f;
// Labels are drawn this much nearer than their point, so the sign they sit on never hides them.
constexpr float kLabelDepthBias = 0.5f;

// Glyph atlases for world labels come in steps of about 12 %, so a label sliding through sizes
// bakes a couple of dozen atlases at most; the quads are stretched to the exact size.
int labelAtlasSize(float pixels) {
    const float step = std::log(1.12f);
    const float k = std::round(std::log(pixels / kMinLabelPixels) / step);
    return static_cast<int>(std::lround(kMinLabelPixels * std::exp(k * step)));
}

} // namespace

std::vector<TextRun> parseRichText(const std::string& text, const glm::vec4& baseColor) {
    std::vector<TextRun> runs;
    std::vector<glm::vec4> stack{baseColor};
    std::string pending;
    auto emit = [&] {
        if (pending.empty()) return;
        auto cps = decodeUtf8(pending);
        if (!runs.empty() && runs.back().color == stack.back())
            runs.back().codepoints.insert(runs.back().codepoints.end(), cps.begin(), cps.end());
        else
            runs.push_back({std::move(cps), stack.back()});
        pending.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            if (close != std::string::npos) {
                std::string_view tag = std::string_view(text).substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.starts_with("color=")) {
                    std::string_view value = tag.substr(6);
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
                    glm::vec4 c;
                    if ((value.starts_with('#') && parseHex(value.substr(1), c)) || namedColor(value, c)) {
                        emit();
                        c.a *= baseColor.a;
                        stack.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    emit();
                    if (stack.size() > 1) stack.pop_back();
                } else if (!(tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.starts_with("size=") || tag == "/size")) {
                    known = false;
                }
                if (known) {
                    i = close;
                    continue;
                }
            }
        }
        pending += text[i];
    }
    emit();
    return runs;
}

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
    if (program_) glDeleteProgram(program_);
}

bool UiRenderer::init(std::string& error) {
    program_ = buildProgram(kUiVertex, kUiFragment, error);
    if (!program_) return false;
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    depthLoc_ = glGetUniformLocation(program_, "uDepth");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    const unsigned char one = 255;
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::string fontError;
    fontOk_ = font_.load(fontError);
    if (!fontOk_) sk::Log::write(fontError);
    return true;
}

void UiRenderer::use(GLuint texture, const PixelRect& clip) {
    const bool sameClip = clip.x == clip_.x && clip.y == clip_.y && clip.width == clip_.width && clip.height == clip_.height;
    if (texture == boundTexture_ && sameClip) return;
    flush();
    boundTexture_ = texture;
    clip_ = clip;
}

void UiRenderer::flush() {
    if (vertices_.empty()) return;
    glScissor(static_cast<GLint>(std::floor(clip_.x)), static_cast<GLint>(std::floor(static_cast<float>(height_) - clip_.y - clip_.height)),
              static_cast<GLsizei>(std::ceil(clip_.width)), static_cast<GLsizei>(std::ceil(clip_.height)));
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
}

void UiRenderer::rect(const PixelRect& r, const glm::vec4& c) {
    if (r.width <= 0.f || r.height <= 0.f || c.a <= 0.f) return;
    use(white_, clip_);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Vertex v[6] = {{x0, y0, 0.5f, 0.5f, c.r, c.g, c.b, c.a}, {x1, y0, 0.5f, 0.5f, c.r, c.g, c.b, c.a},
                         {x1, y1, 0.5f, 0.5f, c.r, c.g, c.b, c.a}, {x0, y0, 0.5f, 0.5f, c.r, c.g, c.b, c.a},
                         {x1, y1, 0.5f, 0.5f, c.r, c.g, c.b, c.a}, {x0, y1, 0.5f, 0.5f, c.r, c.g, c.b, c.a}};
    vertices_.insert(vertices_.end(), v, v + 6);
}

void UiRenderer::text(const sk::Text& t, const PixelRect& r, int atlasSize, sk::TextAnchor alignment, float alpha, float stretch) {
    if (!fontOk_ || t.text.empty() || alpha <= 0.f) return;
    const auto& atlas = font_.atlas(atlasSize);
    // Lay out glyphs with their colours, wrapping at spaces to the rect's width.
    struct Glyph {
        unsigned cp;
        glm::vec4 color;
        float advance;
    };
    std::vector<Glyph> glyphs;
    for (const auto& run : parseRichText(t.text, t.color)) {
        const glm::vec4 color{glm::vec3(run.color), run.color.a * alpha};
        for (unsigned cp : run.codepoints) glyphs.push_back({cp, color, cp == '\n' ? 0.f : font_.advance(atlas, cp)});
    }
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    std::size_t begin = 0, lastSpace = std::string::npos;
    float width = 0.f;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].cp == '\n') {
            lines.push_back({begin, i, width});
            begin = i + 1;
            width = 0.f;
            lastSpace = std::string::npos;
            continue;
        }
        if (glyphs[i].cp == ' ') lastSpace = i;
        width += glyphs[i].advance;
        if (width > r.width && lastSpace != std::string::npos && lastSpace > begin) {
            float w = 0.f;
            for (std::size_t k = begin; k < lastSpace; ++k) w += glyphs[k].advance;
            lines.push_back({begin, lastSpace, w});
            begin = lastSpace + 1;
            width = 0.f;
            for (std::size_t k = begin; k <= i; ++k) width += glyphs[k].advance;
            lastSpace = std::string::npos;
        }
    }
    lines.push_back({begin, glyphs.size(), width});

    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3; // left/centre/right, upper/middle/lower
    const float lineHeight = font_.lineHeight(atlas);
    const float block = lineHeight * static_cast<float>(lines.size());
    float top = row == 0 ? r.y : row == 1 ? r.y + (r.height - block) * 0.5f : r.y + r.height - block;
    use(font_.texture(atlas), clip_);
    const std::size_t first = vertices_.size();
    for (const Line& line : lines) {
        float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - line.width) * 0.5f : r.x + r.width - line.width;
        x = std::round(x);
        const float baseline = std::round(top + font_.ascent(atlas));
        for (std::size_t i = line.begin; i < line.end; ++i) {
            GlyphQuad q;
            const glm::vec4& c = glyphs[i].color;
            if (!font_.quad(atlas, glyphs[i].cp, x, baseline, q)) continue;
            const Vertex v[6] = {{q.x0, q.y0, q.s0, q.t0, c.r, c.g, c.b, c.a}, {q.x1, q.y0, q.s1, q.t0, c.r, c.g, c.b, c.a},
                                 {q.x1, q.y1, q.s1, q.t1, c.r, c.g, c.b, c.a}, {q.x0, q.y0, q.s0, q.t0, c.r, c.g, c.b, c.a},
                                 {q.x1, q.y1, q.s1, q.t1, c.r, c.g, c.b, c.a}, {q.x0, q.y1, q.s0, q.t1, c.r, c.g, c.b, c.a}};
            vertices_.insert(vertices_.end(), v, v + 6);
        }
        top += lineHeight;
    }
    if (stretch != 1.f) {
        const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        for (std::size_t k = first; k < vertices_.size(); ++k) {
            vertices_[k].x = cx + (vertices_[k].x - cx) * stretch;
            vertices_[k].y = cy + (vertices_[k].y - cy) * stretch;
        }
    }
}

void UiRenderer::worldLabels(const sk::Scene& scene, const WorldView& view) {
    struct Label {
        const sk::Text* text;
        const sk::Image* image;
        float x, y, depth, ndcDepth, pixels, alpha;
    };
    std::vector<Label> labels;
    const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
    scene.forEachComponent([&](sk::Component& c) {
        const auto* t = dynamic_cast<const sk::Text*>(&c);
        if (!t || !t->isActiveAndEnabled() || t->text.empty()) return;
        const sk::SceneObject& o = t->object();
        if (underCanvas(o)) return;
        const glm::vec3 at = o.position();
        const glm::vec4 clip = view.viewProj * glm::vec4(at, 1.f);
        if (clip.w <= view.nearClip) return; // behind the camera
        const float distance = glm::length(at - view.cameraPos);
        float alpha = 1.f;
        if (view.fog) {
            if (distance >= view.fogEnd) return;
            alpha = 1.f - std::clamp((distance - view.fogStart) / std::max(view.fogEnd - view.fogStart, 0.001f), 0.f, 1.f);
        }
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        if (std::abs(ndc.x) > 1.5f || std::abs(ndc.y) > 1.5f) return; // well off screen
        const glm::vec3 scale = glm::abs(o.lossyScale());
        const float metres = static_cast<float>(t->fontSize) * kMetresPerPoint * std::max({scale.x, scale.y, scale.z});
        if (metres <= 0.f) return;
        const float pixels = std::clamp(metres * h * 0.5f / (clip.w * view.tanHalfFov), kMinLabelPixels, kMaxLabelPixels);
        // The depth a little in front of the label's point, towards the camera.
        const glm::vec3 toCamera = distance > 0.f ? (view.cameraPos - at) / distance : glm::vec3(0.f);
        const glm::vec4 nearer = view.viewProj * glm::vec4(at + toCamera * std::min(kLabelDepthBias, distance * 0.5f), 1.f);
        const float ndcDepth = nearer.w > 0.f ? std::clamp(nearer.z / nearer.w, -1.f, 1.f) : -1.f;
        const auto* image = o.getComponent<sk::Image>();
        if (image && !image->isActiveAndEnabled()) image = nullptr;
        labels.push_back({t, image, (ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h, clip.w, ndcDepth, pixels, alpha});
    });
    if (labels.empty()) return;
    // Far ones first, so nearer labels cover them.
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.depth > b.depth; });
    flush();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    for (const Label& l : labels) {
        glUniform1f(depthLoc_, l.ndcDepth);
        const int atlasSize = labelAtlasSize(l.pixels);
        const float stretch = l.pixels / static_cast<float>(atlasSize);
        const PixelRect r{l.x - 4096.f, l.y - 4096.f, 8192.f, 8192.f}; // no wrapping
        if (l.image && fontOk_) {
            // A backdrop that fits the text, with a margin of a third of a line.
            const auto& atlas = font_.atlas(atlasSize);
            float widest = 0.f, line = 0.f;
            int lines = 1;
            for (const auto& run : parseRichText(l.text->text, l.text->color))
                for (unsigned cp : run.codepoints) {
                    if (cp == '\n') {
                        ++lines;
                        line = 0.f;
                    } else {
                        widest = std::max(widest, line += font_.advance(atlas, cp));
                    }
                }
            const float lh = font_.lineHeight(atlas);
            const float bw = (widest + lh * 0.66f) * stretch, bh = (lh * static_cast<float>(lines) + lh * 0.33f) * stretch;
            glm::vec4 c = l.image->color;
            c.a *= l.alpha;
            rect({l.x - bw * 0.5f, l.y - bh * 0.5f, bw, bh}, c);
        }
        text(*l.text, r, atlasSize, sk::TextAnchor::MiddleCenter, l.alpha, stretch);
        flush();
    }
    glUniform1f(depthLoc_, 0.f);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void UiRenderer::draw(const sk::Scene& scene, const sk::Gui& gui, int width, int height, const WorldView* world) {
    drawCalls_ = 0;
    height_ = height;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glUniform1f(depthLoc_, 0.f);
    boundTexture_ = white_;
    clip_ = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    if (world && world->valid && world->width == width && world->height == height) worldLabels(scene, *world);

    UiScreen screen{static_cast<float>(width), static_cast<float>(height)};
    const float textScale = screen.textScale();
    walkInterface(scene, screen, [&](const UiNode& node) {
        use(boundTexture_, node.clip);
        const sk::SceneObject& o = *node.object;
        const auto* image = o.getComponent<sk::Image>();
        const auto* button = o.getComponent<sk::Button>();
        if (image && !image->isActiveAndEnabled()) image = nullptr;
        if (button && !button->isActiveAndEnabled()) button = nullptr;
        glm::vec4 tint(1.f);
        if (button) tint = !button->interactable ? button->disabledColor : button->pressed ? button->pressedColor : button->normalColor;
        if (image) {
            PixelRect r = node.rect;
            r.width *= std::clamp(image->fillAmount, 0.f, 1.f);
            rect(r, image->color * tint);
        } else if (button) {
            // A button with no picture of its own still looks like one.
            rect(node.rect, glm::vec4(0.16f, 0.42f, 0.86f, 0.95f) * tint);
            PixelRect lip = node.rect;
            lip.y += lip.height * 0.88f;
            lip.height *= 0.12f;
            rect(lip, glm::vec4(0.f, 0.f, 0.f, 0.25f));
        }
        if (const auto* slider = o.getComponent<sk::Slider>(); slider && slider->isActiveAndEnabled()) {
            const PixelRect& r = node.rect;
            const float t = std::clamp(slider->normalizedValue(), 0.f, 1.f);
            const float alpha = slider->interactable ? 1.f : 0.5f;
            PixelRect track{r.x, r.y + r.height * 0.35f, r.width, r.height * 0.3f};
            rect(track, glm::vec4(0.1f, 0.1f, 0.12f, 0.8f * alpha));
            rect({track.x, track.y, track.width * t, track.height}, glm::vec4(0.98f, 0.7f, 0.1f, alpha));
            const float hw = std::max(6.f, r.height * 0.5f);
            rect({r.x + r.width * t - hw * 0.5f, r.y, hw, r.height}, glm::vec4(0.96f, 0.96f, 0.96f, alpha));
        }
        if (const auto* t = o.getComponent<sk::Text>(); t && t->isActiveAndEnabled())
            text(*t, node.rect, static_cast<int>(std::lround(static_cast<float>(t->fontSize) * textScale)), t->alignment);
    });

    // The GUI pass: boxes in screen pixels, origin top left.
    clip_ = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    use(white_, clip_);
    for (const sk::GuiDraw& d : gui.draws()) rect({d.x, d.y, d.width, d.height}, glm::vec4(0.08f, 0.08f, 0.1f, 0.9f));
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace desktop
