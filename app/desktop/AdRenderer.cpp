/*
 * Draws sample ads over the game and decides which input they take. A frame begins with
 * beginFrame(), which writes the network's settings and reports a newly opened full-screen ad;
 * events pass through handle(), and draw() paints banners first and the full-screen ad over them.
 * layoutFor() and bannerRect() are shared by drawing and hit testing, so a click is tested against
 * the same rectangles that were painted. What shows, and for how long, is asked of the AdNetwork;
 * kept here are the pointer position, the banner press, the last capture state and the picture
 * dealt to each ad.
 */
#include "AdRenderer.h"

#include "platform/ads/AdSdk.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace desktop {

namespace {

namespace pal = sk::palette;

// Splits 0xRRGGBB into channels from 0 to 1: 0x6b4226 gives 107, 66 and 38 over 255, about 0.42,
// 0.26 and 0.15. Alpha is not part of the number and comes separately.
glm::vec4 rgb(int hex, float a = 1.f) {
    return {static_cast<float>((hex >> 16) & 255) / 255.f, static_cast<float>((hex >> 8) & 255) / 255.f,
            static_cast<float>(hex & 255) / 255.f, a};
}

// The sample creatives: made-up products, nothing that exists.
struct Creative {
    // The first byte of the brand is drawn as the letter in the logo, so a brand must not be empty
    // and must start with an ASCII character.
    const char* brand;
    const char* line;
    const char* action;
    // Colours as 0xRRGGBB. top and bottom shade the background; bottom is also the colour of the
    // letter on the logo, so it has to stand out against logo.
    int top, bottom, logo;
};
constexpr Creative kCreatives[] = {
    {"Harbor Bean Coffee", "Small-batch roasts at your door by Friday.", "Order", 0x6b4226, 0x3b2414, 0xe8c9a0},
    {"Pocket Planner", "Your whole week on one page. Free to try.", "Install", 0x147a78, 0x0b4746, 0xbff1ea},
    {"Trailhead Boots", "Waterproof, and broken in from day one.", "Shop", 0x2f6b2f, 0x1a3d1a, 0xd9e8a0},
    {"Lumen Lamps", "Warm light for long evenings.", "See more", 0x4b2a7a, 0x291645, 0xffd86b},
};
// Taken from the table, so a new row joins the rotation in creativeFor() with no other change.
constexpr int kCreativeCount = static_cast<int>(sizeof(kCreatives) / sizeof(kCreatives[0]));

// Where the SDK puts a banner of its anchor: flush with the screen's edges (the game's
// background box reaches past it, into the screen).
PixelRect bannerRect(sk::ads::AdPosition p, float sw, float sh, float w, float h) {
    using P = sk::ads::AdPosition;
    // The floor keeps a centred banner on whole pixels: a 320 wide banner in a 1281 wide window
    // starts at 480, not 480.5.
    const float cx = std::floor((sw - w) * 0.5f), right = sw - w, bottom = sh - h;
    switch (p) {
    case P::Top: return {cx, 0.f, w, h};
    case P::Bottom: return {cx, bottom, w, h};
    case P::TopLeft: return {0.f, 0.f, w, h};
    case P::TopRight: return {right, 0.f, w, h};
    case P::BottomLeft: return {0.f, bottom, w, h};
    case P::BottomRight: return {right, bottom, w, h};
    // Center leaves the switch and gets the return below, which centres on both axes.
    case P::Center: break;
    }
    return {cx, std::floor((sh - h) * 0.5f), w, h};
}

// Rounds up, so a countdown shows 1 until the time is really over: 0.2 gives 1, and a negative
// rest gives 0. The small subtraction absorbs floating-point noise, so 3.0000001 reads 3 and not
// 4.
int secondsLeft(double left) { return std::max(0, static_cast<int>(std::ceil(left - 1e-6))); }

} // namespace

// --- the network in the window --------------------------------------------------------------------

bool AdRenderer::beginFrame(sk::Runtime& runtime, int width, int height) {
    auto& net = sk::ads::AdNetwork::of(runtime);
    net.settings.autoClose = false;
    // Follows the window's size on each call. draw() reads this density back as the scale of the
    // banners' contents, so this has to run before draw() after a resize.
    net.settings.density = UiScreen{static_cast<float>(width), static_cast<float>(height)}.textScale();
    const bool now = net.fullScreenShowing();
    // True on the change from no ad to ad only: frames with off, on, on, off give false, true,
    // false, false. The old state has to be read before the next line overwrites it.
    const bool began = now && !wasCapturing_;
    wasCapturing_ = now;
    return began;
}

