/*
 * Holds one INI file in memory as raw lines, split into a preamble and sections, so that saving
 * writes every untouched line back byte for byte with the file's own line ending and byte order
 * mark. open reads the file and records its disk stamp. Every query and change first calls
 * refresh, which reads the file again when the stamp changed, unless there are unsaved changes or
 * a Hold is alive. write and the remove calls edit lines in place and set modified_, which save
 * clears once the whole text is written. updateLocked runs open, a change and save under one file
 * lock.
 */
#include "files/ini_file.h"

#include <algorithm>
#include <system_error>

#include "files/extended_float.h"
#include "files/file_lock.h"
#include "files/value_text.h"
#include "files/whole_file.h"

namespace gw {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips one pair of outer double quotes, so a stored "abc" in quotes reads as abc; a lone quote
// character stays, because a pair needs a size of at least two.
std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The stored form of a value that must read back exactly: blanks at the ends and a pair of outer
// quotes would otherwise be lost on reading, and a line break would split the entry.
std::string storedForm(std::string_view value) {
    std::string text(value);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    // A value of " a" is stored as " a" in quotes, and a value that is itself quoted gets a second
    // pair, so unquoted() on reading gives back exactly the value written.
    const bool needsQuotes = !text.empty() && (isBlank(text.front()) || isBlank(text.back()) ||
                                               (text.size() >= 2 && text.front() == '"' && text.back() == '"'));
    return needsQuotes ? "\"" + text + "\"" : text;
}

bool isBlankLine(std::string_view raw) { return trimBlanks(raw).empty(); }

}  // namespace

// The lock lives until the return, so for other programs that take the same lock, the read, the
// change and the save are one step. When open fails, change is never called and nothing is
// written.
std::optional<FileError> updateLocked(IniFile& ini, const std::filesystem::path& path,
                                      const std::function<void(IniFile&)>& change) {
    const FileLock lock(lockFileOf(path));
    if (std::optional<FileError> error = ini.open(path)) return error;
    change(ini);
    return ini.save();
}

// Example: "settings" becomes "settings.ini", while "a.txt" and "my.values" stay as given because
// they already have an extension.
std::filesystem::path withIniExtension(const std::filesystem::path& path) {
    if (path.empty() || path.has_extension()) return path;
    std::filesystem::path named = path;
    named += ".ini";
    return named;
}

// A missing path, or one that is not a regular file, gives exists false, size zero and the default
// time. The error_code overloads do not throw, so a failed time or size query just leaves the
// library's error value in the stamp.
IniFile::DiskStamp IniFile::stampOf(const std::filesystem::path& path) {
    DiskStamp stamp;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return stamp;
    stamp.exists = true;
    stamp.time = std::filesystem::last_write_time(path, error);
    stamp.size = std::filesystem::file_size(path, error);
    return stamp;
}

std::optional<FileError> IniFile::open(const std::filesystem::path& path, bool addIniExtension) {
    path_ = addIniExtension ? withIniExtension(path) : path;
    // Clearing first means a file that fails to read leaves empty content rather than the previous
    // file's lines.
    parse({});
    modified_ = false;
    // The stamp is taken before the read, so a change that lands between the two makes the next
    // refresh read again rather than be missed.
    stamp_ = stampOf(path_);
    FileContent content;
    if (std::optional<FileError> error = readWholeFile(path_, content)) return error;
    parse(content.bytes);
    return std::nullopt;
}

// Splits the text at each newline. A line whose trimmed form is a bracketed name opens a section,
// and later lines belong to it. Lines before any header go to preamble_. Each line keeps its raw
// text for writing back.
void IniFile::parse(std::string_view text) {
    preamble_.clear();
    sections_.clear();
    // Used when the text has no newline at all, as for empty content.
    lineEnd_ = "\r\n";
    byteOrderMark_ = text.starts_with(kByteOrderMark);
    if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
    if (const std::size_t newline = text.find('\n'); newline != std::string_view::npos) {
        // The first line break decides for the whole file: text "a\r\nb\nc" is saved with \r\n
        // after every line.
        lineEnd_ = (newline > 0 && text[newline - 1] == '\r') ? "\r\n" : "\n";
    }

    std::vector<Line>* lines = &preamble_;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        // A last line without a newline is taken whole and ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Every carriage return at the end: a stray one before the line end would otherwise stay in the
        // line, and the next read of the saved file, which ends lines its own way, would see another line.
        while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        const std::string_view trimmed = trimBlanks(raw);
        // A header of "[ Main ]" gives the name Main, while the raw header line is kept so it is
        // written back with its spacing.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            sections_.push_back(Section{std::string(trimBlanks(trimmed.substr(1, trimmed.size() - 2))),
                                        std::string(raw), {}});
            lines = &sections_.back().lines;
            continue;
        }
        Line line{std::string(raw), {}, {}};
        // Only non-comment lines that hold '=' get a key: "Speed = 12 " gives key Speed and value
        // 12. Lines starting with ';' and lines without '=' stay key-less.
        if (!trimmed.empty() && trimmed.front() != ';') {
            if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
                line.key = std::string(trimBlanks(trimmed.substr(0, equals)));
                line.value = std::string(trimBlanks(trimmed.substr(equals + 1)));
            }
        }
        lines->push_back(std::move(line));
    }
}

