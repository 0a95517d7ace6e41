#include "GraphicsQuality.h"

#include <algorithm>

namespace desktop {

namespace {
constexpr int kSkippedFrames = 20;  // the first frames build shaders and load content
constexpr int kTimedFrames = 150;   // about the first two and a half seconds
} // namespace

WorldQuality GraphicsQuality::worldFor(int level) {
    switch (level) {
    case Low: return {0, 1, false, 0.6f};
    case High: return {2048, 4, true, 1.3f};
    default: return {1024, 1, true, 1.f};
    }
}

float GraphicsQuality::renderScaleFactor(int level) {
    switch (level) {
    case Low: return 0.8f;
    case High: return 4.f / 3.f;
    default: return 1.f;
    }
}

int GraphicsQuality::levelForFrameTime(double medianMs) {
    if (medianMs > 12.0) return Low;  // under about 80 frames a second at medium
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
