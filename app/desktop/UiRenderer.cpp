#include "UiRenderer.h"

#include "GlUtil.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/MobileControls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace desktop {

namespace {

// Takes six digits (alpha stays 1) or eight, without the leading '#'. "ff8000" gives (1, 0.502, 0,
// 1). The output is written only once every pair has parsed, so a failure leaves it untouched.
bool parseHex(std::string_view hex, glm::vec4& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t k = 0; k < hex.size() / 2; ++k) {
        const std::string part(hex.substr(k * 2, 2));
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character that is not a digit, so anything left before the
        // terminator, as in "1g", rejects the colour.
        if (!end || *end) return false;
        c[k] = static_cast<float>(v) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// The lookup is case sensitive and leaves the output alone on a miss. The transparent comparator
// lets a string_view be looked up without building a string.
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


// Multiplies the colour, adds the lift and caps each channel at 1; alpha passes through. A blue of
// 0.86 with factor 1.14 and lift 0.03 would be 1.01 and becomes 1.
glm::vec4 scaled(const glm::vec4& c, float k, float lift = 0.f) {
    return {glm::min(glm::vec3(c) * k + lift, glm::vec3(1.f)), c.a};
}
// Brighter while the mouse is over it.
glm::vec4 hoveredLook(const glm::vec4& c) { return scaled(c, 1.07f, 0.05f); }
// Greyed: most of the colour drained out.
glm::vec4 disabledLook(const glm::vec4& c) {
    // The weights add up to 1, so a grey stays as it is. Pure red has a brightness of 0.3 and ends
    // at (0.405, 0.255, 0.255), keeping 15 % of its own colour.
    const float l = glm::dot(glm::vec3(c), glm::vec3(0.3f, 0.59f, 0.11f));
    return {glm::mix(glm::vec3(c), glm::vec3(l), 0.85f), c.a};
}

// How far a widget is turned about the screen's normal, in radians (anticlockwise positive).
float zTurn(const sk::SceneObject& o) {
    // A turn about z stores the sine and cosine of half the angle in z and w, hence the doubling:
    // a quarter turn has z = w = 0.707, atan2 gives 45 degrees and the result is 90. Only the
    // object's own rotation counts, not its parents'.
    const glm::quat& q = o.localRotation();
    const float turn = 2.f * std::atan2(q.z, q.w);
    // Rounding noise becomes an exact zero, because callers compare with 0 to choose the plain,
    // unturned path.
    return std::abs(turn) < 1e-4f ? 0.f : turn;
}

// A driving button of the on-screen controls (MobileControls: the pedals and the steering), or a
// part of one: what fades while a keyboard or a pad drives. The readouts among the controls (the
// rev counter, the speed) and their other buttons (pause, reset, camera) stay.
bool underDrivingControls(const sk::SceneObject& o) {
    bool driving = false;
    for (const sk::SceneObject* p = &o; p; p = p->parent()) {
        if (p->getComponent<sk::Button>() && isDrivingButtonName(p->name)) driving = true;
        if (p->getComponent<sk::MobileControls>()) return driving;
    }
    return false;
}

// Separates interface texts, which the widget walk paints, from texts standing in the world.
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
    // Sizes are spaced evenly in the logarithm, starting from the smallest label. For 50 pixels,
    // ln(50 / 12) / ln(1.12) is 12.6, rounded to step 13, which gives 12 * 1.12^13 = 52; the
    // caller then stretches by 50 / 52. The clamped range of 12 to 96 covers steps 0 to 18. The
    // size passed in must be above zero.
    const float step = std::log(1.12f);
    const float k = std::round(std::log(pixels / kMinLabelPixels) / step);
    return static_cast<int>(std::lround(kMinLabelPixels * std::exp(k * step)));
}

} // namespace

