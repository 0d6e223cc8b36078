// folivex as a user runs it: exit status, messages, and nothing written on bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include "MadeLine.h"
#include "support/HardWrapped.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CommandLine : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    Outcome run(const std::vector<std::string>& args) const { return runWith("", args); }

    // As root, the child runs as "nobody", and may write where everyone may.
    Outcome runAsOrdinaryUser(const std::vector<std::string>& args) const {
        if (::geteuid() != 0) return run(args);
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
        return runWith("setpriv --reuid=65534 --regid=65534 --clear-groups ", args);
    }

    Outcome runWith(const std::string& prefix, const std::vector<std::string>& args) const {
        std::string cmd = prefix + quoted(FOLIVEX_EXE);
        for (const auto& a : args) cmd += " " + quoted(a);
        cmd += " >" + quoted((dir / "stdout").string()) + " 2>" + quoted((dir / "stderr").string()) + " </dev/null";
        const int raw = std::system(cmd.c_str());
        Outcome o;
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(dir / "stdout");
        o.err = slurp(dir / "stderr");
        return o;
    }

    bool nothingWritten() const { return !fs::exists(dir / "out"); }
};

struct BadDocument {
    const char* name;
    std::string content;  // written unless `make` says otherwise
    enum { File, Missing, Folder } make;
    const char* reason;
};

class BadDocuments : public CommandLine, public ::testing::WithParamInterface<BadDocument> {};

