// An e-book's cover as the first file of its page folder, checked against
// an independent resize of the same picture by ImageMagick.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBooks = FOLIVEX_BOOKS_DIR;
// A folder with its closing slash, not a program: the tool's name is joined straight onto it, as
// in "/usr/bin/" + "convert".
constexpr char kImageMagick[] = "/usr/bin/";

struct Outcome {
    // Stays -1 unless the command ended by itself, so a check for status 0 or 2 cannot pass by
    // default.
    int status = -1;
    std::string err;
};

using testing_support::slurp;

// The command goes through the shell with each argument in single quotes, so spaces in a path are
// harmless but a quote inside one would end it early. Standard output is dropped and standard
// input is empty. Standard error goes to one file in dir, which a second run with the same dir
// overwrites.
Outcome runFolivex(const testing_support::TempDir& dir, const std::vector<std::string>& args) {
    std::string cmd = std::string("'") + FOLIVEX_EXE + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >/dev/null 2>'" + (dir / "stderr").string() + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    // The raw value is a wait status, not an exit code: an exit with 2 comes back as 512 on Linux.
    // It has to be unpacked before a test can compare it.
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "stderr")};
}

// What a command prints on its standard output (and error).
std::string output(const std::string& cmd) {
    std::string out;
    // Both streams are read because ImageMagick's compare writes its figure to standard error. If
    // the pipe cannot be opened the result is empty, which the callers then fail to parse or
    // match.
    if (FILE* p = ::popen((cmd + " 2>&1").c_str(), "r")) {
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    // The command's exit status is left out on purpose of the result: compare also ends with a
    // status other than 0 when two pictures merely differ.
    return out;
}

std::time_t modified(const fs::path& file) {
    struct stat st {};
    // A failed stat marks the test as failed but does not stop it; the zeroed struct then gives
    // time 0.
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mtime;
}

// The mean difference, in levels of 255, between the page and the picture
// resized by ImageMagick into a white page of the same size.
double meanDifference(const fs::path& page, const fs::path& picture, const testing_support::TempDir& dir) {
    const fs::path reference = dir / "reference.png";
    // The resize keeps the picture's proportions, and the extent pads it to the full page around
    // the centre. PNG loses nothing, so the JPEG losses measured are the page's own.
    const std::string resize = std::string(kImageMagick) + "convert '" + picture.string() +
                               "' -resize 320x240 -background white -gravity center -extent 320x240 '" +
                               reference.string() + "'";
    EXPECT_EQ(std::system(resize.c_str()), 0) << resize;
    // "1234.5 (0.0188)": the second figure is the share of the whole range.
    const std::string said = output(std::string(kImageMagick) + "compare -metric MAE '" + page.string() + "' '" +
                                    reference.string() + "' null:");
    const auto open = said.find('(');
    EXPECT_NE(open, std::string::npos) << said;
    // Parsing starts after the bracket and stops at the closing one: "(0.0188)" gives 0.0188 *
    // 255, about 4.8 levels. Without a bracket the result is 255, the greatest difference there
    // is, and the expectation above has already failed.
    return open == std::string::npos ? 255.0 : std::stod(said.substr(open + 1)) * 255.0;
}

struct Covered {
    const char* book;
    const char* picture;           // the picture the book was made with
    // In page pixels. A 240 x 360 picture is scaled by 240/360 to 160 x 240, which leaves (320 -
    // 160) / 2 = 80 on the left. A 300 x 200 one becomes 320 x 213, with 13 above it.
    int left, top, width, height;  // where it lies on the page, fitted
};

// The mean brightness of a part of a picture, 0 to 1.
double brightness(const fs::path& picture, int left, int top, int width, int height) {
    // The crop is written as WIDTHxHEIGHT+LEFT+TOP, so size comes before position, the other way
    // round from this function's parameters. If ImageMagick prints an error instead of a number,
    // stod throws and the test fails.
    const std::string said = output(std::string(kImageMagick) + "convert '" + picture.string() + "' -crop " +
                                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) +
                                    "+" + std::to_string(top) + " -format '%[fx:mean]' info:");
    return std::stod(said);
}

