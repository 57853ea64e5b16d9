// One sound job: a short synthesized clip, encoded as mono 22050 Hz OGG
// Vorbis at low quality. The variant number moves pitch, tempo and length so
// every file of a list sounds different.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

// Synthesizes a clip from kind and variant and writes it as an Ogg Vorbis file. buildSound gets
// samples from music or effect, lets finish fade and level them, then has encodeVorbis turn them
// into bytes for writeFile. finish must run before encoding, because the generators add voices
// without watching the peak. Noise and stream serial derive from the variant and the path, not
// from a clock or a global random source.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318531f;
constexpr float kQuality = -0.1f;  // the lowest Vorbis offers; placeholders need no more

// Twelve semitones double the frequency: semis(220, 12) is 440.
float semis(float base, float s) { return base * std::pow(2.0f, s / 12.0f); }

// Sine with two soft overtones: reads as an instrument rather than a test tone.
float voice(float phase) { return std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase); }

void addNote(std::vector<float>& pcm, float start_s, float len_s, float freq, float gain, float decay) {
    size_t s0 = static_cast<size_t>(start_s * kRate);
    size_t n = static_cast<size_t>(len_s * kRate);
    // A note that runs past the end of the clip is cut off, not wrapped.
    for (size_t i = 0; i < n && s0 + i < pcm.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // Rises over 5 ms to avoid a click, then decays exponentially.
        float env = std::min(1.0f, t * 200.0f) * std::exp(-t * decay);
        // Adds to what is there, so overlapping notes mix.
        pcm[s0 + i] += gain * env * voice(kTwoPi * freq * t);
    }
}

// Four chords (I V vi IV), each struck twice over a held bass note; the tail
// fades to silence so the clip loops without a click.
std::vector<float> music(int v) {
    // 5 and 12 share no factor, so twelve variants in a row get twelve different roots, from 5
    // semitones below 220 Hz to 6 above. Variant 1 gives exactly 220.
    const float root = semis(220.0f, static_cast<float>((v * 5) % 12) - 5.0f);
    const float chord_s = 0.8f + 0.1f * static_cast<float>(v % 3);
    static constexpr int kChords[4][3] = {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}};
    std::vector<float> pcm(static_cast<size_t>(4 * chord_s * kRate), 0.0f);
    for (int c = 0; c < 4; ++c) {
        float at = c * chord_s;
        // The bass plays the chord's lowest note an octave down.
        addNote(pcm, at, chord_s, semis(root / 2, static_cast<float>(kChords[c][0])), 0.35f, 1.5f);
        for (int hit = 0; hit < 2; ++hit)
            for (int k = 0; k < 3; ++k)
                addNote(pcm, at + hit * chord_s / 2, chord_s / 2, semis(root, static_cast<float>(kChords[c][k])), 0.2f,
                        4.0f);
    }
    return pcm;
}

// A linear congruential step modulo 2^32; the unsigned overflow is intended. The state belongs to
// the caller, which keeps clips independent of each other.
uint32_t noiseStep(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s;
}