// Splits text into runs of one colour with a stack of open colour tags whose bottom entry is the
// base colour. "a<color=red>b</color>c" gives three runs: base, red, base. Bold, italic and size
// tags are swallowed without effect, and tags it does not know stay in the text as typed.
std::vector<TextRun> parseRichText(const std::string& text, const glm::vec4& baseColor) {
    std::vector<TextRun> runs;
    std::vector<glm::vec4> stack{baseColor};
    std::string pending;
    auto emit = [&] {
        if (pending.empty()) return;
        auto cps = decodeUtf8(pending);
        // Neighbouring runs of equal colour are joined, as when one red tag closes and another
        // opens at once. The colour is taken from the stack's top, so callers must emit before
        // they push or pop.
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
                        // What was collected so far belongs to the outer colour, so it has to go
                        // out before the new one is pushed.
                        emit();
                        // A tagged colour fades with its text: under a base alpha of 0.5, red is
                        // drawn at 0.5 too.
                        c.a *= baseColor.a;
                        stack.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    emit();
                    // A stray closing tag cannot remove the base colour, so the stack is never
                    // empty when its top is read.
                    if (stack.size() > 1) stack.pop_back();
                } else if (!(tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.starts_with("size=") || tag == "/size")) {
                    known = false;
                }
                if (known) {
                    // Jumps to the closing bracket; the loop's own increment then steps past it.
                    i = close;
                    continue;
                }
            }
        }
        // A '<' with no closing bracket, or one that opens an unknown tag, lands here and is shown
        // literally, so "<3" survives. Bytes are gathered raw and decoded in emit; splits happen
        // only at ASCII brackets, so a multi-byte character is never cut.
        pending += text[i];
    }
    emit();
    return runs;
}

UiRenderer::~UiRenderer() {
    if (sprites_) glDeleteTextures(1, &sprites_);
}

bool UiRenderer::init(std::string&) {
    // Icons are drawn from a third to the whole of their cell's size: mip levels keep the
    // small ones smooth. Below level 3 neighbouring cells would start to bleed together.
    // The levels are averaged here: a software driver's glGenerateMipmap costs a tenth of a second.
    TextureImage sprites;
    sprites.width = atlas_.width();
    sprites.height = atlas_.height();
    sprites.levels.push_back(atlas_.pixels());
    addBoxMips(sprites, 3);
    sprites_ = uploadTexture(sprites, GL_CLAMP_TO_EDGE);
    return true;
}

void UiRenderer::rect(const PixelRect& r, const glm::vec4& c) {
    if (r.width <= 0.f || r.height <= 0.f || c.a <= 0.f) return;
    list_.useTexture(sprites_);
    list_.quad(r, atlas_.solidU(), atlas_.solidV(), atlas_.solidU(), atlas_.solidV(), c);
}

void UiRenderer::turnedRect(const PixelRect& r, const glm::vec4& c, glm::vec2 pivot, float radians) {
    if (r.width <= 0.f || r.height <= 0.f || c.a <= 0.f) return;
    list_.useTexture(sprites_);
    // Positive turns go anticlockwise on screen, whose y points down.
    const float cs = std::cos(radians), sn = std::sin(radians);
    auto at = [&](float x, float y) {
        const float dx = x - pivot.x, dy = y - pivot.y;
        return glm::vec2(pivot.x + cs * dx + sn * dy, pivot.y - sn * dx + cs * dy);
    };
    const glm::vec2 p[4] = {at(r.x, r.y), at(r.x + r.width, r.y), at(r.x + r.width, r.y + r.height), at(r.x, r.y + r.height)};
    const glm::vec2 uv{atlas_.solidU(), atlas_.solidV()};
    list_.quad(p, {uv, uv, uv, uv}, c, c);
}

void UiRenderer::roundedRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom) {
    if (r.width <= 0.f || r.height <= 0.f || (top.a <= 0.f && bottom.a <= 0.f)) return;
    list_.useTexture(sprites_);
    radius = std::clamp(radius, 0.5f, std::min(r.width, r.height) * 0.5f);
    // Nine pieces: the corners scaled from the atlas's, the straight runs stretched. The outer
    // pieces reach past the rect by the cell's margin, where the soft edge fades out.
    const float s = radius / static_cast<float>(SpriteAtlas::kRadius);
    const float overhang = static_cast<float>(SpriteAtlas::kPad) * s;
    const float xs[4] = {r.x - overhang, r.x + radius, r.x + r.width - radius, r.x + r.width + overhang};
    const float ys[4] = {r.y - overhang, r.y + radius, r.y + r.height - radius, r.y + r.height + overhang};
    constexpr float inner = SpriteAtlas::kPad + SpriteAtlas::kRadius;
    const float texels[4] = {0.f, inner, inner + SpriteAtlas::kStraight, 2.f * inner + SpriteAtlas::kStraight};
    float us[4], vs[4];
    glm::vec4 colors[4];
    for (int k = 0; k < 4; ++k) {
        us[k] = atlas_.roundedU(texels[k]);
        vs[k] = atlas_.roundedV(texels[k]);
        colors[k] = glm::mix(top, bottom, std::clamp((ys[k] - r.y) / r.height, 0.f, 1.f));
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const glm::vec4 &ct = colors[j], &cb = colors[j + 1];
            list_.quad({{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}},
                       {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}}, ct, cb);
        }
}

