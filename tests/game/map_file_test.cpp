/*
 * Tests the parsing, writing and cataloguing of release map files. The shipped map texts are
 * checked entry by entry against a reference listing. Small hand-written texts cover key case,
 * family inference, defaults and round trips, and a table of faulty texts pins the exact refusal
 * message for each fault. A temp-folder fixture checks how user map files are ordered, replace
 * built-ins, get refused and are loaded again. Maps are compared through testing::mapLines, which
 * flattens a memory map into one line per entry, so a difference shows as a named line.
 */
#include "game/builtin_maps.h"
#include "game/map_file.h"
#include "game/map_lines.h"
#include "game/release.h"
#include "files/temp_folder.h"
#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace gw {
namespace {

// The expected entries of every shipped map, generated once from the tables the program had compiled in
// before its maps became files.
std::map<std::string, std::vector<std::string>> expectedShippedMaps() {
    // GW_TEST_DATA is a path prefix macro. Blank lines and lines starting with # are skipped, and
    // each other line is filed under its first word, the release code, so "6R ProbeAddress ..."
    // lands under "6R". An unreadable file yields an empty map, which the size check below
    // catches.
    std::ifstream file(GW_TEST_DATA "/maps/shipped_maps.txt");
    std::map<std::string, std::vector<std::string>> maps;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line.front() != '#') maps[line.substr(0, line.find(' '))].push_back(line);
    return maps;
}

// A refusal is reported as a failure of the current test but does not stop it; a default MapFile
// comes back so the caller's own expectations fail instead of crashing.
MapFile parsed(std::string_view text, const std::string& name = "test.gwmap") {
    MapFileResult result = parseMapFile(text, name);
    if (const auto* refusal = std::get_if<MapFileRefusal>(&result)) ADD_FAILURE() << refusal->message();
    return std::get_if<MapFile>(&result) != nullptr ? std::get<MapFile>(result) : MapFile{};
}

TEST(ShippedMaps, GiveEveryEntryOfTheSevenReleases) {
    const auto expected = expectedShippedMaps();
    // One group per release code, matching the seven codes listed below.
    ASSERT_EQ(expected.size(), 7U);
    std::vector<std::string> codes;
    // For each shipped text, the file name must be the code plus .gwmap, and its three header
    // lines followed by every derived entry must equal the reference lines for that code, in
    // order.
    for (const auto& [fileName, text] : builtInMapTexts()) {
        const MapFile map = parsed(text, std::string(fileName));
        codes.push_back(map.code);
        EXPECT_EQ(std::string(fileName), map.code + ".gwmap");
        ASSERT_TRUE(expected.contains(map.code)) << fileName;
        std::vector<std::string> lines = {map.code + " ProbeAddress " + hexEntry(map.probeAddress),
                                          map.code + " ProbeText " + map.probeText,
                                          map.code + " Family " + (map.family06 ? "0.6" : "0.7")};
        // The table is derived for its family first, so derived entries are compared as well as
        // those written in the file.
        const auto entries = testing::mapLines(map.code, deriveMemoryMap(map.table, map.family06));
        lines.insert(lines.end(), entries.begin(), entries.end());
        EXPECT_EQ(lines, expected.at(map.code));
    }
    // Detection tries the probes in this order.
    EXPECT_EQ(codes, (std::vector<std::string>{"6R", "6T", "6U", "6V", "7A", "7B", "7D"}));
}

TEST(ShippedMaps, AreTheBuiltInReleasesInProbeOrder) {
    const ReleaseCatalog& catalog = builtInReleases();
    EXPECT_TRUE(catalog.refusals().empty());
    std::vector<std::string> codes;
    for (const Release& release : catalog.releases()) {
        // Every release here is built in; user maps are covered by the UserMaps tests further
        // down.
        EXPECT_TRUE(release.builtIn());
        codes.push_back(release.code);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"6R", "6T", "6U", "6V", "7A", "7B", "7D"}));
}

// Written with CRLF line ends, a ; comment, a lower-case key and lower-case hex digits, and
// without a Family key, so the test below covers each of these.
constexpr std::string_view kSmallMap =
    "; a release of family 0.7 with a handful of entries\r\n"
    "[Release]\r\n"
    "Code=7E\r\n"
    "ProbeAddress=0x5DCC63\r\n"
    "ProbeText=\"0.7E\"\r\n"
    "\r\n"
    "[Map]\r\n"
    "garagecarpointer = 0xaf197c\r\n"
    "SlickModOnBytes=EB 38\r\n"
    "SlickModOffBytes=74 1F\r\n"
    "TyreColourBaseOffset=0x2EC\r\n";

