// One sound job: a synthesized clip, encoded as mono 22050 Hz OGG Vorbis.
//
// Music is composed here, not looped from a few bars: each piece has its own
// tempo, key, instruments and chords, and a melody built from motifs that
// come back varied over A, B and breakdown sections, for at least 64 s. The
// piece is rendered on a ring, so notes ringing past its end sound at its
// start and the loop has no seam. Effects are small physical-ish models:
// wood, strings, bells, filtered noise.
//
// Every clip is levelled to the same loudness (kTargetDb over its active
// part, see activeLoudnessDb) under a soft ceiling, so effects and music sit
// together at the game's volumes.
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kMusicQuality = 0.0f;    // about 40 kbit/s mono: plenty for a phone speaker
constexpr float kEffectQuality = 0.1f;   // short clips: a little more for crisp attacks
constexpr float kTargetDb = -18.0f;      // loudness of every clip's active part (dBFS)
constexpr float kCeiling = 0.72f;        // peaks before encoding; Vorbis overshoots by a dB or two
constexpr float kDecodedCeiling = 0.89f; // -1 dBFS, what a decoder may give back at most
constexpr double kMinPieceSeconds = 64.0;

// ---- small helpers ---------------------------------------------------------

// The generator's own noise: the same bytes on every run.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9e3779b9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float uni() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float bi() { return uni() * 2.0f - 1.0f; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    bool chance(float p) { return uni() < p; }
};

float sine(float cycles) {
    static const std::array<float, 4097> table = [] {
        std::array<float, 4097> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::sin(kTwoPi * static_cast<float>(i) / 4096.0f);
        return t;
    }();
    float x = (cycles - std::floor(cycles)) * 4096.0f;
    int i = static_cast<int>(x);
    float f = x - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// exp(-rate * t) one sample at a time, without an exp per sample.
struct Decay {
    float v = 1.0f, k;
    explicit Decay(float per_second) : k(std::exp(-per_second / kRate)) {}
    float operator()() {
        float r = v;
        v *= k;
        return r;
    }
};

// One-pole low-pass; `a` from its cut-off.
struct OnePole {
    float a = 1, y = 0;
    void cutoff(float hz) { a = 1.0f - std::exp(-kTwoPi * std::min(hz, kRate * 0.45f) / kRate); }
    float operator()(float x) { return y += a * (x - y); }
};

// Band-pass for swept noise: a state-variable filter in its trapezoidal
// form, stable at any centre and Q (the plain form blows up near Nyquist).
struct BandPass {
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0;
    void tune(float hz, float q) {
        const float g = std::tan(kPi * std::min(hz, kRate * 0.45f) / kRate);
        a1 = 1.0f / (1.0f + g * (g + 1.0f / q));
        a2 = g * a1;
        a3 = g * a2;
    }
    float operator()(float x, float hz, float q) {
        tune(hz, q);
        return (*this)(x);
    }
    float operator()(float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v1;
    }
};

// The mix a clip is rendered into. A looping piece keeps a tail past its
// end for the notes still ringing there; fold() lays that tail over the
// start, so the loop continues without a seam.
struct Bus {
    static constexpr size_t kTail = 5 * kRate;  // longer than any note rings
    std::vector<float> pcm;
    size_t length;
    Bus(size_t n, bool loops) : pcm(n + (loops ? kTail : 0), 0.0f), length(n) {}
    void add(int64_t i, float v) {
        if (i >= 0 && i < static_cast<int64_t>(pcm.size())) pcm[static_cast<size_t>(i)] += v;
    }
    std::vector<float> fold() {
        for (size_t i = length; i < pcm.size(); ++i) pcm[(i - length) % length] += pcm[i];
        pcm.resize(length);
        return std::move(pcm);
    }
};

int64_t at(double seconds) { return static_cast<int64_t>(std::llround(seconds * kRate)); }

// ---- instruments -----------------------------------------------------------

// Plucked string (Karplus-Strong): a noise burst circulating in a tuned delay
// line, averaged on each pass so the highs die first. `bright` shapes the
// burst (0 dull .. 1 brilliant), `pos` is where the string is plucked (a
// comb on the burst), `ring` the seconds until the note is 60 dB down.
void pluck(Bus& b, double t0, float hz, float gain, float bright, float pos, float ring, uint32_t seed) {
    const double period = static_cast<double>(kRate) / hz - 0.5;  // the average adds half a sample
    int len = static_cast<int>(period);
    float frac = static_cast<float>(period - len);
    if (frac < 0.2f) {
        --len;
        frac += 1.0f;
    }
    if (len < 2) return;
    const float c = (1.0f - frac) / (1.0f + frac);  // all-pass for the fraction keeps it in tune
    std::vector<float> line(static_cast<size_t>(len));
    Rng r(seed);
    OnePole lp;
    lp.cutoff(300.0f + 9000.0f * bright * bright);
    for (float& v : line) v = lp(r.bi());
    const int comb = std::max(1, static_cast<int>(pos * static_cast<float>(len)));
    std::vector<float> burst = line;
    float mean = 0;
    for (int i = 0; i < len; ++i) {
        line[i] = burst[i] - 0.8f * burst[(i + len - comb) % len];
        mean += line[i];
    }
    mean /= static_cast<float>(len);
    for (float& v : line) v -= mean;
    const float loss = std::pow(0.001f, 1.0f / (ring * hz));
    const size_t n = static_cast<size_t>(std::min(ring, 4.0f) * kRate);
    const size_t fade = kRate / 50;
    const int64_t s0 = at(t0);
    float prev = 0, ax = 0, ay = 0;
    int k = 0;
    for (size_t i = 0; i < n; ++i) {
        float out = line[k];
        float avg = loss * 0.5f * (out + prev);
        prev = out;
        float ap = c * avg + ax - c * ay;
        ax = avg;
        ay = ap;
        line[k] = ap;
        if (++k == len) k = 0;
        float env = i + fade > n ? static_cast<float>(n - i) / fade : 1.0f;
        if (i < 32) env *= static_cast<float>(i) / 32.0f;  // 1.5 ms: a pick, not a click
        b.add(s0 + static_cast<int64_t>(i), gain * out * env);
    }
}

// Band-limited saw (polyBLEP), the raw brass and reed tone.
struct Saw {
    float phase = 0;
    float operator()(float dt) {
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        float v = 2.0f * phase - 1.0f;
        if (phase < dt) {
            float t = phase / dt;
            v -= t + t - t * t - 1.0f;
        } else if (phase > 1.0f - dt) {
            float t = (phase - 1.0f) / dt;
            v -= t * t + t + t + 1.0f;
        }
        return v;
    }
};

// Brass-like voice: two detuned saws through a low-pass that opens with the
// attack (the "blat") and settles, with a late vibrato.
void brass(Bus& b, double t0, float dur, float hz, float gain, float bright) {
    Saw s1, s2;
    s2.phase = 0.37f;
    OnePole f1, f2;
    const float attack = 0.05f, release = 0.18f;
    const size_t n = static_cast<size_t>((dur + release) * kRate);
    const int64_t s0 = at(t0);
    Decay settle(6.0f), fade(22.0f), close(3.0f);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = t < attack ? t / attack : (t < dur ? 0.75f + 0.25f * settle() : 0.75f * fade());
        float vib = t > 0.3f ? 0.004f * sine(5.2f * t) * std::min(1.0f, (t - 0.3f) * 2.0f) : 0.0f;
        float f = hz * (1.0f + vib);
        float v = s1(f / kRate) + s2(f * 1.003f / kRate);
        float open = t < attack * 2 ? t / (attack * 2) : 0.6f + 0.4f * close();
        if (i % 16 == 0) {  // the filter moves slowly: new coefficients now and then
            float cut = hz * (1.2f + bright * 5.0f * open * env);
            f1.cutoff(cut);
            f2.cutoff(cut);
        }
        b.add(s0 + static_cast<int64_t>(i), gain * env * f2(f1(v)) * 0.5f);
    }
}

