#pragma once
// The ad network's views in the window: the banners at their anchors over the game (their
// background boxes come from the GUI pass, under them), and the full-screen ads with their own
// buttons. A full-screen ad takes all input while it shows: the game's buttons, the driving
// keys, the pads and Escape reach only the ad (Escape and a pad's B close or skip it, as a
// phone's back button does), and the game's sound stays paused.
//
// Every picture is a sample creative drawn here (a made-up product, tagged "SAMPLE AD"); no
// image file is read. In the window the viewer closes interstitials (a close button after a few
// seconds) and skips rewarded videos (no reward) or watches them to the end of their countdown,
// when they close by themselves with the reward.
#include "DrawList2D.h"
#include "UiLayout.h"

#include <SDL.h>
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <vector>

namespace sk {
class Runtime;
}

namespace desktop {

class AdRenderer {
public:
    // It draws into the window's one 2D draw list, after the interface.
    explicit AdRenderer(DrawList2D& list) : list_(list) {}
    AdRenderer(const AdRenderer&) = delete;
    AdRenderer& operator=(const AdRenderer&) = delete;

    // The window's ad settings (the viewer closes interstitials, banners scale with the
    // interface), before each frame's input. True when a full-screen ad has come up since the
    // last frame: whatever the player holds lets go.
    bool beginFrame(sk::Runtime& runtime, int width, int height);
    // Takes an input event while a full-screen ad shows (true: the ad had it).
    bool handle(const SDL_Event& e, sk::Runtime& runtime, int drawableW, int drawableH, int windowW, int windowH);
    // What the banners on screen cover, with their background boxes (the GUI pass's last
    // boxes), in window pixels: the interface keeps its controls out of these.
    std::vector<PixelRect> coveredAreas(sk::Runtime& runtime, int width, int height) const;
    // A full-screen ad shows now: nothing of this frame's input reaches the game.
    bool capturing(const sk::Runtime& runtime) const;
    // Clears what the input backend wrote for this frame (touches, axes, driving, back).
    static void withholdInput(sk::Runtime& runtime);
    // After the frame: the sound stays paused under a full-screen ad.
    void afterFrame(sk::Runtime& runtime);
    // Over the interface pass.
    void draw(sk::Runtime& runtime, int width, int height);

    // Where the full-screen ad's buttons are, in window pixels (for the drawing and the clicks).
    struct FullScreenLayout {
        PixelRect card, close, skip, progress;
        float scale = 1.f;
    };
    static FullScreenLayout layoutFor(bool rewarded, int width, int height);

private:
    void roundRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom);
    void roundRect(const PixelRect& r, float radius, const glm::vec4& c) { roundRect(r, radius, c, c); }
    float textWidth(const std::string& s, int size);
    // Text with its left end at x and its vertical middle at y.
    void text(const std::string& s, float x, float y, int size, const glm::vec4& c);
    void textCentred(const std::string& s, float cx, float cy, int size, const glm::vec4& c);
    void tag(float x, float y, float scale);

    void drawBanner(const PixelRect& r, int creative, bool medium, float scale);
    void drawInterstitial(int creative, double elapsed, double closeAfter, int w, int h);
    void drawRewarded(int creative, double elapsed, double length, int w, int h);
    int creativeFor(const std::string& key);

    DrawList2D& list_;
    // The creative each ad got when it was first drawn: the same ad keeps its picture.
    std::map<std::string, int> creatives_;
    int nextCreative_ = 0;
    bool wasCapturing_ = false;
    bool bannerPressed_ = false; // a press that went down on a banner: its release is the ad's too
    glm::vec2 mouse_{0.f};
};

} // namespace desktop
