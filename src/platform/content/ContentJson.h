#pragma once
// Inside the content loader: reading JSON files, and the text of its errors,
// "FILE: JSON-POINTER: expected WHAT".
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace sk::content {

using nlohmann::json;

// One parsed file, kept alive while anything built from it may still be built again.
struct Doc {
    std::string file; // as shown in messages
    json root;
};
using DocPtr = std::shared_ptr<const Doc>;

// Parses `text`; null with the error (pointer, line and column) when it is not valid JSON.
DocPtr parseText(const std::string& text, const std::string& label, std::string& error);
// Reads and parses a file of at most 64 MB.
DocPtr readFile(const std::filesystem::path& path, std::string& error);

// Records the first error only; always returns false.
bool failAt(std::string& error, const Doc& doc, const std::string& pointer, const std::string& expected);

// A key as one segment of a JSON pointer ("~" and "/" escaped).
std::string escapePointer(const std::string& s);
// A path as messages show it: relative to the working folder when it lies inside it.
std::string displayPath(const std::filesystem::path& p);
// Names of templates and data assets are plain file names: no folders, no "..".
bool safeName(const std::string& n);

} // namespace sk::content
