// Small readers for the game's JSON reports in tests. The scene dump puts
// one node a line, so a node's line can be picked out by its name.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Number after "key": in `json` (first occurrence); nullopt when absent.
std::optional<double> jsonNumber(const std::string& json, const std::string& key);
// String after "key": (first occurrence, escapes kept as written).
std::optional<std::string> jsonString(const std::string& json, const std::string& key);
std::optional<bool> jsonBool(const std::string& json, const std::string& key);
// The node lines of a scene dump.
std::vector<std::string> dumpNodeLines(const std::string& dump);
// The first node line whose name is `name` (and, if given, whose parent path is `parent`).
std::optional<std::string> dumpNode(const std::string& dump, const std::string& name,
                                    const std::optional<std::string>& parent = std::nullopt);
std::string readWholeFile(const std::string& path);
