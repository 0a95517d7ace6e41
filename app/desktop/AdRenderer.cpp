/*
 * Shows the simulated ad network in a desktop window and takes over the input while a full-screen
 * ad is up. beginFrame sets the network up for the window's size, handle swallows events and
 * closes the ad, and draw paints the visible banners and then the full-screen ad over them. Shapes
 * and glyphs are gathered as triangles in one vertex list, which flush sends to GL when the font
 * texture changes and at the end of draw. layoutFor gives handle and the drawing the same
 * rectangles, so a click lands on what is seen. init must succeed before anything is drawn.
 */
#include "AdRenderer.h"

#include "GlUtil.h"

#include "platform/ads/AdSdk.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace desktop {

namespace {

// Positions come in pixels from the top left with y down: (0, 0) becomes (-1, 1) in clip space.
// The other values pass straight through; aLocal varies across the quad, which lets the fragment
// shader measure its distance to the shape's edge.
const char* kAdVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in float aRadius;
layout(location = 4) in float aTextured;
layout(location = 5) in vec2 aUv;
layout(location = 6) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vHalf;
out float vRadius;
out float vTextured;
out vec2 vUv;
out vec4 vColor;
void main() {
    vLocal = aLocal; vHalf = aHalf; vRadius = aRadius; vTextured = aTextured; vUv = aUv; vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are rounded rects measured in the fragment (smooth edges at any size); glyphs read
// the font atlas's coverage.
const char* kAdFragment = R"(#version 330 core
in vec2 vLocal;
in vec2 vHalf;
in float vRadius;
in float vTextured;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    float cover;
    if (vTextured > 0.5) {
        cover = texture(uTexture, vUv).r;
    } else {
        vec2 q = abs(vLocal) - vHalf + vRadius;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        cover = clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * cover);
}
)";

const glm::vec4 kSlate{0.106f, 0.133f, 0.188f, 1.f}; // #1b2230
const glm::vec4 kAccent{0.953f, 0.604f, 0.118f, 1.f}; // #f39a1e
const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kInk{0.08f, 0.09f, 0.12f, 1.f};

// Splits 0xRRGGBB into channels from 0 to 1: 0xffd86b gives 255, 216 and 107, each divided by 255.
glm::vec4 rgb(int hex, float a = 1.f) {
    return {static_cast<float>((hex >> 16) & 255) / 255.f, static_cast<float>((hex >> 8) & 255) / 255.f,
            static_cast<float>(hex & 255) / 255.f, a};
}

// The sample creatives: made-up products, nothing that exists.
struct Creative {
    // Its first byte is drawn as the letter on the logo, so a brand must not be empty and must
    // begin with an ASCII character.
    const char* brand;
    const char* line;
    const char* action;
    // Colours as 0xRRGGBB: the two ends of the background's gradient and the logo's disc. The
    // bottom colour also paints the letter on the disc.
    int top, bottom, logo;
};
constexpr Creative kCreatives[] = {
    {"Harbor Bean Coffee", "Small-batch roasts at your door by Friday.", "Order", 0x6b4226, 0x3b2414, 0xe8c9a0},
    {"Pocket Planner", "Your whole week on one page. Free to try.", "Install", 0x147a78, 0x0b4746, 0xbff1ea},
    {"Trailhead Boots", "Waterproof, and broken in from day one.", "Shop", 0x2f6b2f, 0x1a3d1a, 0xd9e8a0},
    {"Lumen Lamps", "Warm light for long evenings.", "See more", 0x4b2a7a, 0x291645, 0xffd86b},
};
// Follows the table, so a creative added there joins the rotation without another change.
constexpr int kCreativeCount = static_cast<int>(sizeof(kCreatives) / sizeof(kCreatives[0]));

// Where the SDK puts a banner of its anchor: flush with the screen's edges (the game's
// background box reaches past it, into the screen).
PixelRect bannerRect(sk::ads::AdPosition p, float sw, float sh, float w, float h) {
    using P = sk::ads::AdPosition;
    // Centred positions are rounded down to whole pixels: a 320 wide banner on a 1921 wide screen
    // starts at 800, not 800.5.
    const float cx = std::floor((sw - w) * 0.5f), right = sw - w, bottom = sh - h;
    switch (p) {
    case P::Top: return {cx, 0.f, w, h};
    case P::Bottom: return {cx, bottom, w, h};
    case P::TopLeft: return {0.f, 0.f, w, h};
    case P::TopRight: return {right, 0.f, w, h};
    case P::BottomLeft: return {0.f, bottom, w, h};
    case P::BottomRight: return {right, bottom, w, h};
    // Leaves the switch for the return below, which centres on both axes.
    case P::Center: break;
    }
    return {cx, std::floor((sh - h) * 0.5f), w, h};
}