class CoverOf : public testing::TestWithParam<Covered> {};

// Runs the same book twice, with and without its cover. The first run's cover is checked for
// format, picture, position and date; the second shows that the cover changes nothing in the
// pages.
TEST_P(CoverOf, ComesFirstFittedToThePageOnWhiteDatedAStepBeforeThePagesWhichItLeavesAsTheyAre) {
    testing_support::TempDir dir;
    const fs::path book = kBooks / GetParam().book;
    const Outcome o = runFolivex(dir, {book.string(), "--out", (dir / "out").string(), "--quality", "95"});
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path pages = dir / "out" / "DCIM" / "100MEDIA";
    // The number just below the first page's B10000, so that the cover sorts ahead of the pages by
    // name.
    const fs::path cover = pages / "B09999.jpg";
    ASSERT_TRUE(fs::exists(cover)) << o.err;
    // These words begin the complaint about an unreadable cover, which BrokenCover expects; a good
    // cover must not cause it.
    EXPECT_EQ(o.err.find("the cover of"), std::string::npos) << o.err;

    // A page like the others: the page's size, baseline, 4:2:0.
    EXPECT_EQ(output(std::string(kImageMagick) + "identify -format '%w %h %[jpeg:sampling-factor] %[interlace]' '" +
                     cover.string() + "'"),
              "320 240 2x2,1x1,1x1 None");
    // 12 levels of 255 is just under 5 percent, room for JPEG losses and for a resize that differs
    // slightly from ImageMagick's.
    EXPECT_LT(meanDifference(cover, kBooks / GetParam().picture, dir), 12.0);
    // Centred: white margins on two sides (JPEG's ringing aside), the picture between them.
    const Covered& c = GetParam();
    // A picture narrower than the page has its margins left and right; one that fills the width
    // has them above and below. This choice turns all four strips below.
    const bool tall = c.width < 320;
    // Two pixels short of the picture's edge, where ringing would darken the white: 80 gives 78,
    // and 13 gives 11.
    const int margin = tall ? c.left - 2 : c.top - 2;
    EXPECT_GT(tall ? brightness(cover, 0, 0, margin, 240) : brightness(cover, 0, 0, 320, margin), 0.98);
    // The opposite margin, measured back from the page's far edge. For the tall picture it starts
    // at 320 - 78 = 242, two pixels beyond the picture's end at 240.
    EXPECT_GT(tall ? brightness(cover, 320 - margin, 0, margin, 240) : brightness(cover, 0, 240 - margin, 320, margin),
              0.98);
    // A strip four pixels wide, starting two pixels inside the picture: columns 82 to 85 for the
    // tall one. A picture placed too far in would leave it white.
    EXPECT_LT(tall ? brightness(cover, c.left + 2, 0, 4, 240) : brightness(cover, 0, c.top + 2, 320, 4), 0.8);
    // The same at the far edge: 80 + 160 - 6 = 234, so columns 234 to 237 of a picture that ends
    // before 240.
    EXPECT_LT(tall ? brightness(cover, c.left + c.width - 6, 0, 4, 240)
                   : brightness(cover, 0, c.top + c.height - 6, 320, 4),
              0.8);
    // The cover is no blank page: white alone is far from the picture.
    testing_support::TempDir blank;
    const fs::path white = blank / "white.png";
    ASSERT_EQ(
        std::system((std::string(kImageMagick) + "convert -size 320x240 xc:white '" + white.string() + "'").c_str()),
        0);
    // Shows that the limit of 12 above means something: an empty white page would miss it by a
    // wide margin.
    EXPECT_GT(meanDifference(white, kBooks / GetParam().picture, blank), 30.0);

    // One date step (three days) before the first page, as between pages.
    const std::time_t first = modified(pages / "B10000.jpg");
    // The first page's time minus the cover's, so the cover must be the older one: 259200 seconds,
    // give or take a minute.
    EXPECT_NEAR(static_cast<double>(first - modified(cover)), 3 * 86400.0, 60.0);

    // Left out, the book's pages are the same bytes, and there is no cover.
    testing_support::TempDir plain;
    // The quality must match the first run's, or the page bytes would differ for a reason that has
    // nothing to do with the cover.
    const Outcome without =
        runFolivex(plain, {book.string(), "--out", (plain / "out").string(), "--quality", "95", "--no-cover"});
    ASSERT_EQ(without.status, 0) << without.err;
    const fs::path plainPages = plain / "out" / "DCIM" / "100MEDIA";
    EXPECT_FALSE(fs::exists(plainPages / "B09999.jpg"));
    std::size_t compared = 0;
    // Goes on to the first number missing from the run with a cover, so the page count need not be
    // known here.
    for (int n = 10000; fs::exists(pages / ("B" + std::to_string(n) + ".jpg")); ++n, ++compared) {
        const std::string name = "B" + std::to_string(n) + ".jpg";
        EXPECT_EQ(slurp(pages / name), slurp(plainPages / name)) << name;
    }
    // Without a least count, a run that made no pages would pass the loop above with nothing
    // compared.
    EXPECT_GE(compared, 5u);
    // The loop sees only pages of the first run; this finds an extra one in the second. After 7
    // equal pages it looks for B10007.jpg.
    EXPECT_FALSE(fs::exists(plainPages / ("B" + std::to_string(10000 + compared) + ".jpg")));
}

