#include "app/write_journal.h"

#include "files/whole_file.h"
#include "platform/shown_text.h"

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
    for (int i = 0; i < 8; ++i) text[static_cast<std::size_t>(9 - i)] = kDigits[(address >> (4 * i)) & 0xF];
    return text;
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    if (bytes.empty()) return "-";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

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

std::string bytesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string quoted(const JournalEntry& entry) { return "\"" + shownText(entry.action) + "\""; }

// A label lives on one line of the journal file.
std::string oneLine(std::string text) {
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
            const std::uint8_t before = i < write.before.size() ? write.before[i] : write.after[i];
            const auto at = changes.try_emplace(address, ByteChange{before, write.after[i]}).first;
            at->second.written = write.after[i];
        }
    }
    std::erase_if(changes, [](const auto& change) { return change.second.original == change.second.written; });
    return changes;
}

// Puts bytes back into a page the game may have left read-only (as it does its code and some tables).
bool restore(ProcessMemory& memory, GameAddress address, std::span<const std::uint8_t> bytes) {
    if (memory.write(address, bytes)) return true;
    PageProtection previous{};
    if (!memory.protect(address, bytes.size(), PageProtection::ExecuteReadWrite, previous)) return false;
    const bool written = memory.write(address, bytes);
    PageProtection ignored{};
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
    if (depth_++ > 0) return;
    open_ = JournalEntry{};
    open_->action = oneLine(std::string(label));
    onlyIfChanged_ = false;
    admitted_ = false;
    refused_.reset();
}

void WriteJournal::onlyIfChanged() {
    if (depth_ == 1) onlyIfChanged_ = true;
}

std::optional<std::string> WriteJournal::admit() {
    if (!open_ || admitted_ || !gateOpen_) return refused_;
    if (refused_) return refused_;
    refused_ = gateOpen_();
    admitted_ = !refused_;
    return refused_;
}

void WriteJournal::endAction() {
    if (depth_ == 0 || --depth_ > 0) return;
    std::optional<JournalEntry> entry = std::move(open_);
    open_.reset();
    const bool close = admitted_ && gateClose_;
    // An action whose writes were refused changed nothing, or only part of what it meant to.
    const bool quiet = onlyIfChanged_ || refused_;
    admitted_ = false;
    refused_.reset();
    const bool keep = entry && !entry->writes.empty() && !(quiet && entry->bytesChanged() == 0);
    if (keep) {
        entries_.push_back(std::move(*entry));
        while (entries_.size() > kJournalEntries) entries_.pop_front();
        if (listener_) listener_(entries_.back());
    }
    if (close) gateClose_();
}

void WriteJournal::recordWrite(GameAddress address, std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after) {
    if (!open_) return;
    if (open_->writes.empty()) {
        if (sources_.now) open_->time = sources_.now();
        if (sources_.game) std::tie(open_->game, open_->release) = sources_.game();
    }
    if (before.size() != after.size()) open_->complete = false;
    open_->writes.push_back({address, {before.begin(), before.end()}, {after.begin(), after.end()}});
}

void WriteJournal::noteBox(std::string name, bool wasChecked) {
    if (!open_ || !open_->box.empty()) return;
    open_->box = std::move(name);
    open_->boxWasChecked = wasChecked;
}

void WriteJournal::markLiveValues() {
    if (open_) open_->live = true;
}

std::optional<std::string> WriteJournal::forgetNewest() {
    if (entries_.empty()) return std::nullopt;
    std::string action = std::move(entries_.back().action);
    entries_.pop_back();
    return action;
}

void WriteJournal::setEntries(std::deque<JournalEntry> entries) { entries_ = std::move(entries); }

