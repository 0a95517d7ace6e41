#pragma once
// Audio as data: clips, sources, the global listener pause and a mixer with named groups and
// exposed parameters in decibels. The null output only advances playback; the windowed app's
// backend mixes the same state to the sound card.
#include "platform/core/Component.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sk {

struct AudioClip {
    std::string name;
    float length = 1.f;          // seconds
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, filled by the windowed app's synthesiser (empty headless)
};
using ClipRef = std::shared_ptr<const AudioClip>;

// A mixer group: its volume follows an exposed parameter (decibels; -inf is silence).
struct MixerGroup {
    std::string name;
    std::string volumeParameter; // exposed parameter that drives this group, may be empty
};

class AudioMixer {
public:
    std::string name = "Mixer";
    std::vector<MixerGroup> groups;
    bool setFloat(const std::string& parameter, float decibels);
    bool getFloat(const std::string& parameter, float& decibels) const;
    void expose(const std::string& parameter, float decibels = 0.f) { parameters_[parameter] = decibels; }
    // Linear gain of a group (1 when it has no parameter).
    float groupGain(const std::string& group) const;
    // Attenuation at or below this is silence, as on a mixing desk.
    static constexpr float kSilenceDecibels = -80.f;
    static float decibelsToGain(float db) {
        if (std::isnan(db) || db <= kSilenceDecibels) return 0.f;
        return std::pow(10.f, std::min(db, 20.f) / 20.f);
    }
    // Adds a group driven by `parameter` (0 dB when new); a group or parameter that exists keeps
    // its setting, so a scene declaring the mixer again leaves the player's volumes alone.
    void addGroup(const std::string& group, const std::string& parameter);

private:
    std::map<std::string, float> parameters_;
};
using MixerRef = std::shared_ptr<AudioMixer>;

class AudioSource;

struct OneShot {
    ClipRef clip;
    float volume = 1.f;
    double position = 0.0;
    std::string group;
    bool ignoreListenerPause = false;
    std::uint64_t id = 0; // set by the sound card's mixer to follow the one-shot across frames
    const AudioSource* source = nullptr; // the source that played it; stopping the source cuts it
};

class AudioSystem {
public:
    // Named clips available to content ("menu", "button", ...).
    void addClip(ClipRef clip) { clips_[clip->name] = std::move(clip); }
    ClipRef clip(const std::string& name) const;
    const std::map<std::string, ClipRef>& clips() const { return clips_; }

    MixerRef mixer() const { return mixer_; }
    void setMixer(MixerRef m) { mixer_ = std::move(m); }

    bool listenerPaused = false;
    float listenerVolume = 1.f;

    // Advances playback by real time; the null output does nothing else.
    void advance(float seconds);

    const std::vector<AudioSource*>& sources() const { return sources_; }
    std::vector<OneShot>& oneShots() { return oneShots_; }
    std::size_t playedCount(const std::string& clipName) const;
    // Every play of a clip so far (sources and one-shots), in order; scenarios read it.
    std::size_t playedTotal() const { return playedTotal_; }
    void notePlayed(const std::string& clipName) {
        ++played_[clipName];
        ++playedTotal_;
    }

private:
    friend class AudioSource;
    std::map<std::string, ClipRef> clips_;
    MixerRef mixer_ = std::make_shared<AudioMixer>();
    std::vector<AudioSource*> sources_;
    std::vector<OneShot> oneShots_;
    std::map<std::string, std::size_t> played_;
    std::size_t playedTotal_ = 0;
};

class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    bool ignoreListenerPause = false;
    std::string outputGroup; // mixer group name

    void play();
    void playOneShot(const ClipRef& clip, float volumeScale = 1.f);
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const { return playing_ && !paused_; }
    double playbackPosition() const { return position_; }
    // Whether this source is heard now (playing and not held by the listener pause).
    bool audible(const AudioSystem& system) const;
    void advance(float seconds, const AudioSystem& system);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    AudioSystem* system() const;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0.0;
    bool registered_ = false;
};

} // namespace sk
