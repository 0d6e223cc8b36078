// Page files an earlier run left: which names they are, telling of those
// beyond a run's last page, and --clean, which removes them and nothing else.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/EarlierPages.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* name;
    std::optional<int> number;
};

class PageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PageNames, AreBFiveDigitsJpgInAnyLetterCase) { EXPECT_EQ(host::pageNumber(GetParam().name), GetParam().number); }

// B1000a, XB1000, C10000 and B-1000 have the length of a valid name, so a length check alone would
// let them through; the last also shows that a sign is no digit. B00042 gives 42: leading zeros
// are allowed and the number is read as decimal.
INSTANTIATE_TEST_SUITE_P(Cases, PageNames,
                         ::testing::Values(NameCase{"B10000.jpg", 10000}, NameCase{"B11999.jpg", 11999},
                                           NameCase{"b10001.JPG", 10001}, NameCase{"B00042.Jpg", 42},
                                           NameCase{"B1234.jpg", std::nullopt}, NameCase{"B123456.jpg", std::nullopt},
                                           NameCase{"B1000a.jpg", std::nullopt}, NameCase{"B10000.jpeg", std::nullopt},
                                           NameCase{"B10000.jpg.bak", std::nullopt},
                                           NameCase{"XB1000.jpg", std::nullopt}, NameCase{"C10000.jpg", std::nullopt},
                                           NameCase{"B-1000.jpg", std::nullopt}, NameCase{"notes.txt", std::nullopt},
                                           NameCase{"", std::nullopt}));

class EarlierPages : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    // Members are initialised in the order they are declared, so dir has to come before app and
    // app before media.
    fs::path app = dir / "app";
    fs::path media = app / "DCIM" / "100MEDIA";

    EarlierPages() { fs::create_directories(media); }

    // TempDir::write is given a path relative to its folder, hence the conversion from the
    // absolute one.
    void page(const std::string& name) const { dir.write(fs::relative(media / name, dir.path()).string(), "old page"); }
    void pages(int first, int last) const {
        for (int n = first; n <= last; ++n) page("B" + std::to_string(n) + ".jpg");
    }
    // Returns what tellEarlierPages writes for a run whose last page is lastPage; an empty string
    // means there was nothing to tell.
    std::string told(std::int32_t lastPage) const {
        std::ostringstream err;
        host::tellEarlierPages(app, lastPage, err);
        return err.str();
    }
};

TEST_F(EarlierPages, PagesBeyondTheLastOneAreNamedAsARange) {
    // Files 10000 to 10196 exist. After 10098 the remaining 98 follow without a gap, so the
    // message gives a range and no count; after 10195 one is left and the wording turns singular.
    pages(10000, 10196);
    EXPECT_EQ(
        told(10098),
        "folivex: B10099.jpg \xE2\x80\xA6 B10196.jpg are from an earlier run (--clean removes them before a run)\n");
    EXPECT_EQ(told(10195), "folivex: B10196.jpg is from an earlier run (--clean removes them before a run)\n");
    EXPECT_EQ(told(10196), "");
    EXPECT_EQ(told(11999), "");
}

TEST_F(EarlierPages, OnlyRegularPageFilesCountAndGapsAreCounted) {
    pages(10000, 10010);
    // This name counts in spite of its letter case. The folder, the link and the six-digit name
    // that follow do not.
    page("b10030.JPG");
    fs::create_directory(media / "B10040.jpg");
    fs::create_symlink(media / "B10000.jpg", media / "B10050.jpg");
    page("B100600.jpg");
    // Above 10008 lie 10009, 10010 and 10030. The range would span 22 numbers, so the message adds
    // the true count of 3, and the last name appears as it is spelled on disk.
    EXPECT_EQ(told(10008), "folivex: B10009.jpg \xE2\x80\xA6 b10030.JPG (3 files) are from an earlier run "
                           "(--clean removes them before a run)\n");
    const host::PageFiles f = host::pageFilesAbove(media, 10008);
    EXPECT_EQ(f.count, 3u);
    EXPECT_EQ(f.first, 10009);
    EXPECT_EQ(f.last, 10030);
}

TEST_F(EarlierPages, TheFolderIsFoundInAnyLetterCaseButNotThroughALink) {
    const fs::path lower = dir / "lower";
    fs::create_directories(lower / "dcim" / "100media");
    dir.write("lower/dcim/100media/B10005.jpg", "old");
    ASSERT_TRUE(host::pagesFolder(lower));
    EXPECT_EQ(*host::pagesFolder(lower), lower / "dcim" / "100media");

    const fs::path linked = dir / "linked";
    fs::create_directories(linked);
    // The link leads to a real DCIM folder with 100MEDIA inside, so following it would find a
    // pages folder.
    fs::create_directory_symlink(app / "DCIM", linked / "DCIM");
    EXPECT_FALSE(host::pagesFolder(linked));
    EXPECT_FALSE(host::pagesFolder(dir / "nowhere"));
}

