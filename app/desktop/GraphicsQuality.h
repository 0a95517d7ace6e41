#pragma once
// The graphics quality: low, medium or high, saved under "GraphicsQuality" (0, 1, 2; absent or
// -1 for automatic). Each level sets the sun's shadows, the smoothing of edges, the render scale
// (medium's is the start-up scene's 0.75; the game lowering its resolution below that lowers it
// in proportion) and how far the world is drawn.
// Automatic starts at medium and settles on a level once it has timed the first seconds of
// drawing the drive's world on this machine (the start-up and menu scenes draw far less, so they
// say little of what the drive costs). A change of the saved key takes effect on the next frame.
#include "Renderer.h"

#include <vector>

namespace desktop {

class GraphicsQuality {
public:
    static constexpr const char* kKey = "GraphicsQuality";
    enum Level { Auto = -1, Low = 0, Medium = 1, High = 2 };

    static WorldQuality worldFor(int level);
    // The world's render scale at a level, given the game's own (`gameScale`, 1 when the game
    // has set none).
    static float renderScale(int level, float gameScale);
    // The level that a machine taking `medianMs` per frame at medium can afford.
    static int levelForFrameTime(double medianMs);
    static const char* name(int level) { return level == Low ? "low" : level == High ? "high" : "medium"; }

    // `requested` is the run's flag (a level, or -1), `saved` the saved key's value. A timed
    // choice is left out where `steady` (screenshot runs: the same picture every time).
    void configure(int requested, int saved, bool steady);
    // After each frame that drew the drive's world, with the time its work took.
    void frameDrawn(double ms);
    int level() const { return level_; }
    bool choosing() const { return choosing_; }

private:
    int requested_ = -1, saved_ = -2;
    int level_ = Medium;
    bool choosing_ = false, steady_ = false;
    std::vector<double> times_;
};

} // namespace desktop