// Soft held chord tone: detuned sines with a few partials, slow in and out.
void pad(Bus& b, double t0, float dur, float hz, float gain) {
    const float attack = std::min(0.35f, dur * 0.4f), release = 0.5f;
    const size_t n = static_cast<size_t>((dur + release) * kRate);
    const int64_t s0 = at(t0);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = t < attack ? t / attack : (t < dur ? 1.0f : std::exp(-(t - dur) * 7.0f));
        float v = 0;
        for (float det : {0.997f, 1.003f}) {
            float c = hz * det * t;
            v += sine(c) + 0.3f * sine(2 * c) + 0.12f * sine(3 * c);
        }
        b.add(s0 + static_cast<int64_t>(i), gain * env * v * 0.5f);
    }
}

// Electric-piano-like keys (two-operator FM); `bell` raises the modulator
// ratio for a glassier tone.
void keys(Bus& b, double t0, float dur, float hz, float gain, float bell) {
    const float ratio = bell > 0.5f ? 3.5f : 1.0f;
    const size_t n = static_cast<size_t>((dur + 0.6f) * kRate);
    const int64_t s0 = at(t0);
    Decay body(2.2f), bright(5.0f), release(9.0f);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::min(1.0f, t * 300.0f) * body() * (t < dur ? 1.0f : release());
        float index = 1.6f * bright() + 0.25f;
        float m = index * sine(hz * ratio * t) / kTwoPi;
        b.add(s0 + static_cast<int64_t>(i), gain * env * sine(hz * t + m));
    }
}

// Mallet bar (marimba): fundamental and its fourth harmonic, quick decays.
void marimba(Bus& b, double t0, float hz, float gain) {
    const size_t n = static_cast<size_t>(0.9f * kRate);
    const int64_t s0 = at(t0);
    Decay d1(5.5f), d2(20.0f), d3(60.0f);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float v = sine(hz * t) * d1() + 0.35f * sine(hz * 3.93f * t) * d2() + 0.12f * sine(hz * 9.2f * t) * d3();
        b.add(s0 + static_cast<int64_t>(i), gain * std::min(1.0f, t * 900.0f) * v);
    }
}

// Round bass: sine and octave, a touch of saturation.
void bass(Bus& b, double t0, float dur, float hz, float gain) {
    const size_t n = static_cast<size_t>((dur + 0.08f) * kRate);
    const int64_t s0 = at(t0);
    Decay body(1.8f), octave(4.0f), release(60.0f);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::min(1.0f, t * 200.0f) * body() * (t < dur ? 1.0f : release());
        float v = sine(hz * t) + 0.3f * sine(2 * hz * t) * octave();
        b.add(s0 + static_cast<int64_t>(i), gain * env * std::tanh(1.4f * v));
    }
}

// Pitched drum: a sine falling from `drop` times its pitch, a skin noise.
// Kick, taiko, bongo and log drum are settings of it.
struct DrumSpec {
    float hz, drop, drop_rate, decay, noise, noise_decay, len;
};
// Each hit is a little different in pitch, force and time, as a drummer's.
void drum(Bus& b, double t0, const DrumSpec& d, float gain, uint32_t seed) {
    Rng r(seed);
    OnePole lp;
    lp.cutoff(2500.0f);
    const float tune = 1.0f + 0.03f * r.bi();
    gain *= 0.9f + 0.2f * r.uni();
    const size_t n = static_cast<size_t>(d.len * kRate);
    const int64_t s0 = at(t0 + 0.004 * r.uni());
    Decay drop(d.drop_rate), body(d.decay), skin(d.noise_decay);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = tune * d.hz * (1.0f + (d.drop - 1.0f) * drop());
        phase += f / kRate;
        float v = sine(phase) * body() + d.noise * lp(r.bi()) * skin();
        float tail = i + 64 > n ? static_cast<float>(n - i) / 64.0f : 1.0f;
        b.add(s0 + static_cast<int64_t>(i), gain * std::min(1.0f, t * 2000.0f) * v * tail);
    }
}
constexpr DrumSpec kKick{52, 2.6f, 30, 9, 0.3f, 120, 0.35f};
constexpr DrumSpec kTaiko{62, 1.7f, 18, 3.2f, 0.9f, 35, 1.1f};
constexpr DrumSpec kTaikoSmall{105, 1.5f, 25, 7, 0.6f, 50, 0.5f};
constexpr DrumSpec kBongoHigh{420, 1.35f, 45, 16, 0.25f, 90, 0.25f};
constexpr DrumSpec kBongoLow{300, 1.3f, 45, 13, 0.25f, 90, 0.3f};
constexpr DrumSpec kLogLow{196, 1.05f, 50, 11, 0.1f, 150, 0.4f};
constexpr DrumSpec kLogHigh{294, 1.05f, 50, 12, 0.1f, 150, 0.35f};
constexpr DrumSpec kTsuzumi{350, 1.3f, 30, 12, 0.3f, 70, 0.35f};

// Noise hit through a band-pass: hats, shakers, snares, rim.
void noiseHit(Bus& b, double t0, float hz, float q, float attack, float decay, float gain, uint32_t seed,
              float tone_hz = 0) {
    Rng r(seed);
    BandPass bp;
    const float len = std::min(1.5f, attack + 6.9f / decay);
    const size_t n = static_cast<size_t>(len * kRate);
    const int64_t s0 = at(t0);
    bp.tune(hz, q);
    Decay fall(decay), tone(decay * 1.5f);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = t < attack ? t / attack : fall();
        float v = bp(r.bi());
        if (tone_hz > 0) v += 0.6f * sine(tone_hz * t) * tone();
        b.add(s0 + static_cast<int64_t>(i), gain * env * v);
    }
}
void hat(Bus& b, double t0, float gain, uint32_t seed) { noiseHit(b, t0, 7000, 1.2f, 0.001f, 55, gain, seed); }
void shaker(Bus& b, double t0, float gain, uint32_t seed) { noiseHit(b, t0, 5200, 0.9f, 0.012f, 38, gain, seed); }
void snare(Bus& b, double t0, float gain, uint32_t seed) { noiseHit(b, t0, 2400, 0.7f, 0.002f, 20, gain, seed, 185); }
void rim(Bus& b, double t0, float gain, uint32_t seed) { noiseHit(b, t0, 1700, 6.0f, 0.001f, 60, gain, seed, 900); }

// Bell: inharmonic partials with their own decays.
void bell(Bus& b, double t0, float hz, float gain, float ring) {
    static constexpr float kRatio[] = {1.0f, 2.76f, 5.40f, 8.93f};
    static constexpr float kAmp[] = {1.0f, 0.45f, 0.22f, 0.1f};
    const size_t n = static_cast<size_t>(ring * kRate);
    const int64_t s0 = at(t0);
    Decay d[4] = {Decay(4.0f / ring), Decay(4.0f / ring * 2.5f), Decay(4.0f / ring * 4.0f), Decay(4.0f / ring * 5.5f)};
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate, v = 0;
        for (int p = 0; p < 4; ++p) v += kAmp[p] * sine(hz * kRatio[p] * t) * d[p]();
        float tail = i + 200 > n ? static_cast<float>(n - i) / 200.0f : 1.0f;
        b.add(s0 + static_cast<int64_t>(i), gain * std::min(1.0f, t * 3000.0f) * v * tail);
    }
}

// ---- composition -----------------------------------------------------------

struct Chord {
    int root;   // semitones above the key
    bool minor;
};

enum class Band { Koto, Island, Taiko, Lounge, Bonus };

struct Piece {
    float bpm;
    int key;                      // MIDI note of the tonic
    std::array<int, 5> scale;     // the melody's pentatonic scale, semitones
    std::array<Chord, 8> a, b;    // a chord per bar, for the A and B sections
    Band band;
    bool busy;                    // feature play: more drums, the lead doubled
    int lead_low;                 // the melody's range, MIDI
    int lead_high;
    uint32_t seed;
};