// Rounds up, so 2.2 seconds show as 3 and the count reaches 0 only at the end. The small
// subtraction keeps a rounding error just above 3 from showing as 4. Never below 0.
int secondsLeft(double left) { return std::max(0, static_cast<int>(std::ceil(left - 1e-6))); }

} // namespace

// Names still 0 were never created, so this also works after a failed init or none. The GL context
// has to be current when it runs.
AdRenderer::~AdRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (blank_) glDeleteTextures(1, &blank_);
    if (program_) glDeleteProgram(program_);
}

bool AdRenderer::init(std::string& error) {
    program_ = buildProgram(kAdVertex, kAdFragment, error);
    // Leaves program_ at 0, which makes draw return at once.
    if (!program_) return false;
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Floats per attribute, in the order of the shader's locations and of Vertex: 14 in all. A
    // change to one of the three needs the other two changed as well.
    const int sizes[] = {2, 2, 2, 1, 1, 2, 4};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        // offset counts floats and is turned into bytes: attribute 3, the radius, starts at float
        // 6, byte 24. The call ties the attribute to the buffer bound now, so vbo_ must be bound
        // before this loop.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[i]);
    }
    glBindVertexArray(0);
    // Shapes sample nothing, but a texture is always bound: a 1 x 1 white one before any text.
    const unsigned char white = 255;
    glGenTextures(1, &blank_);
    glBindTexture(GL_TEXTURE_2D, blank_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::string fontError;
    // A font that does not load is logged but is no failure: ads are then drawn as shapes without
    // text.
    fontOk_ = font_.load(fontError);
    if (!fontOk_) sk::Log::write(fontError);
    return true;
}

// --- the network in the window --------------------------------------------------------------------

bool AdRenderer::beginFrame(sk::Runtime& runtime, int width, int height) {
    auto& net = sk::ads::AdNetwork::of(runtime);
    // Ads must not end on their own here, since the player closes them through handle. The density
    // is set again each frame so that it follows a resized window.
    net.settings.autoClose = false;
    net.settings.density = UiScreen{static_cast<float>(width), static_cast<float>(height)}.textScale();
    const bool now = net.fullScreenShowing();
    // True only on the first frame that finds an ad showing; wasCapturing_ carries the state to
    // the next call.
    const bool began = now && !wasCapturing_;
    wasCapturing_ = now;
    return began;
}

bool AdRenderer::capturing(const sk::Runtime& runtime) const {
    const auto* net = const_cast<sk::Runtime&>(runtime).system<sk::ads::AdNetwork>();
    // Without an ad network in the runtime nothing is captured. The cast is there only because the
    // lookup is not const.
    return net && net->fullScreenShowing();
}

void AdRenderer::withholdInput(sk::Runtime& runtime) {
    sk::Input& in = runtime.input();
    // Clears touches, mouse axes, driving and back, so that what was already gathered does not
    // reach the game behind an ad.
    in.setTouches({});
    for (const char* axis : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) in.setAxis(axis, 0.f);
    in.driving = sk::DrivingInput{};
    in.backPressed = false;
}

