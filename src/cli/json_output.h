// One JSON object on one line, for the --json output of the commands that scripts read: keys in the
// order they are added, strings escaped as JSON requires (the game's texts may hold any character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    JsonObject& add(std::string_view key, std::int64_t value);
    JsonObject& add(std::string_view key, bool value);
    JsonObject& addNull(std::string_view key) { return addRaw(key, "null"); }
    // A number with `decimals` places; one that is not finite is null (JSON has no such number).
    JsonObject& addNumber(std::string_view key, double value, int decimals);
    // `json` is put in as it is: a nested object or array made by the caller.
    JsonObject& addRaw(std::string_view key, std::string_view json);

    std::string text() const { return "{" + members_ + "}"; }

private:
    void key(std::string_view name);
    std::string members_;
};

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);
// The texts as a JSON array of strings.
std::string jsonStrings(const std::vector<std::string>& texts);

}  // namespace gw::cli
