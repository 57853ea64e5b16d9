/*
 * Answers which day and year it is, from the local calendar or from a pinned date held in one
 * shared Clock. setFixedDate, clearFixedDate and the two today functions all go through that
 * Clock, and both date entry points use the same validity check.
 */
#include "rules/game_clock.h"

#include <ctime>

namespace {

struct Clock {
    bool fixed = false;
    int fixed_day = 0;
    int fixed_year = 0;
};

// A function-local static is built on first use, so the order in which globals are initialised
// does not matter.
Clock& gameClock() {
    static Clock c;
    return c;
}

// 2000 is a leap year, 1900 is not.
bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && isLeapYear(y)) return 29;
    return kDays[m - 1];
}

bool isValidDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12) return false;
    return d >= 1 && d <= daysInMonth(y, m);
}

// The caller must make sure the range lies inside the text. Signs and spaces are refused, and out
// is written only on success.
bool readDigits(const std::string& text, size_t from, size_t count, int& out) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

int dayOfYear(int y, int m, int d) {
    if (!isValidDate(y, m, d)) return -1;
    // 1 March 2024 gives 0 + 31 + 29 = 60; in 2023 it gives 59.
    int day = d - 1;
    for (int month = 1; month < m; ++month) day += daysInMonth(y, month);
    return day;
}

int todayDayOfYear() {
    if (gameClock().fixed) return gameClock().fixed_day;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_yday;
}

int todayYear() {
    if (gameClock().fixed) return gameClock().fixed_year;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_year + 1900;
}

bool setFixedDate(int y, int m, int d) {
    const int day = dayOfYear(y, m, d);
    if (day < 0) return false;
    gameClock().fixed = true;
    gameClock().fixed_day = day;
    gameClock().fixed_year = y;
    return true;
}

void clearFixedDate() { gameClock() = Clock{}; }

bool hasFixedDate() { return gameClock().fixed; }

bool parseIsoDate(const std::string& text, int& y, int& m, int& d) {
    // The length is tested first, which keeps the fixed positions below in range.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int yy = 0, mm = 0, dd = 0;
    if (!readDigits(text, 0, 4, yy) || !readDigits(text, 5, 2, mm) || !readDigits(text, 8, 2, dd)) return false;
    if (!isValidDate(yy, mm, dd)) return false;
    y = yy;
    m = mm;
    d = dd;
    return true;
}