constexpr std::array<int, 5> kMajorPenta{0, 2, 4, 7, 9};
constexpr std::array<int, 5> kYo{0, 2, 5, 7, 9};
constexpr std::array<int, 5> kMinorPenta{0, 3, 5, 7, 10};

// The music list, in the game's order: lobby; each machine's normal and
// feature music; the bonus games. The win jingle is composed apart.
const Piece kPieces[] = {
    // Lobby: an easy lounge in B flat, keys over a walking bass.
    {92, 58, kMajorPenta,
     {{{0, false}, {9, true}, {5, false}, {7, false}, {0, false}, {4, true}, {5, false}, {7, false}}},
     {{{5, false}, {7, false}, {4, true}, {9, true}, {2, true}, {7, false}, {0, false}, {7, false}}},
     Band::Lounge, false, 65, 84, 101},
    // Machine 1: koto over a drone, a hand drum and a wooden clapper.
    {84, 62, kYo,
     {{{0, false}, {0, false}, {5, false}, {0, false}, {9, true}, {5, false}, {7, false}, {0, false}}},
     {{{5, false}, {7, false}, {9, true}, {9, true}, {5, false}, {2, true}, {7, false}, {7, false}}},
     Band::Koto, false, 66, 86, 202},
    {108, 62, kYo,
     {{{0, false}, {5, false}, {0, false}, {7, false}, {9, true}, {5, false}, {7, false}, {0, false}}},
     {{{9, true}, {5, false}, {7, false}, {0, false}, {9, true}, {2, true}, {5, false}, {7, false}}},
     Band::Koto, true, 66, 88, 203},
    // Machine 2: an island strum, marimba, log drums and shakers in F.
    {100, 65, kMajorPenta,
     {{{0, false}, {5, false}, {7, false}, {0, false}, {0, false}, {5, false}, {7, false}, {7, false}}},
     {{{5, false}, {5, false}, {0, false}, {9, true}, {5, false}, {7, false}, {0, false}, {7, false}}},
     Band::Island, false, 69, 89, 304},
    {120, 65, kMajorPenta,
     {{{0, false}, {7, false}, {9, true}, {5, false}, {0, false}, {7, false}, {5, false}, {7, false}}},
     {{{5, false}, {0, false}, {5, false}, {7, false}, {9, true}, {5, false}, {2, true}, {7, false}}},
     Band::Island, true, 69, 91, 305},
    // Machine 3: taiko and a low brass voice in A minor.
    {76, 57, kMinorPenta,
     {{{0, true}, {0, true}, {8, false}, {7, true}, {0, true}, {5, true}, {10, false}, {0, true}}},
     {{{8, false}, {10, false}, {0, true}, {0, true}, {5, true}, {8, false}, {10, false}, {7, true}}},
     Band::Taiko, false, 45, 64, 406},
    {96, 57, kMinorPenta,
     {{{0, true}, {10, false}, {8, false}, {7, true}, {0, true}, {10, false}, {5, true}, {7, true}}},
     {{{5, true}, {8, false}, {10, false}, {0, true}, {5, true}, {3, false}, {10, false}, {7, true}}},
     Band::Taiko, true, 48, 67, 407},
    // Bonus games: fast, drums on every beat, brass stabs.
    {150, 60, kMajorPenta,
     {{{0, false}, {0, false}, {5, false}, {7, false}, {9, true}, {5, false}, {7, false}, {7, false}}},
     {{{5, false}, {7, false}, {9, true}, {4, true}, {5, false}, {7, false}, {0, false}, {7, false}}},
     Band::Bonus, true, 67, 88, 508},
};

struct Note {
    double beat;   // from the start of the piece
    float len;     // beats
    int midi;
    float vel;
};

// Two-bar rhythms, in eighths: (start, length).
using Rhythm = std::vector<std::pair<int, int>>;
const Rhythm kRhythms[] = {
    {{0, 2}, {2, 2}, {4, 1}, {5, 1}, {6, 2}, {8, 3}, {11, 1}, {12, 4}},
    {{0, 3}, {3, 1}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
    {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {6, 1}, {7, 1}, {8, 4}, {12, 2}, {14, 2}},
    {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 1}, {11, 1}, {12, 4}},
    {{2, 2}, {4, 2}, {6, 2}, {8, 1}, {9, 1}, {10, 2}, {12, 4}},
    {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},
    {{1, 1}, {2, 1}, {3, 1}, {4, 4}, {8, 1}, {9, 1}, {10, 2}, {12, 3}, {15, 1}},
};
constexpr int kRhythmCount = static_cast<int>(sizeof(kRhythms) / sizeof(kRhythms[0]));

struct Motif {
    int rhythm;
    std::vector<int> moves;  // scale steps from the note before
    int start;               // scale step of the first note
};

