/*
 * Turns a text script into a list of input events ordered by frame. readInputScriptFile checks the
 * path and its size, loads the text under the same cap and passes it to parseInputScript, which
 * splits it into lines, cuts comments and builds one event from each remaining line. The two
 * number helpers accept a word only when it is a number from end to end. Parsing stops at the
 * first bad line, and its message carries the line number and the start of the line. Node paths,
 * file names and key names stay as text in the event, to be resolved by whoever plays it.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "engine/keys.h"

namespace {

// The whole word must be consumed: "12" gives 12, while "12x" fails because end stops at the x. A
// value outside the range of long sets errno and fails too. v is written on success only.
bool parseLong(const std::string& s, long& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long r = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    v = r;
    return true;
}

// Same contract as parseLong. The isfinite test is needed because strtof also accepts the words
// "inf" and "nan", which are no use as coordinates.
bool parseFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float r = std::strtof(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(r)) return false;
    v = r;
    return true;
}

constexpr size_t kEchoChars = 80;  // of a line quoted in a message

std::string lineStart(const std::string& line) {
    return line.size() <= kEchoChars ? line : line.substr(0, kEchoChars) + "...";
}

}  // namespace

// out is emptied first. After a failure it still holds the events of the lines before the bad one,
// unsorted, so use it only when the result is true.
bool parseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        // Drops the carriage return of a file with CRLF line ends, before the length check so that
        // it does not count against the limit.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxScriptLine) {
            error = "script line " + std::to_string(line_no) + ": longer than " + std::to_string(kMaxScriptLine) +
                    " characters: \"" + lineStart(line) + "\"";
            return false;
        }
        // The comment is cut wherever the '#' stands, even inside a word, so a node path or file
        // name cannot contain one.
        const size_t hash = line.find('#');
        const std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        std::istringstream words(body);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;

        // Returns false so that a check can report and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(line_no) + ": " + why + ": \"" + lineStart(line) + "\"";
            return false;
        };
        ScriptEvent e;
        e.line = line_no;
        if (!parseLong(w[0], e.frame) || e.frame < 1) return fail("frame must be a whole number from 1");
        if (w.size() < 2) return fail("missing event");
        const std::string& verb = w[1];
        if (verb == "tap") {
            // The word count is tested first, so w[2] and w[3] exist when they are read: "5 tap
            // 100 200" splits into four words.
            if (w.size() != 4 || !parseFloat(w[2], e.x) || !parseFloat(w[3], e.y)) return fail("tap needs X Y");
            e.kind = ScriptEvent::Tap;
        } else if (verb == "press") {
            if (w.size() != 3) return fail("press needs one node path");
            e.kind = ScriptEvent::Press;
            e.text = w[2];
        } else if (verb == "key") {
            eng::Key k = eng::Key::None;
            uint8_t mods = 0;
            // The chord is parsed here just to reject a bad name with its line number; k and mods
            // are dropped and the event keeps the text.
            if (w.size() != 3 || !eng::parseKeyChord(w[2].c_str(), k, mods))
                return fail("key needs one of space, a, b, backspace, 9, 0, h, escape, q, up, down, left, right, "
                            "enter (after shift+ for a shifted key)");
            e.kind = ScriptEvent::Key;
            e.text = w[2];
        } else if (verb == "wheel") {
            // Whole notches, as a wheel turns; a big number is a long spin, not a fault.
            long notches = 0;
            // The range is checked on the long, before the cast, so that the float in x holds the
            // notch count exactly.
            if (w.size() != 3 || !parseLong(w[2], notches) || notches == 0 || notches < -1000 || notches > 1000)
                return fail("wheel needs a whole number of notches from -1000 to 1000, not 0");
            e.kind = ScriptEvent::Wheel;
            e.x = static_cast<float>(notches);
        } else if (verb == "background" || verb == "foreground") {
            if (w.size() != 2) return fail(verb + " takes no arguments");
            e.kind = verb == "background" ? ScriptEvent::Background : ScriptEvent::Foreground;
        } else if (verb == "dump") {
            if (w.size() != 3) return fail("dump needs one file name");
            e.kind = ScriptEvent::Dump;
            e.text = w[2];
        } else {
            // The line is quoted cut short already; a long word must not undo that.
            constexpr size_t kVerbChars = 24;
            const std::string shown = verb.size() <= kVerbChars ? verb : verb.substr(0, kVerbChars) + "...";
            return fail("unknown event \"" + shown + "\"");
        }
        out.push_back(std::move(e));
    }
    // Stability keeps events of one frame in script order: lines for frames 5, 3, 5 come out as 3,
    // then the two of frame 5 as they were written.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool readInputScriptFile(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    // Tested before the file is opened, since opening a named pipe could block and a device could
    // deliver data without end.
    if (!S_ISREG(st.st_mode)) {
        error = "script " + path + " is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
        error = "script " + path + " is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    // Read no more than the cap, even if the file grows meanwhile.
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char chunk[1 << 16];
    // The last, partial chunk sets the stream's fail state but still has a gcount above 0, so it
    // is appended; the next read then gets 0 bytes and ends the loop. text can pass the cap by at
    // most one chunk, which the check below turns into an error.
    while (text.size() <= kMaxScriptBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (text.size() > kMaxScriptBytes) {
        error = "script " + path + " is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
        return false;
    }
    return parseInputScript(text, out, error);
}
