// The undo journal's file: any content either loads or is refused with a reason; what loads saves to a
// text that loads to the same entries, and saving that again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/write_journal.h"
#include "fuzz_check.h"
#include "fuzz_file.h"

namespace {

std::string textOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entries match only with the same number of writes, compared in order on address, before and
// after.
bool sameWrites(const gw::JournalEntry& a, const gw::JournalEntry& b) {
    if (a.writes.size() != b.writes.size()) return false;
    for (std::size_t i = 0; i < a.writes.size(); ++i)
        if (a.writes[i].address != b.writes[i].address || a.writes[i].before != b.writes[i].before ||
            a.writes[i].after != b.writes[i].after)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input goes to disk because JournalFile reads from a path.
    const gw::JournalFile file(writeFuzzFile("undo-journal.txt", data, size));
    std::string error;
    const auto entries = file.load(error);
    if (!entries) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // The save goes to another file, so the input file stays as it was written.
    const gw::JournalFile saved(fuzzFile("saved-journal.txt"));
    FUZZ_CHECK(saved.save(*entries, error));
    const std::string first = textOf(saved.path());
    const auto reread = saved.load(error);
    FUZZ_CHECK(reread.has_value());
    // Saving keeps at most kJournalEntries entries, the last ones. If the limit were 20 and 25
    // loaded, loaded entries 5 to 24 must come back as 0 to 19.
    const std::size_t kept = entries->size() > gw::kJournalEntries ? gw::kJournalEntries : entries->size();
    FUZZ_CHECK(reread->size() == kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const gw::JournalEntry& before = (*entries)[entries->size() - kept + i];
        const gw::JournalEntry& after = (*reread)[i];
        FUZZ_CHECK(after.game == before.game && after.release == before.release &&
                   after.complete == before.complete);
        FUZZ_CHECK(sameWrites(after, before));
    }
    // Saving what was read back must give exactly the same text as the first save.
    FUZZ_CHECK(saved.save(*reread, error));
    FUZZ_CHECK(textOf(saved.path()) == first);
    return 0;
}