// Paints from back to front: a shadow 3 units lower, a darker edge over the whole rect, then the
// lit face inset by the border. A pressed button loses its shadow and is dark at the top instead
// of the bottom, so it looks pushed in.
void UiRenderer::buttonFace(const PixelRect& r, const glm::vec4& color, bool pressed, float scale) {
    // A 200 x 60 button at scale 1 gets min(15, 18) = 15, while large buttons stop at 18 times the
    // scale.
    const float radius = std::min(std::min(r.width, r.height) * 0.25f, 18.f * scale);
    // Rounded to whole pixels and kept at 1 or more, so the edge stays even and does not vanish in
    // small windows.
    const float border = std::max(1.f, std::round(2.f * scale));
    // Alpha is squared so the shadow fades faster than the face: at 0.5 it is 0.0625 rather than
    // 0.125, and shows less through a translucent button.
    if (!pressed) roundedRect({r.x, r.y + 3.f * scale, r.width, r.height}, radius, glm::vec4(0.f, 0.f, 0.f, 0.25f * color.a * color.a),
                              glm::vec4(0.f, 0.f, 0.f, 0.25f * color.a * color.a));
    const glm::vec4 edge = scaled(color, 0.62f);
    roundedRect(r, radius, edge, edge);
    const glm::vec4 light = scaled(color, 1.14f, 0.03f), dark = scaled(color, 0.84f);
    const PixelRect face{r.x + border, r.y + border, r.width - 2.f * border, r.height - 2.f * border};
    if (pressed) roundedRect(face, radius - border, dark, scaled(color, 0.96f));
    else roundedRect(face, radius - border, light, dark);
}

// The frame is a full shape with the fill laid over its middle, so a translucent fill lets some of
// the frame's colour through. The inner radius is smaller by the border, which keeps both curves
// concentric.
void UiRenderer::framedPanel(const PixelRect& r, const glm::vec4& fill, const glm::vec4& frame, float border, float scale) {
    const float radius = std::min(std::min(r.width, r.height) * 0.2f, 16.f * scale);
    roundedRect(r, radius, frame, frame);
    roundedRect({r.x + border, r.y + border, r.width - 2.f * border, r.height - 2.f * border}, radius - border, fill, fill);
}

void UiRenderer::icon(const SpriteUv& uv, const PixelRect& r, const glm::vec4& c, float shrink) {
    if (r.width <= 0.f || r.height <= 0.f || c.a <= 0.f) return;
    list_.useTexture(sprites_);
    const float side = std::min(r.width, r.height) * shrink;
    const float x0 = r.x + (r.width - side) * 0.5f, y0 = r.y + (r.height - side) * 0.5f, x1 = x0 + side, y1 = y0 + side;
    list_.quad({x0, y0, x1 - x0, y1 - y0}, uv.u0, uv.v0, uv.u1, uv.v1, c);
}

void UiRenderer::turnedIcon(const SpriteUv& uv, const PixelRect& r, const glm::vec4& c, float shrink, glm::vec2 pivot, float radians) {
    if (r.width <= 0.f || r.height <= 0.f || c.a <= 0.f) return;
    list_.useTexture(sprites_);
    const float side = std::min(r.width, r.height) * shrink;
    const float x0 = r.x + (r.width - side) * 0.5f, y0 = r.y + (r.height - side) * 0.5f, x1 = x0 + side, y1 = y0 + side;
    const float cs = std::cos(radians), sn = std::sin(radians);
    auto at = [&](float x, float y) {
        const float dx = x - pivot.x, dy = y - pivot.y;
        return glm::vec2(pivot.x + cs * dx + sn * dy, pivot.y - sn * dx + cs * dy);
    };
    list_.quad({at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)}, {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}}, c, c);
}