UndoResult WriteJournal::undo(const UndoTarget& target) {
    if (entries_.empty()) return refusal(UndoOutcome::Nothing, "Nothing to undo.");
    const JournalEntry& newest = entries_.back();
    if (!target.run || target.memory == nullptr)
        return refusal(UndoOutcome::NotRunning, "Cannot undo " + quoted(newest) + ": LFS is not running.");
    const auto ended = [&](const JournalEntry& e) {
        return e.game != *target.run && !(target.alive && target.alive(e.game));
    };
    if (ended(newest)) {
        const std::string text = "Cannot undo " + quoted(newest) + ": LFS has been restarted since (it was written into process " +
                                 std::to_string(newest.game.pid) + "). ";
        const auto stale = std::remove_if(entries_.begin(), entries_.end(), ended);
        const auto dropped = static_cast<std::size_t>(entries_.end() - stale);
        entries_.erase(stale, entries_.end());
        return refusal(UndoOutcome::GameRestarted,
                       text + std::to_string(dropped) + (dropped == 1 ? " write" : " writes") +
                           " into an earlier run of LFS can no longer be undone and " + (dropped == 1 ? "is" : "are") +
                           " forgotten.");
    }
    // The newest entry of this game; newer ones of another copy that runs stay for that copy.
    const auto mine = std::find_if(entries_.rbegin(), entries_.rend(),
                                   [&](const JournalEntry& e) { return e.game == *target.run; });
    if (mine == entries_.rend()) {
        return refusal(UndoOutcome::OtherGame, "Cannot undo " + quoted(newest) +
                                                   ": these belong to another running LFS (pid " +
                                                   std::to_string(newest.game.pid) + ").");
    }
    const JournalEntry& entry = *mine;
    const std::string cannot = "Cannot undo " + quoted(entry) + ": ";
    if (!entry.complete) {
        return refusal(UndoOutcome::Incomplete, cannot + "the bytes it replaced could not all be read before writing.");
    }
    const std::map<GameAddress, ByteChange> changes = changesOf(entry);
    // The runs of neighbouring bytes, one write each.
    std::vector<AddressSpan> runs;
    for (const auto& [address, change] : changes) {
        if (!runs.empty() && std::uint64_t{runs.back().start} + runs.back().size == address)
            ++runs.back().size;
        else
            runs.push_back({address, 1});
    }
    // The journal is a file anyone can edit: undo puts bytes only where Gearwick itself could have
    // written them.
    for (const AddressSpan& run : runs) {
        const bool patchPlace = std::any_of(target.places.begin(), target.places.end(),
                                            [&](const AddressSpan& place) { return place.holds(run.start, run.size); });
        if (!patchPlace && target.memory->writableData(run.start, run.size) != true) {
            return refusal(UndoOutcome::OutOfPlace,
                           cannot + "Gearwick does not write at " + hexAddress(run.start) +
                               ", which is neither a code-patch site of the game's map nor the game's writable "
                               "memory; the journal entry is not one Gearwick made.");
        }
    }
    // Every byte is checked before any is put back, so a refusal leaves the game untouched.
    for (const auto& [address, change] : changes) {
        std::uint8_t now = 0;
        if (!target.memory->read(address, {&now, 1})) {
            return refusal(UndoOutcome::Failed, cannot + "the game's memory at " + hexAddress(address) + " cannot be read.");
        }
        if (now != change.written && !entry.live) {
            return refusal(UndoOutcome::ValueChanged,
                    cannot + "the game has changed the value at " + hexAddress(address) + " since it was written.");
        }
    }
    // The journal forgets the entry before the game gets its bytes back: an undo it could not keep would
    // stay in it, and the next undo would blame the game for what undo itself changed.
    std::deque<JournalEntry> remaining = entries_;
    remaining.erase(remaining.begin() + (entries_.rend() - mine - 1));
    if (target.save) {
        if (const auto problem = target.save(remaining))
            return refusal(UndoOutcome::NotSaved, cannot + *problem + " Nothing was put back.");
    }
    const std::string action = entry.action;
    UndoResult done{UndoOutcome::Undone, "Undone: " + action + " (" + bytesText(changes.size()) + " put back).",
                    entry.box, entry.boxWasChecked};
    entries_ = std::move(remaining);
    for (const AddressSpan& run : runs) {
        std::vector<std::uint8_t> original;
        for (GameAddress at = run.start; at != run.start + run.size; ++at) original.push_back(changes.at(at).original);
        if (!restore(*target.memory, run.start, original)) {
            return refusal(UndoOutcome::Failed, "Undo of \"" + action + "\" failed at " + hexAddress(run.start) +
                                                    ": only part of it was put back.");
        }
    }
    return done;
}

std::vector<AddressSpan> patchPlacesOf(const MemoryMap& map) {
    std::vector<AddressSpan> places;
    const auto add = [&places](const MapEntry& site, std::size_t size) {
        if (site && size > 0) places.push_back({*site, size});
    };
    add(map.SlickModSite, std::max(map.SlickModOnBytes.size(), map.SlickModOffBytes.size()));
    add(map.LayoutObjectLimitSite1, 2);
    add(map.LayoutObjectLimitSite2, 2);
    add(map.IgnitionSite, 1);
    add(map.PitSpeedSite, 1);
    add(map.PitSpeedJumpSite, 1);
    add(map.DrivetrainPatchSite, map.DrivetrainRestoreBytes.size());
    for (const MapEntry* site : {&map.FreezeCarSite1, &map.FreezeCarSite2, &map.FreezeCarSite3}) add(*site, 6);
    if (!map.FreezeCarZeroOffset) add(map.FreezeCarZeroBase, 4);
    add(map.PowerPatchSite, std::max(map.PowerPatchOnBytes.size(), map.PowerPatchOffBytes.size()));
    // A constant the on-track page writes, in a page the game keeps read-only.
    add(map.SkidmarkFactorSite, 4);
    return places;
}