Motif makeMotif(Rng& r, int start) {
    Motif m{r.below(kRhythmCount), {}, start};
    int pos = 0;
    for (size_t i = 0; i < kRhythms[m.rhythm].size(); ++i) {
        static constexpr int kMoves[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
        int mv = i == 0 ? 0 : kMoves[r.below(9)];
        if (pos + mv > 4) mv = -std::abs(mv);  // lean back towards the middle
        if (pos + mv < -4) mv = std::abs(mv);
        pos += mv;
        m.moves.push_back(mv);
    }
    return m;
}

int stepMidi(const Piece& p, int step) {
    int oct = step >= 0 ? step / 5 : -((-step + 4) / 5);
    int deg = step - oct * 5;
    return p.key + 12 * oct + p.scale[deg];
}

bool inChord(const Piece& p, const Chord& c, int midi) {
    int pc = ((midi - p.key - c.root) % 12 + 12) % 12;
    return pc == 0 || pc == 7 || pc == (c.minor ? 3 : 4);
}

enum class Ending { Open, Half, Home };

// Lays a motif over two bars. Strong beats lean onto chord tones, the last
// note lands where the phrase asks; `vary` adds passing notes and shifts.
void phrase(const Piece& p, const Motif& m, const Chord* chords, double bar0, int shift, Ending end, float vary,
            Rng& r, std::vector<Note>& out) {
    const Rhythm& rh = kRhythms[m.rhythm];
    const int lo_step = [&] {
        int s = -10;
        while (stepMidi(p, s) < p.lead_low) ++s;
        return s;
    }();
    int hi_step = lo_step;
    while (stepMidi(p, hi_step + 1) <= p.lead_high) ++hi_step;
    int pos = m.start + shift, prev = -99;
    for (size_t i = 0; i < rh.size(); ++i) {
        pos += m.moves[i];
        if (vary > 0 && i > 0 && rh[i].first % 4 != 0 && r.chance(vary * 0.5f)) pos += r.chance(0.5f) ? 1 : -1;
        // A line that runs out of range turns back rather than sticking to its edge.
        if (pos < lo_step) pos = std::min(hi_step, 2 * lo_step - pos);
        if (pos > hi_step) pos = std::max(lo_step, 2 * hi_step - pos);
        const Chord& c = chords[rh[i].first / 8];
        int step = pos;
        const bool last = i + 1 == rh.size();
        if (last && end != Ending::Open) {
            // Home: the tonic; half: a chord tone other than the tonic.
            int best = pos, dist = 99;
            for (int s = lo_step; s <= hi_step; ++s) {
                int pc = ((stepMidi(p, s) - p.key) % 12 + 12) % 12;
                bool ok = end == Ending::Home ? pc == 0 : (pc != 0 && inChord(p, c, stepMidi(p, s)));
                if (ok && std::abs(s - pos) < dist) dist = std::abs(s - pos), best = s;
            }
            step = best;
        } else if (rh[i].first % 4 == 0 && !inChord(p, c, stepMidi(p, step))) {
            for (int d : {1, -1, 2, -2})
                if (step + d >= lo_step && step + d <= hi_step && inChord(p, c, stepMidi(p, step + d))) {
                    step += d;
                    break;
                }
        }
        if (!last && step == prev && i > 0 && r.chance(0.75f)) {
            // Few repeated notes: step to a neighbour (a chord tone on a strong beat).
            for (int d : {pos >= (lo_step + hi_step) / 2 ? -1 : 1, pos >= (lo_step + hi_step) / 2 ? 1 : -1, 2, -2}) {
                int t = step + d;
                if (t < lo_step || t > hi_step) continue;
                if (rh[i].first % 4 == 0 && !inChord(p, c, stepMidi(p, t))) continue;
                step = t;
                break;
            }
        }
        pos = prev = step;
        float len = static_cast<float>(rh[i].second) * 0.5f;
        double beat = bar0 * 4 + rh[i].first * 0.5;
        float vel = rh[i].first % 4 == 0 ? 1.0f : 0.8f;
        if (vary > 0 && len >= 1.0f && !last && r.chance(vary)) {
            // Split a long note: the note, then a neighbour on its off-beat.
            int nb = std::clamp(step + (r.chance(0.5f) ? 1 : -1), lo_step, hi_step);
            out.push_back({beat, len * 0.5f, stepMidi(p, step), vel});
            out.push_back({beat + len * 0.5, len * 0.5f, stepMidi(p, nb), 0.75f});
            continue;
        }
        out.push_back({beat, len, stepMidi(p, step), vel});
    }
}

enum class Section { A, A2, B, A3, C, B2 };

// The melody of one 8-bar section: four two-bar phrases (statement, answer,
// contrast, return), its motifs shared with the other sections so the tune
// is recognisable, its variation growing as the piece goes on.
void sectionMelody(const Piece& p, Section s, int bar0, const std::array<Motif, 4>& motifs, Rng& r,
                   std::vector<Note>& out) {
    const bool is_b = s == Section::B || s == Section::B2;
    const std::array<Chord, 8>& ch = is_b ? p.b : p.a;
    const float vary = s == Section::A ? 0.0f : (s == Section::A2 || s == Section::B ? 0.25f : 0.45f);
    if (s == Section::C) {
        // Breakdown: the first motif in long notes, an octave of air under it.
        for (int ph = 0; ph < 4; ++ph) {
            const Motif& m = motifs[ph % 2 == 0 ? 0 : 2];
            int step = m.start + (ph == 1 ? 2 : 0) - (ph == 3 ? 1 : 0);
            for (int k = 0; k < 2; ++k) {
                int st = step + m.moves[std::min<size_t>(k + 1, m.moves.size() - 1)] * k;
                out.push_back({static_cast<double>((bar0 + ph * 2 + k) * 4), 3.5f, stepMidi(p, st), 0.8f});
            }
        }
        return;
    }
    const size_t first_note = out.size();
    const Motif& first = is_b ? motifs[2] : motifs[0];
    const Motif& second = is_b ? motifs[3] : motifs[1];
    phrase(p, first, &ch[0], bar0, 0, Ending::Open, vary, r, out);
    phrase(p, first, &ch[2], bar0 + 2, is_b ? 2 : 1, Ending::Half, vary, r, out);
    phrase(p, second, &ch[4], bar0 + 4, 0, Ending::Open, vary, r, out);
    phrase(p, is_b ? second : first, &ch[6], bar0 + 6, is_b ? -1 : 0, Ending::Home, vary * 0.5f, r, out);
    if (s == Section::A3 || s == Section::B2) {
        // The tune's last return gets a second voice a sixth below, on the scale.
        const size_t end = out.size();
        for (size_t i = first_note; i < end; ++i) {
            int m = out[i].midi - 9;
            for (int d = 0; d < 3; ++d) {
                int pc = ((m - d - p.key) % 12 + 12) % 12;
                if (std::find(p.scale.begin(), p.scale.end(), pc) != p.scale.end()) {
                    m -= d;
                    break;
                }
            }
            out.push_back({out[i].beat, out[i].len, m, out[i].vel * 0.45f});
        }
    }
}

// Bass notes sit between G2 and G3: low enough to carry the chord, high
// enough for a phone's speaker.
float bassHz(const Piece& p, const Chord& c) {
    int m = p.key + c.root - 12;
    while (m > 55) m -= 12;
    while (m < 43) m += 12;
    return midiHz(static_cast<float>(m));
}

// A drum roll into the next section over the last two beats of a bar.
void fill(Bus& bus, double t, double beat_s, const DrumSpec& d, float gain, int hits, uint32_t seed) {
    for (int e = 0; e < hits; ++e)
        drum(bus, t + (2.0 + 2.0 * e / hits) * beat_s, d, gain * (0.6f + 0.4f * e / hits), seed + e);
}

// The band under one bar: chords, bass and drums by the piece's style. Each
// section plays its own pattern, and the last bar of a section rolls into
// the next, so the accompaniment changes with the tune.
void bandBar(const Piece& p, Bus& bus, const Chord& c, int bar, Section s) {
    const double beat_s = 60.0 / p.bpm;
    const double t = bar * 4 * beat_s;
    auto tb = [&](double beats) { return t + beats * beat_s; };
    const float root = bassHz(p, c);
    const int third = c.minor ? 3 : 4;
    const int chord_midi[3] = {p.key + c.root, p.key + c.root + third, p.key + c.root + 7};
    const int in_sec = bar % 8;
    const bool breakdown = s == Section::C;
    const bool drums = !breakdown || in_sec >= 4;
    const bool last = in_sec == 7;
    const int var = s == Section::A ? 0 : (s == Section::A2 || s == Section::A3 ? 1 : 2);
    const bool lift = s == Section::A3 || s == Section::B2;  // later sections play fuller
    const uint32_t seed = static_cast<uint32_t>(bar * 977 + 13);
    switch (p.band) {
        case Band::Koto: {
            // Broken chords on a lower koto, a sho-like held chord, soft bass,
            // a hand drum and a wooden clapper.
            static constexpr int kArp[3][8] = {{0, 2, 1, 2, 0, 2, 1, 3}, {0, 1, 2, 3, 2, 1, 0, 2}, {3, 2, 1, 0, 1, 2, 3, 1}};
            for (int e = 0; e < 8; ++e) {
                if (breakdown && e % 2) continue;
                int idx = kArp[var][e];
                int m = (idx == 3 ? chord_midi[0] + 12 : chord_midi[idx]) - 12 + (lift && e % 4 == 3 ? 12 : 0);
                pluck(bus, tb(e * 0.5), midiHz(static_cast<float>(m)), 0.1f, 0.45f, 0.18f, 1.4f, seed + e);
            }
            for (int k = 0; k < 3; ++k)
                pad(bus, t, static_cast<float>(4 * beat_s), midiHz(static_cast<float>(chord_midi[k] + (var == 2 ? 12 : 0))), 0.02f);
            bass(bus, t, static_cast<float>(1.8 * beat_s), root, 0.16f);
            bass(bus, tb(var == 1 ? 1.5 : 2), static_cast<float>(1.8 * beat_s), root * 1.5f, 0.12f);
            if (!drums) break;
            drum(bus, t, kTsuzumi, 0.13f, seed);
            drum(bus, tb(var == 2 ? 1.5 : 2.5), kTsuzumi, 0.1f, seed + 1);
            if (var >= 1) rim(bus, tb(3.5), 0.2f, seed + 2);
            if (var == 2) rim(bus, tb(1.5), 0.15f, seed + 5);
            if (p.busy || lift) {
                drum(bus, t, kTaikoSmall, 0.4f, seed + 3);
                drum(bus, tb(2), kTaikoSmall, 0.3f, seed + 4);
                for (int e = 0; e < 8; ++e) shaker(bus, tb(e * 0.5), e % 2 ? 0.04f : 0.07f, seed + 10 + e);
            }
            if (last) fill(bus, t, beat_s, kTsuzumi, 0.18f, p.busy ? 8 : 4, seed + 20);
            break;
        }
        case Band::Island: {
            // Off-beat strum of a bright little guitar, a walking bass, log
            // drums, bongos and shakers; the B section answers on marimba.
            for (int beat = 0; beat < 4; ++beat) {
                if (var == 2 && beat % 2 == 0) {
                    for (int k = 0; k < 3; ++k) marimba(bus, tb(beat + 0.5 + 0.25 * k), midiHz(static_cast<float>(chord_midi[k])), 0.09f);
                    continue;
                }
                for (int k = 0; k < 3; ++k)
                    pluck(bus, tb(beat + 0.5) + k * 0.012, midiHz(static_cast<float>(chord_midi[k])), 0.08f, 0.95f, 0.12f,
                          0.6f, seed + beat * 3 + k);
                if ((p.busy || var == 1) && beat % 2 == 1)
                    for (int k = 0; k < 3; ++k)
                        pluck(bus, tb(beat + 0.75) + k * 0.01, midiHz(static_cast<float>(chord_midi[k])), 0.05f, 0.95f,
                              0.12f, 0.4f, seed + 40 + beat * 3 + k);
            }
            static constexpr float kBassBeat[3][4] = {{0, 1.5f, 2, 3.5f}, {0, 0.75f, 2, 3}, {0, 1.5f, 2.5f, 3.5f}};
            static constexpr float kBassMul[4] = {1.0f, 1.0f, 1.5f, 2.0f};
            for (int k = 0; k < 4; ++k)
                bass(bus, tb(kBassBeat[var][k]), static_cast<float>(0.9 * beat_s), root * kBassMul[k], 0.17f);
            if (!drums) break;
            for (int e = 0; e < 16; ++e) shaker(bus, tb(e * 0.25), e % 4 == 2 ? 0.08f : 0.04f, seed + 60 + e);
            drum(bus, t, kLogLow, 0.26f, seed + 80);
            drum(bus, tb(var == 1 ? 1.0 : 1.5), kLogHigh, 0.2f, seed + 81);
            drum(bus, tb(2.75), kLogHigh, 0.16f, seed + 82);
            drum(bus, tb(3), kLogLow, 0.22f, seed + 83);
            drum(bus, tb(var == 2 ? 0.5 : 1), kBongoHigh, 0.18f, seed + 84);
            drum(bus, tb(3.5), kBongoLow, 0.18f, seed + 85);
            if (p.busy || lift) {
                drum(bus, t, kKick, 0.35f, seed + 86);
                drum(bus, tb(2), kKick, 0.3f, seed + 87);
                drum(bus, tb(2.5), kBongoHigh, 0.14f, seed + 88);
            }
            if (last) fill(bus, t, beat_s, kBongoLow, 0.2f, 8, seed + 90);
            break;
        }
        case Band::Taiko: {
            // Big drum, small drums, the rim ("ka"); a low brass chord and a drone.
            static constexpr float kBig[4][4] = {{0, 1.5f, -1, -1}, {0, 2, 2.5f, -1}, {0, 1.5f, 3, -1}, {0, 0.5f, 2, 3.5f}};
            const int pat = (in_sec + var) % 4;
            if (drums) {
                for (float b : kBig[pat])
                    if (b >= 0) drum(bus, tb(b), kTaiko, b == 0 ? 0.6f : 0.42f, seed + static_cast<uint32_t>(b * 8));
                rim(bus, tb(1), 0.2f, seed + 30);
                rim(bus, tb(3), 0.2f, seed + 31);
                if (var == 2) rim(bus, tb(2.5), 0.14f, seed + 32);
                if (p.busy || lift)
                    for (int e = 1; e < 8; e += 2) drum(bus, tb(e * 0.5), kTaikoSmall, 0.22f, seed + 40 + e);
                if (last) fill(bus, t, beat_s, kTaikoSmall, 0.3f, p.busy ? 8 : 6, seed + 50);
            }
            for (int k = 0; k < 3; k += (var == 1 ? 1 : 2))
                brass(bus, t, static_cast<float>(3.8 * beat_s), midiHz(static_cast<float>(chord_midi[k] - 12)), 0.04f, 0.3f);
            pad(bus, t, static_cast<float>(4 * beat_s), root, 0.05f);
            bass(bus, t, static_cast<float>(1.5 * beat_s), root, 0.16f);
            if (var == 2) bass(bus, tb(2), static_cast<float>(1.5 * beat_s), root * 1.5f, 0.16f);
            break;
        }
        case Band::Lounge: {
            // Keys comping, walking bass, brushed kit.
            static constexpr float kComp[3][3] = {{0, 1.5f, 2.5f}, {0.5f, 2, 3.5f}, {0, 1, 2}};
            for (float cb : kComp[var])
                for (int k = 0; k < 3; ++k)
                    keys(bus, tb(cb), static_cast<float>(0.9 * beat_s),
                         midiHz(static_cast<float>(chord_midi[k] - 12 + (var == 2 && k == 0 ? 12 : 0))), 0.05f, 0);
            static constexpr float kWalk[3][4] = {{1.0f, 1.26f, 1.5f, 1.68f}, {1.0f, 1.5f, 2.0f, 1.5f}, {1.0f, 1.12f, 1.26f, 1.5f}};
            for (int beat = 0; beat < 4; ++beat)
                bass(bus, tb(beat), static_cast<float>(0.9 * beat_s), root * kWalk[var][beat], 0.16f);
            if (!drums) break;
            drum(bus, t, kKick, 0.3f, seed);
            drum(bus, tb(var == 1 ? 2.5 : 2), kKick, 0.26f, seed + 1);
            snare(bus, tb(1), 0.1f, seed + 2);
            snare(bus, tb(3), 0.1f, seed + 3);
            for (int e = 0; e < 8; ++e) hat(bus, tb(e * 0.5), e % 2 ? 0.045f : 0.07f, seed + 4 + e);
            if (lift) rim(bus, tb(3.5), 0.1f, seed + 14);
            if (last)
                for (int e = 0; e < 4; ++e) snare(bus, tb(3 + e * 0.25), 0.06f + 0.02f * e, seed + 20 + e);
            break;
        }
        case Band::Bonus: {
            // Four on the floor, octave bass on eighths, brass stabs on the off-beats.
            for (int e = 0; e < 8; ++e)
                bass(bus, tb(e * 0.5), static_cast<float>(0.4 * beat_s), root * (e % 2 ? 2.0f : 1.0f), 0.15f);
            static constexpr float kStab[3][3] = {{0.5f, 1.5f, 3.0f}, {0.0f, 0.75f, 2.5f}, {1.5f, 2.5f, 3.5f}};
            for (float sb : kStab[var])
                for (int k = 0; k < 3; ++k)
                    brass(bus, tb(sb), static_cast<float>(0.3 * beat_s), midiHz(static_cast<float>(chord_midi[k])), 0.035f, 0.8f);
            if (var == 2)
                for (int e = 0; e < 8; ++e)
                    pluck(bus, tb(e * 0.5), midiHz(static_cast<float>(chord_midi[e % 3] + 12)), 0.06f, 0.9f, 0.1f, 0.4f, seed + 50 + e);
            if (!drums) break;
            for (int beat = 0; beat < 4; ++beat) drum(bus, tb(beat), kKick, 0.4f, seed + beat);
            snare(bus, tb(1), 0.18f, seed + 5);
            snare(bus, tb(3), 0.18f, seed + 6);
            for (int e = 0; e < 16; ++e) hat(bus, tb(e * 0.25), e % 2 ? 0.03f : 0.06f, seed + 10 + e);
            if (last || in_sec == 3)
                for (int e = 0; e < 4; ++e) snare(bus, tb(3 + e * 0.25), 0.08f + 0.03f * e, seed + 30 + e);
            break;
        }
    }
}

// The lead voice of a style playing one melody note.
void leadNote(const Piece& p, Bus& bus, const Note& n, uint32_t seed) {
    const double beat_s = 60.0 / p.bpm;
    const double t = n.beat * beat_s;
    const float hz = midiHz(static_cast<float>(n.midi));
    const float dur = static_cast<float>(n.len * beat_s);
    switch (p.band) {
        case Band::Koto:
            pluck(bus, t, hz, 0.8f * n.vel, 0.75f, 0.1f, 2.6f, seed);
            if (n.len >= 2.0f)  // a long note shimmers with the koto's tremolo
                for (int k = 1; k < static_cast<int>(n.len * 2); ++k)
                    pluck(bus, t + k * beat_s * 0.5, hz, 0.2f * n.vel, 0.6f, 0.1f, 1.0f, seed + k);
            if (p.busy) pluck(bus, t, hz * 2, 0.14f * n.vel, 0.8f, 0.1f, 1.2f, seed + 99);
            break;
        case Band::Island:
            pluck(bus, t, hz, 0.55f * n.vel, 1.0f, 0.08f, 1.3f, seed);
            marimba(bus, t, hz, 0.28f * n.vel);
            if (p.busy) marimba(bus, t, hz * 2, 0.1f * n.vel);
            break;
        case Band::Taiko:
            brass(bus, t, std::max(0.12f, dur * 0.95f), hz, 0.38f * n.vel, 0.55f);
            if (p.busy) brass(bus, t, std::max(0.12f, dur * 0.95f), hz * 2, 0.09f * n.vel, 0.4f);
            break;
        case Band::Lounge:
            keys(bus, t, dur, hz, 0.4f * n.vel, 1.0f);
            break;
        case Band::Bonus:
            brass(bus, t, std::max(0.1f, dur * 0.85f), hz, 0.32f * n.vel, 0.9f);
            pluck(bus, t, hz * 2, 0.16f * n.vel, 0.9f, 0.1f, 0.6f, seed);
            break;
    }
}

std::vector<float> composePiece(const Piece& p) {
    const double bar_s = 4 * 60.0 / p.bpm;
    const int sections = static_cast<int>(std::ceil(kMinPieceSeconds / (8 * bar_s)));
    static constexpr Section kForm[] = {Section::A, Section::A2, Section::B, Section::A3, Section::C, Section::B2, Section::A2};
    const int bars = sections * 8;
    Bus bus(static_cast<size_t>(at(bars * bar_s)), true);
    Rng r(p.seed);
    // The tune's four motifs: two for A, two for B (B sits higher).
    const std::array<Motif, 4> motifs = {makeMotif(r, 6), makeMotif(r, 5), makeMotif(r, 8), makeMotif(r, 7)};
    std::vector<Note> melody;
    for (int sec = 0; sec < sections; ++sec) {
        Section s = kForm[sec % 7];
        sectionMelody(p, s, sec * 8, motifs, r, melody);
        const bool is_b = s == Section::B || s == Section::B2;
        for (int bar = 0; bar < 8; ++bar) bandBar(p, bus, (is_b ? p.b : p.a)[bar], sec * 8 + bar, s);
    }
    for (size_t i = 0; i < melody.size(); ++i) leadNote(p, bus, melody[i], p.seed * 31u + static_cast<uint32_t>(i));
    return bus.fold();
}

// The win jingle: a run up the scale, a rising arpeggio, and a held chord
// with a bell on top. Not looped: it ends in silence.
std::vector<float> composeJingle() {
    Bus bus(static_cast<size_t>(6.5 * kRate), false);
    const int key = 60;
    static constexpr int kRun[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    for (int i = 0; i < 11; ++i) {
        double t = 0.07 * i;
        pluck(bus, t, midiHz(static_cast<float>(key + kRun[i])), 0.35f, 0.9f, 0.1f, 0.8f, 700 + i);
        marimba(bus, t, midiHz(static_cast<float>(key + kRun[i] + 12)), 0.12f);
    }
    static constexpr int kArp[3][3] = {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}};
    for (int c = 0; c < 3; ++c) {
        double t = 0.9 + 0.45 * c;
        for (int k = 0; k < 3; ++k) brass(bus, t + 0.06 * k, 0.36f, midiHz(static_cast<float>(key + kArp[c][k] + 2 * c)), 0.2f, 0.8f);
        drum(bus, t, kKick, 0.5f, 710 + c);
        snare(bus, t + 0.22, 0.15f, 720 + c);
    }
    const double hold = 2.3;
    // The chord holds to the end of the big-win plate (410 frames, 6.8 s).
    for (int m : {0, 4, 7, 12, 16}) brass(bus, hold, 3.7f, midiHz(static_cast<float>(key + 12 + m)), 0.12f, 0.7f);
    bass(bus, hold, 3.6f, midiHz(static_cast<float>(key - 12)), 0.4f);
    drum(bus, hold, kTaiko, 0.6f, 730);
    for (int i = 0; i < 8; ++i) bell(bus, hold + 0.12 * i, midiHz(static_cast<float>(key + 24 + kRun[i % 5 + 3])), 0.12f, 1.6f);
    for (int i = 0; i < 5; ++i) bell(bus, hold + 2.0 + 0.16 * i, midiHz(static_cast<float>(key + 24 + kRun[7 - i])), 0.08f, 1.4f);
    noiseHit(bus, hold, 6000, 0.6f, 0.005f, 2.2f, 0.25f, 740);  // the cymbal
    return bus.fold();
}

// ---- effects ---------------------------------------------------------------

std::vector<float> effect(SoundKind kind, int v) {
    Rng r(0x5eedu + static_cast<uint32_t>(v) * 7919u + static_cast<uint32_t>(kind) * 104729u);
    auto len = [](double s) { return static_cast<size_t>(s * kRate); };
    switch (kind) {
        case SoundKind::Click: {
            // Reel landing: a wooden clack over a short low knock.
            Bus b(len(0.16), false);
            const float f = 1050.0f * (1.0f + 0.06f * static_cast<float>(v % 5));
            for (size_t i = 0; i < b.pcm.size(); ++i) {
                float t = static_cast<float>(i) / kRate;
                float wood = sine(f * t) * std::exp(-t * 70) + 0.5f * sine(f * 2.31f * t) * std::exp(-t * 110);
                float knock = sine(150.0f * t) * std::exp(-t * 45);
                b.pcm[i] = std::min(1.0f, t * 4000) * (0.7f * wood + 0.6f * knock);
            }
            noiseHit(b, 0, 3000, 1.5f, 0.0005f, 300, 0.8f, r.next());
            return b.pcm;
        }
        case SoundKind::Tick: {
            // Button: a soft short tick.
            Bus b(len(0.07), false);
            for (size_t i = 0; i < b.pcm.size(); ++i) {
                float t = static_cast<float>(i) / kRate;
                b.pcm[i] = std::min(1.0f, t * 3000) * (sine(1900.0f * t) * std::exp(-t * 90) + 0.3f * sine(950.0f * t) * std::exp(-t * 60));
            }
            return b.pcm;
        }
        case SoundKind::Whoosh: {
            // Air through a band-pass that sweeps: 0 up and down (the spin), 1 up
            // with crackle (a flare of fire), 2 down (a swish).
            const float dur = v == 0 ? 0.42f : 0.6f;
            Bus b(len(dur), false);
            BandPass bp;
            OnePole lp;
            lp.cutoff(3000);
            for (size_t i = 0; i < b.pcm.size(); ++i) {
                float u = static_cast<float>(i) / static_cast<float>(b.pcm.size());
                float sweep = v == 0 ? std::sin(kPi * u) : (v == 1 ? u : 1.0f - u);
                float hz = 350.0f + 2600.0f * sweep;
                float env = std::pow(std::max(0.0f, std::sin(kPi * std::min(1.0f, u * (v == 1 ? 1.0f : 1.1f)))), 1.5f);
                float out = bp(lp(r.bi()) + 0.5f * r.bi(), hz, 2.2f) * env;
                if (v == 1 && r.chance(0.004f + 0.01f * u)) out += 0.8f * r.bi();
                b.pcm[i] = out;
            }
            return b.pcm;
        }
        case SoundKind::Accent: {
            // A reel landing on a feature symbol: the clack and a bell whose pitch
            // climbs with each symbol (variant % 10 is the step); variant 10 and up
            // a deeper drum and a fifth over the bell, for the bonus.
            const int step = v % 10;
            const bool deep = v >= 10;
            Bus b(len(0.75), false);
            const int degrees[] = {0, 2, 4, 7, 9, 12, 14, 16};
            float hz = midiHz(static_cast<float>(76 + degrees[std::min(step, 7)]));
            bell(b, 0.0, hz, 0.5f, 0.7f);
            if (deep) bell(b, 0.0, hz * 1.5f, 0.25f, 0.6f);
            drum(b, 0.0, deep ? kTaikoSmall : kBongoHigh, 0.7f, r.next());
            noiseHit(b, 0, 3000, 1.5f, 0.0005f, 300, 0.5f, r.next());
            return b.pcm;
        }
        case SoundKind::Riser: {
            // Reach: a tremolo tone and noise climbing for most of a second.
            Bus b(len(1.0), false);
            BandPass bp;
            const float base = 220.0f * (1.0f + 0.25f * static_cast<float>(v % 3));
            float phase = 0;
            for (size_t i = 0; i < b.pcm.size(); ++i) {
                float t = static_cast<float>(i) / kRate, u = t / 1.0f;
                float hz = base * std::pow(4.0f, u);
                phase += hz / kRate;
                float trem = 0.6f + 0.4f * sine(8.0f * t + 12.0f * t * u);
                float env = std::min(1.0f, u * 4) * (u > 0.9f ? (1.0f - u) * 10 : 1.0f);
                b.pcm[i] = env * trem * (0.6f * sine(phase) + 0.25f * sine(phase * 2.0f) + 0.5f * bp(r.bi(), hz * 3, 4.0f));
            }
            return b.pcm;
        }
        case SoundKind::Chime: {
            // A plate or a prize: three bells rising, a fourth on top.
            Bus b(len(1.1), false);
            static constexpr int kUp[] = {0, 4, 7, 12};
            const int key = 72 + (v % 3) * 2;
            for (int k = 0; k < 4; ++k) bell(b, 0.07 * k, midiHz(static_cast<float>(key + kUp[k])), 0.4f, k == 3 ? 0.9f : 0.6f);
            return b.pcm;
        }
        case SoundKind::Coins: {
            // Coins: small metal pings scattered, each with its own pitch.
            Bus b(len(0.8), false);
            const int count = 8 + v % 5;
            for (int k = 0; k < count; ++k) {
                double t = 0.5 * std::pow(static_cast<double>(k) / count, 1.3) + 0.01 * r.uni();
                float hz = 2200.0f + 2200.0f * r.uni();
                bell(b, t, hz, 0.35f * (1.0f - 0.5f * static_cast<float>(k) / count), 0.25f);
            }
            return b.pcm;
        }
        case SoundKind::Wood: {
            // Gates: 0 a heavy wooden door shutting (a thud, the boards' ring, a
            // rattle), 1 one sliding open (a dry scrape, a light knock at the end).
            Bus b(len(v % 2 == 0 ? 0.45 : 0.55), false);
            if (v % 2 == 0) {
                drum(b, 0.0, {85, 1.8f, 30, 14, 1.0f, 40, 0.4f}, 0.8f, r.next());
                for (size_t i = 0; i < b.pcm.size(); ++i) {
                    float t = static_cast<float>(i) / kRate;
                    b.pcm[i] += 0.35f * (sine(230.0f * t) * std::exp(-t * 25) + sine(520.0f * t) * std::exp(-t * 35));
                }
                for (int k = 0; k < 3; ++k) rim(b, 0.05 + 0.04 * k + 0.01 * r.uni(), 0.2f / (k + 1), r.next());
            } else {
                Saw saw;
                BandPass bp;
                const size_t n = len(0.4);
                for (size_t i = 0; i < n; ++i) {
                    float u = static_cast<float>(i) / static_cast<float>(n);
                    float grit = 0.5f + 0.5f * std::fabs(r.bi());
                    float env = std::sin(kPi * u);
                    b.pcm[i] = env * (0.35f * saw((170.0f - 50.0f * u) / kRate) * grit + 0.6f * bp(r.bi(), 900.0f, 1.5f));
                }
                drum(b, 0.42, {180, 1.3f, 40, 25, 0.5f, 80, 0.12f}, 0.6f, r.next());
            }
            return b.pcm;
        }
        case SoundKind::Sparkle: {
            // Glitter: high pings climbing a pentatonic scale (1: quicker, higher).
            Bus b(len(0.9), false);
            static constexpr int kUp[] = {0, 2, 4, 7, 9, 12, 14, 16};
            const int base = v == 1 ? 84 : 79;
            for (int k = 0; k < 8; ++k)
                bell(b, (v == 1 ? 0.05 : 0.08) * k, midiHz(static_cast<float>(base + kUp[k])), 0.22f, 0.35f);
            return b.pcm;
        }
        case SoundKind::Fanfare: {
            // Jackpot: brass up a major triad, then the chord held over a drum.
            Bus b(len(1.8), false);
            static constexpr int kUp[] = {0, 4, 7};
            for (int k = 0; k < 3; ++k) brass(b, 0.14 * k, 0.12f, midiHz(static_cast<float>(67 + kUp[k])), 0.35f, 0.9f);
            for (int m : {0, 4, 7, 12}) brass(b, 0.45, 1.0f, midiHz(static_cast<float>(67 + m)), 0.2f, 0.8f);
            drum(b, 0.45, kTaiko, 0.6f, r.next());
            return b.pcm;
        }
        case SoundKind::Tap: {
            // A touch: a round pop.
            Bus b(len(0.12), false);
            drum(b, 0.0, {330, 1.8f, 60, 30, 0.15f, 200, 0.12f}, 1.0f, r.next());
            return b.pcm;
        }
        case SoundKind::Boom: {
            // Firework: a low boom and the crackle after it.
            Bus b(len(1.0), false);
            drum(b, 0.0, {55, 2.0f, 12, 6, 1.0f, 12, 0.7f}, 0.8f, r.next());
            for (int k = 0; k < 40; ++k) {
                double t = 0.15 + 0.75 * r.uni();
                noiseHit(b, t, 4000 + 3000 * r.uni(), 2.0f, 0.0005f, 400, 0.3f * r.uni() + 0.1f, r.next());
            }
            return b.pcm;
        }
        case SoundKind::Gong: {
            // A gong: slow, beating inharmonic partials.
            Bus b(len(1.8), false);
            static constexpr float kRatio[] = {1.0f, 1.49f, 2.13f, 2.92f, 3.61f};
            for (size_t i = 0; i < b.pcm.size(); ++i) {
                float t = static_cast<float>(i) / kRate, s = 0;
                for (int p = 0; p < 5; ++p)
                    s += sine(110.0f * kRatio[p] * t * (1.0f + 0.002f * p)) * std::exp(-t * (1.5f + 0.8f * p)) / (1 + p * 0.5f);
                float swell = std::min(1.0f, t * 40.0f);
                float tail = t > 1.7f ? (1.8f - t) * 10 : 1.0f;
                b.pcm[i] = swell * tail * s;
            }
            noiseHit(b, 0, 1200, 1.0f, 0.002f, 25, 0.3f, r.next());
            return b.pcm;
        }
        case SoundKind::Bubble: {
            // Fish: bubbles, each a chirp rising fast.
            Bus b(len(0.7), false);
            for (int k = 0; k < 9; ++k) {
                const int64_t s0 = at(0.6 * r.uni());
                float f0 = 300.0f + 500.0f * r.uni();
                const size_t n = len(0.05);
                float phase = 0;
                for (size_t i = 0; i < n; ++i) {
                    float u = static_cast<float>(i) / static_cast<float>(n);
                    phase += f0 * (1.0f + 2.0f * u) / kRate;
                    b.add(s0 + static_cast<int64_t>(i), 0.5f * sine(phase) * std::sin(kPi * u));
                }
            }
            return b.pcm;
        }
        case SoundKind::Music:
        case SoundKind::Jingle: break;
    }
    return {};
}

}  // namespace

