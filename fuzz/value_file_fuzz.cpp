// A whole value file loaded into every page: either it loads, and what is then saved loads back to
// the same values, or it is refused and no field changes.
#include <cstddef>
#include <cstdint>

#include "fields/field_sets.h"
#include "files/field_snapshot.h"
#include "files/page_sections.h"
#include "files/value_files.h"
#include "fuzz_check.h"
#include "fuzz_file.h"
#include "platform/fake/recording_prompter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = writeFuzzFile("values.gw7Dall", data, size);
    gw::RecordingPrompter prompter;
    gw::ValueFiles files(prompter, gw::QuickSaveFolders{fuzzFile("quick"), fuzzFile("quick")});
    files.applyReleaseFileTypes("7D");
    gw::FieldSets fields;
    gw::test::fillDistinct(fields);
    const gw::test::FieldSnapshot before = gw::test::snapshot(fields);
    prompter.answerOpenPath(path);
    if (!files.loadFromFile(gw::ValueFileType::All, gw::allSections(fields))) {
        FUZZ_CHECK(gw::test::snapshot(fields) == before);
        return 0;
    }
    const std::filesystem::path saved = fuzzFile("saved.gw7Dall");
    prompter.answerSavePath(saved);
    FUZZ_CHECK(files.saveToFile(gw::ValueFileType::All, gw::allSections(fields)));
    gw::FieldSets copy;
    prompter.answerOpenPath(saved);
    FUZZ_CHECK(files.loadFromFile(gw::ValueFileType::All, gw::allSections(copy)));
    FUZZ_CHECK(gw::test::snapshot(copy) == gw::test::snapshot(fields));
    return 0;
}