std::string journalListing(const std::deque<JournalEntry>& entries, const std::optional<GameRun>& running,
                           const std::function<bool(const GameRun&)>& alive) {
    if (entries.empty()) return "The journal is empty.\n";
    std::string text;
    std::size_t number = 1;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++number) {
        text += std::to_string(number) + ". " + shownText(it->time) + "  " + shownText(it->action) + "  (LFS " +
                (it->release.empty() ? std::string("?") : it->release) + ", pid " + std::to_string(it->game.pid) +
                ", " + bytesText(it->bytesChanged()) + " changed";
        if (running && *running != it->game)
            text += alive && alive(it->game) ? ", another running LFS" : ", an earlier run of LFS";
        if (!it->complete) text += ", cannot be undone";
        text += ")\n";
    }
    return text;
}

std::optional<std::deque<JournalEntry>> JournalFile::load(std::string& error, bool* damaged) const {
    if (damaged != nullptr) *damaged = false;
    FileContent content;
    if (const auto failure = readWholeFile(path_, content, kLargestLoadedFile, Links::Refuse)) {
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
        if (damaged != nullptr) *damaged = true;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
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
            if (!(words >> entry.game.pid >> entry.game.startTime >> entry.release >> flags >> date >> clock)) {
                return bad();
            }
            if (entry.release == "-") entry.release.clear();
            entry.complete = (flags & 1) != 0;
            entry.live = (flags & 2) != 0;
            entry.time = date + " " + clock;
            const auto tab = line.find('\t');
            if (tab == std::string::npos) return bad();
            entry.action = line.substr(tab + 1);
            entries.push_back(std::move(entry));
        } else if (kind == "w") {
            std::string address, before, after;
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
            if (!beforeBytes || !afterBytes || afterBytes->empty() || end != address.size() || value > 0xFFFFFFFFUL) {
                return bad();
            }
            entries.back().writes.push_back({static_cast<GameAddress>(value), *beforeBytes, *afterBytes});
        } else {
            return bad();
        }
    }
    if (number == 0) return bad();
    return entries;
}

bool JournalFile::save(const std::deque<JournalEntry>& entries, std::string& error) const {
    std::string text = std::string(kFileHeader) + "\n";
    const std::size_t skip = entries.size() > kJournalEntries ? entries.size() - kJournalEntries : 0;
    for (std::size_t i = skip; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        const std::string time = entry.time.find(' ') == std::string::npos ? "- -" : entry.time;
        text += "entry " + std::to_string(entry.game.pid) + " " + std::to_string(entry.game.startTime) + " " +
                (entry.release.empty() ? "-" : entry.release) + " " + std::to_string((entry.complete ? 1 : 0) | (entry.live ? 2 : 0)) + " " + time +
                "\t" + oneLine(entry.action) + "\n";
        for (const JournalWrite& write : entry.writes) {
            text += "w " + hexAddress(write.address) + " " + hexBytes(write.before) + " " + hexBytes(write.after) + "\n";
        }
    }
    if (const auto failure = writeWholeFile(path_, text, Links::Refuse)) {
        error = "Cannot save \"" + displayPath(failure->path) + "\": " + failure->reason + ".";
        return false;
    }
    return true;
}

bool JournalFile::append(const JournalEntry& entry, std::string& error) const {
    std::string unreadable;
    bool damaged = false;
    std::optional<std::deque<JournalEntry>> entries = load(unreadable, &damaged);
    std::filesystem::path aside;
    if (!entries) {
        // A file that cannot be read may be whole: it is left alone rather than replaced.
        if (!damaged) {
            error = unreadable + " This write cannot be undone.";
            return false;
        }
        // Each damaged journal keeps a copy of its own; none replaces one kept before.
        std::error_code failed;
        for (int n = 1; n < 1000; ++n) {
            std::filesystem::path candidate = path_;
            candidate += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
            if (std::filesystem::exists(candidate, failed) || failed) continue;
            std::filesystem::rename(path_, candidate, failed);
            if (!failed) aside = candidate;
            break;
        }
        if (aside.empty()) {
            error = unreadable + " It cannot be set aside, so this write cannot be undone.";
            return false;
        }
        entries.emplace();
    }
    entries->push_back(entry);
    while (entries->size() > kJournalEntries) entries->pop_front();
    if (!save(*entries, error)) return false;
    if (!aside.empty()) error = unreadable + " It is kept as \"" + displayPath(aside) + "\".";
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
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace gw