const sk::SceneObject* UiRenderer::hoveredButton(const sk::Scene& scene, const UiScreen& screen, int width, int height) const {
    // No window has the mouse focus when the pointer is outside, and then nothing is hovered.
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window) return nullptr;
    int mx = 0, my = 0, ww = 0, wh = 0;
    // While the mouse is held, only the button it went down on shows it (pressed).
    if (SDL_GetMouseState(&mx, &my) & SDL_BUTTON_LMASK) return nullptr;
    SDL_GetWindowSize(window, &ww, &wh);
    // Mouse positions come in window units; the interface works in drawable pixels.
    const float px = static_cast<float>(mx) * (ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1.f);
    // A window size of zero leaves the factor at 1 instead of dividing by it. With 720 window
    // units over 1440 drawable pixels, mouse row 200 becomes 400.
    const float py = static_cast<float>(my) * (wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1.f);
    // The top-most widget that catches the pointer, as a click finds it, then its button.
    const sk::SceneObject* top = nullptr;
    // The walk goes from back to front, so the last hit to overwrite the result is the top-most
    // one.
    walkInterface(scene, screen, [&](const UiNode& n) {
        // The clip is tested as well as the rect, so the part of a widget scrolled out of its view
        // cannot be hovered.
        if (!n.rect.contains(px, py) || !n.clip.contains(px, py)) return;
        const sk::SceneObject& o = *n.object;
        const auto* image = o.getComponent<sk::Image>();
        if ((image && image->isActiveAndEnabled() && image->raycastTarget) || o.getComponent<sk::Button>() || o.getComponent<sk::Slider>() ||
            o.getComponent<sk::ScrollRect>())
            top = n.object;
    });
    // Climbs to the nearest active button, so a picture inside a button counts as that button. If
    // it is not interactable the search ends with null; the hover does not pass on to a button
    // further out.
    for (; top; top = top->parent())
        if (const auto* b = top->getComponent<sk::Button>(); b && b->isActiveAndEnabled()) return b->interactable ? top : nullptr;
    return nullptr;
}

void UiRenderer::promoPicture(const std::string& sprite, const PixelRect& r, float alpha, float scale) {
    std::string_view view;
    // Besides the game, the lookup yields which view of it the sprite asks for. A sprite that
    // belongs to no game paints nothing.
    const PromoGame* g = promoGame(sprite, &view);
    if (!g) return;
    // Unpacks red, green and blue from the high to the low byte: 0xFF8000 gives (1, 0.502, 0).
    // Alpha comes from the caller, so the whole picture fades together.
    auto hex = [alpha](int v) {
        return glm::vec4(static_cast<float>((v >> 16) & 255) / 255.f, static_cast<float>((v >> 8) & 255) / 255.f,
                         static_cast<float>(v & 255) / 255.f, alpha);
    };
    roundedRect(r, std::min(std::min(r.width, r.height) * 0.2f, 10.f * scale), hex(g->top), hex(g->bottom));
    const glm::vec4 accent = hex(g->accent);
    if (view == "title") {
        // The game's icon on the left, its name beside it, an accent line under both.
        const float side = std::min(r.height * 0.8f, r.width * 0.4f);
        if (const SpriteUv* uv = atlas_.icon(g->icon))
            icon(*uv, {r.x + r.height * 0.1f, r.y + (r.height - side) * 0.5f, side, side}, accent);
        // A temporary text component lets the name go through the same layout, wrapping and
        // alignment as any other text.
        sk::Text name;
        name.text = std::string(g->name);
        name.color = glm::vec4(1.f);
        const PixelRect area{r.x + side + r.height * 0.2f, r.y, r.width - side - r.height * 0.3f, r.height};
        // The size is held by both dimensions and is at least 4: an area of 200 x 100 allows
        // min(30, 28) = 28.
        const int size = std::max(4, static_cast<int>(std::lround(std::min(area.height * 0.3f, area.width * 0.14f))));
        text(name, area, size, sk::TextAnchor::MiddleLeft, alpha);
        rect({r.x + r.width * 0.08f, r.y + r.height * 0.86f, r.width * 0.84f, std::max(1.f, r.height * 0.04f)}, accent);
        return;
    }
    const std::string_view shown = view == "2" ? std::string_view("star") : view == "3" ? std::string_view("play") : g->icon;
    if (const SpriteUv* uv = atlas_.icon(shown)) icon(*uv, r, accent, 0.7f);
}

