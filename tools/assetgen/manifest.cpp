// Manifest reader: one record a line, '#' starts a comment; the format is
// written out at the top of manifest.txt.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <charconv>
#include <map>
#include <set>
#include <sstream>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

// The size test is strict, so a texture named just ".pvr.ccz" is not an archive while "a.pvr.ccz"
// is. The match is case-sensitive. parse() takes an atlas texture if this holds or if it ends in
// ".png".
bool AtlasSpec::isArchive() const {
    const std::string ext = ".pvr.ccz";
    return texture.size() > ext.size() && texture.compare(texture.size() - ext.size(), ext.size(), ext) == 0;
}

namespace {

// Splits on blanks; a double-quoted run (also after "key=") keeps its blanks.
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // '#' is tested only where a token would begin: "a #b" yields the token a, but "a#b" stays
        // one token.
        if (i >= line.size() || line[i] == '#') break;
        std::string tok;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            // The quotes are dropped and the run joins the token under way, so label="Big Win"
            // becomes label=Big Win. A bare pair of quotes still yields a token, an empty one.
            if (line[i] == '"') {
                size_t end = line.find('"', i + 1);
                if (end == std::string::npos) {
                    why = "unclosed quote";
                    return false;
                }
                tok.append(line, i + 1, end - i - 1);
                i = end + 1;
            } else {
                tok.push_back(line[i++]);
            }
        }
        out.push_back(tok);
    }
    return true;
}

// The whole string must be the number: "12px" stops early and fails, and so do "+5" and a value
// too big for int. v is already written when the range test fails, so a caller must drop it on
// false.
bool parseInt(const std::string& s, int lo, int hi, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= lo && v <= hi;
}

// Exactly six hex digits: "ff8000" reads as 0xff8000 and splits into 255, 128, 0. A "0x" prefix
// stops the parse at the x and fails. c keeps its old value on false.
bool parseRgb(const std::string& s, Rgb& c) {
    if (s.size() != 6) return false;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + 6, v, 16);
    if (ec != std::errc() || p != s.data() + 6) return false;
    c = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