bool AdRenderer::handle(const SDL_Event& e, sk::Runtime& runtime, int dw, int dh, int ww, int wh) {
    if (e.type == SDL_MOUSEMOTION) {
        // Events come in window units, while drawing uses drawable pixels: a window 800 wide with
        // 1600 pixels doubles x. A window size of 0 falls back to a factor of 1.
        const float kx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
        const float ky = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
        mouse_ = {static_cast<float>(e.motion.x) * kx, static_cast<float>(e.motion.y) * ky};
    }
    // The mouse is followed above even with no ad showing, so the hover colours are right as soon
    // as one appears. False leaves the event to the game.
    if (!capturing(runtime)) return false;
    auto& net = sk::ads::AdNetwork::of(runtime);
    const bool rewarded = net.fullScreen()->kind == sk::ads::FullScreenKind::Rewarded;
    switch (e.type) {
    case SDL_MOUSEBUTTONUP: {
        // From here on a true result means the event is used up, even when it did nothing.
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        const float kx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
        const float ky = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
        const float x = static_cast<float>(e.button.x) * kx, y = static_cast<float>(e.button.y) * ky;
        // The layout is worked out anew for the current size and is the same one the drawing uses.
        const FullScreenLayout l = layoutFor(rewarded, dw, dh);
        const PixelRect& button = rewarded ? l.skip : l.close;
        // Acts on release, and only where the button is drawn. canClose holds an early click back.
        if (button.contains(x, y) && net.canClose()) {
            sk::Log::write(rewarded ? "Sample ad: the video was skipped" : "Sample ad: closed");
            net.closeFullScreen();
        }
        return true;
    }
    case SDL_KEYDOWN:
        // Escape is the back button: it closes an interstitial once it may be closed, and
        // skips a video.
        if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) net.closeFullScreen();
        // Other keys are swallowed too, so the game sees no key press during an ad.
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        // B and Back on a pad do what Escape does on the keyboard.
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) net.closeFullScreen();
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: return true;
    // These go on to the game even while an ad is showing.
    default: return false; // pads plugged in or out, window events: the game's
    }
}

void AdRenderer::afterFrame(sk::Runtime& runtime) {
    // The game may lift its pause (a sequence resuming its music) while the ad shows; the ad
    // network gives the sound back as it found it when the ad ends.
    if (capturing(runtime)) runtime.audio().listenerPaused = true;
}

// --- drawing ---------------------------------------------------------------------------------------

void AdRenderer::flush() {
    // Sends the gathered triangles with the one texture bound for them. It has to run before
    // boundTexture_ changes, or glyphs already queued would read the wrong atlas.
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    // Emptied so the next batch does not draw these again.
    vertices_.clear();
}

// Queues one quad and leaves the rounding to the fragment shader. Shapes never read the texture,
// so they join the current batch without a flush and keep their order among the glyphs.
void AdRenderer::roundRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom) {
    if (r.width <= 0.f || r.height <= 0.f) return;
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // At most half the shorter side: a square with that radius is a circle, a long bar gets fully
    // round ends.
    radius = std::clamp(radius, 0.f, std::min(hx, hy));
    // One pixel of margin so the smoothed edge is not cut off.
    const float x0 = r.x - 1.f, y0 = r.y - 1.f, x1 = r.x + r.width + 1.f, y1 = r.y + r.height + 1.f;
    auto v = [&](float x, float y, const glm::vec4& c) {
        // The local position is measured from the centre, in pixels. The 0 after the radius marks
        // a shape; text puts 1 there.
        return Vertex{x, y, x - (r.x + hx), y - (r.y + hy), hx, hy, radius, 0.f, 0.f, 0.f, c.r, c.g, c.b, c.a};
    };
    // Two triangles; the upper corners take the top colour and the lower ones the bottom colour,
    // which GL blends into a vertical gradient.
    const Vertex q[6] = {v(x0, y0, top), v(x1, y0, top), v(x1, y1, bottom), v(x0, y0, top), v(x1, y1, bottom), v(x0, y1, bottom)};
    vertices_.insert(vertices_.end(), q, q + 6);
}

float AdRenderer::textWidth(const std::string& s, int size) {
    // The same limits as in text, so text that is not drawn has no width either.
    if (!fontOk_ || size < 4) return 0.f;
    const auto& atlas = font_.atlas(size);
    float w = 0.f;
    for (unsigned cp : decodeUtf8(s)) w += font_.advance(atlas, cp);
    return w;
}

