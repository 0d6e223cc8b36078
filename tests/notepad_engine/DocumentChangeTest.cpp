// A document's file changed by someone else while it is open: reads past a
// new end give zeros instead of a signal, and the change is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "tests/notepad_engine/EngineTestSupport.h"

namespace notepad {
namespace {

using testing::codePoints;
using testing::decodeAll;
using testing::TempDir;

// Several pages of text, so that a cut leaves whole pages past the new end.
std::string text(std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += "Строка текста, line of text.\n";
    s.resize(bytes);
    return s;
}

void setTimes(const std::filesystem::path& path, const timespec& mtime) {
    const timespec times[2] = {mtime, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec mtimeOf(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

constexpr std::size_t kSize = 40000;

TEST(DocumentChange, ATruncatedFileReadsAsZerosPastItsNewEndAndTellsTheChange) {
    TempDir dir;
    const std::string bytes = text(kSize);
    const auto path = dir.write("book.txt", bytes);
    const auto doc = Document::open(path);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_FALSE(doc->change());

    std::filesystem::resize_file(path, 1000);
    // Every byte of the old size is read; without the guard this ends the process.
    std::uint64_t zeros = 0;
    for (std::uint64_t i = 0; i < doc->size(); ++i) zeros += doc->bytes()[i] == 0 ? 1 : 0;
    EXPECT_EQ(0, std::memcmp(doc->bytes(), bytes.data(), 1000)) << "the bytes the file still has are kept";
    EXPECT_GE(zeros, kSize - 8192) << "the pages past the new end read as zeros";

    const auto change = doc->change();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->sizeBefore, kSize);
    EXPECT_EQ(change->sizeNow, 1000u);
    EXPECT_FALSE(change->replaced);
}

TEST(DocumentChange, EachWayAFileChangesIsTold) {
    struct Case {
        const char* name;
        void (*change)(const std::filesystem::path&);
        std::optional<std::uint64_t> sizeNow;
        bool replaced;
    };
    const Case cases[] = {
        {"cut short", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 10); }, 10, false},
        {"grown", [](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; },
         kSize + 4, false},
        {"rewritten shorter",
         [](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "new"; }, 3,
         false},
        {"rewritten, same size and another time",
         [](const std::filesystem::path& p) {
             const timespec before = mtimeOf(p);
             std::ofstream(p, std::ios::binary | std::ios::in | std::ios::out) << "X";
             setTimes(p, timespec{before.tv_sec + 5, before.tv_nsec});
         },
         kSize, false},
        {"replaced by another file renamed over it",
         [](const std::filesystem::path& p) {
             const auto other = p.parent_path() / "other.txt";
             std::ofstream(other, std::ios::binary) << "another book";
             std::filesystem::rename(other, p);
         },
         12, true},
        {"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.write("book.txt", text(kSize));
        const auto doc = Document::open(path);
        ASSERT_TRUE(doc) << doc.error();
        ASSERT_FALSE(doc->change());
        c.change(path);
        const auto change = doc->change();
        ASSERT_TRUE(change);
        EXPECT_EQ(change->sizeBefore, kSize);
        EXPECT_EQ(change->sizeNow, c.sizeNow);
        EXPECT_EQ(change->replaced, c.replaced);
        EXPECT_FALSE(change->unreadable);
    }
}

TEST(DocumentChange, AFaultedReadIsToldEvenWhenSizeAndTimeAreBackAsTheyWere) {
    TempDir dir;
    const auto path = dir.write("book.txt", text(kSize));
    const timespec mtime = mtimeOf(path);
    const auto doc = Document::open(path);
    ASSERT_TRUE(doc) << doc.error();
    std::filesystem::resize_file(path, 100);
    EXPECT_EQ(codePoints(decodeAll(*doc, kSize - 2)), std::u32string(2, U'\0'));
    std::filesystem::resize_file(path, kSize);
    setTimes(path, mtime);

    const auto change = doc->change();
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->unreadable);
    EXPECT_EQ(change->sizeNow, kSize);
}

TEST(DocumentChange, ARangeIsToldOfChangesToTheWholeFile) {
    TempDir dir;
    const auto path = dir.write("book.txt", text(kSize));
    const auto part = Document::open(path, 20000, 30000);
    ASSERT_TRUE(part) << part.error();
    EXPECT_FALSE(part->change());
    std::filesystem::resize_file(path, 25000);
    EXPECT_EQ(part->bytes()[part->size() - 1], 0) << "past the cut";
    const auto change = part->change();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->sizeBefore, kSize);
    EXPECT_EQ(change->sizeNow, 25000u);
}

// The guard answers only for the documents' own mappings: a fault elsewhere
// still ends the process as it would have (by the signal, or through a
// handler that was there before, such as a sanitizer's).
TEST(DocumentChangeDeathTest, AFaultOutsideADocumentStillEndsTheProcess) {
    TempDir dir;
    const auto path = dir.write("book.txt", text(kSize));
    const auto doc = Document::open(path);  // the guard is in place
    ASSERT_TRUE(doc) << doc.error();
    const auto other = dir.write("other.bin", text(kSize));
    EXPECT_DEATH(
        {
            const int fd = ::open(other.c_str(), O_RDONLY);
            auto* p = static_cast<const volatile char*>(::mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE, fd, 0));
            // Every way on but the fault ends the child with status 0, which fails the test.
            if (::ftruncate(::open(other.c_str(), O_WRONLY), 0) != 0) ::_exit(0);
            static_cast<void>(p[kSize - 1]);
            ::_exit(0);
        },
        "");
}

}  // namespace
}  // namespace notepad
