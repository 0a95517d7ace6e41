/*
 * Each frame the game thread turns the engine's audible sounds into a list of wants, and the audio
 * thread mixes the matching voices into stereo floats. update() builds that list, then matches it
 * to voices_ by key and clip, setting only targets and steps; mix() moves the play heads, ramps
 * the gains and drops voices that have ended or faded. SDL holds the device lock around the
 * callback, so mix() takes none itself. Until open() succeeds, update() does nothing.
 */
#include "AudioOutput.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>

namespace desktop {

namespace {
// Voice keys are source addresses, one-shot numbers with bit 62 set, or this all-ones value, so
// the three kinds stay apart in one list.
constexpr std::uint64_t kEngineKey = ~std::uint64_t{0};
constexpr std::uint64_t kOneShotBit = std::uint64_t{1} << 62;
constexpr double kResyncSeconds = 0.2; // the engine's play head and ours may differ this much

// ALSA prints its own complaints to stderr when a machine has no sound card; the game says it
// once, in its own words, so ALSA's handler is quietened while SDL looks for a device.
void silentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Static, so the library is loaded once; the handle is never closed because ALSA keeps a
    // pointer to the handler.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&silentAlsaHandler);
}

void sayNull(const std::string& why) {
    const std::string line = "Audio: " + why + "; sound is off";
    sk::Log::write(line);
    if (!sk::Log::enabled()) std::fprintf(stderr, "%s\n", line.c_str());
}
} // namespace

AudioOutput::~AudioOutput() {
    // Closing the device stops the callback before voices_ is destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::open(bool mute) {
    if (mute) {
        sayNull("muted (--mute)");
        return false;
    }
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sayNull(std::string("no sound card (") + SDL_GetError() + ")");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    // Only the frequency may differ from the request; mix() relies on getting two float channels.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        sayNull(std::string("no sound card (") + SDL_GetError() + ")");
        // Undone here because the destructor quits the subsystem only when a device is open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq;
    sk::Log::write("Audio: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " at " +
                   std::to_string(rate_) + " Hz");
    // The device opens paused, so rate_ is set before mix() first reads it.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::update(sk::AudioSystem& audio, const Engine& engine) {
    if (!device_) return;
    struct Want {
        std::uint64_t key;
        sk::ClipRef clip;
        double seconds;
        float gain, pitch;
        bool loop;
    };
    // Gathered before locking, to keep the audio thread's wait short.
    std::vector<Want> wants;
    const sk::MixerRef mixer = audio.mixer();
    auto groupGain = [&](const std::string& group) { return mixer ? mixer->groupGain(group) : 1.f; };
    const float master = audio.listenerVolume;
    for (const sk::AudioSource* s : audio.sources()) {
        if (!s->clip || s->clip->samples.empty() || !s->audible(audio)) continue;
        wants.push_back({reinterpret_cast<std::uintptr_t>(s), s->clip, s->playbackPosition(),
                         master * s->volume * groupGain(s->outputGroup), s->pitch, s->loop});
    }
    for (sk::OneShot& o : audio.oneShots()) {
        // Id 0 means not yet numbered; storing the number in the one-shot lets the next frame find
        // the same voice.
        if (o.id == 0) o.id = kOneShotBit | nextOneShotId_++;
        if (!o.clip || o.clip->samples.empty() || (audio.listenerPaused && !o.ignoreListenerPause)) continue;
        wants.push_back({o.id, o.clip, o.position, master * o.volume * groupGain(o.group), 1.f, false});
    }
    // The hum has no play head in the engine: -1 starts it at 0 and skips the resync below.
    if (engine.on && !audio.listenerPaused)
        if (auto clip = audio.clip("engine"); clip && !clip->samples.empty())
            wants.push_back({kEngineKey, clip, -1.0, master * engine.volume * groupGain(engine.group), engine.pitch, true});

    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_) v.wanted = false;
    for (const Want& w : wants) {
        const double clipRate = static_cast<double>(w.clip->sampleRate);
        const double samples = static_cast<double>(w.clip->samples.size());
        // A source that changes clip gets a new voice, while the old one fades out.
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.key == w.key && v.clip == w.clip; });
        if (it == voices_.end()) {
            Voice v;
            v.key = w.key;
            v.clip = w.clip;
            v.position = w.seconds < 0.0 ? 0.0 : std::min(w.seconds * clipRate, samples);
            v.loop = w.loop;
            voices_.push_back(v);
            it = voices_.end() - 1;
        } else if (w.seconds >= 0.0) {
            // Follow the engine's play head when ours has wandered (a seek, a restart, a stall).
            double diff = std::abs(it->position / clipRate - w.seconds);
            // Measured the short way round the loop: in a 2 s clip, 1.95 s against 0.05 s differs
            // by 0.1 s, not 1.9 s, so no jump.
            if (w.loop) diff = std::min(diff, samples / clipRate - diff);
            if (diff > kResyncSeconds) it->position = std::min(w.seconds * clipRate, samples);
        }
        it->wanted = true;
        it->loop = w.loop;
        it->targetGain = std::max(0.f, w.gain);
        // A 22050 Hz clip at pitch 1 on a 44100 Hz device steps 0.5 samples; the lower clamp keeps
        // every voice moving forward.
        it->step = std::clamp(static_cast<double>(w.pitch), 0.05, 4.0) * clipRate / static_cast<double>(rate_);
    }
    for (Voice& v : voices_)
        if (!v.wanted) v.targetGain = 0.f; // fades out in a few milliseconds, then goes
    SDL_UnlockAudioDevice(device_);
}

void AudioOutput::callback(void* self, Uint8* stream, int length) {
    // A frame is two floats, so 8192 bytes make 1024 frames.
    static_cast<AudioOutput*>(self)->mix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
}

void AudioOutput::mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.f);
    // Per-sample share of the way to the target gain, with a 5 ms time constant (about 0.0045 at
    // 44100 Hz), so starts and stops don't click.
    const float smoothing = 1.f - std::exp(-1.f / (0.005f * static_cast<float>(rate_)));
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        const double n = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (v.position >= n) {
                if (!v.loop) break;
                // fmod also copes with a position several clip lengths past the end.
                v.position = std::fmod(v.position, n);
            }
            const auto at = static_cast<std::size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(at));
            // The neighbour for interpolation: a loop blends its last sample into its first, other
            // clips hold the last one.
            const std::size_t next = at + 1 < s.size() ? at + 1 : (v.loop ? 0 : at);
            const float sample = s[at] + (s[next] - s[at]) * frac;
            v.gain += (v.targetGain - v.gain) * smoothing;
            const float value = sample * v.gain;
            out[2 * i] += value;
            out[2 * i + 1] += value;
            v.position += v.step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        const bool ended = !v.loop && v.position >= static_cast<double>(v.clip->samples.size());
        return ended || (!v.wanted && v.gain < 1e-4f);
    });
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::tanh(out[i]); // gentle limit when many sounds pile up
}

} // namespace desktop