bool AdRenderer::capturing(const sk::Runtime& runtime) const {
    // The cast serves the lookup alone; the runtime is not changed here. A runtime without an ad
    // network counts as having no ad.
    const auto* net = const_cast<sk::Runtime&>(runtime).system<sk::ads::AdNetwork>();
    return net && net->fullScreenShowing();
}

// Has to run after the input backend has written the frame's values and before the game reads
// them; earlier, the backend would fill them in again.
void AdRenderer::withholdInput(sk::Runtime& runtime) {
    sk::Input& in = runtime.input();
    in.setTouches({});
    // Axes are cleared by name, so another axis that must rest under an ad has to be added to this
    // list.
    for (const char* axis : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) in.setAxis(axis, 0.f);
    in.driving = sk::DrivingInput{};
    in.backPressed = false;
    in.dropPresses();
}

// Gives an empty list without a network or a visible banner. Areas may overlap, which does no harm
// to a caller that tests them one by one.
std::vector<PixelRect> AdRenderer::coveredAreas(sk::Runtime& runtime, int width, int height) const {
    std::vector<PixelRect> areas;
    auto* net = runtime.system<sk::ads::AdNetwork>();
    if (!net) return areas;
    for (const auto& b : net->banners())
        if (b->visible())
            areas.push_back(bannerRect(b->position(), static_cast<float>(width), static_cast<float>(height), b->getWidthInPixels(),
                                       b->getHeightInPixels()));
    // GUI boxes count only while a banner is visible. All of them are taken then, with no matching
    // of box to banner.
    if (!areas.empty())
        for (const sk::GuiDraw& d : runtime.gui().draws()) areas.push_back({d.x, d.y, d.width, d.height});
    return areas;
}

// Returns true when the ad has used the event and the game must not see it. Mouse events come in
// window units while the layouts are in drawable pixels, so positions are scaled first: with a
// 2560 pixel drawable in a 1280 wide window, x = 100 becomes 200.
bool AdRenderer::handle(const SDL_Event& e, sk::Runtime& runtime, int dw, int dh, int ww, int wh) {
    // A window size of zero falls back to a factor of 1 instead of dividing by zero.
    const float kx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
    const float ky = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
    // Recorded even with no full-screen ad, so the hover colour is right from the first frame of
    // an ad that opens under a resting pointer.
    if (e.type == SDL_MOUSEMOTION) mouse_ = {static_cast<float>(e.motion.x) * kx, static_cast<float>(e.motion.y) * ky};
    if (!capturing(runtime)) {
        // A banner takes the clicks that land on it: the button under it is not pressed.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            const float x = static_cast<float>(e.button.x) * kx, y = static_cast<float>(e.button.y) * ky;
            for (const PixelRect& r : coveredAreas(runtime, dw, dh))
                if (r.contains(x, y)) {
                    // Logged once per press: a second button-down before the release is swallowed
                    // without another line.
                    if (!bannerPressed_) sk::Log::write("Sample ad: the banner was tapped");
                    bannerPressed_ = true;
                    return true;
                }
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && bannerPressed_) {
            // The release is taken wherever the pointer is by now. The game never saw the press,
            // so it should not get a release without one.
            bannerPressed_ = false;
            return true;
        }
        return false;
    }
    auto& net = sk::ads::AdNetwork::of(runtime);
    // Relies on capturing() above: fullScreen() is dereferenced without a test of its own.
    const bool rewarded = net.fullScreen()->kind == sk::ads::FullScreenKind::Rewarded;
    switch (e.type) {
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        const float x = static_cast<float>(e.button.x) * kx, y = static_cast<float>(e.button.y) * ky;
        // Worked out with the same function and sizes as the drawing. Only the button of the
        // current kind is filled in, so the choice on the next line must follow the same flag.
        const FullScreenLayout l = layoutFor(rewarded, dw, dh);
        const PixelRect& button = rewarded ? l.skip : l.close;
        // The button acts on release, and a click during the wait is swallowed without effect.
        if (button.contains(x, y) && net.canClose()) {
            sk::Log::write(rewarded ? "Sample ad: the video was skipped" : "Sample ad: closed");
            net.closeFullScreen();
        }
        return true;
    }
    // A held key sends repeats. Skipping them keeps one long press on Escape from also closing an
    // ad that opens next.
    case SDL_KEYDOWN:
        // Escape is the back button: it closes an interstitial once it may be closed, and
        // skips a video.
        if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) net.closeFullScreen();
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) net.closeFullScreen();
        return true;
    // These do nothing to the ad but are still kept from the game, key and button releases
    // included. A key held when the ad opens may therefore never be seen going up, which is why
    // beginFrame() reports the opening.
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
    default: return false; // pads plugged in or out, window events: the game's
    }
}

