#pragma once
// Sound through the sound card: mixes the engine's audio state (playing sources, one-shots,
// mixer group volumes, the listener pause) on SDL's audio thread. The game thread hands over
// what should be heard once per frame; the audio thread keeps its own play heads and follows
// the engine's positions, so the sound neither stutters with the frame rate nor drifts away.
// With no sound card (or --mute) the output is null and says so once in the log.
#include "platform/audio/Audio.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the sound card; false (a null output, logged) when muted or there is none.
    bool open(bool mute);
    bool active() const { return device_ != 0; }

    // The car's engine hum: on, pitch (1 = idle) and volume.
    struct Engine {
        bool on = false;
        float pitch = 1.f;
        float volume = 0.f;
        std::string group; // the mixer group it plays through (its volume follows that group's)
    };
    // Hands this frame's audio state to the mixer.
    void update(sk::AudioSystem& audio, const Engine& engine);

private:
    struct Voice {
        std::uint64_t key = 0;
        sk::ClipRef clip;
        double position = 0.0; // in clip samples
        double step = 1.0;     // clip samples per output sample
        float gain = 0.f, targetGain = 0.f;
        bool loop = false;
        bool wanted = true;
    };
    static void callback(void* self, Uint8* stream, int length);
    void mix(float* out, int frames);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    std::vector<Voice> voices_; // shared with the audio thread: only under the device lock
    std::uint64_t nextOneShotId_ = 1;
};

} // namespace desktop
