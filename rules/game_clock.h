// The clock behind the new-day check of the lobby gate. Normally the local
// calendar; the --date option (and tests) pin it to a fixed date.
#pragma once

#include <cstdint>
#include <string>

// Day of the year 0..365 of today's local date, or of the fixed date.
int todayDayOfYear();
// Year of the same date (the new-day check tells years apart with it).
int todayYear();

// Unix seconds of now, for the game history's times. With a fixed date:
// noon of that date (local time) plus the frames the game has run at 60 a
// second, so a scripted run stores the same times on every run and machine.
int64_t gameUnixTime();

// Pins the clock to y-m-d. False (and the clock unchanged) when that is not
// a real calendar date.
bool setFixedDate(int y, int m, int d);
void clearFixedDate();  // back to the local calendar (program-start state)
bool hasFixedDate();

// Day of the year 0..365 of a valid date; -1 for an invalid one.
int dayOfYear(int y, int m, int d);

// Reads "YYYY-MM-DD" (exactly that shape, years 0001..9999, real dates only).
// On failure returns false and leaves y, m, d untouched.
bool parseIsoDate(const std::string& text, int& y, int& m, int& d);
