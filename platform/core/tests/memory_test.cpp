/*
 * Checks that an 8 MiB malloc made after preparing the heap lies below the program break, sits in
 * a mapping flagged for huge pages, and leaves the break unmoved once freed. The evidence comes
 * from sbrk(0) and the process's own smaps listing.
 */
#include "platform/core/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// AddressSanitizer substitutes its own malloc, so glibc heap settings would not govern where the
// buffer lands.
#define ORVANE_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_OWN_ALLOCATOR 1
#endif

namespace {

// The flags of the mapping holding `address` ("" when none holds it).
std::string MappingFlags(std::uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        // Requiring the first non-hex character to be the dash keeps attribute lines such as
        // "Rss:" away from stoull. For "1000-3000 rw-p", 0x2fff is inside and 0x3000 is not.
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            const auto from = std::stoull(line.substr(0, dash), nullptr, 16);
            const auto to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
            inside = from <= address && address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

TEST(Memory, ALargeDocumentsBuffersComeFromAKeptHugePageHeap)
{
#if defined(ORVANE_OWN_ALLOCATOR) || !defined(__GLIBC__)
    GTEST_SKIP() << "the C library's allocator is not in use";
#else
    platform::prepareHeapForLargeDocuments();
    // A file's worth of buffer: mapped apart from the heap by default.
    void* volatile buffer = std::malloc(std::size_t(8) << 20);
    ASSERT_NE(buffer, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(static_cast<void*>(buffer));
    const auto breakBefore = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_LT(address, breakBefore) << "the buffer was mapped apart, not taken from the heap";
    const std::string flags = MappingFlags(address);
    ASSERT_FALSE(flags.empty());
    // Kernels without transparent huge pages lack this directory, so the "hg" flag is only
    // demanded where it exists.
    struct stat thp {};
    if (::stat("/sys/kernel/mm/transparent_hugepage", &thp) == 0) {
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    }
    // By default glibc may trim free memory at the heap's top, which would lower the break.
    std::free(buffer);
    // Kept for the next document, not handed back.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sbrk(0)), breakBefore);
#endif
}

} // namespace