// ---- levels ------------------------------------------------------------------

double activeLoudnessDb(const std::vector<float>& pcm, int rate) {
    const size_t win = static_cast<size_t>(rate / 40);  // 25 ms
    std::vector<double> power;
    for (size_t at0 = 0; at0 + win <= pcm.size(); at0 += win) {
        double sum = 0;
        for (size_t i = at0; i < at0 + win; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
        power.push_back(sum / static_cast<double>(win));
    }
    if (power.empty()) return -200.0;
    const double loudest = *std::max_element(power.begin(), power.end());
    if (loudest <= 0) return -200.0;
    double sum = 0;
    int count = 0;
    for (double p : power)
        if (p >= loudest * 0.01) {  // within 20 dB of the loudest window
            sum += p;
            ++count;
        }
    return 10.0 * std::log10(sum / count);
}

namespace {

// Brings a clip to kTargetDb with its peaks under kCeiling: a soft knee
// squeezes the rare peak rather than lowering the whole clip.
void level(std::vector<float>& pcm) {
    for (int pass = 0; pass < 3; ++pass) {
        double db = activeLoudnessDb(pcm, kRate);
        if (db < -150) return;
        const float gain = static_cast<float>(std::pow(10.0, (kTargetDb - db) / 20.0));
        constexpr float knee = kCeiling * 0.7f, room = kCeiling - knee;
        for (float& s : pcm) {
            float x = s * gain, m = std::fabs(x);
            if (m > knee) x = std::copysign(knee + room * std::tanh((m - knee) / room), x);
            s = x;
        }
    }
}

bool encodeVorbis(const std::vector<float>& pcm, uint32_t serial, float quality, std::vector<uint8_t>& file,
                  std::string& error) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        error = "vorbis encoder refuses mono 22050 Hz";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "assetgen");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

    auto writePage = [&](const ogg_page& og) {
        file.insert(file.end(), og.header, og.header + og.header_len);
        file.insert(file.end(), og.body, og.body + og.body_len);
    };
    ogg_packet hdr, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &comm, &code);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) writePage(og);

    auto drain = [&]() {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
    };
    constexpr size_t kChunk = 4096;
    for (size_t at0 = 0; at0 < pcm.size(); at0 += kChunk) {
        size_t n = std::min(kChunk, pcm.size() - at0);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::copy_n(pcm.data() + at0, n, buf[0]);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage(og);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

// The loudest sample a player's decoder will give back from `file`; the lossy
// coding can add a dB or two to the peaks it was given.
float decodedPeak(const std::vector<uint8_t>& file) {
    struct Reader {
        const std::vector<uint8_t>* bytes;
        size_t pos;
    } reader{&file, 0};
    ov_callbacks io{};
    io.read_func = [](void* out, size_t size, size_t count, void* src) -> size_t {
        Reader& r = *static_cast<Reader*>(src);
        size_t n = std::min(size * count, r.bytes->size() - r.pos);
        std::copy_n(r.bytes->data() + r.pos, n, static_cast<uint8_t*>(out));
        r.pos += n;
        return size ? n / size : 0;
    };
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, io) != 0) return 0.0f;
    float peak = 0;
    int section = 0;
    float** buf = nullptr;
    for (long n; (n = ov_read_float(&vf, &buf, 4096, &section)) > 0;)
        for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(buf[0][i]));
    ov_clear(&vf);
    return peak;
}