void UiRenderer::text(const sk::Text& t, const PixelRect& r, int atlasSize, sk::TextAnchor alignment, float alpha, float stretch) {
    if (!list_.fontOk() || t.text.empty() || alpha <= 0.f) return;
    Font& font = list_.font();
    // A word wider than the rect cannot wrap: the text is set smaller until its widest word fits,
    // so that it stays inside its rect (and its panel).
    if (stretch == 1.f) {
        const auto& full = font.atlas(atlasSize);
        float widest = 0.f, word = 0.f;
        for (const auto& run : parseRichText(t.text, t.color))
            for (unsigned cp : run.codepoints) {
                word = cp == ' ' || cp == '\n' ? 0.f : word + font.advance(full, cp);
                widest = std::max(widest, word);
            }
        if (widest > r.width + 0.5f && r.width > 0.f)
            atlasSize = std::max(4, static_cast<int>(std::floor(static_cast<float>(atlasSize) * r.width / widest)));
    }
    const auto& atlas = font.atlas(atlasSize);
    // Lay out glyphs with their colours, wrapping at spaces to the rect's width.
    struct Glyph {
        unsigned cp;
        glm::vec4 color;
        float advance;
    };
    std::vector<Glyph> glyphs;
    for (const auto& run : parseRichText(t.text, t.color)) {
        const glm::vec4 color{glm::vec3(run.color), run.color.a * alpha};
        for (unsigned cp : run.codepoints) glyphs.push_back({cp, color, cp == '\n' ? 0.f : font.advance(atlas, cp)});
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
    const float lineHeight = font.lineHeight(atlas);
    const float block = lineHeight * static_cast<float>(lines.size());
    float top = row == 0 ? r.y : row == 1 ? r.y + (r.height - block) * 0.5f : r.y + r.height - block;
    list_.useTexture(font.texture(atlas));
    auto& vertices = list_.vertices();
    const std::size_t first = vertices.size();
    for (const Line& line : lines) {
        float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - line.width) * 0.5f : r.x + r.width - line.width;
        x = std::round(x);
        const float baseline = std::round(top + font.ascent(atlas));
        for (std::size_t i = line.begin; i < line.end; ++i) {
            list_.glyph(atlas, glyphs[i].cp, x, baseline, glyphs[i].color);
        }
        top += lineHeight;
    }
    if (stretch != 1.f) {
        const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        for (std::size_t k = first; k < vertices.size(); ++k) {
            vertices[k].x = cx + (vertices[k].x - cx) * stretch;
            vertices[k].y = cy + (vertices[k].y - cy) * stretch;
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
    Font& font = list_.font();
    for (const Label& l : labels) {
        list_.setDepth(l.ndcDepth, true);
        const int atlasSize = labelAtlasSize(l.pixels);
        const float stretch = l.pixels / static_cast<float>(atlasSize);
        const PixelRect r{l.x - 4096.f, l.y - 4096.f, 8192.f, 8192.f}; // no wrapping
        if (l.image && list_.fontOk()) {
            // A backdrop that fits the text, with a margin of a third of a line.
            const auto& atlas = font.atlas(atlasSize);
            float widest = 0.f, line = 0.f;
            int lines = 1;
            for (const auto& run : parseRichText(l.text->text, l.text->color))
                for (unsigned cp : run.codepoints) {
                    if (cp == '\n') {
                        ++lines;
                        line = 0.f;
                    } else {
                        widest = std::max(widest, line += font.advance(atlas, cp));
                    }
                }
            const float lh = font.lineHeight(atlas);
            const float bw = (widest + lh * 0.66f) * stretch, bh = (lh * static_cast<float>(lines) + lh * 0.33f) * stretch;
            glm::vec4 c = l.image->color;
            c.a *= l.alpha;
            rect({l.x - bw * 0.5f, l.y - bh * 0.5f, bw, bh}, c);
        }
        text(*l.text, r, atlasSize, sk::TextAnchor::MiddleCenter, l.alpha, stretch);
        list_.flush();
    }
    list_.setDepth(0.f, false);
}

void UiRenderer::drawWorldLabels(const sk::Scene& scene, const WorldView& world, int width, int height) {
    labelDrawCalls_ = 0;
    if (!world.valid || world.width != width || world.height != height) return;
    list_.begin(width, height);
    worldLabels(scene, world);
    list_.end();
    labelDrawCalls_ = list_.drawCalls();
}

int UiRenderer::coveringWidget(const sk::Scene& scene, int width, int height) const {
    const UiScreen screen = UiScreen::window(width, height);
    auto spansWindow = [&](const PixelRect& r) {
        return r.x <= 0.f && r.y <= 0.f && r.x + r.width >= static_cast<float>(width) && r.y + r.height >= static_cast<float>(height);
    };
    int index = 0, covering = -1;
    walkInterface(scene, screen, [&](const UiNode& node) {
        const int at = index++;
        // Only what draw() paints as a plain block of the image's own colour: not a button's
        // face, a sprite's soft edges, a turned or partly filled image, or a faded control.
        const sk::SceneObject& o = *node.object;
        const auto* image = o.getComponent<sk::Image>();
        if (!image || !image->isActiveAndEnabled() || spriteKind(image->sprite) != SpriteKind::Plain) return;
        if (const auto* button = o.getComponent<sk::Button>(); button && button->isActiveAndEnabled()) return;
        if (image->color.a < 1.f || image->fillAmount < 1.f || zTurn(o) != 0.f) return;
        if (controlsAlpha_ < 1.f && underDrivingControls(o)) return;
        if (spansWindow(node.rect) && spansWindow(node.clip)) covering = at;
    });
    return covering;
}

// --- one function per kind of widget --------------------------------------------------------------

// A widget as this frame draws it: its parts, its button's state and what that does to colours.
struct UiRenderer::Widget {
    const UiNode& node;
    const sk::SceneObject& object;
    const sk::Image* image = nullptr;
    const sk::Button* button = nullptr;
    bool pressed = false, hovered = false;
    glm::vec4 tint{1.f}; // the button's state colour from content, times the controls' fade
    float fade = 1.f;    // the on-screen driving controls' opacity, or 1
    float scale = 1.f;   // the interface's scale (text, radii, borders)

    // A button's state tints whatever it shows: content's colours for pressed and disabled,
    // then brighter while hovered or drained to grey while disabled.
    glm::vec4 look(const glm::vec4& c) const {
        if (!button) return c;
        if (!button->interactable && !button->selected) return disabledLook(c);
        return hovered && !pressed ? hoveredLook(c) : c;
    }
    // The Image's colour with the state on it.
    glm::vec4 color() const { return look(image->color * tint); }
    PixelRect filled() const {
        PixelRect r = node.rect;
        r.width *= std::clamp(image->fillAmount, 0.f, 1.f);
        return r;
    }
};

UiRenderer::WidgetLook UiRenderer::lookOf(const Widget& w) {
    const SpriteKind kind = spriteKind(w.image->sprite);
    if (w.button && (w.image->sprite.empty() || kind == SpriteKind::Rounded)) return WidgetLook::ButtonFace;
    switch (kind) {
    case SpriteKind::Rounded: return WidgetLook::Panel;
    case SpriteKind::Select: return WidgetLook::Selected;
    case SpriteKind::Unselect: return WidgetLook::Unselected;
    case SpriteKind::Promo: return WidgetLook::Promo;
    case SpriteKind::Icon: return WidgetLook::Icon;
    case SpriteKind::Plain: break;
    }
    return zTurn(w.object) != 0.f ? WidgetLook::Turned : WidgetLook::Plain;
}

void UiRenderer::drawButtonFace(const Widget& w) { buttonFace(w.filled(), w.color(), w.pressed, w.scale); }

void UiRenderer::drawPanel(const Widget& w) {
    const PixelRect r = w.filled();
    const glm::vec4 c = w.color();
    roundedRect(r, std::min(std::min(r.width, r.height) * 0.25f, 16.f * w.scale), c, c);
}

void UiRenderer::drawThumbnail(const Widget& w, bool selected) {
    namespace pal = sk::palette;
    const glm::vec4 tinted = w.image->color * w.tint;
    const glm::vec4 c = w.look(tinted);
    if (selected)
        framedPanel(w.node.rect, w.look(pal::kSelectFill * tinted), c * pal::kAccent, std::max(2.f, std::round(3.f * w.scale)), w.scale);
    else
        framedPanel(w.node.rect, w.look(pal::kSlate * tinted), c * pal::kFrameGrey, std::max(1.f, std::round(1.5f * w.scale)), w.scale);
}

void UiRenderer::drawPromo(const Widget& w) { promoPicture(w.image->sprite, w.node.rect, w.color().a, w.scale * w.node.scale); }

void UiRenderer::drawIcon(const Widget& w) {
    const SpriteUv& uv = *atlas_.icon(w.image->sprite);
    const glm::vec4 c = w.color();
    const PixelRect& r = w.node.rect;
    const bool hand = w.image->sprite == "hand";
    // The pointing hand is shown over the road and the sky: a soft shadow keeps it legible.
    if (hand) icon(uv, {r.x + 2.f * w.scale, r.y + 3.f * w.scale, r.width, r.height}, glm::vec4(0.f, 0.f, 0.f, 0.45f * c.a), 0.75f);
    // White icons cannot get brighter: hovered ones grow a little instead, pressed ones shrink.
    const float size = w.pressed ? 0.92f : w.button && w.button->interactable && w.hovered ? 1.06f : 1.f;
    if (const float turn = zTurn(w.object); turn != 0.f) {
        // A turned icon (the minimap's car) turns about its rect's pivot.
        const auto* rt = w.object.getComponent<sk::RectTransform>();
        const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        turnedIcon(uv, r, c, (hand ? 0.75f : 1.f) * size, {r.x + pivot.x * r.width, r.y + (1.f - pivot.y) * r.height}, turn);
        return;
    }
    icon(uv, r, c, (hand ? 0.75f : 1.f) * size);
}

void UiRenderer::drawTurned(const Widget& w) {
    // A turned widget (a gauge's needle) turns about its pivot.
    const auto* rt = w.object.getComponent<sk::RectTransform>();
    const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
    const PixelRect& n = w.node.rect;
    turnedRect(w.filled(), w.color(), {n.x + pivot.x * n.width, n.y + (1.f - pivot.y) * n.height}, zTurn(w.object));
}

void UiRenderer::drawPlain(const Widget& w) { rect(w.filled(), w.color()); }

void UiRenderer::drawBareButton(const Widget& w) {
    // A button with no picture of its own still looks like one.
    buttonFace(w.node.rect, w.look(sk::palette::kButton * w.tint), w.pressed, w.scale);
}

void UiRenderer::drawLockCountdown(const Widget& w) {
    // A locked button says when it unlocks: the whole seconds left, in a dark badge on its right.
    const PixelRect& r = w.node.rect;
    const float d = std::min(r.height * 0.7f, 40.f * w.scale);
    const PixelRect badge{r.x + r.width - d - r.height * 0.15f, r.y + (r.height - d) * 0.5f, d, d};
    const glm::vec4 back(glm::vec3(sk::palette::kInk), 0.85f * w.fade);
    roundedRect(badge, d * 0.5f, back, back);
    sk::Text seconds;
    seconds.text = std::to_string(static_cast<int>(std::ceil(w.button->unlocksAt - now_ - 1e-6)));
    seconds.color = sk::palette::kText;
    text(seconds, badge, std::max(4, static_cast<int>(std::lround(d * 0.55f))), sk::TextAnchor::MiddleCenter, w.fade);
}

void UiRenderer::drawSlider(const sk::Slider& slider, const PixelRect& r) {
    namespace pal = sk::palette;
    const float t = std::clamp(slider.normalizedValue(), 0.f, 1.f);
    const float alpha = slider.interactable ? 1.f : 0.5f;
    const PixelRect track{r.x, r.y + r.height * 0.35f, r.width, r.height * 0.3f};
    const glm::vec4 back(glm::vec3(pal::kTrack), pal::kTrack.a * alpha), fill(glm::vec3(pal::kTrackFill), alpha);
    roundedRect(track, track.height * 0.5f, back, back);
    if (t > 0.f) roundedRect({track.x, track.y, std::max(track.width * t, track.height), track.height}, track.height * 0.5f, fill, fill);
    const float hw = std::max(6.f, r.height * 0.5f);
    const glm::vec4 knob(glm::vec3(pal::kKnob), alpha);
    roundedRect({r.x + r.width * t - hw * 0.5f, r.y, hw, r.height}, hw * 0.35f, knob, scaled(knob, 0.82f));
}

void UiRenderer::drawLabel(const sk::Text& t, const UiNode& node, float scale, float fade) {
    // A label scaled down to nothing is not drawn.
    if (const int size = static_cast<int>(std::lround(static_cast<float>(t.fontSize) * scale * node.scale)); size >= 4)
        text(t, node.rect, size, t.alignment, fade);
}

// The chosen one of a row of choices: ringed in the accent.
void UiRenderer::drawChosenRing(const Widget& w) {
    const float ring = std::max(2.f, std::round(4.f * w.scale));
    const PixelRect& r = w.node.rect;
    const glm::vec4 accent = glm::vec4(glm::vec3(sk::palette::kAccent), w.fade);
    roundedRect({r.x - ring, r.y - ring, r.width + 2.f * ring, r.height + 2.f * ring},
                std::min(std::min(r.width, r.height) * 0.25f, 16.f * w.scale) + ring, accent, accent);
}

void UiRenderer::drawWidget(const UiNode& node, const sk::SceneObject* hovered, float scale) {
    list_.useClip(node.clip);
    const sk::SceneObject& o = *node.object;
    Widget w{node, o};
    w.scale = scale;
    if (const auto* image = o.getComponent<sk::Image>(); image && image->isActiveAndEnabled()) w.image = image;
    if (const auto* button = o.getComponent<sk::Button>(); button && button->isActiveAndEnabled()) {
        w.button = button;
        w.pressed = button->interactable && button->pressed;
        w.hovered = &o == hovered;
        // The chosen one of a row keeps its own colours: it is chosen, not disabled.
        w.tint = button->selected        ? button->normalColor
                 : !button->interactable ? button->disabledColor
                 : w.pressed             ? button->pressedColor
                                         : button->normalColor;
    }
    w.fade = controlsAlpha_ < 1.f && underDrivingControls(o) ? controlsAlpha_ : 1.f;
    w.tint.a *= w.fade;
    if (w.button && w.button->selected) drawChosenRing(w);
    if (w.image) {
        switch (lookOf(w)) {
        case WidgetLook::ButtonFace: drawButtonFace(w); break;
        case WidgetLook::Panel: drawPanel(w); break;
        case WidgetLook::Selected: drawThumbnail(w, true); break;
        case WidgetLook::Unselected: drawThumbnail(w, false); break;
        case WidgetLook::Promo: drawPromo(w); break;
        case WidgetLook::Icon: drawIcon(w); break;
        case WidgetLook::Turned: drawTurned(w); break;
        case WidgetLook::Plain: drawPlain(w); break;
        }
    } else if (w.button) {
        drawBareButton(w);
    }
    if (w.button && !w.button->interactable && w.button->unlocksAt > now_) drawLockCountdown(w);
    if (const auto* slider = o.getComponent<sk::Slider>(); slider && slider->isActiveAndEnabled()) drawSlider(*slider, node.rect);
    if (const auto* t = o.getComponent<sk::Text>(); t && t->isActiveAndEnabled()) drawLabel(*t, node, scale, w.fade);
}

void UiRenderer::draw(const sk::Scene& scene, const sk::Gui& gui, int width, int height, const WorldView* world, bool skipHidden) {
    const int firstShown = skipHidden ? std::max(0, coveringWidget(scene, width, height)) : 0;
    now_ = scene.runtime().time().realtime;
    list_.begin(width, height);
    if (world && world->valid && world->width == width && world->height == height && firstShown == 0) worldLabels(scene, *world);

    const UiScreen screen = UiScreen::window(width, height);
    const float scale = screen.textScale();
    const sk::SceneObject* hovered = hoveredButton(scene, screen, width, height);
    int index = 0;
    walkInterface(scene, screen, [&](const UiNode& node) {
        if (index++ >= firstShown) drawWidget(node, hovered, scale);
    });

    // The GUI pass: boxes in screen pixels, origin top left.
    list_.use(sprites_, {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)});
    for (const sk::GuiDraw& d : gui.draws()) rect({d.x, d.y, d.width, d.height}, sk::palette::kGuiBox);
    list_.end();
    drawCalls_ = list_.drawCalls();
}

} // namespace desktop