// True only if something stands before the tail, so a caller that cuts the tail off is left with
// at least one character.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Pack paths stay inside the pack: relative, no "..", no empty parts.
bool safePath(const std::string& p) {
    // The trailing slash has to be tested here, because getline reports no empty part after a
    // final '/'.
    if (p.empty() || p.front() == '/' || p.back() == '/') return false;
    std::stringstream ss(p);
    std::string part;
    // "a//b" gives an empty middle part and is refused. Parts are compared whole, so a name such
    // as "..b" passes.
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// key=value options after the positional fields.
bool splitOptions(const std::vector<std::string>& toks, size_t first, std::map<std::string, std::string>& opts,
                  std::string& why) {
    for (size_t i = first; i < toks.size(); ++i) {
        // The first '=' splits, so a value may hold more of them. "label=" gives an empty value,
        // while "=x" has no key and is refused.
        size_t eq = toks[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            why = "expected key=value, got '" + toks[i] + "'";
            return false;
        }
        std::string key = toks[i].substr(0, eq);
        // Tested before storing, since opts[key] below would silently replace the first value.
        if (opts.count(key)) {
            why = "option '" + key + "' given twice";
            return false;
        }
        opts[key] = toks[i].substr(eq + 1);
    }
    return true;
}

// Nothing is taken out of opts; this checks that every key is among the known ones. The map is
// sorted, so the error names the alphabetically first stranger.
bool takeUnknown(const std::map<std::string, std::string>& opts, std::initializer_list<const char*> known,
                 std::string& why) {
    for (const auto& [k, v] : opts) {
        bool ok = false;
        for (const char* n : known) ok = ok || k == n;
        if (!ok) {
            why = "unknown option '" + k + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// The top file has depth 0 and an include is refused at depth 8, so a chain may hold eight
// includes below the top file. This is also what stops a file that includes itself.
constexpr int kMaxIncludeDepth = 8;

// Keeps the trailing slash: "a/b.txt" gives "a/" and "b.txt" gives an empty string. The result can
// be put straight before a file name, and prefix tests on it compare whole folder names, so "m1/"
// does not match "m10/".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// State shared by a manifest and the files it includes.
struct Parser {
    Manifest m;
    std::set<std::string> outputs;  // every file the pack gets, to catch two records writing one file
    std::map<std::string, size_t> atlas_index;             // id -> index in m.atlases
    std::map<std::string, std::set<std::string>> frames_in;  // id -> its frame names
    // May be empty; an include record is then an error instead of a call.
    IncludeReader read_include;
    // The first failure, already prefixed with the file and line it happened in.
    std::string error;

    // Reads one file's text and calls itself for includes, adding to the shared members above.
    // source serves both the messages and the folder that includes are resolved against. After
    // false, m may hold the records read so far.
    bool parse(const std::string& text, const std::string& source, int depth);
};

bool Parser::parse(const std::string& text, const std::string& source, int depth) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    std::string why;
    // An index, not a pointer, because m.atlases grows during parsing and may move its elements.
    // SIZE_MAX means that no atlas is open.
    size_t current = SIZE_MAX;  // the atlas that frame lines go to

    auto fail = [&](const std::string& msg) {
        // The first message wins. When an include fails, the outer parse() calls fail(error) as
        // well, and without this test the message would gain a second file and line.
        if (error.empty()) error = source + ":" + std::to_string(n) + ": " + msg;
        return false;
    };
    // Checks a pack path and reserves it in outputs. It puts the reason in why, not in error, so
    // callers follow it with fail(why).
    auto claim = [&](const std::string& path) {
        if (!safePath(path)) {
            why = "bad pack path '" + path + "' (relative, no '..')";
            return false;
        }
        if (!outputs.insert(path).second) {
            why = "'" + path + "' is written by an earlier record";
            return false;
        }
        return true;
    };

    while (std::getline(in, line)) {
        ++n;
        std::vector<std::string> t;
        if (!tokenize(line, t, why)) return fail(why);
        // Blank lines and lines holding just a comment give no tokens; t[0] below needs at least
        // one.
        if (t.empty()) continue;
        const std::string& kind = t[0];
        std::map<std::string, std::string> opts;

        if (kind == "include") {
            if (t.size() != 2) return fail("include needs: include <file>");
            if (!read_include) return fail("include is not available here");
            if (depth >= kMaxIncludeDepth) return fail("includes nested too deep");
            // Relative to the including file: "common/list.txt" including "x.txt" reads
            // "common/x.txt".
            const std::string path = folderOf(source) + t[1];
            std::string included;
            if (!read_include(path, included)) return fail("cannot read included file " + path);
            // The nested call works on the same Parser, so ids, output paths and frame names clash
            // across files as they would within one, and later lines may reopen an atlas the
            // included file declared.
            if (!parse(included, path, depth + 1)) return fail(error);
            current = SIZE_MAX;  // an included file does not leave its atlas open here
        } else if (kind == "atlas" && t.size() == 2) {
            // Frames of an atlas declared elsewhere (an included file adds its own).
            auto it = atlas_index.find(t[1]);
            if (it == atlas_index.end()) return fail("atlas '" + t[1] + "' is not declared before");
            current = it->second;
        } else if (kind == "atlas") {
            if (t.size() != 4) return fail("atlas needs: atlas <id> <texture> <frame list>  (or atlas <id> to add to it)");
            AtlasSpec a;
            a.id = t[1];
            a.texture = t[2];
            a.frame_list = t[3];
            // The place is kept with the atlas because parseManifest reports an atlas without
            // frames after reading has ended.
            a.line = n;
            a.source = source;
            if (atlas_index.count(a.id)) return fail("atlas '" + a.id + "' declared twice");
            if (!endsWith(a.texture, ".png") && !a.isArchive())
                return fail("atlas texture must end in .png or .pvr.ccz: '" + a.texture + "'");
            // The || stops at the first refused path, so why describes that one.
            if (!claim(a.texture) || !claim(a.frame_list)) return fail(why);
            // The size before push_back is the index the new atlas will get, so both assignments
            // must come before it.
            atlas_index[a.id] = m.atlases.size();
            current = m.atlases.size();
            m.atlases.push_back(a);
        } else if (kind == "frame") {
            if (current == SIZE_MAX) return fail("frame before any atlas");
            AtlasSpec& atlas = m.atlases[current];
            if (t.size() < 4) return fail("frame needs: frame <name> <width> <height> [options]");
            FrameSpec f;
            f.name = t[1];
            f.line = n;
            f.source = source;
            if (!parseInt(t[2], 1, 4096, f.width) || !parseInt(t[3], 1, 4096, f.height))
                return fail("frame size must be 1..4096 pixels");
            if (!splitOptions(t, 4, opts, why)) return fail(why);
            if (opts.count("look")) f.look = opts["look"];
            const LookDef* look = findLook(f.look);
            if (!look) return fail("look must be one of " + lookNames() + ", got '" + f.look + "'");
            for (auto& [key, value] : opts) {
                // These three go into fields of their own. Any other key must be listed by the
                // chosen look, as panel lists color2, pressed and grey. Its value is stored as
                // text, unchecked here.
                if (key == "color" || key == "look" || key == "label") continue;
                if (std::find(look->options.begin(), look->options.end(), key) == look->options.end())
                    return fail("unknown option '" + key + "' for look " + f.look);
                f.params[key] = value;
            }
            if (opts.count("color")) {
                if (!parseRgb(opts["color"], f.color)) return fail("color must be six hex digits RRGGBB");
                f.has_color = true;
            }
            if (opts.count("label")) {
                f.label = opts["label"];
            } else {
                // "spin.png" is labelled "spin". An explicit empty label= takes the branch above
                // and stays empty.
                f.label = endsWith(f.name, ".png") ? f.name.substr(0, f.name.size() - 4) : f.name;
            }
            // Keyed by atlas id, so a repeat is caught even when the atlas was reopened in another
            // file. The same name in two different atlases is judged in parseManifest.
            if (!frames_in[atlas.id].insert(f.name).second)
                return fail("frame '" + f.name + "' twice in atlas '" + atlas.id + "'");
            atlas.frames.push_back(f);
        } else if (kind == "link") {
            if (t.size() != 3) return fail("link needs: link <path> <target>");
            LinkSpec l{t[1], t[2], n};
            // Unlike a pack path, a target may contain "..". It is not claimed; the link's own
            // path is.
            if (l.target.empty() || l.target.front() == '/') return fail("link target must be a relative path");
            if (!claim(l.path)) return fail(why);
            m.links.push_back(l);
        } else if (kind == "font") {
            if (t.size() < 3) return fail("font needs: font <file.fnt> color=RRGGBB [outline=RRGGBB] [size=N]");
            FontSpec f;
            f.path = t[1];
            f.line = n;
            if (!endsWith(f.path, ".fnt")) return fail("font file must end in .fnt");
            if (!splitOptions(t, 2, opts, why) || !takeUnknown(opts, {"color", "outline", "size"}, why))
                return fail(why);
            if (!opts.count("color") || !parseRgb(opts["color"], f.color))
                return fail("font needs color=RRGGBB");
            if (opts.count("outline")) {
                if (!parseRgb(opts["outline"], f.outline)) return fail("outline must be six hex digits RRGGBB");
                f.has_outline = true;
            }
            if (opts.count("size") && !parseInt(opts["size"], 8, 200, f.size)) return fail("size must be 8..200");
            // A font takes two outputs: "fonts/num.fnt" also claims "fonts/num.png", so an atlas
            // texture of that name is refused.
            std::string page = f.path.substr(0, f.path.size() - 4) + ".png";
            if (!claim(f.path) || !claim(page)) return fail(why);
            m.fonts.push_back(f);
        } else if (kind == "copy") {
            // The count is tested first, so t[2] exists when it is compared.
            if (t.size() != 3 || (t[2] != "regular" && t[2] != "bold"))
                return fail("copy needs: copy <path> regular|bold");
            CopySpec c{t[1], t[2] == "bold", n};
            if (!claim(c.path)) return fail(why);
            m.copies.push_back(c);
        } else if (kind == "sound") {
            if (t.size() != 4) return fail("sound needs: sound <file.ogg> <kind> <variant>");
            SoundSpec s;
            s.path = t[1];
            s.line = n;
            if (!endsWith(s.path, ".ogg")) return fail("sound file must end in .ogg");
            const std::string& k = t[2];
            if (!soundKindByName(k, s.kind)) return fail("sound kind must be one of " + soundKindNames());
            // This range holds for every kind. Music has a tighter one, the number of pieces,
            // which renderSound checks when the clip is made.
            if (!parseInt(t[3], 0, 9999, s.variant)) return fail("variant must be 0..9999");
            if (!claim(s.path)) return fail(why);
            m.sounds.push_back(s);
        } else {
            return fail("unknown record '" + kind + "'");
        }
    }
    return true;
}

}  // namespace

// out is assigned only after every check has passed; on false it is untouched and error says why.
bool parseManifest(const std::string& text, const std::string& source, Manifest& out, std::string& error,
                   const IncludeReader& read_include) {
    Parser p;
    p.read_include = read_include;
    if (!p.parse(text, source, 0)) {
        error = p.error;
        return false;
    }
    for (const AtlasSpec& a : p.m.atlases) {
        // This has to wait until all files are read, since a later record may reopen an atlas and
        // give it its first frames.
        if (a.frames.empty()) {
            error = a.source + ":" + std::to_string(a.line) + ": atlas '" + a.id + "' has no frames";
            return false;
        }
    }
    // Atlases registered together must not share a frame name, or the one
    // registered last silently replaces the other's picture. Lists in sibling
    // folders (one machine each) are never registered together; a folder and
    // the folders below it are (the common lists stay while a machine's come).
    auto together = [](const std::string& a, const std::string& b) {
        const std::string fa = folderOf(a), fb = folderOf(b);
        // One folder must be a prefix of the other: "ui/" and "ui/en/" are together, "m1/" and
        // "m2/" are not. A list at the top has an empty folder, which is a prefix of any other.
        return fa.compare(0, fb.size(), fb) == 0 || fb.compare(0, fa.size(), fa) == 0;
    };
    std::string clashes;
    int clash_count = 0;
    for (const AtlasSpec& a : p.m.atlases) {
        for (const FrameSpec& f : a.frames) {
            for (const AtlasSpec& other : p.m.atlases) {
                // Stops at the atlas itself, so each pair is compared once, with the earlier atlas
                // as other. The address test works because both loops walk the same vector.
                if (&other == &a) break;
                if (!together(a.frame_list, other.frame_list)) continue;
                for (const FrameSpec& g : other.frames) {
                    if (g.name != f.name) continue;
                    // The message lists at most 20 clashes, one a line.
                    if (clash_count++ < 20) {
                        clashes += (clashes.empty() ? "" : "\n") + f.source + ":" + std::to_string(f.line) + ": frame '" +
                                   f.name + "' of atlas '" + a.id + "' is also in atlas '" + other.id + "' (" + g.source +
                                   ":" + std::to_string(g.line) + "), which is registered with it";
                    }
                }
            }
        }
    }
    if (!clashes.empty()) {
        error = clashes;
        return false;
    }
    out = std::move(p.m);
    return true;
}

}  // namespace assetgen