TEST(MapFiles, ReadKeysWithoutLetterCaseAndTakeTheFamilyFromTheCode) {
    const MapFile map = parsed(kSmallMap);
    EXPECT_EQ(map.code, "7E");
    EXPECT_EQ(map.probeText, "0.7E");
    // No Family key is given, so the family comes from code 7E: not 0.6.
    EXPECT_FALSE(map.family06);
    EXPECT_EQ(map.table.GarageCarPointer, 0xAF197CU);
    EXPECT_EQ(map.table.SlickModOnBytes, (ByteSequence{0xEB, 0x38}));
    // Absent entries stay undefined, except the car list's start that every release has.
    EXPECT_FALSE(map.table.CarListPointer);
    // For this 0.7 code CarListStart is 0, while the 6Z map below, also without a Family key, gets
    // 8.
    EXPECT_EQ(map.table.CarListStart, 0U);
    const MemoryMap derived = deriveMemoryMap(map.table, map.family06);
    // The first tyre colour slot is derived as the given base plus 0x19F4: 0x2EC + 0x19F4 =
    // 0x1CE0.
    EXPECT_EQ(derived.TyreColourOffsets[0], 0x2ECU + 0x19F4U);
    EXPECT_FALSE(derived.demo(DemoCar::XRG).RedlineAddress);
    // The file gives no demo or power patch entries, so deriving leaves the redline undefined and
    // the power patch empty.
    EXPECT_TRUE(derived.PowerPatchOnBytes.empty());

    EXPECT_EQ(parsed("[Release]\nCode=6Z\nProbeAddress=0x10\nProbeText=0.6Z\n").table.CarListStart, 8U);
}

TEST(MapFiles, WrittenTextReadsBackAsTheSameMap) {
    for (const auto& [fileName, text] : builtInMapTexts()) {
        const MapFile map = parsed(text);
        // Writing then parsing again must keep code, probe address, family and every entry line;
        // comparing mapLines names the first entry that differs.
        const MapFile again = parsed(mapFileText(map));
        EXPECT_EQ(again.code, map.code);
        EXPECT_EQ(again.probeAddress, map.probeAddress);
        EXPECT_EQ(again.family06, map.family06);
        EXPECT_EQ(testing::mapLines(map.code, again.table), testing::mapLines(map.code, map.table)) << fileName;
    }
    // Found by fuzzing: a quoted version text with a blank at its start came back without the blank.
    const MapFile blank = parsed("[Release]\nCode=9Z\nProbeAddress=0x400000\nProbeText=\" .9Z\"\nFamily=0.7\n");
    EXPECT_EQ(blank.probeText, " .9Z");
    EXPECT_EQ(parsed(mapFileText(blank)).probeText, " .9Z");
}

