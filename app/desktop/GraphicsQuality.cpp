#include "GraphicsQuality.h"

#include <algorithm>

namespace desktop {

namespace {
constexpr int kSkippedFrames = 20;  // the first frames build shaders and load content
constexpr int kTimedFrames = 150;   // about the first two and a half seconds
} // namespace

WorldQuality GraphicsQuality::worldFor(int level) {
    switch (level) {
    // Hard-edged shadows cost a software renderer about half what soft ones do.
    case Low: return {.shadowMapSize = 1024, .shadowTaps = 1, .softShadows = false, .antialias = false, .samples = 0, .drawDistance = 0.6f};
    // Multisampling costs a software renderer more than the smoothing pass, a graphics card less.
    case High: return {.shadowMapSize = 2048, .shadowTaps = 4, .antialias = false, .samples = 4, .drawDistance = 1.3f};
    default: return {.shadowMapSize = 1024, .shadowTaps = 1, .antialias = true, .samples = 0, .drawDistance = 1.f};
    }
}

float GraphicsQuality::renderScale(int level, float gameScale) {
    constexpr float kGameDefault = 0.75f; // the start-up scene's resolution scaler
    const float own = level == Low ? 0.6f : level == High ? 1.f : kGameDefault;
    return std::clamp(own * std::min(1.f, gameScale / kGameDefault), 0.25f, 1.f);
}

int GraphicsQuality::levelForFrameTime(double medianMs) {
    if (medianMs > 10.0) return Low;  // medium leaves too little of a 60 Hz frame
    if (medianMs < 4.0) return High;  // room to spare at 60
    return Medium;
}

void GraphicsQuality::configure(int requested, int saved, bool steady) {
    steady_ = steady;
    if (requested == requested_ && saved == saved_) return;
    requested_ = requested;
    saved_ = saved;
    const int chosen = requested >= Low && requested <= High ? requested : saved;
    times_.clear();
    if (chosen >= Low && chosen <= High) {
        level_ = chosen;
        choosing_ = false;
    } else {
        level_ = Medium;
        choosing_ = !steady_;
    }
}

void GraphicsQuality::frameDrawn(double ms) {
    if (!choosing_) return;
    times_.push_back(ms);
    if (static_cast<int>(times_.size()) < kSkippedFrames + kTimedFrames) return;
    std::vector<double> timed(times_.begin() + kSkippedFrames, times_.end());
    std::nth_element(timed.begin(), timed.begin() + static_cast<long>(timed.size() / 2), timed.end());
    level_ = levelForFrameTime(timed[timed.size() / 2]);
    choosing_ = false;
    times_.clear();
}

} // namespace desktop
