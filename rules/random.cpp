#include "rules/random.h"

#include <random>

#include "rules/fresh_mt.h"

namespace {

struct RandomSource {
    bool seeded = false;
    bool device_seeded = false;  // the unseeded source has drawn its seed
    std::mt19937 seeded_gen;
    std::mt19937 device_gen;     // unseeded: the device's seed, so a position can be replayed
    uint32_t seed = 0;
    uint64_t words = 0;          // drawn from seeded_gen or device_gen since its seed
    std::mt19937 cosmetic_gen;  // the presentation's stream while seeded
};

// Keeps the cosmetic stream apart from the outcome stream of the same seed.
constexpr uint32_t kCosmeticSeedSalt = 0x9E3779B9u;

RandomSource& source() {
    static RandomSource s;
    return s;
}

std::random_device& systemDevice() {
    static std::random_device device;
    return device;
}

}  // namespace

namespace {

std::mt19937& currentGen(RandomSource& s) {
    if (s.seeded) return s.seeded_gen;
    if (!s.device_seeded) {
        s.device_seeded = true;
        s.seed = static_cast<uint32_t>(systemDevice()());
        s.words = 0;
        s.device_gen.seed(s.seed);
    }
    return s.device_gen;
}

}  // namespace

uint32_t randomSourceWord() {
    RandomSource& s = source();
    std::mt19937& gen = currentGen(s);
    ++s.words;
    return static_cast<uint32_t>(gen());
}

RandomPosition randomPosition() {
    RandomSource& s = source();
    currentGen(s);
    return {s.seed, s.words};
}

RandomReplay::RandomReplay(RandomPosition at) : gen_(at.seed), at_(at) { gen_.discard(at.words); }

uint32_t RandomReplay::word() {
    ++at_.words;
    return static_cast<uint32_t>(gen_());
}

void continueRandomFrom(RandomPosition at) {
    RandomSource& s = source();
    std::mt19937& gen = s.seeded ? s.seeded_gen : s.device_gen;
    if (!s.seeded) s.device_seeded = true;
    gen.seed(at.seed);
    gen.discard(at.words);
    s.seed = at.seed;
    s.words = at.words;
}

uint8_t randomByte() { return static_cast<uint8_t>(randomSourceWord() & 0xFFu); }

void setRandomSeed(uint32_t seed) {
    RandomSource& s = source();
    s.seeded = true;
    s.seeded_gen.seed(seed);
    s.seed = seed;
    s.words = 0;
    s.cosmetic_gen.seed(seed ^ kCosmeticSeedSalt);
}

uint32_t getCosmeticRamdam(uint32_t min, uint32_t max) {
    RandomSource& s = source();
    const uint32_t word = s.seeded ? static_cast<uint32_t>(s.cosmetic_gen()) : static_cast<uint32_t>(systemDevice()());
    return ramdamFromWord(word, min, max);
}

void useSystemRandom() {
    RandomSource& s = source();
    s.seeded = false;
    s.device_seeded = false;  // a new seed from the device at the next word
}

bool isRandomSeeded() { return source().seeded; }

uint32_t getRamdam(uint32_t min, uint32_t max) { return ramdamFromWord(randomSourceWord(), min, max); }

uint32_t ramdamFromWord(uint32_t word, uint32_t min, uint32_t max) {
    // A fresh generator per call: draws are independent of each other and
    // only the source decides whether a run can be replayed. FreshMt19937
    // gives std::mt19937's words without filling its whole state.
    FreshMt19937 gen(word);
    const uint32_t range = max - min + 1u;
    if (range == 0) return static_cast<uint32_t>(gen());  // the whole 32-bit range
    const uint32_t scale = 0xFFFFFFFFu / range;
    const uint32_t limit = range * scale;
    uint32_t draw;
    do {
        draw = static_cast<uint32_t>(gen());
    } while (draw >= limit);
    return min + draw / scale;
}
