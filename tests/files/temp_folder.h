// A fresh folder under the system's temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace gw::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-files-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `text` (a value file) with the value of `key` replaced: the first line "key=..." that starts a line.
// Unchanged when no line holds the key.
inline std::string withIniValue(std::string text, const std::string& key, const std::string& value) {
    const std::string head = "\n" + key + "=";
    std::string::size_type at = text.rfind(key + "=", 0) == 0 ? 0 : text.find(head);
    if (at == std::string::npos) return text;
    if (text[at] == '\n') ++at;
    const auto start = at + key.size() + 1;
    const auto end = text.find_first_of("\r\n", start);
    return text.replace(start, (end == std::string::npos ? text.size() : end) - start, value);
}

}  // namespace gw::test