TEST_F(EarlierPages, CleanRemovesThePageFilesAndNothingElse) {
    pages(10000, 10003);
    page("b10004.JPG");  // the same name as B10004.jpg to the program and to a viewer
    const fs::path outside = dir.write("outside/B10005.jpg", "someone else's picture");
    // The link and the folder below bear valid page names, yet neither is a regular file: the
    // link, its target, the folder and the file inside it must survive.
    fs::create_symlink(outside, media / "B10005.jpg");
    fs::create_directory(media / "B10006.jpg");
    dir.write(fs::relative(media / "B10006.jpg" / "B10007.jpg", dir.path()).string(), "inside a folder");
    page("B1234.jpg");
    page("B10008.jpeg");
    page("notes.txt");

    std::ostringstream err;
    // Five go: B10000 to B10003 and b10004.JPG.
    EXPECT_EQ(host::cleanEarlierPages(app, err), 0);
    EXPECT_EQ(err.str(), "folivex: removed 5 page files of an earlier run from " + media.string() + "\n");

    // symlink_status looks at the entry itself, so a link left dangling would still count as
    // present.
    for (const char* gone : {"B10000.jpg", "B10001.jpg", "B10002.jpg", "B10003.jpg", "b10004.JPG"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(media / gone))) << gone;
    for (const char* kept : {"B1234.jpg", "B10008.jpeg", "notes.txt"})
        EXPECT_TRUE(fs::is_regular_file(media / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(media / "B10005.jpg"));
    std::ifstream target(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "someone else's picture");
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(media / "B10006.jpg")));
    EXPECT_TRUE(fs::exists(media / "B10006.jpg" / "B10007.jpg"));

    // A second call finds the folder but no page files, and still succeeds, reporting 0 with the
    // folder's path.
    std::ostringstream again;
    EXPECT_EQ(host::cleanEarlierPages(app, again), 0);
    EXPECT_EQ(again.str(), "folivex: removed 0 page files of an earlier run from " + media.string() + "\n");
}

TEST_F(EarlierPages, CleanDoesNotFollowALinkedFolder) {
    pages(10000, 10002);
    const fs::path other = dir / "other";
    fs::create_directories(other);
    fs::create_directory_symlink(app / "DCIM", other / "DCIM");
    std::ostringstream err;
    EXPECT_EQ(host::cleanEarlierPages(other, err), 0);
    // No pages folder was found here, so the message names none, unlike the 0 reported for an
    // emptied one.
    EXPECT_EQ(err.str(), "folivex: removed 0 page files of an earlier run\n");
    EXPECT_TRUE(fs::exists(media / "B10000.jpg"));
}

TEST_F(EarlierPages, APageFileThatCannotBeRemovedStopsWithStatus2) {
    // A read-only file system refuses root too; without root, a folder
    // without write permission does.
    const fs::path ro = dir / "ro";
    fs::create_directories(ro);
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::mount("folivex-test", ro.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
    }
    // Made after the mount, because mounting over ro hides whatever it held before.
    fs::create_directories(ro / "DCIM" / "100MEDIA");
    dir.write("ro/DCIM/100MEDIA/B10000.jpg", "old");
    if (root) {
        ASSERT_EQ(::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        // Read and execute still let the folder be listed, but removing a file needs write
        // permission on the folder holding it.
        fs::permissions(ro / "DCIM" / "100MEDIA", fs::perms::owner_read | fs::perms::owner_exec);
    }
    std::ostringstream err;
    const int status = host::cleanEarlierPages(ro, err);
    // Undone before the checks so that the temporary folder can be deleted again.
    if (root) {
        ::umount(ro.c_str());
    } else {
        fs::permissions(ro / "DCIM" / "100MEDIA", fs::perms::owner_all);
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("cannot remove " + (ro / "DCIM" / "100MEDIA" / "B10000.jpg").string()), std::string::npos)
        << err.str();
}

}  // namespace

// A longer book's volumes beyond this one's last folder: a viewer shows them after it.
TEST_F(EarlierPages, VolumeFoldersBeyondTheBooksAreNamedAndCleaned) {
    pages(10000, 10004);
    const fs::path dcim = app / "DCIM";
    dir.write("app/DCIM/101MEDIA/B10000.jpg", "old volume 2");
    dir.write("app/DCIM/101MEDIA/B10001.jpg", "old volume 2");
    dir.write("app/DCIM/102media/b10000.JPG", "old volume 3");
    fs::create_directories(dcim / "103MEDIA");  // empty: nothing to tell
    dir.write("elsewhere/B10000.jpg", "not ours");
    fs::create_directory_symlink(dir / "elsewhere", dcim / "104MEDIA");  // not followed
    dir.write("app/DCIM/PICTURES/B10000.jpg", "not a volume folder");

    // used is the number of folders the book fills, counted from 100MEDIA: with 1, 101MEDIA is the
    // first one beyond it.
    auto tell = [&](std::size_t used) {
        std::ostringstream err;
        host::tellLaterFolders(app, used, err);
        return err.str();
    };
    // 101MEDIA holds two files and 102media one, three together. The empty 103MEDIA, the linked
    // 104MEDIA and PICTURES are left out.
    EXPECT_EQ(tell(1),
              "folivex: the folders 101MEDIA, 102media in " + dcim.string() +
                  " hold 3 page files from an earlier run, shown after this book (--clean removes them before a "
                  "run)\n");
    EXPECT_EQ(tell(2),
              "folivex: the folder 102media in " + dcim.string() +
                  " holds 1 page file from an earlier run, shown after this book (--clean removes them before a "
                  "run)\n");
    // 103MEDIA and 104MEDIA lie beyond the third folder, but one is empty and the other is a link.
    EXPECT_EQ(tell(3), "");

    std::ostringstream err;
    // Cleaning reports one line per folder, whereas telling sums the folders up in one sentence.
    EXPECT_EQ(host::cleanLaterFolders(app, 1, err), 0);
    EXPECT_EQ(err.str(), "folivex: removed 2 page files of an earlier run from " + (dcim / "101MEDIA").string() +
                             "\nfolivex: removed 1 page file of an earlier run from " + (dcim / "102media").string() +
                             "\n");
    EXPECT_EQ(tell(1), "");
    EXPECT_TRUE(fs::exists(media / "B10004.jpg")) << "this book's own folder is not touched";
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "B10000.jpg"));
    EXPECT_TRUE(fs::exists(dcim / "PICTURES" / "B10000.jpg"));
}
