/*
 * Keeps a bounded journal of the bytes written into the game's memory, one entry per outermost
 * action, and undoes the newest entry by putting the original bytes back. beginAction and
 * endAction bracket an action, and recordWrite adds each write to the open entry. endAction moves
 * a non-empty entry into the list and tells the listener. undo checks the running game and every
 * changed byte before writing any back. JournalFile stores each entry as an entry line followed by
 * its w lines, and append merges one entry into the file under a file lock.
 */
#include "app/write_journal.h"

#include "files/file_lock.h"
#include "files/whole_file.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <sstream>

namespace gw {
namespace {

constexpr std::string_view kFileHeader = "gearwick-journal 1";

std::string hexAddress(GameAddress address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    // Digit i, counted from the low end, lands at text[9 - i], so 0x1A2B becomes "0x00001A2B".
    for (int i = 0; i < 8; ++i) text[static_cast<std::size_t>(9 - i)] = kDigits[(address >> (4 * i)) & 0xF];
    return text;
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // An empty list is written as "-" so that no space-separated field of a w line is ever empty.
    // bytesOfHex turns "-" back into no bytes.
    if (bytes.empty()) return "-";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Reads pairs of hex digits in either case, so "0aFF" gives 0x0A and 0xFF. An odd length or any
// other character gives nullopt.
std::optional<std::vector<std::uint8_t>> bytesOfHex(const std::string& text) {
    if (text == "-") return std::vector<std::uint8_t>{};
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char c = text[j];
            unsigned digit = 0;
            if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            else return std::nullopt;
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// Gives "1 byte" for one and "3 bytes" for three.
std::string bytesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string quoted(const JournalEntry& entry) { return "\"" + entry.action + "\""; }

// A label lives on one line of the journal file.
std::string oneLine(std::string text) {
    // Tabs are replaced too, because save puts a tab before the action and load takes everything
    // after the first tab.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

struct ByteChange {
    std::uint8_t original;  // before the entry's first write to the byte
    std::uint8_t written;   // after its last
};

// The bytes the entry changed. A byte written with the value it already had is left out: the game may
// change it afterwards without blocking undo, and undo never puts a stale value over the game's own.
std::map<GameAddress, ByteChange> changesOf(const JournalEntry& entry) {
    std::map<GameAddress, ByteChange> changes;
    for (const JournalWrite& write : entry.writes) {
        for (std::size_t i = 0; i < write.after.size(); ++i) {
            const auto address = static_cast<GameAddress>(write.address + i);
            // A before shorter than after treats the missing bytes as unchanged, so they drop out
            // below unless another write in the entry changes them.
            const std::uint8_t before = i < write.before.size() ? write.before[i] : write.after[i];
            // try_emplace keeps the first write's before as the original, and the assignment
            // leaves the last after as written. Writing 5→7 then 7→9 gives original 5, written 9;
            // writing 5→7 then 7→5 is dropped below.
            const auto at = changes.try_emplace(address, ByteChange{before, write.after[i]}).first;
            at->second.written = write.after[i];
        }
    }
    std::erase_if(changes, [](const auto& change) { return change.second.original == change.second.written; });
    return changes;
}

// Puts bytes back into a page the game may have left read-only (as it does its code and some tables).
bool restore(ProcessMemory& memory, GameAddress address, std::span<const std::uint8_t> bytes) {
    // A plain write is tried first. Only when it fails is the range made writable, written, and
    // given back its previous protection.
    if (memory.write(address, bytes)) return true;
    PageProtection previous{};
    if (!memory.protect(address, bytes.size(), PageProtection::ExecuteReadWrite, previous)) return false;
    const bool written = memory.write(address, bytes);
    PageProtection ignored{};
    // The previous protection is put back whatever the write gave, and the write's own result is
    // returned.
    memory.protect(address, bytes.size(), previous, ignored);
    return written;
}

UndoResult refusal(UndoOutcome outcome, std::string text) {
    UndoResult result;
    result.outcome = outcome;
    result.text = std::move(text);
    return result;
}

}  // namespace

std::size_t JournalEntry::bytesChanged() const { return changesOf(*this).size(); }

WriteJournal::WriteJournal(Sources sources) : sources_(std::move(sources)) {}

void WriteJournal::beginAction(std::string_view label) {
    // Nested actions join the outermost one: only the first begin opens an entry, and the labels
    // of inner actions are dropped.
    if (depth_++ > 0) return;
    open_ = JournalEntry{};
    open_->action = oneLine(std::string(label));
}

void WriteJournal::endAction() {
    // An end without a matching begin is ignored. Only the end that brings the depth back to zero
    // closes the entry.
    if (depth_ == 0 || --depth_ > 0) return;
    std::optional<JournalEntry> entry = std::move(open_);
    open_.reset();
    // An action that wrote nothing leaves no entry and tells no listener.
    if (!entry || entry->writes.empty()) return;
    entries_.push_back(std::move(*entry));
    while (entries_.size() > kJournalEntries) entries_.pop_front();
    if (listener_) listener_(entries_.back());
}

void WriteJournal::recordWrite(GameAddress address, std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after) {
    // Writes made outside any action are not journalled.
    if (!open_) return;
    // The time and the game run are taken at the entry's first write, not when the action began.
    if (open_->writes.empty()) {
        if (sources_.now) open_->time = sources_.now();
        if (sources_.game) std::tie(open_->game, open_->release) = sources_.game();
    }
    // A size mismatch is the only thing that marks an entry incomplete, and undo refuses such
    // entries.
    if (before.size() != after.size()) open_->complete = false;
    open_->writes.push_back({address, {before.begin(), before.end()}, {after.begin(), after.end()}});
}

void WriteJournal::noteBox(std::string name, bool wasChecked) {
    // Only the first box noted within an action is kept.
    if (!open_ || !open_->box.empty()) return;
    open_->box = std::move(name);
    open_->boxWasChecked = wasChecked;
}

void WriteJournal::markLiveValues() {
    // Live entries skip undo's check that the game still holds the written values.
    if (open_) open_->live = true;
}

// Removes the newest entry without touching the game and returns its label.
std::optional<std::string> WriteJournal::forgetNewest() {
    if (entries_.empty()) return std::nullopt;
    std::string action = std::move(entries_.back().action);
    entries_.pop_back();
    return action;
}

void WriteJournal::setEntries(std::deque<JournalEntry> entries) { entries_ = std::move(entries); }

UndoResult WriteJournal::undo(const UndoTarget& target) {
    if (entries_.empty()) return refusal(UndoOutcome::Nothing, "Nothing to undo.");
    const JournalEntry& entry = entries_.back();
    const std::string cannot = "Cannot undo " + quoted(entry) + ": ";
    // Undo needs both a known game run and access to its memory.
    if (!target.run || target.memory == nullptr) return refusal(UndoOutcome::NotRunning, cannot + "LFS is not running.");
    // When the newest entry belongs to another run, every entry from any run other than the
    // current one is dropped, not only the newest. The message reports how many were dropped.
    if (*target.run != entry.game) {
        const auto stale = std::remove_if(entries_.begin(), entries_.end(),
                                          [&](const JournalEntry& e) { return e.game != *target.run; });
        const auto dropped = static_cast<std::size_t>(entries_.end() - stale);
        entries_.erase(stale, entries_.end());
        return refusal(UndoOutcome::GameRestarted,
                cannot + "LFS has been restarted since (it was written into process " + std::to_string(entry.game.pid) +
                    "). " + std::to_string(dropped) + (dropped == 1 ? " write" : " writes") +
                    " into an earlier run of LFS can no longer be undone and " + (dropped == 1 ? "is" : "are") +
                    " forgotten.");
    }
    if (!entry.complete) {
        return refusal(UndoOutcome::Incomplete, cannot + "the bytes it replaced could not all be read before writing.");
    }
    // Every byte is checked before any is put back, so a refusal leaves the game untouched.
    const std::map<GameAddress, ByteChange> changes = changesOf(entry);
    // Each byte is read one at a time, and the first unreadable or changed byte refuses the whole
    // undo.
    for (const auto& [address, change] : changes) {
        std::uint8_t now = 0;
        if (!target.memory->read(address, {&now, 1})) {
            return refusal(UndoOutcome::Failed, cannot + "the game's memory at " + hexAddress(address) + " cannot be read.");
        }
        // A live entry accepts any current value, but an unreadable byte still refuses it.
        if (now != change.written && !entry.live) {
            return refusal(UndoOutcome::ValueChanged,
                    cannot + "the game has changed the value at " + hexAddress(address) + " since it was written.");
        }
    }
    // One write per run of neighbouring bytes.
    for (auto it = changes.begin(); it != changes.end();) {
        const GameAddress start = it->first;
        std::vector<std::uint8_t> original;
        // The map is sorted by address, so keys exactly one apart form a run. Changes at 0x100,
        // 0x101 and 0x105 give a two-byte write at 0x100 and a one-byte write at 0x105.
        for (GameAddress next = start; it != changes.end() && it->first == next; ++it, ++next) {
            original.push_back(it->second.original);
        }
        if (!restore(*target.memory, start, original)) {
            UndoResult failed = refusal(UndoOutcome::Failed, "Undo of " + quoted(entry) + " failed at " +
                                                                 hexAddress(start) + ": only part of it was put back.");
            // The entry is dropped even though part of it was put back, so the next undo moves on
            // to the older entry.
            entries_.pop_back();
            return failed;
        }
    }
    // The entry's box and its earlier checked state are handed back with the result.
    UndoResult done{UndoOutcome::Undone,
                    "Undone: " + entry.action + " (" + bytesText(changes.size()) + " put back).",
                    entry.box, entry.boxWasChecked};
    entries_.pop_back();
    return done;
}

std::string journalListing(const std::deque<JournalEntry>& entries, const std::optional<GameRun>& running) {
    if (entries.empty()) return "The journal is empty.\n";
    std::string text;
    std::size_t number = 1;
    // Entries are listed newest first and numbered from 1.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++number) {
        text += std::to_string(number) + ". " + it->time + "  " + it->action + "  (LFS " +
                (it->release.empty() ? std::string("?") : it->release) + ", pid " + std::to_string(it->game.pid) +
                ", " + bytesText(it->bytesChanged()) + " changed";
        // Entries are marked as from an earlier run only while some run is known and it differs
        // from theirs.
        if (running && *running != it->game) text += ", an earlier run of LFS";
        if (!it->complete) text += ", cannot be undone";
        text += ")\n";
    }
    return text;
}

// A missing file loads as an empty journal. A read failure or any malformed line gives nullopt and
// sets error.
std::optional<std::deque<JournalEntry>> JournalFile::load(std::string& error) const {
    FileContent content;
    if (const auto failure = readWholeFile(path_, content)) {
        error = "Cannot read \"" + displayPath(failure->path) + "\": " + failure->reason + ".";
        return std::nullopt;
    }
    std::deque<JournalEntry> entries;
    if (!content.exists) return entries;
    std::istringstream in(content.bytes);
    std::string line;
    int number = 0;
    auto bad = [&] {
        error = "\"" + displayPath(path_) + "\" is no journal of Gearwick (line " + std::to_string(number) + ").";
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        // Drops the carriage return that files with CRLF line ends leave on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (number == 1) {
            if (line != kFileHeader) return bad();
            continue;
        }
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "entry") {
            JournalEntry entry;
            std::string date, clock;
            // Bit 0: complete; bit 1: live values.
            int flags = 1;
            // An entry line holds pid, start time, release ("-" when none), flags, date and clock,
            // then a tab and the action.
            if (!(words >> entry.game.pid >> entry.game.startTime >> entry.release >> flags >> date >> clock)) {
                return bad();
            }
            if (entry.release == "-") entry.release.clear();
            entry.complete = (flags & 1) != 0;
            entry.live = (flags & 2) != 0;
            entry.time = date + " " + clock;
            const auto tab = line.find('\t');
            if (tab == std::string::npos) return bad();
            // The action is everything after the first tab, so it may contain spaces.
            entry.action = line.substr(tab + 1);
            entries.push_back(std::move(entry));
        } else if (kind == "w") {
            std::string address, before, after;
            // A w line belongs to the latest entry line, so a w line before any entry is
            // malformed.
            if (entries.empty() || !(words >> address >> before >> after)) return bad();
            const auto beforeBytes = bytesOfHex(before);
            const auto afterBytes = bytesOfHex(after);
            std::size_t end = 0;
            unsigned long value = 0;
            try {
                value = std::stoul(address, &end, 16);
            } catch (const std::exception&) {
                return bad();
            }
            // The address must be entirely hex and fit in 32 bits. before may be "-", but after
            // must hold at least one byte.
            if (!beforeBytes || !afterBytes || afterBytes->empty() || end != address.size() || value > 0xFFFFFFFFUL) {
                return bad();
            }
            entries.back().writes.push_back({static_cast<GameAddress>(value), *beforeBytes, *afterBytes});
        } else {
            return bad();
        }
    }
    // An existing file with no lines at all is refused.
    if (number == 0) return bad();
    return entries;
}

bool JournalFile::save(const std::deque<JournalEntry>& entries, std::string& error) const {
    std::string text = std::string(kFileHeader) + "\n";
    // Only the newest kJournalEntries entries are written; older ones are skipped.
    const std::size_t skip = entries.size() > kJournalEntries ? entries.size() - kJournalEntries : 0;
    for (std::size_t i = skip; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        // A time without a space is written as "- -" so that load still finds both a date word and
        // a clock word.
        const std::string time = entry.time.find(' ') == std::string::npos ? "- -" : entry.time;
        text += "entry " + std::to_string(entry.game.pid) + " " + std::to_string(entry.game.startTime) + " " +
                (entry.release.empty() ? "-" : entry.release) + " " + std::to_string((entry.complete ? 1 : 0) | (entry.live ? 2 : 0)) + " " + time +
                "\t" + oneLine(entry.action) + "\n";
        for (const JournalWrite& write : entry.writes) {
            text += "w " + hexAddress(write.address) + " " + hexBytes(write.before) + " " + hexBytes(write.after) + "\n";
        }
    }
    if (const auto failure = writeWholeFile(path_, text)) {
        error = "Cannot save \"" + displayPath(failure->path) + "\": " + failure->reason + ".";
        return false;
    }
    return true;
}

bool JournalFile::append(const JournalEntry& entry, std::string& error) const {
    // Two programs journalling at once (a watch and a write) each keep their entry.
    const FileLock lock(lockFileOf(path_));
    std::string unreadable;
    std::optional<std::deque<JournalEntry>> entries = load(unreadable);
    // An unreadable journal is renamed to .unreadable and a new one is started from empty. The
    // function then still returns true, with error explaining where the old file went.
    if (!entries) {
        std::error_code ignored;
        std::filesystem::path aside = path_;
        aside += ".unreadable";
        std::filesystem::rename(path_, aside, ignored);
        entries.emplace();
    }
    entries->push_back(entry);
    while (entries->size() > kJournalEntries) entries->pop_front();
    if (!save(*entries, error)) return false;
    if (!unreadable.empty()) error = unreadable + " It is kept as \"" + displayPath(path_) + ".unreadable\".";
    return true;
}

std::string localTimeText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    char text[32] = {};
    // The local time is formatted as year-month-day hours:minutes:seconds, which fits easily in
    // the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace gw