void AdRenderer::text(const std::string& s, float x, float y, int size, const glm::vec4& c) {
    if (!fontOk_ || size < 4) return;
    const auto& atlas = font_.atlas(size);
    // A batch can read only one texture, so whatever is queued goes out before the atlas changes.
    // Drawing many sizes in turn therefore costs a draw call for each change.
    if (font_.texture(atlas) != boundTexture_) {
        flush();
        boundTexture_ = font_.texture(atlas);
    }
    // The middle of capitals sits at y.
    const float baseline = std::round(y + font_.ascent(atlas) * 0.36f);
    // Whole pixels for the start and the baseline keep glyphs from being blurred between two
    // pixels.
    float pen = std::round(x);
    for (unsigned cp : decodeUtf8(s)) {
        GlyphQuad g;
        // pen is handed to quad, the only place in the loop where it can move on. A character
        // without a quad is skipped.
        if (!font_.quad(atlas, cp, pen, baseline, g)) continue;
        auto v = [&](float px, float py, float u, float t) { return Vertex{px, py, 0, 0, 0, 0, 0, 1.f, u, t, c.r, c.g, c.b, c.a}; };
        const Vertex q[6] = {v(g.x0, g.y0, g.s0, g.t0), v(g.x1, g.y0, g.s1, g.t0), v(g.x1, g.y1, g.s1, g.t1),
                             v(g.x0, g.y0, g.s0, g.t0), v(g.x1, g.y1, g.s1, g.t1), v(g.x0, g.y1, g.s0, g.t1)};
        vertices_.insert(vertices_.end(), q, q + 6);
    }
}

void AdRenderer::textCentred(const std::string& s, float cx, float cy, int size, const glm::vec4& c) {
    // Centred by the measured width across; text already puts the middle of the capitals at cy.
    text(s, cx - textWidth(s, size) * 0.5f, cy, size, c);
}

// The orange "SAMPLE AD" tag, its top left at (x, y).
void AdRenderer::tag(float x, float y, float scale) {
    // At least 6, so the label stays above the size of 4 below which text draws nothing: scale 0.5
    // would give 5 and is raised to 6.
    const int size = std::max(6, static_cast<int>(std::lround(9.f * scale)));
    const std::string label = "SAMPLE AD";
    // The width is the measured label plus 4 units on each side. drawBanner repeats this sum to
    // place the tag, so the two must change together.
    const float w = textWidth(label, size) + 8.f * scale, h = static_cast<float>(size) + 6.f * scale;
    roundRect({x, y, w, h}, 3.f * scale, kAccent);
    text(label, x + 4.f * scale, y + h * 0.5f, size, kInk);
}

int AdRenderer::creativeFor(const std::string& key) {
    // Each showing of an ad adds a key, so the map is emptied once it grows past 64. Banners still
    // on screen then get a creative anew and may change their look.
    if (creatives_.size() > 64) creatives_.clear();
    // try_emplace leaves a known key alone, so an ad keeps its creative from frame to frame. Only
    // a new key moves the rotation on, and after the last creative it starts again at 0.
    auto [it, added] = creatives_.try_emplace(key, nextCreative_);
    if (added) nextCreative_ = (nextCreative_ + 1) % kCreativeCount;
    return it->second;
}

