/*
 * Keeps a small scene of its own, a canvas with a panel and a text, and rewrites the text with
 * averaged timings as the caller reports frames through scene().
 */
#include "FrameCounter.h"

#include "platform/core/SceneObject.h"

#include <cstdio>

namespace desktop {

FrameCounter::FrameCounter(sk::Runtime& runtime) : scene_(runtime) {
    auto* canvas = scene_.createObject("FrameCounterCanvas");
    canvas->addComponent<sk::Canvas>()->sortingOrder = 1001;
    auto* panel = scene_.createObject("Panel", canvas);
    auto* rect = panel->addComponent<sk::RectTransform>();
    // Bottom centre: clear of the cash and the ads at the top and of the driving controls.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.f};
    rect->anchoredPosition = {0.f, 8.f};
    rect->sizeDelta = {190.f, 32.f};
    panel->addComponent<sk::Image>()->color = sk::Color{0x1b / 255.f, 0x22 / 255.f, 0x30 / 255.f, 0.9f};
    auto* label = scene_.createObject("Text", panel);
    auto* labelRect = label->addComponent<sk::RectTransform>();
    // Anchored to opposite corners, the label spans the panel.
    labelRect->anchorMin = {0.f, 0.f};
    labelRect->anchorMax = {1.f, 1.f};
    text_ = label->addComponent<sk::Text>();
    text_->fontSize = 18;
    text_->text = "-- FPS";
}

// Averages over at least half a second so the figures stay readable: 30 frames in 0.5 s give 60
// FPS and 16.7 ms. The frame is counted before the division, so frames_ is never 0 there.
const sk::Scene* FrameCounter::scene(float dt) {
    elapsed_ += dt;
    ++frames_;
    if (elapsed_ >= 0.5f) {
        char line[48];
        std::snprintf(line, sizeof line, "%.0f FPS  %.1f ms", static_cast<double>(frames_ / elapsed_),
                      static_cast<double>(1000.f * elapsed_ / static_cast<float>(frames_)));
        text_->text = line;
        elapsed_ = 0.f;
        frames_ = 0;
    }
    return &scene_;
}

} // namespace desktop
