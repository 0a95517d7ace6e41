// The synthesised clips: every named clip is there, lengths agree with the samples, loops are
// long enough to loop, and the sound is real (not silent, not clipping).
#include "platform/audio/Audio.h"
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

// Music and the engine play on loop; everything else is a one-shot.
bool isLoop(const std::string& name) {
    return name == "menu" || name == "engine" || name.starts_with("bgm") || name.starts_with("gameplay");
}

TEST(Synth, NamesCoverTheClipsTheGamePlays) {
    const auto& names = sk::synthesizedClipNames();
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "a clip name is listed twice";
    for (const char* wanted : {"menu", "bgm1", "bgm2", "bgm3", "bgm4", "gameplay1", "button", "checkpoint", "counting",
                               "destruction", "back", "play", "buy", "bonus", "impact", "engine"})
        EXPECT_TRUE(unique.count(wanted)) << wanted;
    EXPECT_EQ(sk::synthesizeClip("no such clip", false), nullptr);
}

TEST(Synth, WithoutSamplesEveryClipHasALength) {
    sk::AudioSystem audio;
    sk::addSynthesizedClips(audio, false);
    for (const auto& name : sk::synthesizedClipNames()) {
        SCOPED_TRACE(name);
        const sk::ClipRef clip = audio.clip(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length, 0.f);
        EXPECT_TRUE(clip->samples.empty());
        // A loop shorter than a second would be heard as a stutter, not as music or an engine.
        if (isLoop(name)) EXPECT_GE(clip->length, 1.f);
        else EXPECT_LE(clip->length, 3.f);
    }
}

TEST(Synth, WithSamplesLengthMatchesTheSampleCount) {
    sk::AudioSystem audio;
    sk::addSynthesizedClips(audio, true);
    for (const auto& name : sk::synthesizedClipNames()) {
        SCOPED_TRACE(name);
        const sk::ClipRef clip = audio.clip(name);
        ASSERT_NE(clip, nullptr);
        ASSERT_GT(clip->sampleRate, 0);
        ASSERT_FALSE(clip->samples.empty());
        EXPECT_NEAR(static_cast<double>(clip->samples.size()), static_cast<double>(clip->length) * clip->sampleRate, 1.0);
        // The same length as the sample-less clip headless runs time their waits with.
        EXPECT_NEAR(clip->length, sk::synthesizeClip(name, false)->length, 1.5f / static_cast<float>(clip->sampleRate));
        float peak = 0.f;
        bool finite = true;
        for (float s : clip->samples) {
            finite = finite && std::isfinite(s);
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_TRUE(finite);
        EXPECT_GT(peak, 0.05f) << "silent";
        EXPECT_LE(peak, 1.f) << "clips";
        if (isLoop(name)) {
            // Seamless: the last sample leads into the first without a jump.
            EXPECT_LT(std::abs(clip->samples.back() - clip->samples.front()), 0.25f);
        }
    }
}

} // namespace