TEST(MapFiles, AFaultRefusesTheFileNamingLineAndKey) {
    const std::string head = "[Release]\nCode=7E\nProbeAddress=0x5DCC63\nProbeText=0.7E\n[Map]\n";
    // Builds count "90" bytes separated by blanks; 65 is one more than the 64-byte patch limit the
    // message names.
    const auto nops = [](int count) {
        std::string bytes = "90";
        for (int i = 1; i < count; ++i) bytes += " 90";
        return bytes;
    };
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {head + "GarageCarPointer=0xAF197C\nGarageCarPionter=0x1\n",
         "7E.gwmap:7: GarageCarPionter: unknown key; no map entry has this name"},
        {head + "CarListPointer=C3DFE0\n", "7E.gwmap:6: CarListPointer: \"C3DFE0\" is not a hexadecimal number of 32 bits such as 0x7ADE14"},
        {head + "CarListPointer=0x1C3DFE0FF\n",
         "7E.gwmap:6: CarListPointer: \"0x1C3DFE0FF\" is not a hexadecimal number of 32 bits such as 0x7ADE14"},
        {head + "SlickModOnBytes=EB3\n",
         "7E.gwmap:6: SlickModOnBytes: \"EB3\" is not a sequence of hexadecimal bytes such as EB 38"},
        {head + "GearOffset=0xF00\ngearoffset=0xF04\n", "7E.gwmap:7: gearoffset: given twice"},
        {"[Release]\nCode=7E\nProbeText=0.7E\n", "7E.gwmap:1: ProbeAddress: missing from [Release]"},
        {"[Map]\nGearOffset=0xF00\n", "7E.gwmap: Release: the file has no [Release] section"},
        {"[Release]\nCode=8A\nProbeAddress=0x10\nProbeText=0.8A\n",
         "7E.gwmap:1: Family: missing from [Release], and code 8A does not tell it: give 0.6 or 0.7"},
        {"[Release]\nCode=7E\nVersion=0.7E\n",
         "7E.gwmap:3: Version: unknown key; [Release] has Code, ProbeAddress, ProbeText and Family"},
        {"[Release]\nCode=0.7E\n", "7E.gwmap:2: Code: \"0.7E\" is not a code of two letters or digits"},
        {"[Release]\nProbeText=0.7E1\n", "7E.gwmap:2: ProbeText: \"0.7E1\" is not a version text of 1 to 4 characters"},
        {head + "PowerPatchOffBytes=D9 46 2C\n",
         "7E.gwmap:6: PowerPatchOffBytes: holds 3 bytes; family 0.7 patches 48"},
        {"GearOffset=0xF00\n", "7E.gwmap:1: GearOffset: outside a section; put it under [Release] or [Map]"},
        // Switching off must put back every byte switching on changed.
        {head + "SlickModOnBytes=EB 38 90\nSlickModOffBytes=74 1F\n",
         "7E.gwmap:7: SlickModOffBytes: holds 2 bytes, but SlickModOnBytes holds 3; the on and off bytes must be "
         "of one length"},
        {head + "SlickModOffBytes=74\nSlickModOnBytes=EB 38\n",
         "7E.gwmap:7: SlickModOnBytes: holds 2 bytes, but SlickModOffBytes holds 1; the on and off bytes must be "
         "of one length"},
        {head + "SlickModOnBytes=EB 38\n",
         "7E.gwmap:6: SlickModOnBytes: given without SlickModOffBytes, which switch the patch off again"},
        {head + "SlickModOnBytes=" + nops(65) + "\nSlickModOffBytes=" + nops(65) + "\n",
         "7E.gwmap:6: SlickModOnBytes: holds 65 bytes; a code patch is at most 64"},
        {head + "DrivetrainRestoreBytes=88 83 30 12\n",
         "7E.gwmap:6: DrivetrainRestoreBytes: holds 4 bytes; the drivetrain override replaces 6"},
        // Quoted text from the file reaches a terminal: escaped, and cut where a line would be endless.
        {"[Release]\nCode=\x1b]0;owned\x07\n",
         "7E.gwmap:2: Code: \"\\x1b]0;owned\\x07\" is not a code of two letters or digits"},
        {"[Release]\n\x1b[31m" + std::string(50'000'000, 'x') + "\n",
         "7E.gwmap:2: \\x1b[31m" + std::string(195, 'x') + "...: not a key=value line"},
    };
    // Every case must yield a refusal whose message matches in full.
    for (const auto& c : cases) {
        const MapFileResult result = parseMapFile(c.text, "7E.gwmap");
        const auto* refusal = std::get_if<MapFileRefusal>(&result);
        ASSERT_NE(refusal, nullptr) << c.text;
        EXPECT_EQ(refusal->message(), c.message);
    }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Gives each test an empty temporary folder for user map files and a fresh catalog to load them
// into.
class UserMaps : public ::testing::Test {
protected:
    // Binary mode writes the text byte for byte, with no line-end translation.
    void put(const std::string& name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }

    // The built-in 7D map under another code and version text, at the same probe.
    static std::string mapOf7E() {
        // Only code and probe text change, so the result shares the 7D probe address and every
        // entry of the 7D map.
        MapFile map = mapFileOf(builtInRelease("7D"));
        map.code = "7E";
        map.probeText = "0.7E";
        return mapFileText(map);
    }

    test::TempFolder folder;
    ReleaseCatalog catalog;
};