void IniFile::refresh() {
    // Reading again with unsaved changes would drop them, and under a Hold every read must come
    // from the same content.
    if (path_.empty() || modified_ || held_) return;
    const DiskStamp now = stampOf(path_);
    // The stamp compares existence, write time and size, so a file that disappears counts as a
    // change too.
    if (now == stamp_) return;
    FileContent content;
    // An unreadable file keeps what was read last; the next successful check picks up the change.
    if (readWholeFile(path_, content)) return;
    parse(content.bytes);
    // The stamp moves only after a successful read, so a failed read is retried on the next call.
    stamp_ = now;
}

std::string_view IniFile::sectionName(std::string_view section) const {
    return section.empty() ? std::string_view(defaultSection_) : section;
}

IniFile::Section* IniFile::findSection(std::string_view section) {
    const std::string_view name = sectionName(section);
    for (Section& candidate : sections_) {
        // When a file holds the same section twice in any letter case, the first one wins, and
        // read and write never reach the later one.
        if (equalsIgnoringCase(candidate.name, name)) return &candidate;
    }
    return nullptr;
}

IniFile::Line* IniFile::findLine(Section& section, std::string_view key) {
    for (Line& line : section.lines) {
        // Key-less lines are skipped, so an empty key never matches comments or blank lines.
        if (!line.key.empty() && equalsIgnoringCase(line.key, key)) return &line;
    }
    return nullptr;
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) {
    refresh();
    Section* found = findSection(section);
    if (found == nullptr) return std::nullopt;
    const Line* line = findLine(*found, key);
    if (line == nullptr) return std::nullopt;
    // The value as stored, minus one pair of outer quotes, undoes what storedForm added.
    return std::string(unquoted(line->value));
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    refresh();
    Section* target = findSection(section);
    if (target == nullptr) {
        // A blank line keeps the new section apart from what the file already holds.
        std::vector<Line>& last = sections_.empty() ? preamble_ : sections_.back().lines;
        const bool hasContent = !preamble_.empty() || !sections_.empty();
        // Example: for a file ending "[A]" then "x=1", writing into section B adds a blank line to
        // A and then appends "[B]". A file that already ends in a blank line gets no second one.
        if (hasContent && (last.empty() || !isBlankLine(last.back().raw))) last.push_back(Line{});
        const std::string name(sectionName(section));
        sections_.push_back(Section{name, "[" + name + "]", {}});
        target = &sections_.back();
    }
    const std::string stored = storedForm(value);
    if (Line* line = findLine(*target, key)) {
        line->value = stored;
        // The rebuilt line keeps the key's spelling from the file, but it loses the original
        // spacing around '='.
        line->raw = line->key + "=" + stored;
    } else {
        // After the section's last non-blank line, so a blank line before the next section stays there.
        auto position = target->lines.end();
        while (position != target->lines.begin() && isBlankLine(std::prev(position)->raw)) --position;
        target->lines.insert(position, Line{std::string(key) + "=" + stored, std::string(key), stored});
    }
    // The content counts as changed even when the value written equals the old one.
    modified_ = true;
}

bool IniFile::hasSection(std::string_view section) {
    refresh();
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) {
    refresh();
    Section* found = findSection(section);
    return found != nullptr && findLine(*found, key) != nullptr;
}

std::vector<std::string> IniFile::sectionNames() {
    refresh();
    std::vector<std::string> names;
    for (const Section& section : sections_) {
        // Sections "Main" and "MAIN" give only "Main", the first spelling met.
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::string& name) { return equalsIgnoringCase(name, section.name); });
        if (!seen) names.push_back(section.name);
    }
    return names;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) {
    refresh();
    std::vector<std::string> names;
    if (Section* found = findSection(section)) {
        for (const Line& line : found->lines) {
            // Keys come in file order, with duplicates included.
            if (!line.key.empty()) names.push_back(line.key);
        }
    }
    return names;
}

