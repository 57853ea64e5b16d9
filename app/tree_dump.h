// Scene dump: the whole node tree below the running scene as JSON, for
// tests, replays and bug reports. The format is described in the README
// ("Scene dump format") and kept stable.
#pragma once

#include <string>

namespace eng {
class Node;
}

// JSON object {"frame": F, "nodes": [...]} for the tree below `scene`.
std::string dumpSceneTree(const eng::Node* scene, unsigned long frame);
// Writes it to `path`; false (and logged) when the file cannot be written.
bool writeSceneTree(const std::string& path, const eng::Node* scene, unsigned long frame);
