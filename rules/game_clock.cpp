/*
 * Gives the game its day, year and time, either from the system's local clock or from a fixed date
 * set for the run. The setters and readers share one Clock; while its fixed flag is set, day and
 * year stand still and the time advances with the director's frame count.
 */
#include "rules/game_clock.h"

#include <ctime>

#include "engine/director.h"

namespace {

struct Clock {
    bool fixed = false;
    int fixed_day = 0;
    int fixed_year = 0;
    int fixed_month = 0;
    int fixed_mday = 0;
};

Clock& gameClock() {
    static Clock c;
    return c;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1 to 12, since it indexes the table.
int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && isLeapYear(y)) return 29;
    return kDays[m - 1];
}

bool isValidDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12) return false;
    return d >= 1 && d <= daysInMonth(y, m);
}

// Does not check the length; the caller makes sure the range lies inside the text.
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

// Counts from 0, like tm_yday: 1 March 2024 gives 0 + 31 + 29 = 60, and 59 in 2023. An invalid
// date gives -1.
int dayOfYear(int y, int m, int d) {
    if (!isValidDate(y, m, d)) return -1;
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

int64_t gameUnixTime() {
    const Clock& c = gameClock();
    if (!c.fixed) return static_cast<int64_t>(std::time(nullptr));
    // Starts at local noon of the fixed date; tm_isdst of -1 lets mktime work out whether summer
    // time applies.
    std::tm noon{};
    noon.tm_year = c.fixed_year - 1900;
    noon.tm_mon = c.fixed_month - 1;
    noon.tm_mday = c.fixed_mday;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t base = std::mktime(&noon);
    // Whole seconds at 60 frames each, so frame 150 adds 2.
    const auto seconds = static_cast<int64_t>(eng::Director::instance().getTotalFrames() / 60);
    return static_cast<int64_t>(base) + seconds;
}

bool setFixedDate(int y, int m, int d) {
    const int day = dayOfYear(y, m, d);
    // A refused date leaves the earlier setting as it was.
    if (day < 0) return false;
    gameClock().fixed = true;
    gameClock().fixed_day = day;
    gameClock().fixed_year = y;
    gameClock().fixed_month = m;
    gameClock().fixed_mday = d;
    return true;
}

void clearFixedDate() { gameClock() = Clock{}; }

bool hasFixedDate() { return gameClock().fixed; }

bool parseIsoDate(const std::string& text, int& y, int& m, int& d) {
    // The length is checked first, which keeps the fixed positions read here and below inside the
    // text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int yy = 0, mm = 0, dd = 0;
    if (!readDigits(text, 0, 4, yy) || !readDigits(text, 5, 2, mm) || !readDigits(text, 8, 2, dd)) return false;
    // Catches well-formed text for a day that does not exist, such as 2024-02-30; the outputs are
    // written after this, so a refusal leaves them untouched.
    if (!isValidDate(yy, mm, dd)) return false;
    y = yy;
    m = mm;
    d = dd;
    return true;
}
