// `slot --history`: the kept games of a save folder as JSON lines, oldest
// first, one object a game (fields: id, time, machine, bet_step, bet, stops,
// window, lines [{line, symbol, count, pay}], feature, free_games,
// zone_games, bonus_games, jackpot, credited, coins_after, resumed; see
// rules/game_history.h for their meaning). Called by runGameMain instead of
// a game session.
#pragma once

#include <cstdio>
#include <string>

#include "rules/game_history.h"

std::string gameRecordJson(const GameRecord& game);
// Opens the store in `save_dir`, writes every kept game to `out` and closes
// it. 0 when written, 1 when the store cannot be opened or `out` fails.
int printHistory(const std::string& save_dir, std::FILE* out);