INSTANTIATE_TEST_SUITE_P(Books, CoverOf,
                         // 240 x 360 fits as 160 x 240; 300 x 200 as 320 x 213.
                         testing::Values(Covered{"cover-epub3.epub", "cover-tall.png", 80, 0, 160, 240},
                                         Covered{"cover-epub2.epub", "cover-tall.jpg", 80, 0, 160, 240},
                                         Covered{"cover-property-only.epub", "cover-tall.png", 80, 0, 160, 240},
                                         Covered{"cover.fb2", "cover-wide.gif", 0, 13, 320, 213},
                                         Covered{"cover.fb2.zip", "cover-wide.gif", 0, 13, 320, 213}));

struct Broken {
    const char* book;
    const char* why;  // what the message says is wrong
};

class BrokenCover : public testing::TestWithParam<Broken> {};

TEST_P(BrokenCover, IsToldNamingTheBookAndTheBookIsMadeWithoutIt) {
    testing_support::TempDir dir;
    const fs::path book = kBooks / GetParam().book;
    const Outcome o = runFolivex(dir, {book.string(), "--out", (dir / "out").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    // The message is checked in three parts, its start, the reason and its end, so the wording
    // between them is left open.
    EXPECT_NE(o.err.find("the cover of \"" + book.string() + "\" cannot be read: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(GetParam().why), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("the book is made without it"), std::string::npos) << o.err;
    const fs::path pages = dir / "out" / "DCIM" / "100MEDIA";
    EXPECT_FALSE(fs::exists(pages / "B09999.jpg"));
    // The sixth page, since numbering starts at B10000.
    EXPECT_TRUE(fs::exists(pages / "B10005.jpg")) << "the book's pages are all there";
}

INSTANTIATE_TEST_SUITE_P(Books, BrokenCover,
                         testing::Values(Broken{"cut-cover.epub", "EPUB/media/cover-tall.png, its PNG is broken"},
                                         Broken{"missing-cover.epub", "its cover EPUB/media/cover-tall.png is missing"},
                                         Broken{"bomb-cover.fb2",
                                                "its picture is 8000 x 8000 pixels, more than a cover may have"},
                                         Broken{"not-base64-cover.fb2", "it is not base64 (a '!' in it)"}));

TEST(Cover, OverAnEarlierRunsCoverIsNewAndDatedAsThisRunsPages) {
    testing_support::TempDir dir;
    const fs::path pages = dir / "out" / "DCIM" / "100MEDIA";
    const fs::path earlier = dir.write("out/DCIM/100MEDIA/B09999.jpg", "an earlier cover");
    // A date this old shows whether the file's time was really set anew: if it were kept, the gap
    // to the first page would be years, not three days.
    struct ::timeval old[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    ASSERT_EQ(::utimes(earlier.c_str(), old), 0);
    const Outcome o = runFolivex(dir, {(kBooks / "cover-epub2.epub").string(), "--out", (dir / "out").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(slurp(pages / "B09999.jpg"), "an earlier cover");
    EXPECT_NEAR(static_cast<double>(modified(pages / "B10000.jpg") - modified(pages / "B09999.jpg")), 3 * 86400.0,
                60.0);
}

TEST(Cover, OfABookInVolumesIsTheFirstVolumesFirstFileOnly) {
    testing_support::TempDir dir;
    // The EPUB 3 with its first chapter made long enough for two volumes, by Python's zipfile.
    const fs::path book = dir / "long.epub";
    // The quoted 'PY' keeps the shell from expanding anything in the script. Entries keep their
    // order and compression, because an EPUB's mimetype entry has to come first and uncompressed.
    // Only the chapter changes, to 3600 paragraphs of 60 words.
    const std::string repack =
        "python3 - '" + (kBooks / "cover-epub3.epub").string() + "' '" + book.string() +
        "' <<'PY'\n"
        "import sys, zipfile\n"
        "src = zipfile.ZipFile(sys.argv[1])\n"
        "words = 'lamp bridge street evening stair fire glass rain letter light river window'.split()\n"
        "body = ''.join('<p>%s</p>\\n' % ' '.join(words[(i + k) % 12] for k in range(60)) for i in range(3600))\n"
        "chapter = \"<html xmlns='http://www.w3.org/1999/xhtml'><body>\" + body + '</body></html>'\n"
        "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for info in src.infolist():\n"
        "        data = chapter.encode() if info.filename == 'EPUB/text/ch001.xhtml' else src.read(info.filename)\n"
        "        entry = zipfile.ZipInfo(info.filename, info.date_time)\n"
        "        entry.compress_type = info.compress_type\n"
        "        z.writestr(entry, data)\n"
        "PY";
    ASSERT_EQ(std::system(repack.c_str()), 0);
    const Outcome o = runFolivex(dir, {book.string(), "--out", (dir / "out").string(), "--volumes"});
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path dcim = dir / "out" / "DCIM";
    // Stops the test if the book fitted into one volume, since the missing cover in 101MEDIA would
    // then prove nothing.
    ASSERT_TRUE(fs::exists(dcim / "101MEDIA" / "B10000.jpg")) << o.err;
    EXPECT_TRUE(fs::exists(dcim / "100MEDIA" / "B09999.jpg"));
    EXPECT_FALSE(fs::exists(dcim / "101MEDIA" / "B09999.jpg"));
    EXPECT_NEAR(
        static_cast<double>(modified(dcim / "100MEDIA" / "B10000.jpg") - modified(dcim / "100MEDIA" / "B09999.jpg")),
        3 * 86400.0, 60.0);
}

TEST(Cover, APlainTextOrABookWithoutOneHasNone) {
    for (const char* name : {"lamp.md", "lamp-epub3.epub", "lamp.fb2", "lamp.html"}) {
        // A new folder for each book, so that no page or cover of the one before can be taken for
        // its own.
        testing_support::TempDir dir;
        const Outcome o = runFolivex(dir, {(kBooks / name).string(), "--out", (dir / "out").string()});
        ASSERT_EQ(o.status, 0) << name << ": " << o.err;
        EXPECT_EQ(o.err.find("the cover of"), std::string::npos) << name << ": " << o.err;
        EXPECT_TRUE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10000.jpg")) << name;
        EXPECT_FALSE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B09999.jpg")) << name;
    }
}

}  // namespace