struct KindName {
    SoundKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {
    {SoundKind::Music, "music"},     {SoundKind::Jingle, "jingle"},   {SoundKind::Click, "click"},
    {SoundKind::Tick, "tick"},       {SoundKind::Whoosh, "whoosh"},   {SoundKind::Accent, "accent"},
    {SoundKind::Riser, "riser"},     {SoundKind::Chime, "chime"},     {SoundKind::Coins, "coins"},
    {SoundKind::Wood, "wood"},       {SoundKind::Sparkle, "sparkle"}, {SoundKind::Fanfare, "fanfare"},
    {SoundKind::Tap, "tap"},         {SoundKind::Boom, "boom"},       {SoundKind::Gong, "gong"},
    {SoundKind::Bubble, "bubble"},
};

}  // namespace

bool soundKindByName(const std::string& word, SoundKind& kind) {
    for (const KindName& k : kKindNames)
        if (word == k.name) {
            kind = k.kind;
            return true;
        }
    return false;
}

std::string soundKindNames() {
    std::string s;
    for (const KindName& k : kKindNames) s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
}

int musicPieceCount() { return static_cast<int>(sizeof(kPieces) / sizeof(kPieces[0])); }

std::vector<float> renderSound(const SoundSpec& sound) {
    std::vector<float> pcm;
    if (sound.kind == SoundKind::Music) {
        if (sound.variant < 0 || sound.variant >= musicPieceCount()) return pcm;
        pcm = composePiece(kPieces[sound.variant]);
    } else if (sound.kind == SoundKind::Jingle) {
        pcm = composeJingle();
        const size_t fade = static_cast<size_t>(0.4 * kRate);
        for (size_t i = 0; i < fade; ++i) pcm[pcm.size() - 1 - i] *= static_cast<float>(i) / fade;
    } else {
        pcm = effect(sound.kind, sound.variant);
        const size_t fade = std::min(pcm.size() / 4, static_cast<size_t>(kRate / 100));
        for (size_t i = 0; i < fade; ++i) pcm[pcm.size() - 1 - i] *= static_cast<float>(i) / fade;
    }
    level(pcm);
    return pcm;
}