TEST_P(BadDocuments, AreRefusedWithStatus2AndNothingWritten) {
    const BadDocument& c = GetParam();
    const fs::path doc = dir / c.name;
    if (c.make == BadDocument::File) dir.write(c.name, c.content);
    if (c.make == BadDocument::Folder) fs::create_directories(doc);
    const Outcome o = run({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(doc.string()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_TRUE(nothingWritten());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadDocuments,
                         ::testing::Values(BadDocument{"missing.txt", "", BadDocument::Missing, "no such file"},
                                           BadDocument{"empty.txt", "", BadDocument::File, "empty"},
                                           BadDocument{"bom-only.txt", "\xEF\xBB\xBF", BadDocument::File, "empty"},
                                           BadDocument{"program.bin",
                                                       std::string("\x7F"
                                                                   "ELF\x02\x01\x01\0\0\0\0",
                                                                   12),
                                                       BadDocument::File, "binary"},
                                           BadDocument{"folder.txt", "", BadDocument::Folder, "folder"}));

TEST_F(CommandLine, AnUnreadableDocumentIsRefused) {
    const fs::path doc = dir.write("secret.txt", "text\n");
    fs::permissions(doc, fs::perms::none);
    // The child gives up root first, so that the permissions bind it.
    const Outcome o = runAsOrdinaryUser({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("secret.txt"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
    EXPECT_TRUE(nothingWritten());
}

struct BadUsage {
    std::vector<std::string> args;
    const char* mentions;
};

class BadUsages : public CommandLine, public ::testing::WithParamInterface<BadUsage> {};

TEST_P(BadUsages, GiveStatus2AndSayWhy) {
    const Outcome o = run(GetParam().args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(GetParam().mentions), std::string::npos) << o.err;
    EXPECT_EQ(o.err.rfind("folivex: ", 0), 0u) << o.err;
    EXPECT_TRUE(o.err.ends_with("\nTry 'folivex --help'.\n")) << o.err;
    EXPECT_TRUE(nothingWritten());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsages,
    ::testing::Values(BadUsage{{"--bogus"}, "unknown option '--bogus'"}, BadUsage{{"--out"}, "--out needs a value"},
                      BadUsage{{"-o"}, "--out needs a value"}, BadUsage{{"--out=x", "-y"}, "unknown option '-y'"},
                      BadUsage{{"--font-size", "99"}, "8 to 32"}, BadUsage{{"--font-size", "12px"}, "8 to 32"},
                      BadUsage{{"a.txt", "b.txt", "--screen", "s.png"}, "--screen saves one book's screen"},
                      BadUsage{{"a.txt", "b.txt", "--gui"}, "--gui shows one book"},
                      BadUsage{{"-j", "0", "a.txt"}, "1 to 64"}, BadUsage{{"--page", "480"}, "WIDTHxHEIGHT"},
                      BadUsage{{"--page", "63x240"}, "64 to 2048"}, BadUsage{{"--page", "320x2049"}, "64 to 2048"},
                      BadUsage{{"--page", "x240"}, "WIDTHxHEIGHT"}, BadUsage{{"--page", "320x240x2"}, "WIDTHxHEIGHT"},
                      BadUsage{{"--page"}, "--page needs a value"}, BadUsage{{"--quality", "0"}, "1 to 100"},
                      BadUsage{{"--quality=101"}, "1 to 100"}, BadUsage{{"--quality", "ninety"}, "1 to 100"},
                      // An empty value is refused, never the next word taken in its place.
                      BadUsage{{"--encoding=", "book.txt"}, "--encoding needs a value, not an empty one"},
                      BadUsage{{"--font=", "book.txt"}, "--font needs a value, not an empty one"},
                      BadUsage{{"--out=", "book.txt"}, "--out needs a value, not an empty one"},
                      BadUsage{{"--page=", "480x272"}, "--page needs a value, not an empty one"},
                      BadUsage{{"--out", "", "book.txt"}, "--out needs a value, not an empty one"},
                      BadUsage{{"--screen", ""}, "--screen needs a value, not an empty one"},
                      BadUsage{{""}, "the document's name is empty"}));

// Width and height of a baseline JPEG file, from its frame header.
std::pair<int, int> jpegSize(const std::string& bytes) {
    const std::size_t at = bytes.find("\xFF\xC0");
    if (at == std::string::npos || at + 9 > bytes.size()) return {0, 0};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    return {byte(7) * 256 + byte(8), byte(5) * 256 + byte(6)};
}

TEST_F(CommandLine, PageGivesPagesOfThatSize) {
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    const Outcome o = run({doc.string(), "--out", (dir / "out").string(), "--page", "240x320"});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const char* name : {"B10000.jpg", "B10001.jpg", "B10002.jpg"})
        EXPECT_EQ(jpegSize(slurp(dir / "out" / "DCIM" / "100MEDIA" / name)), std::make_pair(240, 320)) << name;
}

// The sampling factors of a baseline JPEG file's three components, from its
// frame header: 0x22 0x11 0x11 is 4:2:0.
std::vector<int> jpegSampling(const std::string& bytes) {
    const std::size_t at = bytes.find("\xFF\xC0");
    if (at == std::string::npos || at + 19 > bytes.size() || bytes[at + 9] != 3) return {};
    std::vector<int> factors;
    for (std::size_t c = 0; c < 3; ++c) factors.push_back(static_cast<unsigned char>(bytes[at + 11 + 3 * c]));
    return factors;
}

TEST_F(CommandLine, QualityMakesSmallerBaselinePagesOfTheSameBook) {
    const auto bytesAt = [&](const std::string& quality) {
        const fs::path out = dir / ("q" + quality);
        const Outcome o = run({"--out", out.string(), "--quality", quality});
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::uintmax_t> sizes;
        for (int n = 10000;; ++n) {
            const fs::path page = out / "DCIM" / "100MEDIA" / ("B" + std::to_string(n) + ".jpg");
            if (!fs::exists(page)) break;
            const std::string bytes = slurp(page);
            EXPECT_EQ(jpegSampling(bytes), (std::vector<int>{0x22, 0x11, 0x11})) << page;
            sizes.push_back(bytes.size());
        }
        return sizes;
    };
    const std::vector<std::uintmax_t> at90 = bytesAt("90"), at60 = bytesAt("60");
    ASSERT_GT(at90.size(), 3u);
    ASSERT_EQ(at60.size(), at90.size()) << "the same screenfuls";
    const auto total = [](const std::vector<std::uintmax_t>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_LE(total(at60), 0.7 * total(at90));
}

// What a shell command printed on standard output and standard error, and whether it succeeded.
struct Shell {
    bool ok = false;
    std::string out;
};
Shell shell(const std::string& command) {
    Shell r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    r.ok = ::pclose(p) == 0;
    return r;
}

TEST_F(CommandLine, ExifDatesEveryPageAsItsFileAndLeavesItsPictureAsItIs) {
    for (const char* tool : {"exiftool", "djpeg", "ffmpeg"})
        ASSERT_TRUE(shell(std::string("command -v ") + tool).ok)
            << tool << " is missing: install libimage-exiftool-perl, libjpeg-turbo-progs and ffmpeg (scripts/setup.sh)";
    std::string text;
    for (int i = 1; i <= 70; ++i) text += "Line " + std::to_string(i) + "\n";
    const fs::path doc = dir.write("book.txt", text);
    const fs::path plain = dir / "plain", dated = dir / "dated";
    ASSERT_EQ(run({doc.string(), "--out", plain.string()}).status, 0);
    const Outcome o = run({doc.string(), "--out", dated.string(), "--exif"});
    ASSERT_EQ(o.status, 0) << o.err;

    std::size_t pages = 0;
    for (int n = 10000;; ++n, ++pages) {
        const std::string name = "B" + std::to_string(n) + ".jpg";
        const fs::path page = dated / "DCIM" / "100MEDIA" / name, bare = plain / "DCIM" / "100MEDIA" / name;
        ASSERT_EQ(fs::exists(page), fs::exists(bare)) << name << ": both runs make the same pages";
        if (!fs::exists(page)) break;
        SCOPED_TRACE(name);
        // Read as the machine dates its files: in UTC.
        const Shell dates = shell("TZ=UTC exiftool -s3 -d %s -DateTimeOriginal -CreateDate -ModifyDate "
                                  "-ExifImageWidth -ExifImageHeight -validate " +
                                  quoted(page.string()));
        ASSERT_TRUE(dates.ok) << dates.out;
        std::istringstream fields(dates.out);
        long long original = 0, digitized = 0, modified = 0;
        int width = 0, height = 0;
        std::string checked;  // the reader's own check of the file's structure
        ASSERT_TRUE(fields >> original >> digitized >> modified >> width >> height >> checked) << dates.out;
        EXPECT_EQ(checked, "OK") << dates.out;
        struct stat st {};
        ASSERT_EQ(::stat(page.c_str(), &st), 0);
        EXPECT_LE(std::llabs(original - static_cast<long long>(st.st_mtime)), 2) << dates.out;
        EXPECT_EQ(digitized, original);
        EXPECT_EQ(modified, original);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        // The same picture as without the block, decoded without a word of warning.
        const fs::path a = dir / "a.ppm", b = dir / "b.ppm";
        const Shell withExif = shell("djpeg -outfile " + quoted(a.string()) + " " + quoted(page.string()));
        const Shell without = shell("djpeg -outfile " + quoted(b.string()) + " " + quoted(bare.string()));
        EXPECT_TRUE(withExif.ok && without.ok);
        EXPECT_EQ(withExif.out, "");
        EXPECT_TRUE(slurp(a) == slurp(b)) << "the pictures differ";
        // A decoder of its own, not libjpeg's, that reads the Exif block too.
        const Shell other = shell("ffmpeg -nostdin -v warning -i " + quoted(page.string()) + " -f null -");
        EXPECT_TRUE(other.ok);
        EXPECT_EQ(other.out, "");
    }
    EXPECT_GE(pages, 5u);
    EXPECT_NE(o.err.find("folivex: " + std::to_string(pages) + " pages in"), std::string::npos) << o.err;
}

class OutForms : public CommandLine, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(OutForms, PutThePagesThere) {
    const fs::path doc = dir.write("book.txt", "text\n");
    std::vector<std::string> args{doc.string()};
    for (std::string a : GetParam()) {
        if (const auto at = a.find("DIR"); at != std::string::npos) a.replace(at, 3, (dir / "out").string());
        args.push_back(a);
    }
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10002.jpg")) << o.err;
}

// "DIR" stands for the folder.
INSTANTIATE_TEST_SUITE_P(Cases, OutForms,
                         ::testing::Values(std::vector<std::string>{"--out", "DIR"},
                                           std::vector<std::string>{"--out=DIR"}, std::vector<std::string>{"-o", "DIR"},
                                           std::vector<std::string>{"-oDIR"}));

TEST_F(CommandLine, AnOutputFolderThatIsAFileIsRefused) {
    const fs::path doc = dir.write("book.txt", "text\n");
    dir.write("out", "a file");
    const Outcome o = run({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("is a file"), std::string::npos) << o.err;
    EXPECT_EQ(slurp(dir / "out"), "a file");
}

TEST_F(CommandLine, HelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: folivex"), std::string::npos);
    EXPECT_NE(help.out.find("--clean"), std::string::npos);
    EXPECT_NE(help.out.find("(default: 14)"), std::string::npos) << help.out;
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("folivex ", 0), 0u);
}

TEST_F(CommandLine, ReflowAndHyphenationReachNotepad) {
    const fs::path doc = dir.write("book.txt", testing_support::hardWrapped(5, 70, 12).text);
    auto pages = [&](const std::vector<std::string>& extra) {
        const fs::path out = dir / ("out" + std::to_string(extra.size()));
        std::vector<std::string> args = {doc.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        const fs::path media = out / "DCIM" / "100MEDIA";
        return std::distance(fs::directory_iterator(media), fs::directory_iterator{});
    };
    const auto asWritten = pages({});
    EXPECT_LT(pages({"--reflow"}), asWritten);
    EXPECT_LT(pages({"--reflow", "--hyphenate"}), asWritten);
}

TEST_F(CommandLine, ARunPrintsEachMessageBoxAsOneLineAndSavesTheScreen) {
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    const fs::path png = dir / "screen.png";
    const Outcome o = run({doc.string(), "--out", (dir / "out").string(), "--screen", png.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "[Folivex] Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA\n"
                     "[Folivex] Все пожелания и предложения на https://folivex.example/feedback\n");
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10002.jpg"));
    EXPECT_FALSE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10003.jpg"));
}

TEST_F(CommandLine, PagesOfAnEarlierLongerBookAreToldAboutAndCleanRemovesThem) {
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    const fs::path media = dir / "out" / "DCIM" / "100MEDIA";
    for (int n = 10000; n <= 10020; ++n) dir.write("out/DCIM/100MEDIA/B" + std::to_string(n) + ".jpg", "old");
    dir.write("out/DCIM/100MEDIA/notes.txt", "mine");

    const Outcome told = run({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(host_test::beforeMadeLine(told.err, media.string(), media, "book.txt"),
              "folivex: B10003.jpg \xE2\x80\xA6 B10020.jpg are from an earlier run "
              "(--clean removes them before a run)\n");
    EXPECT_EQ(slurp(media / "B10020.jpg"), "old");

    const Outcome cleaned = run({doc.string(), "--out", (dir / "out").string(), "--clean"});
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
    EXPECT_EQ(host_test::beforeMadeLine(cleaned.err, media.string(), media, "book.txt"),
              "folivex: removed 21 page files of an earlier run from " + media.string() + "\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(media)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"B10000.jpg", "B10001.jpg", "B10002.jpg", "notes.txt"}));
    EXPECT_EQ(slurp(media / "B10002.jpg").substr(0, 2), "\xFF\xD8");
}

TEST_F(CommandLine, WithoutADocumentTheBundledSampleIsPaged) {
    const Outcome o = run({"--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    std::size_t pages = 0;
    for (const auto& e : fs::directory_iterator(dir / "out" / "DCIM" / "100MEDIA")) pages += e.is_regular_file();
    EXPECT_GE(pages, 20u);
}

}  // namespace
