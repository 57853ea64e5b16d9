// Scripted input (--script FILE): parseInputScript on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "fuzz_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    std::string error;
    // Events are judged only after success; on failure the message is the one output examined.
    if (!parseInputScript(text, events, error)) {
        // The input can be far longer than 400 bytes, so a message that quoted a long line whole
        // would stop the run here.
        fuzz::require(error.size() <= 400, "an error message longer than the line it quotes allows");
        fuzz::rejected(error);
        return 0;
    }
    // Starting at 0 lets the first event pass the order test. Equal frames are allowed: 3, 3, 5
    // passes, while 5, 3 stops at the second event.
    long last = 0;
    for (const ScriptEvent& e : events) {
        fuzz::require(e.frame >= 1 && e.frame >= last, "events out of frame order or before frame 1");
        fuzz::require(e.line >= 1, "an event without its line");
        // Only NaN differs from itself, so x == x is the test for a real number.
        fuzz::require(e.kind != ScriptEvent::Tap || (e.x == e.x && e.y == e.y), "a tap at a point that is no number");
        fuzz::require((e.kind != ScriptEvent::Press && e.kind != ScriptEvent::Dump && e.kind != ScriptEvent::Key) ||
                          !e.text.empty(),
                      "a press, dump or key without its word");
        fuzz::require(e.kind != ScriptEvent::Wheel || (e.x >= -1000.0f && e.x <= 1000.0f && e.x != 0.0f),
                      "a wheel turn of no notch, or beyond the limit");
        last = e.frame;
    }
    fuzz::accepted();
    return 0;
}