// Runs after the game's update, or the game could lift the pause again in the same frame. It only
// ever sets the pause and never clears it.
void AdRenderer::afterFrame(sk::Runtime& runtime) {
    // The game may lift its pause (a sequence resuming its music) while the ad shows; the ad
    // network gives the sound back as it found it when the ad ends.
    if (capturing(runtime)) runtime.audio().listenerPaused = true;
}

// --- drawing ---------------------------------------------------------------------------------------

void AdRenderer::roundRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom) {
    list_.measuredRoundRect(r, radius, top, bottom);
}

// Adds up the advances at the given size, by character and not by byte, so the two-byte
// multiplication sign counts once. The guard is the same as in text(): where this gives 0 for a
// missing font or a size under 4, nothing is drawn either.
float AdRenderer::textWidth(const std::string& s, int size) {
    if (!list_.fontOk() || size < 4) return 0.f;
    Font& font = list_.font();
    const auto& atlas = font.atlas(size);
    float w = 0.f;
    for (unsigned cp : decodeUtf8(s)) w += font.advance(atlas, cp);
    return w;
}

void AdRenderer::text(const std::string& s, float x, float y, int size, const glm::vec4& c) {
    if (!list_.fontOk() || size < 4) return;
    Font& font = list_.font();
    const auto& atlas = font.atlas(size);
    list_.useTexture(font.texture(atlas));
    // The middle of capitals sits at y.
    const float baseline = std::round(y + font.ascent(atlas) * 0.36f);
    // Starts on a whole pixel, like the baseline, to keep glyph edges sharp. The loop does not
    // move the pen itself; glyph() carries it along.
    float pen = std::round(x);
    for (unsigned cp : decodeUtf8(s)) list_.glyph(atlas, cp, pen, baseline, c);
}

void AdRenderer::textCentred(const std::string& s, float cx, float cy, int size, const glm::vec4& c) {
    text(s, cx - textWidth(s, size) * 0.5f, cy, size, c);
}

// The orange "SAMPLE AD" tag, its top left at (x, y).
void AdRenderer::tag(float x, float y, float scale) {
    // At least 6, so the label stays above the size of 4 under which text() draws nothing: a scale
    // of 0.5 gives 5, raised to 6. drawBanner() repeats this expression to place the tag, so
    // change both together.
    const int size = std::max(6, static_cast<int>(std::lround(9.f * scale)));
    const std::string label = "SAMPLE AD";
    const float w = textWidth(label, size) + 8.f * scale, h = static_cast<float>(size) + 6.f * scale;
    roundRect({x, y, w, h}, 3.f * scale, pal::kAccent);
    text(label, x + 4.f * scale, y + h * 0.5f, size, pal::kInk);
}

