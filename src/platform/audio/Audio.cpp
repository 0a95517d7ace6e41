/*
 * Tracks what should be heard, without producing sound. Sources join the audio system's list when
 * created and leave it when destroyed, while play() and playOneShot() start playback and count it.
 * AudioSystem::advance then moves the sources, followed by the one-shots, and drops one-shots that
 * have run out. Mixer groups turn a named decibel setting into a linear gain.
 */
#include "platform/audio/Audio.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace sk {

// An unknown name is refused, not created, so expose() or addGroup() must come first.
bool AudioMixer::setFloat(const std::string& parameter, float decibels) {
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) return false;
    it->second = decibels;
    return true;
}

bool AudioMixer::getFloat(const std::string& parameter, float& decibels) const {
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) return false;
    decibels = it->second;
    return true;
}

void AudioMixer::addGroup(const std::string& group, const std::string& parameter) {
    // This runs before the duplicate check, so repeating a group with a new parameter still
    // exposes that parameter, while the group keeps its old one.
    if (!parameter.empty() && !parameters_.contains(parameter)) parameters_[parameter] = 0.f;
    for (const auto& g : groups)
        if (g.name == group) return;
    groups.push_back(MixerGroup{group, parameter});
}

float AudioMixer::groupGain(const std::string& group) const {
    for (const auto& g : groups)
        if (g.name == group && !g.volumeParameter.empty()) {
            float db = 0.f;
            if (getFloat(g.volumeParameter, db)) return decibelsToGain(db);
        }
    return 1.f;
}

ClipRef AudioSystem::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

void AudioSystem::advance(float seconds) {
    // A source that ends calls stop(), which erases from oneShots_, so sources must advance before
    // the loop over that list.
    for (AudioSource* s : sources_) s->advance(seconds, *this);
    for (auto& o : oneShots_)
        if (!listenerPaused || o.ignoreListenerPause) o.position += seconds;
    std::erase_if(oneShots_, [](const OneShot& o) { return !o.clip || o.position >= o.clip->length; });
}

std::size_t AudioSystem::playedCount(const std::string& clipName) const {
    auto it = played_.find(clipName);
    return it == played_.end() ? 0 : it->second;
}

AudioSystem* AudioSource::system() const {
    return objectPtr() && objectPtr()->scene() ? &runtime().audio() : nullptr;
}

void AudioSource::onCreate() {
    if (auto* sys = system()) {
        sys->sources_.push_back(this);
        registered_ = true;
    }
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::onDestroy() {
    if (registered_)
        if (auto* sys = system()) {
            std::erase(sys->sources_, this);
            for (auto& o : sys->oneShots())
                if (o.source == this) o.source = nullptr; // plays out, but no longer names this source
        }
    registered_ = false;
}

void AudioSource::play() {
    if (!clip || !isActiveAndEnabled()) return;
    playing_ = true;
    paused_ = false;
    position_ = 0.0;
    if (auto* sys = system()) sys->notePlayed(clip->name);
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) return;
    if (auto* sys = system()) {
        // Volume, group and pause flag are fixed here: 0.5 scaled by 0.8 stays 0.4 whatever the
        // source changes later.
        sys->oneShots().push_back(OneShot{c, volume * volumeScale, 0.0, outputGroup, ignoreListenerPause, 0, this});
        sys->notePlayed(c->name);
    }
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0.0;
    if (auto* sys = system()) std::erase_if(sys->oneShots(), [this](const OneShot& o) { return o.source == this; });
}

// A stopped source can't become paused, so unPause() never starts one.
void AudioSource::pause() { paused_ = playing_; }
void AudioSource::unPause() { paused_ = false; }

bool AudioSource::audible(const AudioSystem& sys) const {
    return playing_ && !paused_ && !mute && (!sys.listenerPaused || ignoreListenerPause);
}

void AudioSource::advance(float seconds, const AudioSystem& sys) {
    if (!playing_ || paused_ || (sys.listenerPaused && !ignoreListenerPause) || !clip) return;
    position_ += seconds * pitch;
    if (position_ >= clip->length) {
        // The remainder keeps the overshoot: 2.03 s in a 2 s loop becomes 0.03. A zero length
        // stops instead, since fmod by zero gives NaN.
        if (loop && clip->length > 0.f)
            position_ = std::fmod(position_, static_cast<double>(clip->length));
        else
            stop();
    }
}

} // namespace sk