TEST_F(UserMaps, ComeAfterTheBuiltInOnesInFileNameOrderAndReplaceABuiltInOfTheirCode) {
    put("b-7E.gwmap", mapOf7E());
    put("a-7F.gwmap", "[Release]\nCode=7F\nProbeAddress=0x600000\nProbeText=0.7F\n");
    MapFile corrected = mapFileOf(builtInRelease("6T"));
    corrected.table.GarageCarPointer = 0x7B33A8;
    put("6T.gwmap", mapFileText(corrected));
    put("notes.txt", "not a map");
    // notes.txt lacks the .gwmap ending and is neither loaded nor refused.
    catalog.loadUserMaps(folder.path());

    EXPECT_TRUE(catalog.refusals().empty());
    std::vector<std::string> order;
    for (const auto& release : catalog.releases()) order.push_back(release.code + (release.builtIn() ? "" : "*"));
    // Built-ins keep their order, with 6T replaced where it stood and marked *; new user releases
    // follow in file-name order, so a-7F comes before b-7E.
    EXPECT_EQ(order, (std::vector<std::string>{"6R", "6T*", "6U", "6V", "7A", "7B", "7D", "7F*", "7E*"}));
    EXPECT_EQ(memoryMapFor(*catalog.find("6T")).GarageCarPointer, 0x7B33A8U);
    // origin records the file the release was read from.
    EXPECT_EQ(catalog.find("7E")->origin, (folder / "b-7E.gwmap").string());

    // A game showing "0.7E" at the 7D probe is 7E; the built-in releases still come first.
    MemoryImage image;
    GameMemory memory(&image);
    // Only the four probe bytes at the shared 7D probe are mapped; the text that sits there
    // decides between 7E and 7D.
    image.map(builtInRelease("7D").probeAddress, 4);
    image.pokeText(builtInRelease("7D").probeAddress, "0.7E");
    EXPECT_EQ(detectRelease(memory, catalog)->code, "7E");
    image.pokeText(builtInRelease("7D").probeAddress, "0.7D");
    EXPECT_EQ(detectRelease(memory, catalog)->code, "7D");
}

TEST_F(UserMaps, ARefusedFileIsNamedWithLineAndKeyAndTheOthersStillWork) {
    put("1-bad-key.gwmap", "[Release]\nCode=7G\nProbeAddress=0x600000\nProbeText=0.7G\n[Map]\nGarageCarPionter=0x1\n");
    put("2-no-code.gwmap", "[Release]\nProbeAddress=0x600000\nProbeText=0.7G\n");
    put("3-bad-number.gwmap", "[Release]\nCode=7G\nProbeAddress=0x60000G\nProbeText=0.7G\n");
    put("4-same-probe.gwmap", "; the 7D probe\n[Release]\nCode=7H\nProbeAddress=0x5DCC63\nProbeText=0.7D\n");
    put("5-7E.gwmap", mapOf7E());
    put("6-7E-again.gwmap", mapOf7E());
    catalog.loadUserMaps(folder.path());

    std::vector<std::string> messages;
    for (const auto& refusal : catalog.refusals()) messages.push_back(refusal.message());
    const std::string f = folder.path().string() + "/";
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  f + "1-bad-key.gwmap:6: GarageCarPionter: unknown key; no map entry has this name",
                  f + "2-no-code.gwmap:1: Code: missing from [Release]",
                  f + "3-bad-number.gwmap:3: ProbeAddress: \"0x60000G\" is not a hexadecimal number of 32 bits such as 0x7ADE14",
                  f + "4-same-probe.gwmap:4: ProbeAddress: 0x5DCC63 with \"0.7D\" is already the probe of 7D (the built-in map)",
                  f + "6-7E-again.gwmap:5: Code: 7E is already mapped by " + f + "5-7E.gwmap",
              }));
    ASSERT_NE(catalog.find("7E"), nullptr);
    // Seven built-ins plus 7E; every other file was refused.
    EXPECT_EQ(catalog.releases().size(), 8U);

    // Loading again starts afresh: a fixed file is taken, a removed one forgotten.
    std::filesystem::remove(folder / "6-7E-again.gwmap");
    put("1-bad-key.gwmap", "[Release]\nCode=7G\nProbeAddress=0x600000\nProbeText=0.7G\n");
    // After the reload, 2-no-code, 3-bad-number and 4-same-probe stay refused, while the corrected
    // 1-bad-key now loads as 7G.
    catalog.loadUserMaps(folder.path());
    EXPECT_EQ(catalog.refusals().size(), 3U);
    EXPECT_NE(catalog.find("7G"), nullptr);
}

}  // namespace
}  // namespace gw