double soundCost(const SoundSpec& sound) {
    // Vorbis analysis dominates, about a million units a second of audio, so
    // the long pieces start first and run side by side.
    if (sound.kind == SoundKind::Music) return 70.0e6;
    return sound.kind == SoundKind::Jingle ? 6.5e6 : 0.8e6;
}

bool buildSound(const Output& out, const SoundSpec& sound, std::string& error) {
    std::vector<float> pcm = renderSound(sound);
    if (pcm.empty()) {
        error = "no such piece: music " + std::to_string(sound.variant) + " (0.." +
                std::to_string(musicPieceCount() - 1) + ")";
        return false;
    }
    // An unstable filter would leave silence where the encoder met them.
    if (std::any_of(pcm.begin(), pcm.end(), [](float x) { return !std::isfinite(x); })) {
        error = "the synthesis went out of range (samples that are not numbers)";
        return false;
    }
    uint32_t serial = 2166136261u;  // from the name, so the bytes do not change between runs
    for (unsigned char c : sound.path) serial = (serial ^ c) * 16777619u;
    std::vector<uint8_t> file;
    const bool long_clip = sound.kind == SoundKind::Music || sound.kind == SoundKind::Jingle;
    const float quality = long_clip ? kMusicQuality : kEffectQuality;
    if (!encodeVorbis(pcm, serial, quality, file, error)) return false;
    // Bright plucks and noise come back hotter than they went in: when the
    // decoded peak nears full scale, turn the clip down by the excess once.
    const float peak = decodedPeak(file);
    if (peak > kDecodedCeiling) {
        for (float& s : pcm) s *= kDecodedCeiling * 0.97f / peak;
        file.clear();
        if (!encodeVorbis(pcm, serial, quality, file, error)) return false;
    }
    return writeFile(out, sound.path, file, error);
}

}  // namespace assetgen
