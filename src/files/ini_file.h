// The INI store behind value files and the settings file: one current file held in memory, read and
// written whole. Section and key names compare without letter case. Every line the program does not
// change (other sections, unknown keys, comments, blank lines) is written back exactly where it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"

namespace gw {

class IniFile {
public:
    IniFile() = default;

    // Makes `path` the current file and reads it afresh; a name without an extension gets ".ini" unless
    // the name is to be used as given (the command line). A missing file gives empty content (a later
    // save creates it). A file that exists but cannot be read gives an error and empty content.
    std::optional<FileError> open(const std::filesystem::path& path, bool addIniExtension = true);
    const std::filesystem::path& path() const { return path_; }
    // Whether the current file existed when it was last read or saved.
    bool fileExists() const { return stamp_.exists; }

    // The section that an empty section name stands for.
    const std::string& defaultSection() const { return defaultSection_; }
    void setDefaultSection(std::string section) { defaultSection_ = std::move(section); }

    // Nothing when the section or key is missing. A value in double quotes comes without them.
    std::optional<std::string> read(std::string_view section, std::string_view key);
    // Changes the key where it stands, or appends it to its section (the section to the file).
    void write(std::string_view section, std::string_view key, std::string_view value);
    bool hasSection(std::string_view section);
    bool hasKey(std::string_view section, std::string_view key);
    std::vector<std::string> sectionNames();
    std::vector<std::string> keyNames(std::string_view section);
    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

    // Typed access for settings: the fallback when the key is missing or its value unreadable.
    bool readBool(std::string_view section, std::string_view key, bool fallback);
    void writeBool(std::string_view section, std::string_view key, bool value);
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t fallback);
    void writeInteger(std::string_view section, std::string_view key, std::int64_t value);
    double readFloat(std::string_view section, std::string_view key, double fallback);
    void writeFloat(std::string_view section, std::string_view key, double value);

    // Writes the whole content to the current file (temporary file, then rename). On failure the
    // file on disk is untouched and the memory keeps the unsaved changes.
    std::optional<FileError> save();
    // Unsaved changes since the last read or save.
    bool modified() const { return modified_; }

    // The file's text as save() would write it.
    std::string text() const;

    // Why the content is no INI text that saving into would merge with: binary bytes (a picture, a
    // positions file), or a line that is no section, key, comment or blank line (another kind of text
    // file). Nothing for INI text, and for empty content.
    std::optional<std::string> notIniText() const;

    // While it lives, the content is not read again from disk: the many reads of one load all come from
    // one moment of the file, even when another program replaces the file in the middle of them.
    class Hold {
    public:
        explicit Hold(IniFile& file) : file_(file), wasHeld_(file.held_) { file.held_ = true; }
        ~Hold() { file_.held_ = wasHeld_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        IniFile& file_;
        bool wasHeld_;
    };
    // Replaces the content with a file's text (no file involved); marks it unsaved.
    void setText(std::string_view text);

private:
    struct Line {
        std::string raw;  // exactly as read; rebuilt when the entry changes
        std::string key;  // empty for lines that hold no key (comments, blanks, anything else)
        std::string value;
    };
    struct Section {
        std::string name;
        std::string header;
        std::vector<Line> lines;
    };
    struct DiskStamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const DiskStamp&) const = default;
    };

    static DiskStamp stampOf(const std::filesystem::path& path);
    void parse(std::string_view text);
    // Re-reads the file when it changed on disk since it was read, unless that would drop unsaved
    // changes.
    void refresh();
    std::string_view sectionName(std::string_view section) const;
    Section* findSection(std::string_view section);
    Line* findLine(Section& section, std::string_view key);

    std::filesystem::path path_;
    std::string defaultSection_;
    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    std::string lineEnd_ = "\r\n";
    bool byteOrderMark_ = false;
    DiskStamp stamp_;
    bool modified_ = false;
    bool held_ = false;
};

// For a file that several programs write (the settings): under the lock beside `path`, reads the file
// afresh into `ini`, makes `change` and saves, so keys another program wrote since `ini` was last read
// are kept and only the keys `change` writes are this program's. A file that exists but cannot be
// read is not overwritten.
std::optional<FileError> updateLocked(IniFile& ini, const std::filesystem::path& path,
                                      const std::function<void(IniFile&)>& change);

// Adds ".ini" to a file name that has no extension.
std::filesystem::path withIniExtension(const std::filesystem::path& path);

}  // namespace gw