// Deals the creatives in turn, 0, 1, 2, 3, 0 and so on, and gives a known key the number it had
// before.
int AdRenderer::creativeFor(const std::string& key) {
    // Each showing of a full-screen ad brings a new key, so the map would grow without limit.
    // After a clear, an ad still on screen is dealt a new picture; the rotation itself goes on
    // where it was.
    if (creatives_.size() > 64) creatives_.clear();
    // Inserts only when the key is new, and added tells which case it was, so the turn moves on
    // once per ad and not once per frame.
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
        // A radius of half the side makes the square a circle. In a banner 50 high at scale 1 it
        // is 50 - 16 = 34 across.
        roundRect({r.x + pad, r.y + pad, d, d}, d * 0.5f, rgb(c.logo));
        textCentred(std::string(1, c.brand[0]), r.x + pad + d * 0.5f, r.y + r.height * 0.5f, static_cast<int>(std::lround(d * 0.55f)), rgb(c.bottom));
        const float bw = 62.f * s, bh = r.height - 2.f * pad;
        const PixelRect button{r.x + r.width - pad - bw, r.y + pad, bw, bh};
        roundRect(button, bh * 0.5f, pal::kAccent);
        textCentred(c.action, button.x + bw * 0.5f, button.y + bh * 0.5f, static_cast<int>(std::lround(11.f * s)), pal::kInk);
        const float tx = r.x + 2.f * pad + d;
        text(c.brand, tx, r.y + r.height * 0.36f, static_cast<int>(std::lround(13.f * s)), pal::kText);
        // The product line, shortened to what fits before the button.
        std::string line = c.line;
        const int lineSize = static_cast<int>(std::lround(9.f * s));
        // At scale 1 in a 320 wide banner the button starts at 250 and the text at 50, leaving 200
        // - 8 = 192. The loop below cuts four bytes and adds three dots, one byte less per pass:
        // "evenings." becomes "eveni..." and then "even...". It stops at four bytes even if that
        // is still too wide. Cutting by bytes needs ASCII lines.
        const float room = button.x - tx - pad;
        while (line.size() > 4 && textWidth(line, lineSize) > room) line = line.substr(0, line.size() - 4) + "...";
        text(line, tx, r.y + r.height * 0.7f, lineSize, pal::kTextDim);
        // The tag is its text plus 8 units wide, so starting 16 units and the text's width before
        // the button leaves a gap of 8 between them.
        tag(r.x + r.width - pad - bw - textWidth("SAMPLE AD", std::max(6, static_cast<int>(std::lround(9.f * s)))) - 16.f * s,
            r.y + 2.f * s, s);
        return;
    }
    // 300 x 250: the tag, a big logo, brand, line and a wide button.
    tag(r.x + pad, r.y + pad, s);
    // The rows are fixed offsets made for a height of 250. At scale 1 the logo spans 34 to 118,
    // the brand sits at 140, the line at 166 and the button spans 192 to 230.
    const float d = 84.f * s;
    const float cx = r.x + r.width * 0.5f;
    roundRect({cx - d * 0.5f, r.y + 34.f * s, d, d}, d * 0.5f, rgb(c.logo));
    textCentred(std::string(1, c.brand[0]), cx, r.y + 34.f * s + d * 0.5f, static_cast<int>(std::lround(44.f * s)), rgb(c.bottom));
    textCentred(c.brand, cx, r.y + 140.f * s, static_cast<int>(std::lround(20.f * s)), pal::kText);
    std::string line = c.line;
    const int lineSize = static_cast<int>(std::lround(12.f * s));
    while (line.size() > 4 && textWidth(line, lineSize) > r.width - 2.f * pad) line = line.substr(0, line.size() - 4) + "...";
    textCentred(line, cx, r.y + 166.f * s, lineSize, pal::kTextDim);
    const PixelRect button{r.x + 40.f * s, r.y + r.height - 58.f * s, r.width - 80.f * s, 38.f * s};
    roundRect(button, button.height * 0.5f, pal::kAccent);
    textCentred(c.action, cx, button.y + button.height * 0.5f, static_cast<int>(std::lround(15.f * s)), pal::kInk);
}

// Depends on its arguments alone, so handle() and the drawing get the same rectangles as long as
// both pass the drawable's size.
AdRenderer::FullScreenLayout AdRenderer::layoutFor(bool rewarded, int width, int height) {
    FullScreenLayout l;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = UiScreen{w, h}.textScale();
    l.scale = s;
    const float margin = 24.f * s;
    if (rewarded) {
        // Leaves 84 units on top for the tag and skip button and 96 below for the progress. At
        // scale 1 and a height of 720 the card spans 84 to 624, the bar 660 to 672, and the
        // seconds are centred at 694.
        l.card = {margin, 84.f * s, w - 2.f * margin, h - 84.f * s - 96.f * s};
        l.skip = {w - margin - 150.f * s, 18.f * s, 150.f * s, 48.f * s};
        l.progress = {margin, h - 60.f * s, w - 2.f * margin, 12.f * s};
    } else {
        // Fills the window less its margins, up to 760 by 520 units. At scale 1 in 1280 by 720 the
        // card starts at (260, 100).
        const float cw = std::min(w - 2.f * margin, 760.f * s), ch = std::min(h - 2.f * margin, 520.f * s);
        l.card = {std::floor((w - cw) * 0.5f), std::floor((h - ch) * 0.5f), cw, ch};
        const float d = 56.f * s;
        // Placed from the window's corner, not the card's. In a narrow window it lies over the
        // card, so it has to be drawn after it.
        l.close = {w - margin - d, margin, d, d};
    }
    return l;
}

