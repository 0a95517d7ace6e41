#pragma once
// A car's figures for the garage, measured on its own physics: the car's template is driven
// flat out on open level ground in a run of its own (the vehicle package on the physics, at the
// game's 50 Hz), once per template and process, and the result kept.
#include "platform/core/Scene.h"

#include <memory>
#include <string>

namespace sk {
class Registry;
}

struct CarFigures {
    bool measured = false;
    float topSpeed = 0.f;   // km/h, as the car settles flat out
    float zeroTo100 = -1.f; // seconds from rest to 100 km/h; below 0: it never gets there
    int driveType = 0;      // 0 rear, 1 front, 2 all (the car's own setting)
};

// The figures of the car that `car` builds (a template holding a CarController); the same
// template name gives the kept result. Unmeasurable (no car in it): measured false.
const CarFigures& carFigures(const std::shared_ptr<const sk::Registry>& registry, const sk::Template& car);

// "Top speed 187 km/h   0-100 km/h 7.9 s   Rear-wheel drive"
std::string describeFigures(const CarFigures& f);