std::vector<float> effect(SoundKind kind, int v) {
    float len = 0.1f + 0.05f * static_cast<float>((v * 7) % 11);  // 0.1 .. 0.6 s
    // Between 0 and 18 semitones above 330 Hz; variant 1 gives 5.
    const float f = semis(330.0f, static_cast<float>((v * 5) % 19));
    if (kind == SoundKind::Thump) len = std::min(len, 0.3f);
    std::vector<float> pcm(static_cast<size_t>(len * kRate), 0.0f);
    uint32_t seed = 0x1234567u + static_cast<uint32_t>(v);
    // Summed up sample by sample, because where the frequency changes within a clip, frequency
    // times t would make the wave jump. The chime has fixed frequencies and uses t directly.
    float phase = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        float t = static_cast<float>(i) / kRate, u = t / len;
        float attack = std::min(1.0f, t * 400.0f);
        float out = 0;
        switch (kind) {
            case SoundKind::Blip: {
                float freq = u < 0.5f ? f : f * 1.5f;  // a two-step blip
                phase += kTwoPi * freq / kRate;
                out = 0.6f * voice(phase) * (1 - u);
                break;
            }
            case SoundKind::Chime:  // bell-like partials
                out = 0.5f * std::exp(-t * 6.0f) *
                      (std::sin(kTwoPi * f * t) + 0.5f * std::sin(kTwoPi * f * 2.76f * t) +
                       0.25f * std::sin(kTwoPi * f * 5.4f * t));
                break;
            case SoundKind::Thump: {
                // The pitch drops quickly from 3/4 of f to about 1/4 of it.
                float freq = f / 4 * (1 + 2 * std::exp(-t * 30.0f));
                phase += kTwoPi * freq / kRate;
                // Takes the upper 24 bits, as the low bits of such a generator repeat quickly, and
                // maps them to -1 up to just below 1.
                float noise = static_cast<float>(noiseStep(seed) >> 8) / 8388608.0f - 1.0f;
                out = 0.8f * std::sin(phase) * std::exp(-t * 14.0f) + 0.3f * noise * std::exp(-t * 60.0f);
                break;
            }
            case SoundKind::Sweep: {
                // Odd variants fall from 2f to f/2, even ones rise from f/2 to 2f.
                float freq = (v % 2) ? f * (2.0f - 1.5f * u) : f * (0.5f + 1.5f * u);
                phase += kTwoPi * freq / kRate;
                out = 0.5f * voice(phase) * std::sin(3.1415926f * u);
                break;
            }
            // buildSound sends music to music(), so this case only completes the switch.
            case SoundKind::Music: break;
        }
        pcm[i] = out * attack;
    }
    return pcm;
}

void finish(std::vector<float>& pcm) {
    // At most 1/20 s (1102 samples) and never more than a quarter, so short effects keep their
    // body.
    const size_t fade = std::min(pcm.size() / 4, static_cast<size_t>(kRate / 20));
    // Walks back from the end: i = 0 is the last sample, which becomes exactly 0.
    for (size_t i = 0; i < fade; ++i) pcm[pcm.size() - 1 - i] *= static_cast<float>(i) / fade;
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::fabs(s));
    // Measured after the fade, so the loudest remaining sample lands at 0.7, which leaves headroom
    // for the lossy codec. A silent clip is skipped to avoid dividing by zero.
    if (peak > 0)
        for (float& s : pcm) s *= 0.7f / peak;
}

bool encodeVorbis(const std::vector<float>& pcm, uint32_t serial, std::vector<uint8_t>& file, std::string& error) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, kQuality) != 0) {
        // Only vi exists at this point; the other structures are set up further down and need no
        // cleanup here.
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
    // The mask keeps the serial non-negative as an int.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

    auto writePage = [&](const ogg_page& og) {
        file.insert(file.end(), og.header, og.header + og.header_len);
        file.insert(file.end(), og.body, og.body + og.body_len);
    };
    ogg_packet hdr, comm, code;
    // Vorbis wants its three header packets first. They are flushed right after, so audio data
    // begins on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &hdr, &comm, &code);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) writePage(og);

    auto drain = [&]() {
        ogg_packet op;
        // Takes out the blocks the encoder can form so far; it may need more samples before it
        // yields one, so this has to run after each write.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
    };
    constexpr size_t kChunk = 1024;
    for (size_t at = 0; at < pcm.size(); at += kChunk) {
        size_t n = std::min(kChunk, pcm.size() - at);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::copy_n(pcm.data() + at, n, buf[0]);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Writing zero samples marks the end of the stream. The second drain then fetches the blocks
    // held back until now, and the final flush writes the page that is not yet full.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage(og);

    // Torn down in reverse of the setup, because the block refers to vd and vd refers to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

}  // namespace

double soundCost(const SoundSpec& sound) {
    // Vorbis analysis dominates; roughly a million pixel-units a second of audio.
    return sound.kind == SoundKind::Music ? 4.0e6 : 0.4e6;
}

bool buildSound(const Output& out, const SoundSpec& sound, std::string& error) {
    std::vector<float> pcm = sound.kind == SoundKind::Music ? music(sound.variant) : effect(sound.kind, sound.variant);
    finish(pcm);
    uint32_t serial = 2166136261u;  // from the name, so the bytes do not change between runs
    // Through unsigned char, so bytes above 127 are not sign-extended and the serial is the same
    // on each platform.
    for (unsigned char c : sound.path) serial = (serial ^ c) * 16777619u;
    std::vector<uint8_t> file;
    if (!encodeVorbis(pcm, serial, file, error)) return false;
    return writeFile(out, sound.path, file, error);
}

}  // namespace assetgen
