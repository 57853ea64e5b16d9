// The player-like record the kill test saves and checks: every key's value
// follows from one record number n, so a file holding keys of two different
// saves is caught.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/store.h"

namespace store_saver {

constexpr int64_t kSplit = 1000000000;  // 64-bit amounts go to two keys, / and % this

inline std::string userName(int64_t n) {
    return "Kanzashi '" + std::to_string(n) + "' \xe3\x81\x8b";  // quote and a kana, as a name may have
}

// Every integer key is a different one-to-one function of n (the 64-bit
// amounts step by more than the split, so both halves change); the two
// booleans can only follow n's parity and n mod 3.
struct Record {
    int64_t jackpot, experience, coins;
    explicit Record(int64_t n)
        : jackpot(5088825 + n * 1000000007LL), experience(n * 1000000013LL), coins(2500000 + n * 1234567891LL) {}
};

inline void save(eng::KeyValueStore& s, int64_t n) {
    const Record r(n);
    s.setBool("entry", n % 2 == 1);
    s.setInt("Login_Day", n + 17);
    s.setInt("Jackpot1", r.jackpot / kSplit);
    s.setInt("Jackpot2", r.jackpot % kSplit);
    s.setString("UserName", userName(n));
    s.setInt("Experience1", r.experience / kSplit);
    s.setInt("Experience2", r.experience % kSplit);
    s.setInt("SpinCounter", n);
    s.setInt("Coin1", r.coins / kSplit);
    s.setInt("Coin2", r.coins % kSplit);
    s.setInt("FreeGame", n * 2);
    s.setInt("BonusGame", n * 3);
    s.setInt("HightGame", n * 5);
    s.setInt("LongPic", n * 11);
    s.setInt("ChargeMoney", n * 13);
    s.setBool("SoundEnable", n % 3 != 0);
}

// Keys that disagree with record number SpinCounter; empty when the record is whole.
inline std::vector<std::string> mismatches(eng::KeyValueStore& s) {
    const int64_t n = s.getInt("SpinCounter", -1);
    const Record r(n);
    std::vector<std::string> bad;
    const auto expectInt = [&](const char* key, int64_t want) {
        if (s.getInt(key, -1) != want) bad.push_back(key);
    };
    const auto expectBool = [&](const char* key, bool want) {
        if (s.getInt(key, -1) != (want ? 1 : 0)) bad.push_back(key);
    };
    expectBool("entry", n % 2 == 1);
    expectInt("Login_Day", n + 17);
    expectInt("Jackpot1", r.jackpot / kSplit);
    expectInt("Jackpot2", r.jackpot % kSplit);
    if (s.getString("UserName", "<missing>") != userName(n)) bad.push_back("UserName");
    expectInt("Experience1", r.experience / kSplit);
    expectInt("Experience2", r.experience % kSplit);
    expectInt("Coin1", r.coins / kSplit);
    expectInt("Coin2", r.coins % kSplit);
    expectInt("FreeGame", n * 2);
    expectInt("BonusGame", n * 3);
    expectInt("HightGame", n * 5);
    expectInt("LongPic", n * 11);
    expectInt("ChargeMoney", n * 13);
    expectBool("SoundEnable", n % 3 != 0);
    return bad;
}

}  // namespace store_saver
