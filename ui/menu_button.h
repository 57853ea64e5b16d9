// Buttons of the menu screens: a one-item menu at a place, named, with its
// item scaled. Every press handler only raises a flag or stores a choice.
#pragma once

#include <functional>
#include <string>

#include "engine/menu.h"

// Normal and pressed atlas frames (the pressed one may equal the normal).
// A null `press` makes a button that only keeps touches from what lies
// below it (the plates of the modal panels).
eng::Menu* entryButton(eng::Node* parent, const std::string& normal, const std::string& pressed,
                       const std::string& name, float x, float y, int z, float scale, std::function<void()> press);
// One picture for both states, the pressed one drawn at 0.95 of its size
// about its centre.
eng::Menu* entryShrinkButton(eng::Node* parent, const std::string& picture, const std::string& name, float x,
                             float y, int z, float scale, std::function<void()> press);
// A black rectangle of w x h with `opacity` as both pictures: the dim
// background of a modal panel.
eng::Menu* entryDimButton(eng::Node* parent, const std::string& name, float x, float y, float w, float h,
                          float opacity, int z, std::function<void()> press);

// Unscaled size in points of an atlas frame; (0, 0) when no atlas holds it.
eng::Size frameSize(const std::string& picture);
