// Key dispatch (step 1 of the frame).
#include "engine/keys.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_internal.h"
#include "engine/log.h"
#include "engine/node.h"

namespace eng {
namespace {

// One of the two handlers is set, never both, and each dispatcher skips listeners of the other
// kind. They are held by shared pointer so that a dispatch walking its copy of the list still sees
// owner turn null when one is dropped.
struct KeyListener {
    Node* owner;  // null once dropped
    std::function<bool(Key, uint8_t)> on_key;  // true: the key was taken
    std::function<void(float, Vec2)> on_wheel;  // set instead for a wheel listener
};

// Never destroyed, so nodes that go away late in program exit can still drop their listeners.
std::vector<std::shared_ptr<KeyListener>>& listeners() {
    static auto* l = new std::vector<std::shared_ptr<KeyListener>>;
    return *l;
}

struct KeyNameRow {
    Key key;
    const char* name;
};
constexpr KeyNameRow kKeyNames[] = {
    {Key::Space, "space"},
    {Key::A, "a"},
    {Key::B, "b"},
    {Key::Backspace, "backspace"},
    {Key::Nine, "9"},
    {Key::Zero, "0"},
    {Key::H, "h"},
    {Key::Escape, "escape"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::Q, "q"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Enter, "enter"},
};

constexpr const char* kShiftPrefix = "shift+";

void addListener(Node* owner, std::function<bool(Key, uint8_t)> on_key) {
    if (!owner || !on_key) {
        log("key listener without an owner node or a handler ignored");
        return;
    }
    listeners().push_back(std::make_shared<KeyListener>(KeyListener{owner, std::move(on_key), nullptr}));
}

}  // namespace

void addKeyListener(Node* owner, std::function<void(Key, uint8_t)> on_key) {
    // Handed on as null to be logged and refused: a lambda wrapped around an empty function would
    // itself count as set, then throw when a key came.
    if (!on_key) {
        addListener(owner, nullptr);
        return;
    }
    addListener(owner, [on_key = std::move(on_key)](Key k, uint8_t mods) {
        on_key(k, mods);
        // This kind of handler only listens, so the key is reported as not taken.
        return false;
    });
}

void addKeyListener(Node* owner, std::function<void(Key)> on_key) {
    if (!on_key) {
        addListener(owner, nullptr);
        return;
    }
    addListener(owner, [on_key = std::move(on_key)](Key k, uint8_t) {
        on_key(k);
        return false;
    });
}

void addKeyTaker(Node* owner, std::function<bool(Key)> on_key) {
    if (!on_key) {
        addListener(owner, nullptr);
        return;
    }
    addListener(owner, [on_key = std::move(on_key)](Key k, uint8_t) { return on_key(k); });
}

void addWheelListener(Node* owner, std::function<void(float, Vec2)> on_wheel) {
    if (!owner || !on_wheel) {
        log("wheel listener without an owner node or a handler ignored");
        return;
    }
    // Wheel listeners share the list with key listeners, so one removal by owner covers both.
    listeners().push_back(std::make_shared<KeyListener>(KeyListener{owner, nullptr, std::move(on_wheel)}));
}

void removeKeyListeners(Node* owner) {
    auto& ls = listeners();
    if (ls.empty()) return;
    for (auto& l : ls) {
        if (l->owner == owner) l->owner = nullptr;  // a handler running now sees it gone
    }
    // Dispatches walk copies, so erasing here does not upset a loop in progress.
    ls.erase(std::remove_if(ls.begin(), ls.end(), [](const std::shared_ptr<KeyListener>& l) { return !l->owner; }),
             ls.end());
}

Key keyFromName(const char* name) {
    if (!name) return Key::None;
    for (const KeyNameRow& row : kKeyNames) {
        // The match is exact, case included: "Space" gives Key::None.
        if (std::strcmp(row.name, name) == 0) return row.key;
    }
    return Key::None;
}

const char* keyName(Key key) {
    for (const KeyNameRow& row : kKeyNames) {
        if (row.key == key) return row.name;
    }
    return "none";
}

// For "shift+a" the prefix is skipped and "a" looked up, giving Key::A with kModShift. The prefix
// is removed once, so "shift+shift+a" leaves "shift+a", which is no key name, and fails. Both
// outputs are written on failure too, with the modifiers cleared again.
bool parseKeyChord(const char* text, Key& key, uint8_t& mods) {
    key = Key::None;
    mods = kModNone;
    if (!text) return false;
    const size_t prefix = std::strlen(kShiftPrefix);
    if (std::strncmp(text, kShiftPrefix, prefix) == 0) {
        mods |= kModShift;
        text += prefix;
    }
    key = keyFromName(text);
    if (key == Key::None) mods = kModNone;
    return key != Key::None;
}

namespace detail {

bool dispatchKey(Key key, uint8_t mods) {
    if (key == Key::None) return false;
    bool taken = false;
    // A copy: a handler may add or drop listeners (a screen closing on the key).
    const std::vector<std::shared_ptr<KeyListener>> now = listeners();
    for (const auto& l : now) {
        // Tested afresh for each listener, as an earlier handler may have removed or paused this
        // owner during the same dispatch. The null test must come before the calls on owner. A
        // listener added by a handler is not in the copy and first hears the next key.
        if (!l->on_key || !l->owner || !l->owner->isRunning() || l->owner->isPausedInTree()) continue;
        if (l->on_key(key, mods)) taken = true;
    }
    return taken;
}

void dispatchWheel(float notches, Vec2 at) {
    if (!(notches > 0.0f || notches < 0.0f)) return;  // nothing turned, or not a number
    const std::vector<std::shared_ptr<KeyListener>> now = listeners();
    for (const auto& l : now) {
        if (!l->on_wheel || !l->owner || !l->owner->isRunning() || l->owner->isPausedInTree()) continue;
        l->on_wheel(notches, at);
    }
}

void resetKeys() {
    // Owners are cleared first so that a dispatch still walking its copy calls no more handlers;
    // emptying the list alone would not reach that copy.
    for (auto& l : listeners()) l->owner = nullptr;
    listeners().clear();
}

}  // namespace detail
}  // namespace eng