void AdRenderer::drawInterstitial(int creative, double elapsed, double closeAfter, int w, int h) {
    const Creative& c = kCreatives[creative];
    const FullScreenLayout l = layoutFor(false, w, h);
    const float s = l.scale;
    roundRect({0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, 0.f, pal::kSlateOpaque, pal::kNight);
    const PixelRect& card = l.card;
    roundRect(card, 18.f * s, rgb(c.top), rgb(c.bottom));
    tag(card.x + 18.f * s, card.y + 18.f * s, 1.6f * s);
    const float cx = card.x + card.width * 0.5f;
    const float d = 150.f * s;
    // A slow breathing of the logo, so the ad does not look frozen.
    const float pulse = 1.f + 0.04f * static_cast<float>(std::sin(elapsed * 3.0));
    // The diameter swings 4 percent either way, 144 to 156 units, about once in 2.1 seconds. The
    // box is built around its centre so the logo grows in place; the letter keeps its size.
    const float dd = d * pulse;
    const float logoY = card.y + card.height * 0.32f;
    roundRect({cx - dd * 0.5f, logoY - dd * 0.5f, dd, dd}, dd * 0.5f, rgb(c.logo));
    textCentred(std::string(1, c.brand[0]), cx, logoY, static_cast<int>(std::lround(80.f * s)), rgb(c.bottom));
    textCentred(c.brand, cx, card.y + card.height * 0.58f, static_cast<int>(std::lround(44.f * s)), pal::kText);
    textCentred(c.line, cx, card.y + card.height * 0.69f, static_cast<int>(std::lround(22.f * s)), glm::vec4(1.f, 1.f, 1.f, 0.85f));
    const PixelRect button{cx - 130.f * s, card.y + card.height - 92.f * s, 260.f * s, 58.f * s};
    roundRect(button, button.height * 0.5f, pal::kAccent);
    textCentred(c.action, cx, button.y + button.height * 0.5f, static_cast<int>(std::lround(24.f * s)), pal::kInk);

    // The close button, after its wait; before, a ring with the seconds left.
    const PixelRect& x = l.close;
    const float mx = x.x + x.width * 0.5f, my = x.y + x.height * 0.5f;
    // The picture goes by elapsed, the click in handle() by canClose(); the two have to agree on
    // the wait. With 5 seconds to wait, 4.2 elapsed shows 1, and at 5 the cross appears.
    if (elapsed >= closeAfter) {
        const bool hovered = x.contains(mouse_.x, mouse_.y);
        roundRect(x, x.width * 0.5f, hovered ? rgb(0xffffff) : rgb(0xe9edf2));
        textCentred("\xC3\x97", mx, my, static_cast<int>(std::lround(40.f * s)), pal::kInk); // U+00D7, the multiplication sign
    } else {
        roundRect(x, x.width * 0.5f, glm::vec4(0.f, 0.f, 0.f, 0.55f));
        textCentred(std::to_string(secondsLeft(closeAfter - elapsed)), mx, my, static_cast<int>(std::lround(24.f * s)), pal::kText);
    }
}

void AdRenderer::drawRewarded(int creative, double elapsed, double length, int w, int h) {
    const Creative& c = kCreatives[creative];
    const FullScreenLayout l = layoutFor(true, w, h);
    const float s = l.scale;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    roundRect({0.f, 0.f, fw, fh}, 0.f, pal::kNight);
    // The "video": the product's colours with a logo gliding across and a few drifting rounds.
    const PixelRect& card = l.card;
    roundRect(card, 14.f * s, rgb(c.top), rgb(c.bottom));
    // Share of the video played, held within 0 and 1. A length of zero counts as finished and
    // avoids the division.
    const float t = static_cast<float>(length > 0.0 ? std::clamp(elapsed / length, 0.0, 1.0) : 1.0);
    for (int k = 0; k < 5; ++k) {
        const float phase = static_cast<float>(elapsed) * (0.15f + 0.05f * static_cast<float>(k)) + static_cast<float>(k) * 0.37f;
        // Keeps the fraction of phase, so a round leaving on the right starts again on the left:
        // 1.48 puts it at 0.48 of the card. Larger rounds move faster, from 0.15 to 0.35 card
        // widths a second, and the offset of 0.37 spreads them out at the start.
        const float fx = card.x + card.width * (phase - std::floor(phase));
        const float fy = card.y + card.height * (0.2f + 0.15f * static_cast<float>(k));
        const float r = (30.f + 14.f * static_cast<float>(k)) * s;
        roundRect({fx - r, fy - r, 2.f * r, 2.f * r}, r, glm::vec4(1.f, 1.f, 1.f, 0.07f));
    }
    // Glides from 30 to 70 percent of the card's width over the whole video, so its pace depends
    // on the length.
    const float cx = card.x + card.width * (0.3f + 0.4f * t), cy = card.y + card.height * 0.4f;
    const float d = 140.f * s;
    roundRect({cx - d * 0.5f, cy - d * 0.5f, d, d}, d * 0.5f, rgb(c.logo));
    textCentred(std::string(1, c.brand[0]), cx, cy, static_cast<int>(std::lround(76.f * s)), rgb(c.bottom));
    textCentred(c.brand, card.x + card.width * 0.5f, card.y + card.height * 0.72f, static_cast<int>(std::lround(40.f * s)), pal::kText);
    textCentred(c.line, card.x + card.width * 0.5f, card.y + card.height * 0.82f, static_cast<int>(std::lround(20.f * s)),
                glm::vec4(1.f, 1.f, 1.f, 0.85f));

    // Top bar: the tag and what the video gives, the countdown, the skip button.
    tag(24.f * s, 22.f * s, 1.6f * s);
    const int left = secondsLeft(length - elapsed);
    // The escapes are the UTF-8 bytes of a middle dot. A hex escape takes in any hex digits after
    // it, so the space that follows is needed to end it.
    text("Rewarded video  \xC2\xB7  reward in " + std::to_string(left) + " s", 150.f * s, 42.f * s, static_cast<int>(std::lround(22.f * s)), pal::kText);
    const PixelRect& skip = l.skip;
    const bool hovered = skip.contains(mouse_.x, mouse_.y);
    roundRect(skip, skip.height * 0.5f, hovered ? pal::kChipLit : pal::kChip);
    textCentred("Skip  (no reward)", skip.x + skip.width * 0.5f, skip.y + skip.height * 0.5f, static_cast<int>(std::lround(15.f * s)), pal::kText);

    // Progress of the video and the seconds left, in large, under it.
    const PixelRect& bar = l.progress;
    roundRect(bar, bar.height * 0.5f, pal::kChip);
    // Never narrower than it is high, so the ends stay round: at 0.5 percent of a 1232 by 12 bar
    // it is 12 wide instead of about 6. At zero nothing is drawn.
    if (t > 0.f) roundRect({bar.x, bar.y, std::max(bar.height, bar.width * t), bar.height}, bar.height * 0.5f, pal::kAccent);
    textCentred(std::to_string(left), fw * 0.5f, bar.y + 34.f * s, static_cast<int>(std::lround(22.f * s)), pal::kAccent);
}

// The early returns come before list_.begin(), so each begin() has its end() and a frame without
// ads leaves the draw list alone.
void AdRenderer::draw(sk::Runtime& runtime, int width, int height) {
    auto* net = runtime.system<sk::ads::AdNetwork>();
    if (!net) return;
    const auto banners = net->banners();
    const auto* full = net->fullScreen();
    if (!full && std::none_of(banners.begin(), banners.end(), [](const auto& b) { return b->visible(); })) return;

    list_.begin(width, height);

    const float s = net->density();
    for (const auto& b : banners) {
        if (!b->visible()) continue;
        // Compares the unscaled ad sizes, so the choice of layout does not change with the window.
        const bool medium = b->size().height > sk::ads::AdSize::Banner().height;
        const PixelRect r = bannerRect(b->position(), static_cast<float>(width), static_cast<float>(height), b->getWidthInPixels(),
                                       b->getHeightInPixels());
        // The key is the banner object's address: it keeps its picture for as long as the object
        // lives, wherever it is moved on screen.
        char key[40];
        std::snprintf(key, sizeof key, "banner %p", static_cast<const void*>(b.get()));
        drawBanner(r, creativeFor(key), medium, s);
    }
    // Drawn after the banners, so its background covers them. The interstitial gets the wait
    // before its close button, the rewarded video its full length.
    if (full) {
        // One creative per showing of an ad.
        const int creative = creativeFor(full->unitId + " shown at " + std::to_string(full->shownAt));
        if (full->kind == sk::ads::FullScreenKind::Rewarded)
            drawRewarded(creative, full->elapsed, full->length, width, height);
        else
            drawInterstitial(creative, full->elapsed, net->settings.closeButtonAfter, width, height);
    }
    list_.end();
}

} // namespace desktop
