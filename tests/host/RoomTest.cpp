// The room check before a run: what the run writes against what is free and
// what it replaces, on the file system it writes to.
#include <gtest/gtest.h>

#include <string>

#include "host/Volumes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The check's own figures: a page of text at most, and the bitmap a page is
// first written as. A run needs room for its pages, one bitmap and one JPEG
// written beside its page before it takes the page's place.
constexpr std::uintmax_t kPage = 48 * 1024;
constexpr std::uintmax_t kBitmap = 230454;
constexpr std::uintmax_t kBeside = kBitmap + kPage;

void earlierPages(const fs::path& appFolder, int count, std::size_t bytes) {
    const fs::path media = appFolder / "DCIM" / "100MEDIA";
    fs::create_directories(media);
    for (int i = 0; i < count; ++i)
        std::ofstream(media / ("B" + std::to_string(10000 + i) + ".jpg"), std::ios::binary) << std::string(bytes, 'j');
}

// A file system with exactly `bytes` free, wherever it is asked.
host::FreeSpace freeBytes(std::uintmax_t bytes, std::vector<fs::path>* asked = nullptr) {
    return [bytes, asked](const fs::path& folder) -> win32::Result<std::uintmax_t> {
        if (asked != nullptr) asked->push_back(folder);
        return bytes;
    };
}

TEST(Room, TheEarlierPagesARunReplacesCountAsRoom) {
    struct Case {
        const char* name;
        int earlier;  // pages of kPage bytes already there
        std::uint64_t files;
        std::uintmax_t free;
        bool fits;
    };
    const Case cases[] = {
        {"a rerun needs only room beside its pages", 10, 10, kBeside, true},
        {"not even that", 10, 10, kBeside - 1, false},
        {"two pages more than before", 10, 12, kBeside + 2 * kPage, true},
        {"two pages more, room for one", 10, 12, kBeside + kPage, false},
        {"pages past the run's last are not replaced", 10, 4, kBeside, true},
        {"a first run", 0, 10, kBeside + 10 * kPage, true},
        {"a first run without room for its last page", 0, 10, kBeside + 9 * kPage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        earlierPages(dir / "out", c.earlier, kPage);
        const auto room =
            host::checkRoom({host::PageFolder{dir / "out" / "DCIM" / "100MEDIA", c.files, {}}}, freeBytes(c.free));
        EXPECT_EQ(room.ok(), c.fits) << (room ? "" : room.error());
    }
}

TEST(Room, OnlyRegularPageFilesCountAndTheMessageSaysWhatWasCounted) {
    testing_support::TempDir dir;
    const fs::path media = dir / "out" / "DCIM" / "100MEDIA";
    earlierPages(dir / "out", 2, kPage);
    // A link to a big file and a folder in the places of pages 3 and 4 free nothing when replaced.
    std::ofstream(dir / "big", std::ios::binary) << std::string(4 * kPage, 'x');
    fs::create_symlink(dir / "big", media / "B10002.jpg");
    fs::create_directory(media / "B10003.jpg");
    const auto room =
        host::checkRoom({host::PageFolder{dir / "out" / "DCIM" / "100MEDIA", 4, {}}}, freeBytes(kBeside + kPage));
    ASSERT_FALSE(room);
    EXPECT_EQ(room.error(),
              "it has 0.3 MiB free and 0.1 MiB in the earlier pages it would replace, and 4 page files need "
              "about 0.5 MiB");
}

TEST(Room, FreeSpaceIsAskedOfTheDeepestFolderThereOnceForAllVolumes) {
    testing_support::TempDir dir;
    earlierPages(dir / "book", 5, kPage);
    const fs::path dcim = dir / "book" / "DCIM";
    std::vector<fs::path> asked;
    const std::vector<host::PageFolder> runs = {{dcim / "100MEDIA", 5, {}}, {dcim / "101MEDIA", 2, {}}};
    // 100MEDIA's pages are replaced; 101MEDIA is new.
    EXPECT_TRUE(host::checkRoom(runs, freeBytes(kBeside + 2 * kPage, &asked)));
    EXPECT_EQ(asked, std::vector<fs::path>{dcim / "100MEDIA"});
    EXPECT_FALSE(host::checkRoom(runs, freeBytes(kBeside + 2 * kPage - 1)));

    asked.clear();
    EXPECT_TRUE(
        host::checkRoom({{dir / "new" / "out" / "DCIM" / "100MEDIA", 3, {}}}, freeBytes(kBeside + 3 * kPage, &asked)));
    EXPECT_EQ(asked, std::vector<fs::path>{dir.path()}) << "nothing of the output folder is there yet";
}

TEST(Room, LargerPagesNeedRoomInProportionToTheirArea) {
    testing_support::TempDir dir;
    // 640 x 480: four times the area, a 921654-byte bitmap.
    const notepad::PageSize page{640, 480};
    const std::uintmax_t beside = 921654 + 4 * kPage;
    const auto fits = [&](std::uintmax_t free) {
        return host::checkRoom({host::PageFolder{dir / "out", 10, page}}, freeBytes(free)).ok();
    };
    EXPECT_TRUE(fits(beside + 10 * 4 * kPage));
    EXPECT_FALSE(fits(beside + 10 * 4 * kPage - 1));
}

TEST(Room, ThePagesQualityScalesTheRoomTheyNeed) {
    // Hundredths of a page's room at quality 90, measured points and one in
    // between them, rounded up.
    struct Case {
        int quality;
        std::uintmax_t pageBytes;
    };
    for (const Case c : {Case{90, kPage}, Case{100, (kPage * 193 + 99) / 100}, Case{60, (kPage * 59 + 99) / 100},
                         Case{65, (kPage * 63 + 99) / 100}, Case{1, (kPage * 15 + 99) / 100}}) {
        testing_support::TempDir dir;
        const auto fits = [&](std::uintmax_t free) {
            return host::checkRoom({host::PageFolder{dir / "out", 10, {}, c.quality}}, freeBytes(free)).ok();
        };
        const std::uintmax_t need = kBitmap + 11 * c.pageBytes;
        EXPECT_TRUE(fits(need)) << "quality " << c.quality;
        EXPECT_FALSE(fits(need - 1)) << "quality " << c.quality;
    }
}

TEST(Room, AFreeSpaceThatCannotBeToldIsSaid) {
    testing_support::TempDir dir;
    const host::FreeSpace unknown = [](const fs::path&) -> win32::Result<std::uintmax_t> {
        return win32::Failure{"Function not implemented"};
    };
    const auto room = host::checkRoom({{dir / "out" / "DCIM" / "100MEDIA", 3, {}}}, unknown);
    ASSERT_FALSE(room);
    EXPECT_EQ(room.error(), "cannot tell its free space: Function not implemented");
}

TEST(Room, PageFilesOfARunAreOneAPage) {
    EXPECT_EQ(host::pageFilesFor(1), 1u);
    EXPECT_EQ(host::pageFilesFor(2), 2u);
    EXPECT_EQ(host::pageFilesFor(9), 9u);
    EXPECT_EQ(host::pageFilesFor(1999), 1999u);
    EXPECT_EQ(host::pageFilesFor(2000), 2000u);
    EXPECT_EQ(host::pageFilesFor(5000), 2000u);
}

}  // namespace