void IniFile::removeKey(std::string_view section, std::string_view key) {
    refresh();
    Section* found = findSection(section);
    if (found == nullptr) return;
    auto& lines = found->lines;
    // Every line with the key goes, but only within the first matching section.
    const auto removed = std::remove_if(lines.begin(), lines.end(), [&](const Line& line) {
        return !line.key.empty() && equalsIgnoringCase(line.key, key);
    });
    // When nothing matched, modified_ stays as it was.
    if (removed == lines.end()) return;
    lines.erase(removed, lines.end());
    modified_ = true;
}

void IniFile::removeSection(std::string_view section) {
    refresh();
    const std::string name(sectionName(section));
    // Every section with the name goes, in any letter case, unlike findSection, which sees only
    // the first.
    const auto removed = std::remove_if(sections_.begin(), sections_.end(),
                                        [&](const Section& candidate) { return equalsIgnoringCase(candidate.name, name); });
    if (removed == sections_.end()) return;
    sections_.erase(removed, sections_.end());
    modified_ = true;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) {
    const std::optional<std::string> text = read(section, key);
    if (!text) return fallback;
    // The fallback also applies when the key exists but its text is no boolean.
    return parseBooleanText(*text).value_or(fallback);
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    write(section, key, formatBoolean(value));
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t fallback) {
    const std::optional<std::string> text = read(section, key);
    if (!text) return fallback;
    return parseIntegerText(*text).value_or(fallback);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value) {
    write(section, key, formatInteger(value));
}

double IniFile::readFloat(std::string_view section, std::string_view key, double fallback) {
    const std::optional<std::string> text = read(section, key);
    if (!text) return fallback;
    const FloatText parsed = parseFloatText(*text);
    // Any status other than Value, including text that parses to something else, gives the
    // fallback.
    return parsed.status == FloatTextStatus::Value ? parsed.value : fallback;
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
    write(section, key, formatExtendedHex(value));
}

std::optional<FileError> IniFile::save() {
    if (path_.empty()) return FileError{path_, "no file name was given"};
    // On failure, modified_ stays true and the stamp is unchanged, so refresh still will not
    // replace the unsaved content.
    if (std::optional<FileError> error = writeWholeFile(path_, text())) return error;
    modified_ = false;
    // A fresh stamp keeps refresh from reading back the file just written.
    stamp_ = stampOf(path_);
    return std::nullopt;
}

std::string IniFile::text() const {
    std::string out;
    // Every line gets lineEnd_, including the last, so a file read without a final line break
    // gains one. Empty content gives empty text, or just the byte order mark.
    if (byteOrderMark_) out.append(kByteOrderMark);
    auto append = [&](const std::string& raw) {
        out.append(raw);
        out.append(lineEnd_);
    };
    for (const Line& line : preamble_) append(line.raw);
    for (const Section& section : sections_) {
        append(section.header);
        for (const Line& line : section.lines) append(line.raw);
    }
    return out;
}

std::optional<std::string> IniFile::notIniText() const {
    std::size_t number = 0;
    const auto foreign = [&number](const Line& line) -> std::optional<std::string> {
        ++number;
        for (const char c : line.raw) {
            const auto byte = static_cast<unsigned char>(c);
            // Any control byte other than tab and carriage return, or the delete byte, marks the
            // content as binary.
            if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F) return std::string("it holds binary data");
        }
        const std::string_view trimmed = trimBlanks(line.raw);
        // Lines starting with '#' pass as comments here, even though parse gives them a key when
        // they hold '='.
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || !line.key.empty()) return std::nullopt;
        return "line " + std::to_string(number) + " is no section, key or comment";
    };
    for (const Line& line : preamble_) {
        if (auto why = foreign(line)) return why;
    }
    for (const Section& section : sections_) {
        ++number;
        for (const char c : section.header) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') return std::string("it holds binary data");
        }
        for (const Line& line : section.lines) {
            if (auto why = foreign(line)) return why;
        }
    }
    return std::nullopt;
}

void IniFile::setText(std::string_view text) {
    // path_ and the stamp stay as they were; modified_ set to true keeps refresh from replacing
    // this text with what is on disk.
    parse(text);
    modified_ = true;
}

}  // namespace gw