void AdRenderer::drawBanner(const PixelRect& r, int creative, bool medium, float s) {
    const Creative& c = kCreatives[creative];
    roundRect(r, 6.f * s, rgb(c.top), rgb(c.bottom));
    const float pad = 8.f * s;
    if (!medium) {
        // 320 x 50: a round logo, the brand and its line, a button on the right.
        const float d = r.height - 2.f * pad;
        // The radius is half the side, which makes the square a circle. At scale 1 in a 50 high
        // banner it is 34 across.
        roundRect({r.x + pad, r.y + pad, d, d}, d * 0.5f, rgb(c.logo));
        textCentred(std::string(1, c.brand[0]), r.x + pad + d * 0.5f, r.y + r.height * 0.5f, static_cast<int>(std::lround(d * 0.55f)), rgb(c.bottom));
        const float bw = 62.f * s, bh = r.height - 2.f * pad;
        const PixelRect button{r.x + r.width - pad - bw, r.y + pad, bw, bh};
        roundRect(button, bh * 0.5f, kAccent);
        textCentred(c.action, button.x + bw * 0.5f, button.y + bh * 0.5f, static_cast<int>(std::lround(11.f * s)), kInk);
        const float tx = r.x + 2.f * pad + d;
        text(c.brand, tx, r.y + r.height * 0.36f, static_cast<int>(std::lround(13.f * s)), kWhite);
        // The product line, shortened to what fits before the button.
        std::string line = c.line;
        const int lineSize = static_cast<int>(std::lround(9.f * s));
        // At scale 1 and 320 wide, text starts at 50 and the button at 250, which leaves 192. Each
        // pass of the loop below cuts four characters and adds three dots, so the line gets one
        // shorter until it fits or is down to four.
        const float room = button.x - tx - pad;
        while (line.size() > 4 && textWidth(line, lineSize) > room) line = line.substr(0, line.size() - 4) + "...";
        text(line, tx, r.y + r.height * 0.7f, lineSize, glm::vec4(1.f, 1.f, 1.f, 0.8f));
        // The tag is 8 units wider than its label, so taking off 16 leaves a gap of 8 before the
        // button.
        tag(r.x + r.width - pad - bw - textWidth("SAMPLE AD", std::max(6, static_cast<int>(std::lround(9.f * s)))) - 16.f * s,
            r.y + 2.f * s, s);
        return;
    }
    // 300 x 250: the tag, a big logo, brand, line and a wide button.
    tag(r.x + pad, r.y + pad, s);
    const float d = 84.f * s;
    const float cx = r.x + r.width * 0.5f;
    roundRect({cx - d * 0.5f, r.y + 34.f * s, d, d}, d * 0.5f, rgb(c.logo));
    textCentred(std::string(1, c.brand[0]), cx, r.y + 34.f * s + d * 0.5f, static_cast<int>(std::lround(44.f * s)), rgb(c.bottom));
    textCentred(c.brand, cx, r.y + 140.f * s, static_cast<int>(std::lround(20.f * s)), kWhite);
    std::string line = c.line;
    // Shortened in the same way as in the small banner, here to the full width less the padding.
    const int lineSize = static_cast<int>(std::lround(12.f * s));
    while (line.size() > 4 && textWidth(line, lineSize) > r.width - 2.f * pad) line = line.substr(0, line.size() - 4) + "...";
    textCentred(line, cx, r.y + 166.f * s, lineSize, glm::vec4(1.f, 1.f, 1.f, 0.8f));
    // At scale 1 in 300 x 250 the button starts at (40, 192) and measures 220 x 38.
    const PixelRect button{r.x + 40.f * s, r.y + r.height - 58.f * s, r.width - 80.f * s, 38.f * s};
    roundRect(button, button.height * 0.5f, kAccent);
    textCentred(c.action, cx, button.y + button.height * 0.5f, static_cast<int>(std::lround(15.f * s)), kInk);
}

AdRenderer::FullScreenLayout AdRenderer::layoutFor(bool rewarded, int width, int height) {
    FullScreenLayout l;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = UiScreen{w, h}.textScale();
    l.scale = s;
    const float margin = 24.f * s;
    // Only the rectangles of this kind of ad are filled in: skip and progress for a video, close
    // for an interstitial. A caller must not use the others.
    if (rewarded) {
        // At scale 1 in 1280 x 720 the card is 1232 x 540 at (24, 84) and ends at 624, which
        // leaves room for the progress bar at 660.
        l.card = {margin, 84.f * s, w - 2.f * margin, h - 84.f * s - 96.f * s};
        l.skip = {w - margin - 150.f * s, 18.f * s, 150.f * s, 48.f * s};
        l.progress = {margin, h - 60.f * s, w - 2.f * margin, 12.f * s};
    } else {
        // The card grows with the window only up to 760 x 520 units: at scale 1 in 1280 x 720 it
        // sits at (260, 100).
        const float cw = std::min(w - 2.f * margin, 760.f * s), ch = std::min(h - 2.f * margin, 520.f * s);
        l.card = {std::floor((w - cw) * 0.5f), std::floor((h - ch) * 0.5f), cw, ch};
        const float d = 56.f * s;
        // Placed in the corner of the screen, not of the card.
        l.close = {w - margin - d, margin, d, d};
    }
    return l;
}

