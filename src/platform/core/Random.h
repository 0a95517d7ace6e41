#pragma once
// The run's random generator: small, seeded, the same numbers for the same seed on every
// machine and compiler (no standard distribution is involved). A run starts from a fixed seed,
// so tests and scenarios repeat; the desktop game seeds it from the time at launch.
#include <cstdint>

namespace sk {

class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x5d1e11eULL;

    explicit Random(std::uint64_t seed = kDefaultSeed) { setSeed(seed); }
    void setSeed(std::uint64_t seed) { state_ = seed; }

    // A whole number from minInclusive up to, not including, maxExclusive, every one equally
    // likely; minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // A number in [0, 1).
    float value();

private:
    std::uint64_t next();
    std::uint64_t state_ = kDefaultSeed;
};

} // namespace sk
