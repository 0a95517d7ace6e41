/*
 * Turns clip names into sound by mixing synthesized voices into a sample buffer. A name is looked
 * up among the tracks, then the effects, then the engine; the renderer found there places notes,
 * plucks and drum hits by their start in seconds, and the voices add their samples into one shared
 * Buffer. The finished mix is scaled to a set peak and moved into the clip, so levels inside a
 * renderer matter only relative to each other. One Noise runs by reference through a whole clip,
 * so adding or reordering noisy voices changes the ones after them. Clips share only tables that
 * are built once and then read, which lets them be made in parallel.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>

namespace sk {

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.f * kPi;

// Equal temperament around A4: note 69 gives 440 Hz, and 12 more doubles it, so 81 gives 880 Hz.
// Fractions are welcome, which is what vibrato and glide rely on.
float midiHz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

// A small deterministic noise source, so every start-up makes the same sounds.
struct Noise {
    // Must not be zero: the shifts and xors below turn zero into zero again, and the noise would
    // become a constant -1.
    std::uint32_t state = 0x9e3779b9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to -1..1: dividing by 2^31 gives 0..2, and the subtraction centres
        // it.
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }
};

// A buffer of sound. Loops add with wrap-around, so a note ringing past the end continues at
// the start and the loop point is seamless.
struct Buffer {
    std::vector<float> data;
    bool wrap = false;
    // Rounds to the nearest whole sample, so the buffer may be a fraction of a sample longer or
    // shorter than the seconds asked for.
    explicit Buffer(float seconds, bool loop) : data(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.f), wrap(loop) {}
    std::size_t size() const { return data.size(); }
    void add(long index, float v) {
        const long n = static_cast<long>(data.size());
        // An empty buffer must leave here, as the remainder below would divide by zero.
        if (n == 0) return;
        if (wrap) {
            index %= n;
            // The remainder keeps the sign of the index, so -1 in a buffer of 100 stays -1 and
            // becomes 99 here.
            if (index < 0) index += n;
        } else if (index < 0 || index >= n) {
            return;
        }
        data[static_cast<std::size_t>(index)] += v;
    }
    // Scales the whole mix up or down so that its loudest sample lands on `peak`: a mix reaching
    // 1.1 with a peak of 0.55 is halved. Run it once, after the last voice, since anything added
    // later could exceed the peak.
    void normalize(float peak) {
        float m = 0.f;
        for (float s : data) m = std::max(m, std::abs(s));
        // A silent or nearly silent buffer is left alone instead of being divided by almost zero.
        if (m > 1e-6f)
            for (float& s : data) s *= peak / m;
    }
};

// Attack, hold at full level, then exponential decay with a short release at the end.
float envelope(float t, float duration, float attack, float decay, float sustain) {
    if (t < 0.f || t > duration) return 0.f;
    float a = attack > 0.f ? std::min(1.f, t / attack) : 1.f;
    float d = sustain + (1.f - sustain) * std::exp(-std::max(0.f, t - attack) / std::max(decay, 1e-4f));
    // At most 30 ms, but never more than a quarter of the note: 0.08 s gets a release of 0.02 s.
    // Reaching zero at the end avoids a click.
    const float release = std::min(0.03f, duration * 0.25f);
    float r = t > duration - release ? (duration - t) / release : 1.f;
    return a * d * r;
}

enum class Wave { Sine, Triangle, Saw, Square, Bell, Organ };

// Saws and squares are band-limited with polyBLEP steps: one step of work per sample.
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.f;
    }
    if (t > 1.f - dt) {
        t = (t - 1.f) / dt;
        return t * t + t + t + 1.f;
    }
    return 0.f;
}

// `cycle` is the position in the wave's period (0..1), `dt` the period fraction per sample.
float oscillator(Wave w, float cycle, float dt) {
    const float phase = kTau * cycle;
    switch (w) {
    case Wave::Sine: return std::sin(phase);
    // Starts at -1, peaks at 1 in the middle of the period and returns to -1, so it has corners
    // but no jump and needs no correction.
    case Wave::Triangle: return 1.f - 4.f * std::abs(cycle - 0.5f);
    case Wave::Organ: return 0.6f * std::sin(phase) + 0.3f * std::sin(2.f * phase) + 0.15f * std::sin(3.f * phase);
    // The inner sine bends the phase of the outer one. At 3.5 turns per period it ends on a zero
    // crossing, so the value does not jump when the cycle wraps.
    case Wave::Bell: return std::sin(phase + 1.8f * std::sin(3.5f * phase));
    case Wave::Saw: return 0.6f * ((2.f * cycle - 1.f) - polyBlep(cycle, dt));
    case Wave::Square: {
        float v = cycle < 0.5f ? 1.f : -1.f;
        v += polyBlep(cycle, dt);
        // The falling edge sits half a period after the rising one. Shifting by 0.5 brings it to
        // position 0, where polyBlep expects a jump, and the opposite sign suits its direction.
        float shifted = cycle + 0.5f;
        if (shifted >= 1.f) shifted -= 1.f;
        v -= polyBlep(shifted, dt);
        return 0.45f * v;
    }
    }
    return 0.f;
}

// Filled by position throughout the renderers, so inserting or reordering fields would silently
// change the sounds. Trailing fields left out keep the defaults here.
struct Note {
    float start = 0.f;   // seconds
    float duration = 0.25f;
    float pitch = 60.f;  // midi
    float level = 0.3f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;
    float decay = 0.3f;
    float sustain = 0.f;
    float vibrato = 0.f; // semitones
    float detune = 0.f;  // cents, adds a second voice
    float glide = 0.f;   // semitones over the note (negative falls)
};

// Adds one note to the mix, sample by sample. The position in the period is accumulated rather
// than computed from time, so a pitch that changes midway bends the wave without a jump.
void play(Buffer& b, const Note& n) {
    const long first = std::lround(n.start * kRate);
    const long count = std::lround(n.duration * kRate);
    const bool bends = n.vibrato > 0.f || n.glide != 0.f;
    float hz = midiHz(n.pitch);
    const float ratio = std::pow(2.f, n.detune / 1200.f);
    // The second voice starts a quarter period away, so the two do not begin in step.
    float cycle = 0.f, cycle2 = 0.25f;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch is worked out anew only every 32 samples, about 0.7 ms, since each update
        // costs a sine and a power. Steady notes skip it and keep the first frequency.
        if (bends && i % 32 == 0) {
            float pitch = n.pitch + n.glide * (t / n.duration);
            // Vibrato swings 5.5 times a second and fades in over the first third of a second, so
            // short notes hardly get any.
            if (n.vibrato > 0.f) pitch += n.vibrato * std::sin(kTau * 5.5f * t) * std::min(1.f, t * 3.f);
            hz = midiHz(pitch);
        }
        const float dt = hz / kRate;
        cycle += dt;
        // A single subtraction is enough as long as the frequency stays below the sample rate,
        // which keeps each step under one period.
        if (cycle >= 1.f) cycle -= 1.f;
        float v = oscillator(n.wave, cycle, dt);
        if (n.detune != 0.f) {
            const float dt2 = dt * ratio;
            cycle2 += dt2;
            if (cycle2 >= 1.f) cycle2 -= 1.f;
            // Averaged, so a detuned note peaks no higher than a plain one.
            v = 0.5f * (v + oscillator(n.wave, cycle2, dt2));
        }
        b.add(first + i, v * n.level * envelope(t, n.duration, n.attack, n.decay, n.sustain));
    }
}

// A plucked string (Karplus-Strong): warm arpeggios for little cost.
void pluck(Buffer& b, float start, float duration, float pitch, float level, Noise& noise, float brightness = 0.5f) {
    // The delay line holds one period, so pitch is rounded to whole samples: note 69 needs 100.2,
    // gets 100 and sounds at 441 Hz. At least two samples are needed for a cell to have a
    // neighbour.
    const int period = std::max(2, static_cast<int>(std::lround(kRate / midiHz(pitch))));
    std::vector<float> line(static_cast<std::size_t>(period));
    for (float& s : line) s = noise.next();
    const long first = std::lround(start * kRate);
    const long count = std::lround(duration * kRate);
    std::size_t at = 0;
    // The share a sample keeps of itself against its neighbour. Brightness 0 gives 0.5, a plain
    // average that dulls the string fastest; 0.7 gives 0.843 and lets high partials ring longer.
    const float keep = 0.5f + 0.49f * brightness;
    for (long i = 0; i < count; ++i) {
        const std::size_t next = (at + 1) % line.size();
        const float out = line[at];
        // Each trip round the line smooths the noise a little and loses 0.4%, which is what turns
        // it into a fading tone. `out` was read before this overwrites the cell.
        line[at] = 0.996f * (keep * line[at] + (1.f - keep) * line[next]);
        at = next;
        const float t = static_cast<float>(i) / kRate;
        // With sustain at 1 the envelope only adds a 2 ms attack and the release; the fading comes
        // from the line itself.
        b.add(first + i, out * level * envelope(t, duration, 0.002f, 10.f, 1.f));
    }
}

void kick(Buffer& b, float start, float level = 0.8f) {
    const float duration = 0.35f;
    float phase = 0.f;
    for (long i = 0; i < std::lround(duration * kRate); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch drops from 135 Hz towards 45 Hz, reaching about 49.5 Hz after 0.1 s; that
        // quick fall is the punch. Summing the phase below keeps the wave continuous while the
        // frequency moves.
        const float hz = 45.f + 90.f * std::exp(-t * 30.f);
        phase += kTau * hz / kRate;
        b.add(std::lround(start * kRate) + i, std::sin(phase) * level * std::exp(-t * 9.f));
    }
}

// Noise through a one-pole filter: `tone` 0 dark .. 1 bright; highpass keeps only the hiss.
void noiseBurst(Buffer& b, float start, float duration, float level, float decay, float tone, Noise& noise,
                bool highpass = false) {
    float low = 0.f;
    // How far the filter moves towards each new sample: tone 0.2 gives 0.2 and a dull rumble, 0.9
    // gives 0.83 and follows the noise closely. In highpass mode the same rise leaves less behind,
    // and only the fastest changes.
    const float k = 0.02f + 0.9f * tone;
    for (long i = 0; i < std::lround(duration * kRate); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float x = noise.next();
        low += k * (x - low);
        const float v = highpass ? x - low : low;
        b.add(std::lround(start * kRate) + i, v * level * envelope(t, duration, 0.001f, decay, 0.f));
    }
}

void snare(Buffer& b, float start, Noise& noise, float level = 0.45f) {
    noiseBurst(b, start, 0.22f, level, 0.06f, 0.6f, noise);
    // A short triangle near 147 Hz gives the noise a body; its level follows the snare's, so both
    // scale together.
    play(b, Note{start, 0.12f, 50.f, level * 0.6f, Wave::Triangle, 0.001f, 0.04f});
}

void hat(Buffer& b, float start, Noise& noise, float level = 0.18f, float length = 0.05f) {
    // The decay follows the length, so a longer hat rings longer instead of falling silent early.
    noiseBurst(b, start, length, level, length * 0.4f, 0.9f, noise, true);
}

// ---- music --------------------------------------------------------------------------------

struct Chord {
    float root;                 // midi of the bass note
    std::vector<float> tones;   // offsets above the root for the pad and arpeggio
};

// Tempo and harmony for a renderer, which lays out bars() bars of four beats. At 96 bpm a bar
// takes 2.5 s, so four chords of two bars each make a 20 s loop. There must be at least one chord,
// and barsPerChord must be at least 1, as chordAt divides by both.
struct Song {
    float bpm = 120.f;
    int barsPerChord = 1;
    std::vector<Chord> chords;
    float beat() const { return 60.f / bpm; }
    float bar() const { return 4.f * beat(); }
    float length() const { return bar() * static_cast<float>(chords.size() * static_cast<std::size_t>(barsPerChord)); }
    // With two bars per chord, bars 0 and 1 give chord 0, bars 2 and 3 chord 1. The remainder
    // starts the progression over for a bar past the end.
    const Chord& chordAt(int barIndex) const { return chords[static_cast<std::size_t>(barIndex / barsPerChord) % chords.size()]; }
    int bars() const { return static_cast<int>(chords.size()) * barsPerChord; }
};

// Tones are offsets, so kC sounds 60, 64, 67 and 72 over a root of 48. The bass lines usually go
// another octave below the root.
const Chord kC{48, {12, 16, 19, 24}}, kAm{45, {12, 15, 19, 24}}, kF{41, {12, 16, 19, 24}}, kG{43, {12, 16, 19, 24}};

struct Track {
    Song song;
    std::function<void(Buffer&, const Song&, Noise&)> render;
};

// Menu: an easy-going I-vi-IV-V with a warm pad, bell arpeggios and a soft pulse.
void menuMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        for (float tone : c.tones)
            play(b, Note{t0, s.bar() + 0.3f, c.root + tone, 0.07f, Wave::Saw, 0.25f, 1.5f, 0.6f, 0.f, 9.f});
        play(b, Note{t0, s.bar() * 0.9f, c.root - 12.f, 0.22f, Wave::Triangle, 0.01f, 1.2f, 0.5f});
        // Indices into the chord's tones, one per eighth note. The remainder taken below keeps
        // them valid for chords with fewer than four tones.
        static const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int i = 0; i < 8; ++i)
            play(b, Note{t0 + i * s.beat() / 2.f, 0.6f, c.root + c.tones[static_cast<std::size_t>(arp[i]) % c.tones.size()] + 12.f,
                         0.09f, Wave::Bell, 0.003f, 0.25f});
        kick(b, t0, 0.35f);
        kick(b, t0 + 2.f * s.beat(), 0.3f);
        for (int i = 0; i < 4; ++i) hat(b, t0 + (i + 0.5f) * s.beat(), noise, 0.06f);
    }
}

// Drift: four-on-the-floor, a rolling saw bass in eighths and plucked sixteenth arpeggios.
void driftMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        for (int i = 0; i < 8; ++i)
            play(b, Note{t0 + i * s.beat() / 2.f, s.beat() * 0.45f, c.root - 12.f + (i % 2 ? 12.f : 0.f), 0.2f, Wave::Saw,
                         0.003f, 0.12f, 0.3f});
        // Each pluck rings for 0.35 s, longer than a sixteenth at this track's 128 bpm (0.12 s),
        // so neighbouring notes overlap.
        for (int i = 0; i < 16; ++i)
            pluck(b, t0 + i * s.beat() / 4.f, 0.35f, c.root + c.tones[static_cast<std::size_t>(i) % c.tones.size()] + 12.f, 0.13f,
                  noise, 0.7f);
        for (int i = 0; i < 4; ++i) {
            kick(b, t0 + i * s.beat(), 0.7f);
            hat(b, t0 + (i + 0.5f) * s.beat(), noise, 0.14f);
        }
        snare(b, t0 + s.beat(), noise, 0.25f);
        snare(b, t0 + 3.f * s.beat(), noise, 0.25f);
    }
}

// Destruction: heavy power chords in square waves, a pounding kick and snare, tom fills.
void destructionMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        // Chord starts in beats from the bar line. The chords are built from the root, fifth and
        // octave alone, so the tones listed in this song's chords are not read.
        static const float rhythm[6] = {0.f, 0.75f, 1.5f, 2.f, 2.75f, 3.5f};
        for (float r : rhythm)
            for (float tone : {0.f, 7.f, 12.f})
                play(b, Note{t0 + r * s.beat(), s.beat() * 0.6f, c.root + tone, 0.09f, Wave::Square, 0.002f, 0.2f, 0.4f});
        for (int i = 0; i < 8; ++i) kick(b, t0 + i * s.beat() / 2.f, i % 2 ? 0.45f : 0.8f);
        snare(b, t0 + s.beat(), noise, 0.5f);
        snare(b, t0 + 3.f * s.beat(), noise, 0.5f);
        // Every fourth bar closes with a fill: four sixteenths on the last beat, at 52, 49, 46 and
        // 43.
        if (bar % 4 == 3)
            for (int i = 0; i < 4; ++i)
                play(b, Note{t0 + 3.f * s.beat() + i * s.beat() / 4.f, 0.2f, 52.f - 3.f * i, 0.35f, Wave::Sine, 0.001f, 0.08f});
    }
}

// Parking: laid-back seventh chords on an electric piano over a walking bass and brushes.
void parkingMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        for (float at : {0.f, 1.5f, 2.5f})
            for (float tone : c.tones)
                play(b, Note{t0 + at * s.beat(), s.beat() * 0.9f, c.root + tone, 0.06f, Wave::Bell, 0.004f, 0.5f, 0.1f});
        static const float walk[4] = {0.f, 4.f, 7.f, 9.f};
        for (int i = 0; i < 4; ++i)
            play(b, Note{t0 + i * s.beat(), s.beat() * 0.9f, c.root - 12.f + walk[i], 0.22f, Wave::Triangle, 0.005f, 0.4f, 0.3f});
        for (int i = 0; i < 4; ++i) {
            hat(b, t0 + i * s.beat(), noise, 0.07f, 0.12f);
            // Falling about two thirds into the beat instead of halfway gives the brushes their
            // swing.
            hat(b, t0 + (i + 0.66f) * s.beat(), noise, 0.04f, 0.06f);
        }
        kick(b, t0, 0.3f);
    }
}

// Checkpoint: a fast, bright square-wave lead racing over ticking sixteenths.
void checkpointMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        // Picks chord tones out of order so the lead leaps about; the notes are so short that
        // their vibrato never reaches full depth.
        static const int lead[8] = {0, 2, 1, 3, 2, 1, 3, 2};
        for (int i = 0; i < 8; ++i)
            play(b, Note{t0 + i * s.beat() / 2.f, s.beat() * 0.45f, c.root + c.tones[static_cast<std::size_t>(lead[i]) % c.tones.size()] + 12.f,
                         0.08f, Wave::Square, 0.003f, 0.15f, 0.4f, 0.15f});
        for (int i = 0; i < 4; ++i)
            play(b, Note{t0 + i * s.beat(), s.beat() * 0.8f, c.root - 12.f, 0.22f, Wave::Saw, 0.003f, 0.2f, 0.2f});
        for (int i = 0; i < 16; ++i) hat(b, t0 + i * s.beat() / 4.f, noise, i % 4 == 0 ? 0.14f : 0.07f, 0.03f);
        for (int i = 0; i < 4; ++i) kick(b, t0 + i * s.beat(), 0.6f);
        snare(b, t0 + 3.5f * s.beat(), noise, 0.3f);
    }
}

// Gameplay playlist: three moods for free roaming.
void funkMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        // Bass starts in beats, paired by index with the semitones in bassTone; both arrays must
        // keep the six entries the loop reads.
        static const float bassAt[6] = {0.f, 0.75f, 1.5f, 2.f, 2.5f, 3.25f};
        static const float bassTone[6] = {0.f, 12.f, 7.f, 0.f, 10.f, 12.f};
        for (int i = 0; i < 6; ++i)
            play(b, Note{t0 + bassAt[i] * s.beat(), s.beat() * 0.35f, c.root - 12.f + bassTone[i], 0.25f, Wave::Square, 0.003f,
                         0.1f, 0.2f});
        for (float at : {0.5f, 1.5f, 2.5f, 3.5f})
            for (float tone : c.tones)
                play(b, Note{t0 + at * s.beat(), s.beat() * 0.25f, c.root + tone, 0.05f, Wave::Organ, 0.002f, 0.1f, 0.3f});
        kick(b, t0, 0.6f);
        kick(b, t0 + 2.25f * s.beat(), 0.5f);
        snare(b, t0 + s.beat(), noise, 0.3f);
        snare(b, t0 + 3.f * s.beat(), noise, 0.3f);
        for (int i = 0; i < 8; ++i) hat(b, t0 + i * s.beat() / 2.f, noise, 0.08f);
    }
}

void synthwaveMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        for (float tone : c.tones)
            play(b, Note{t0, s.bar(), c.root + tone, 0.06f, Wave::Saw, 0.4f, 2.f, 0.7f, 0.f, 12.f});
        for (int i = 0; i < 8; ++i)
            play(b, Note{t0 + i * s.beat() / 2.f, s.beat() * 0.45f, c.root - 12.f, 0.22f, Wave::Saw, 0.004f, 0.15f, 0.4f});
        // Stepping by three through four tones gives the order 0, 3, 2, 1, a falling figure. A
        // chord of three tones would repeat its first tone, since every multiple of three leaves
        // no remainder.
        for (int i = 0; i < 16; ++i)
            play(b, Note{t0 + i * s.beat() / 4.f, s.beat() * 0.3f, c.root + c.tones[static_cast<std::size_t>(i * 3) % c.tones.size()] + 12.f,
                         0.05f, Wave::Triangle, 0.002f, 0.08f});
        for (int i = 0; i < 4; ++i) kick(b, t0 + i * s.beat(), 0.6f);
        snare(b, t0 + s.beat(), noise, 0.35f);
        snare(b, t0 + 3.f * s.beat(), noise, 0.35f);
    }
}

void chillMusic(Buffer& b, const Song& s, Noise& noise) {
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = s.chordAt(bar);
        const float t0 = bar * s.bar();
        for (float tone : c.tones)
            play(b, Note{t0, s.bar() + 0.2f, c.root + tone, 0.05f, Wave::Organ, 0.3f, 2.f, 0.6f, 0.f, 6.f});
        // Six even plucks over four beats put one every two thirds of a beat, a triplet feel
        // against the straight hats.
        static const int melody[6] = {3, 2, 0, 1, 2, 3};
        for (int i = 0; i < 6; ++i)
            pluck(b, t0 + i * s.bar() / 6.f, 0.8f, c.root + c.tones[static_cast<std::size_t>(melody[i]) % c.tones.size()] + 12.f, 0.12f,
                  noise, 0.4f);
        play(b, Note{t0, s.bar() * 0.5f, c.root - 12.f, 0.22f, Wave::Sine, 0.01f, 1.f, 0.6f});
        play(b, Note{t0 + 2.5f * s.beat(), s.bar() * 0.35f, c.root - 12.f, 0.18f, Wave::Sine, 0.01f, 1.f, 0.6f});
        kick(b, t0, 0.45f);
        snare(b, t0 + 2.f * s.beat(), noise, 0.18f);
        for (int i = 0; i < 4; ++i) hat(b, t0 + (i + 0.5f) * s.beat(), noise, 0.05f, 0.08f);
    }
}

// Transposes a copy and leaves the shared chords alone. Moving the root is enough because tones
// are offsets from it: kC shifted by 2 has root 50 and stays major.
std::vector<Chord> shift(std::vector<Chord> chords, float semitones) {
    for (auto& c : chords) c.root += semitones;
    return chords;
}

// Built on the first call, and the language makes threads arriving together wait for that one
// build. It copies the chord constants above, so it must not be called before they have been
// initialized. Afterwards the table is only read.
const std::map<std::string, Track>& tracks() {
    static const std::map<std::string, Track> all = [] {
        std::map<std::string, Track> t;
        const Chord em{40, {12, 15, 19, 24}}, c5{36, {12, 19, 24}}, d5{38, {12, 19, 24}}, e5{40, {12, 19, 24}}, g5{43, {12, 19, 24}};
        const Chord fmaj7{41, {12, 16, 19, 23}}, dm7{38, {12, 15, 19, 22}}, gm7{43, {12, 15, 19, 22}}, c7{48, {12, 16, 19, 22}};
        t["menu"] = {Song{96.f, 2, {kC, kAm, kF, kG}}, menuMusic};
        t["bgm1"] = {Song{128.f, 2, {kAm, kF, kC, kG}}, driftMusic};
        t["bgm2"] = {Song{140.f, 2, {e5, c5, d5, g5}}, destructionMusic};
        t["bgm3"] = {Song{100.f, 1, {fmaj7, dm7, gm7, c7}}, parkingMusic};
        t["bgm4"] = {Song{150.f, 2, shift({kC, kG, kAm, kF}, 2.f)}, checkpointMusic};
        t["gameplay1"] = {Song{112.f, 1, shift({kG, em, kC, kG}, 0.f)}, funkMusic};
        t["gameplay2"] = {Song{118.f, 2, shift({kAm, kF, kC, kG}, 1.f)}, synthwaveMusic};
        t["gameplay3"] = {Song{84.f, 1, shift({kAm, kF, kC, kG}, 3.f)}, chillMusic};
        return t;
    }();
    return all;
}

// ---- effects ------------------------------------------------------------------------------

struct Effect {
    // Seconds of buffer to allocate. Effects do not wrap, so whatever a renderer places past this
    // is dropped; keep it as long as the latest note end.
    float length;
    std::function<void(Buffer&, Noise&)> render;
};

const std::map<std::string, Effect>& effects() {
    static const std::map<std::string, Effect> all = [] {
        std::map<std::string, Effect> e;
        // A soft click with a touch of pitch.
        e["button"] = {0.09f, [](Buffer& b, Noise&) { play(b, Note{0.f, 0.09f, 84.f, 0.8f, Wave::Sine, 0.001f, 0.025f, 0.f, 0.f, 0.f, -5.f}); }};
        // Two falling notes.
        e["back"] = {0.2f, [](Buffer& b, Noise&) {
                         play(b, Note{0.f, 0.09f, 81.f, 0.6f, Wave::Triangle, 0.002f, 0.05f});
                         play(b, Note{0.08f, 0.12f, 76.f, 0.6f, Wave::Triangle, 0.002f, 0.06f});
                     }};
        // A rising major triad: let's go.
        e["play"] = {0.5f, [](Buffer& b, Noise&) {
                         for (int i = 0; i < 3; ++i)
                             play(b, Note{i * 0.08f, 0.5f - i * 0.08f, 72.f + (i == 0 ? 0.f : i == 1 ? 4.f : 7.f), 0.45f, Wave::Square,
                                          0.003f, 0.15f, 0.1f});
                     }};
        // A coin: two quick bright notes.
        e["buy"] = {0.45f, [](Buffer& b, Noise&) {
                        play(b, Note{0.f, 0.08f, 83.f, 0.5f, Wave::Square, 0.001f, 0.05f, 0.4f});
                        play(b, Note{0.07f, 0.38f, 88.f, 0.5f, Wave::Square, 0.001f, 0.15f, 0.1f});
                    }};
        // A sparkle: a bell arpeggio up two octaves.
        e["bonus"] = {0.8f, [](Buffer& b, Noise&) {
                          static const float steps[6] = {0.f, 4.f, 7.f, 12.f, 16.f, 19.f};
                          // Each note starts 0.06 s after the last and is shorter by as much, so
                          // all six end together at 0.8 s.
                          for (int i = 0; i < 6; ++i)
                              play(b, Note{i * 0.06f, 0.8f - i * 0.06f, 76.f + steps[i], 0.35f, Wave::Bell, 0.002f, 0.2f});
                      }};
        // A chime: a fifth rung together, then the octave.
        e["checkpoint"] = {0.7f, [](Buffer& b, Noise&) {
                               play(b, Note{0.f, 0.7f, 84.f, 0.4f, Wave::Bell, 0.002f, 0.3f});
                               play(b, Note{0.f, 0.7f, 91.f, 0.3f, Wave::Bell, 0.002f, 0.25f});
                               play(b, Note{0.12f, 0.58f, 96.f, 0.3f, Wave::Sine, 0.002f, 0.25f});
                           }};
        // A short tick for counters and countdowns.
        e["counting"] = {0.12f, [](Buffer& b, Noise&) { play(b, Note{0.f, 0.12f, 88.f, 0.5f, Wave::Square, 0.001f, 0.03f}); }};
        // A crash: a low thump under a burst of debris noise.
        e["destruction"] = {0.9f, [](Buffer& b, Noise& n) {
                                kick(b, 0.f, 1.f);
                                noiseBurst(b, 0.f, 0.9f, 0.7f, 0.25f, 0.35f, n);
                                noiseBurst(b, 0.05f, 0.5f, 0.3f, 0.1f, 0.9f, n, true);
                                play(b, Note{0.f, 0.4f, 40.f, 0.5f, Wave::Saw, 0.001f, 0.15f, 0.f, 0.f, 0.f, -12.f});
                            }};
        // A car hitting something solid: a dull body thud and a short crunch; the game plays it
        // louder the harder the hit.
        e["impact"] = {0.45f, [](Buffer& b, Noise& n) {
                           kick(b, 0.f, 0.9f);
                           noiseBurst(b, 0.f, 0.3f, 0.5f, 0.06f, 0.2f, n);
                           noiseBurst(b, 0.01f, 0.15f, 0.2f, 0.04f, 0.7f, n, true);
                       }};
        return e;
    }();
    return all;
}

// The engine: one second of a four-cylinder at idle, every partial a whole number of cycles so
// the loop is seamless; the player hears revs as the windowed app raises the pitch.
constexpr float kEngineLength = 1.f;
// Writes each sample directly instead of adding notes. The tone is a sum of partials and the
// rumble is filtered noise, both swelling with the firing pulse.
void engineLoop(Buffer& b, Noise& noise) {
    // Times the loop length this must be a whole number, here 30 turns in one second; otherwise
    // the partials would break off mid-cycle at the loop point.
    const float fundamental = 30.f; // crank rotation at idle
    const std::size_t n = b.size();
    // Firing pulses at twice the crank rate, each a rough burst.
    std::vector<float> rumble(n, 0.f);
    float low = 0.f;
    for (int pass = 0; pass < 2; ++pass) // run the filter round twice so its state loops too
        for (std::size_t i = 0; i < n; ++i) {
            low += 0.05f * (noise.next() - low);
            if (pass == 1) rumble[i] = low;
        }
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float firing = kTau * 2.f * fundamental * t;
        // The fourth power narrows the pulse: it is 1 at each firing, but only 0.0625 a quarter
        // cycle away.
        const float pulse = std::pow(0.5f + 0.5f * std::cos(firing), 4.f);
        float tone = 0.f;
        for (int k = 1; k <= 6; ++k) tone += std::sin(k * kTau * fundamental * t + 0.7f * k) / static_cast<float>(k);
        // The tone keeps at least 40% of its strength between firings, while the rumble vanishes
        // there.
        b.data[i] = 0.45f * tone * (0.4f + 0.6f * pulse) + 1.6f * rumble[i] * pulse;
    }
}

} // namespace

// Collects the names from both tables, so a new track or effect appears here by itself. The engine
// is in neither table and is added by hand, matching its own branch in synthesizeClip.
const std::vector<std::string>& synthesizedClipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& [name, t] : tracks()) v.push_back(name);
        for (const auto& [name, e] : effects()) v.push_back(name);
        v.push_back("engine");
        return v;
    }();
    return names;
}

ClipRef synthesizeClip(const std::string& name, bool withSamples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    Noise noise;
    // Mixing the name into the seed gives clips different noise that depends on the name alone,
    // not on the order in which threads run.
    for (char ch : name) noise.state = noise.state * 31u + static_cast<unsigned char>(ch);
    if (auto t = tracks().find(name); t != tracks().end()) {
        clip->length = t->second.song.length();
        if (withSamples) {
            // Tracks wrap and effects do not: a tail past the end belongs at a song's start, but
            // would be heard before a one-shot sound.
            Buffer b(clip->length, true);
            t->second.render(b, t->second.song, noise);
            b.normalize(0.55f);
            clip->samples = std::move(b.data);
        }
    } else if (auto e = effects().find(name); e != effects().end()) {
        clip->length = e->second.length;
        if (withSamples) {
            Buffer b(clip->length, false);
            e->second.render(b, noise);
            b.normalize(0.8f);
            clip->samples = std::move(b.data);
        }
    } else if (name == "engine") {
        clip->length = kEngineLength;
        if (withSamples) {
            Buffer b(clip->length, true);
            engineLoop(b, noise);
            b.normalize(0.5f);
            clip->samples = std::move(b.data);
        }
    } else {
        return nullptr;
    }
    // The buffer was rounded to whole samples, so the length is taken from what it really holds.
    // Without samples the computed length stands, which can differ by a fraction of a sample.
    if (withSamples) clip->length = static_cast<float>(clip->samples.size()) / kRate;
    return clip;
}

void addSynthesizedClips(AudioSystem& audio, bool withSamples) {
    // Each clip is made on its own thread: start-up waits for the longest one only.
    std::vector<std::future<ClipRef>> made;
    // The deferred form starts no thread: the work runs inside get() below, which suits clips that
    // need only a length. The name is captured by copy, so a task does not depend on the loop
    // variable.
    for (const auto& name : synthesizedClipNames())
        made.push_back(std::async(withSamples ? std::launch::async : std::launch::deferred,
                                  [name, withSamples] { return synthesizeClip(name, withSamples); }));
    // Clips are added from the calling thread alone, in the order of the names, however the tasks
    // finish. get() waits for its task and passes on any exception it threw.
    for (auto& f : made)
        if (auto clip = f.get()) audio.addClip(std::move(clip));
}

} // namespace sk