void AdRenderer::drawInterstitial(int creative, double elapsed, double closeAfter, int w, int h) {
    const Creative& c = kCreatives[creative];
    const FullScreenLayout l = layoutFor(false, w, h);
    const float s = l.scale;
    roundRect({0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, 0.f, kSlate, rgb(0x0d1118));
    const PixelRect& card = l.card;
    roundRect(card, 18.f * s, rgb(c.top), rgb(c.bottom));
    tag(card.x + 18.f * s, card.y + 18.f * s, 1.6f * s);
    const float cx = card.x + card.width * 0.5f;
    const float d = 150.f * s;
    // A slow breathing of the logo, so the ad does not look frozen.
    const float pulse = 1.f + 0.04f * static_cast<float>(std::sin(elapsed * 3.0));
    // The pulse runs from 0.96 to 1.04, so the disc goes between 144 and 156 units about every 2.1
    // seconds. The letter keeps its size, so no new font atlas is needed for each frame.
    const float dd = d * pulse;
    const float logoY = card.y + card.height * 0.32f;
    roundRect({cx - dd * 0.5f, logoY - dd * 0.5f, dd, dd}, dd * 0.5f, rgb(c.logo));
    textCentred(std::string(1, c.brand[0]), cx, logoY, static_cast<int>(std::lround(80.f * s)), rgb(c.bottom));
    textCentred(c.brand, cx, card.y + card.height * 0.58f, static_cast<int>(std::lround(44.f * s)), kWhite);
    textCentred(c.line, cx, card.y + card.height * 0.69f, static_cast<int>(std::lround(22.f * s)), glm::vec4(1.f, 1.f, 1.f, 0.85f));
    const PixelRect button{cx - 130.f * s, card.y + card.height - 92.f * s, 260.f * s, 58.f * s};
    roundRect(button, button.height * 0.5f, kAccent);
    textCentred(c.action, cx, button.y + button.height * 0.5f, static_cast<int>(std::lround(24.f * s)), kInk);

    // The close button, after its wait; before, a ring with the seconds left.
    const PixelRect& x = l.close;
    const float mx = x.x + x.width * 0.5f, my = x.y + x.height * 0.5f;
    // This only picks what is drawn; whether a click closes the ad is for canClose to say in
    // handle.
    if (elapsed >= closeAfter) {
        const bool hovered = x.contains(mouse_.x, mouse_.y);
        roundRect(x, x.width * 0.5f, hovered ? rgb(0xffffff) : rgb(0xe9edf2));
        textCentred("\xC3\x97", mx, my, static_cast<int>(std::lround(40.f * s)), kInk); // U+00D7, the multiplication sign
    } else {
        roundRect(x, x.width * 0.5f, glm::vec4(0.f, 0.f, 0.f, 0.55f));
        // Rounded up, so 0 is not shown while a noticeable part of a second remains.
        textCentred(std::to_string(secondsLeft(closeAfter - elapsed)), mx, my, static_cast<int>(std::lround(24.f * s)), kWhite);
    }
}

void AdRenderer::drawRewarded(int creative, double elapsed, double length, int w, int h) {
    const Creative& c = kCreatives[creative];
    const FullScreenLayout l = layoutFor(true, w, h);
    const float s = l.scale;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    roundRect({0.f, 0.f, fw, fh}, 0.f, rgb(0x0d1118));
    // The "video": the product's colours with a logo gliding across and a few drifting rounds.
    const PixelRect& card = l.card;
    roundRect(card, 14.f * s, rgb(c.top), rgb(c.bottom));
    // Share of the video played, held between 0 and 1. A length of 0 counts as finished, which
    // avoids a division by zero.
    const float t = static_cast<float>(length > 0.0 ? std::clamp(elapsed / length, 0.0, 1.0) : 1.0);
    for (int k = 0; k < 5; ++k) {
        // Each round has its own speed and start, and the fractional part brings it back to the
        // left edge: round 2 after 2 seconds has phase 0.5 + 0.74 = 1.24 and stands at 24% of the
        // width.
        const float phase = static_cast<float>(elapsed) * (0.15f + 0.05f * static_cast<float>(k)) + static_cast<float>(k) * 0.37f;
        const float fx = card.x + card.width * (phase - std::floor(phase));
        const float fy = card.y + card.height * (0.2f + 0.15f * static_cast<float>(k));
        const float r = (30.f + 14.f * static_cast<float>(k)) * s;
        roundRect({fx - r, fy - r, 2.f * r, 2.f * r}, r, glm::vec4(1.f, 1.f, 1.f, 0.07f));
    }
    // The logo goes from 30% to 70% of the card's width over the length of the video.
    const float cx = card.x + card.width * (0.3f + 0.4f * t), cy = card.y + card.height * 0.4f;
    const float d = 140.f * s;
    roundRect({cx - d * 0.5f, cy - d * 0.5f, d, d}, d * 0.5f, rgb(c.logo));
    textCentred(std::string(1, c.brand[0]), cx, cy, static_cast<int>(std::lround(76.f * s)), rgb(c.bottom));
    textCentred(c.brand, card.x + card.width * 0.5f, card.y + card.height * 0.72f, static_cast<int>(std::lround(40.f * s)), kWhite);
    textCentred(c.line, card.x + card.width * 0.5f, card.y + card.height * 0.82f, static_cast<int>(std::lround(20.f * s)),
                glm::vec4(1.f, 1.f, 1.f, 0.85f));

    // Top bar: the tag and what the video gives, the countdown, the skip button.
    tag(24.f * s, 22.f * s, 1.6f * s);
    // The line at the top and the large number under the bar share this count, so they always
    // agree.
    const int left = secondsLeft(length - elapsed);
    text("Rewarded video  \xC2\xB7  reward in " + std::to_string(left) + " s", 150.f * s, 42.f * s, static_cast<int>(std::lround(22.f * s)), kWhite);
    const PixelRect& skip = l.skip;
    const bool hovered = skip.contains(mouse_.x, mouse_.y);
    roundRect(skip, skip.height * 0.5f, hovered ? rgb(0x3a4560) : rgb(0x2a3346));
    textCentred("Skip  (no reward)", skip.x + skip.width * 0.5f, skip.y + skip.height * 0.5f, static_cast<int>(std::lround(15.f * s)), kWhite);

    // Progress of the video and the seconds left, in large, under it.
    const PixelRect& bar = l.progress;
    roundRect(bar, bar.height * 0.5f, rgb(0x2a3346));
    // Never narrower than the bar is high, so the filled part starts as a full circle. At 0
    // nothing is drawn.
    if (t > 0.f) roundRect({bar.x, bar.y, std::max(bar.height, bar.width * t), bar.height}, bar.height * 0.5f, kAccent);
    textCentred(std::to_string(left), fw * 0.5f, bar.y + 34.f * s, static_cast<int>(std::lround(22.f * s)), kAccent);
}

void AdRenderer::draw(sk::Runtime& runtime, int width, int height) {
    auto* net = runtime.system<sk::ads::AdNetwork>();
    if (!net || !program_) return;
    const auto banners = net->banners();
    const auto* full = net->fullScreen();
    // Returns before any GL state is touched when there is nothing to show.
    if (!full && std::none_of(banners.begin(), banners.end(), [](const auto& b) { return b->visible(); })) return;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors: half-covering paint over an opaque pixel gives 0.5 + 0.5 = 1.
    // With the colour's factors it would be 0.25 + 0.5, and the window's alpha would drop.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Each frame starts from the blank texture, as the last one ended with a font atlas. The first
    // text then flushes the shapes queued before it.
    boundTexture_ = blank_;

    const float s = net->density();
    for (const auto& b : banners) {
        if (!b->visible()) continue;
        // A banner taller than the standard one gets the tall layout, whatever its exact size.
        const bool medium = b->size().height > sk::ads::AdSize::Banner().height;
        const PixelRect r = bannerRect(b->position(), static_cast<float>(width), static_cast<float>(height), b->getWidthInPixels(),
                                       b->getHeightInPixels());
        char key[40];
        // The banner's address is the key, so it keeps its creative from frame to frame while the
        // object lives. "banner " and a 64-bit pointer fit the buffer, and snprintf would cut off
        // more.
        std::snprintf(key, sizeof key, "banner %p", static_cast<const void*>(b.get()));
        drawBanner(r, creativeFor(key), medium, s);
    }
    // Comes after the banners, so its background covers them.
    if (full) {
        // One creative per showing of an ad.
        const int creative = creativeFor(full->unitId + " shown at " + std::to_string(full->shownAt));
        if (full->kind == sk::ads::FullScreenKind::Rewarded)
            drawRewarded(creative, full->elapsed, full->length, width, height);
        else
            drawInterstitial(creative, full->elapsed, net->settings.closeButtonAfter, width, height);
    }
    // The last batch is still waiting here and needs the blending, program and buffer set above.
    // Depth test and culling stay off afterwards, so later drawing has to set what it needs.
    flush();
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace desktop
