/*
 * Builds one banner scene up front and reuses it: show() only swaps the text, its colour and the
 * time left, and scene(), asked once a frame, counts that time down.
 */
#include "SaveNotice.h"

#include "platform/core/SceneObject.h"

namespace desktop {

SaveNotice::SaveNotice(sk::Runtime& runtime) : scene_(runtime) {
    auto* canvas = scene_.createObject("NoticeCanvas");
    canvas->addComponent<sk::Canvas>()->sortingOrder = 1000;
    // A dark slate panel along the top edge with the message in the losses' red.
    auto* panel = scene_.createObject("Panel", canvas);
    auto* rect = panel->addComponent<sk::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 1.f};
    rect->anchoredPosition = {0.f, -24.f};
    rect->sizeDelta = {1100.f, 64.f};
    panel->addComponent<sk::Image>()->color = sk::Color{0x1b / 255.f, 0x22 / 255.f, 0x30 / 255.f, 0.9f};
    auto* label = scene_.createObject("Text", panel);
    auto* labelRect = label->addComponent<sk::RectTransform>();
    labelRect->anchorMin = {0.f, 0.f};
    labelRect->anchorMax = {1.f, 1.f};
    // With stretched anchors this is relative to the panel: 1100 - 32 = 1068 wide, at its full
    // height.
    labelRect->sizeDelta = {-32.f, 0.f};
    text_ = label->addComponent<sk::Text>();
    text_->fontSize = 24;
}

void SaveNotice::show(const std::string& text, bool good) {
    show(text, good ? sk::Color{0x5c / 255.f, 0xb8 / 255.f, 0x5c / 255.f, 1.f}
                    : sk::Color{0xd9 / 255.f, 0x53 / 255.f, 0x4f / 255.f, 1.f});
}

void SaveNotice::show(const std::string& text, sk::Color color, float seconds) {
    text_->text = text;
    text_->color = color;
    // A newer message replaces the current one and restarts the count; nothing queues.
    remaining_ = seconds;
}

const sk::Scene* SaveNotice::scene(float dt) {
    // Tested before subtracting, so the frame that uses up the time still shows the banner: 0.01
    // left with a dt of 0.016 returns the scene once more.
    if (remaining_ <= 0.f) return nullptr;
    remaining_ -= dt;
    return &scene_;
}

} // namespace desktop
