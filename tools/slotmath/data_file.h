// The math tool's one way to read a machine's data file: like the game, only
// a regular file (a link to one is followed) of at most 64 MiB, so a FIFO
// or a link to a device named as a data file cannot hang or swamp a check.
#pragma once

#include <string>

// The whole file into `text`; false, with why in `error`, when it is missing,
// not a regular file, too large or cannot be read.
bool readDataFile(const std::string& path, std::string& text, std::string& error);
