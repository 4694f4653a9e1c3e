/*
 * Checks ProcMemFile against this test process's own memory at a fixed low address. SetUp maps
 * three pages, fills the first two, makes the second read-only, unmaps the third, and then opens
 * the process's memory under the "/proc" root. Each test goes through file_ and checks the result
 * against bytes_ directly, so both sides look at the same pages. If the address cannot be had,
 * every test is skipped rather than failed.
 */
#include "platform/linux/proc_mem_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace gw {
namespace {

// Two pages at a 32-bit address of this very process, read and written through /proc/self/mem like the
// game's: the first writable, the second read-only, and an unmapped page after them.
class ProcMemFileTest : public ::testing::Test {
protected:
    // MAP_FIXED_NOREPLACE makes the mapping fail rather than replace anything already mapped here.
    static constexpr GameAddress kBase = 0x30000000;

    void SetUp() override {
        page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        // All three pages are mapped at once so that unmapping the third leaves a hole right after
        // the read-only page.
        void* at = ::mmap(reinterpret_cast<void*>(std::uintptr_t{kBase}), 3 * page_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // A mapping placed anywhere but kBase is released before skipping, because every test
        // addresses the pages through kBase.
        if (at != reinterpret_cast<void*>(std::uintptr_t{kBase})) {
            if (at != MAP_FAILED) ::munmap(at, 3 * page_);
            GTEST_SKIP() << "cannot map test pages at a low address";
        }
        bytes_ = static_cast<std::uint8_t*>(at);
        // The first test reads this text back through the file.
        std::memcpy(bytes_, "0.7D", 4);
        // This is written before mprotect makes the page read-only.
        std::memcpy(bytes_ + page_, "code", 4);
        ::mprotect(bytes_ + page_, page_, PROT_READ);
        ::munmap(bytes_ + 2 * page_, page_);
        // open reports its errno through error, and strerror shows it if the assertion fails.
        int error = 0;
        file_ = ProcMemFile::open("/proc", static_cast<ProcessId>(::getpid()), error);
        ASSERT_TRUE(file_) << std::strerror(error);
    }
    void TearDown() override {
        // Only two pages are unmapped because SetUp already unmapped the third; bytes_ stays null
        // when SetUp skipped.
        if (bytes_) ::munmap(bytes_, 2 * page_);
    }

    // For example, address(8) is 0x30000008.
    GameAddress address(std::size_t offset) const { return kBase + static_cast<GameAddress>(offset); }

    std::size_t page_ = 0;
    std::uint8_t* bytes_ = nullptr;
    std::unique_ptr<ProcMemFile> file_;
};

TEST_F(ProcMemFileTest, ReadsAndWritesTheProcessMemory) {
    std::uint8_t text[4] = {};
    ASSERT_TRUE(file_->read(kBase, text));
    EXPECT_EQ(std::memcmp(text, "0.7D", 4), 0);

    const std::uint8_t value[4] = {0x00, 0x00, 0xC0, 0x3F};
    ASSERT_TRUE(file_->write(address(8), value));
    EXPECT_EQ(std::memcmp(bytes_ + 8, value, 4), 0);
    // An empty span counts as a failed write, not as a write of nothing.
    EXPECT_FALSE(file_->write(address(8), std::span<const std::uint8_t>{}));
}

TEST_F(ProcMemFileTest, WritesReachReadOnlyPagesAsCodePatchesNeed) {
    const std::uint8_t patch[2] = {0xEB, 0x90};
    // The write lands even though the page is mapped read-only.
    ASSERT_TRUE(file_->write(address(page_), patch));
    EXPECT_EQ(bytes_[page_], 0xEB);
    // This starts from a value protect must overwrite, so a stale value cannot pass.
    PageProtection previous = PageProtection::ExecuteReadWrite;
    ASSERT_TRUE(file_->protect(address(page_), 4, PageProtection::ReadWrite, previous));
    EXPECT_EQ(previous, PageProtection::ReadOnly);
    // kBase is the writable first page, so the previous protection reported is ReadWrite.
    ASSERT_TRUE(file_->protect(kBase, 4, PageProtection::ReadWrite, previous));
    EXPECT_EQ(previous, PageProtection::ReadWrite);
}

TEST_F(ProcMemFileTest, UnmappedBytesFailTheWholeAccess) {
    std::uint8_t across[8] = {};
    // With 4096-byte pages this covers 8188 to 8195: four readable bytes and four unmapped ones,
    // and the whole read fails.
    EXPECT_FALSE(file_->read(address(2 * page_ - 4), across));
    std::uint8_t beyond[1] = {};
    EXPECT_FALSE(file_->read(address(2 * page_), beyond));
    EXPECT_FALSE(file_->write(address(2 * page_), beyond));
    PageProtection previous{};
    // Changing protection on the unmapped page fails as well.
    EXPECT_FALSE(file_->protect(address(2 * page_), 1, PageProtection::ReadWrite, previous));
}

}  // namespace
}  // namespace gw
