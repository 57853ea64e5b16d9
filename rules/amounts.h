// Amounts and counters that stop at their type's limit instead of wrapping.
//
// A record can hold any value its keys allow (a long life of play, a
// hand-edited or damaged store), so every persisted amount and counter grows
// through these: coins at INT64_MAX stay there when a credit comes, a spin
// counter at INT_MAX stays at INT_MAX. Nothing the game shows or saves ever
// turns negative by overflowing.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

// a + b, held at the type's limits.
template <class T>
constexpr T satAdd(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T out{};
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// a * b, held at the type's limits.
template <class T>
constexpr T satMul(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T out{};
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// v += amount, held at the limits (amount may be any integer type).
template <class T, class U>
constexpr void addTo(T& v, U amount) {
    static_assert(std::is_integral_v<T> && std::is_integral_v<U>);
    T a{};
    if (__builtin_add_overflow(v, amount, &a)) {
        v = amount > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    } else {
        v = a;
    }
}

// One more, never past the top.
template <class T>
constexpr void countUp(T& v) {
    addTo(v, 1);
}
