// What a fuzz target tells about the inputs it was fed.
//
// Each target calls accepted() or rejected(reason) once per input. A
// rejection without a reason is a fault of the reader (bad input must always
// be explained in the log), so it stops the run like a crash. At exit the
// tally goes to standard error: how many were taken, how many refused and the
// reasons most often given (digits folded, so "line 12" and "line 7" count
// as one reason). scripts/fuzz keeps that in the target's log.
#pragma once

#include <string>

namespace fuzz {

void accepted();
void rejected(const std::string& reason);

// Stops the run with `what` when `ok` is false: a property of the reader's
// result that must hold for every input (a value outside its range).
void require(bool ok, const char* what);

}  // namespace fuzz
