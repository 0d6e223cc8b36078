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
#include <random>
#include <sstream>

#include "MadeLine.h"
#include "support/FileBytes.h"
#include "support/HardWrapped.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The status stays -1 unless the shell reported a normal
// exit, so a run that could not be started or was killed does not look like one of the program's
// own statuses, 0 or 2.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

using testing_support::slurp;

// Puts a word in single quotes, in which the shell leaves spaces, `$` and the like alone. A single
// quote cannot stand inside them, so it closes the quotes, adds an escaped one and opens them
// again: it's becomes 'it'\''s'. An empty string becomes '', so that an empty argument still
// reaches the program as a word.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CommandLine : public ::testing::Test {
protected:
    // googletest builds a fresh fixture for each test and each parameter, so the documents, the
    // captured output and the pages of one test share this folder only with each other.
    testing_support::TempDir dir;

    Outcome run(const std::vector<std::string>& args) const { return runWith("", args); }

    // As root, the child runs as "nobody", and may write where everyone may.
    Outcome runAsOrdinaryUser(const std::vector<std::string>& args) const {
        // Without root the file permissions already bind the child, so no change of user is
        // needed, nor would it be allowed.
        if (::geteuid() != 0) return run(args);
        // The child under the other user id must be able to create the output folder here;
        // otherwise a run could fail over this folder and not over the document. The bits are
        // added to those already set.
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
        return runWith("setpriv --reuid=65534 --regid=65534 --clear-groups ", args);
    }

    // Builds one shell command, waits for it and reads back what it printed. `prefix` goes in
    // unquoted, so it must be shell text ending in a space; the program's path and each argument
    // are quoted.
    Outcome runWith(const std::string& prefix, const std::vector<std::string>& args) const {
        std::string cmd = prefix + quoted(FOLIVEX_EXE);
        for (const auto& a : args) cmd += " " + quoted(a);
        // The two streams go to separate files, so that a test can tell messages from normal
        // output. Each run overwrites them, which is why they are read into the Outcome before
        // returning. Input comes from /dev/null, so the program cannot wait on a terminal.
        cmd += " >" + quoted((dir / "stdout").string()) + " 2>" + quoted((dir / "stderr").string()) + " </dev/null";
        const int raw = std::system(cmd.c_str());
        Outcome o;
        // The exit code may be taken from the raw value only if the child exited normally; a
        // failed std::system, which gives -1, also ends up as -1 here.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(dir / "stdout");
        o.err = slurp(dir / "stderr");
        return o;
    }

    // Looks at the name `out` alone, so it speaks for runs whose --out is that folder. The
    // captured stdout and stderr lie beside it and do not count.
    bool nothingWritten() const { return !fs::exists(dir / "out"); }
};

// One document that must be refused, how to set it up, and a piece of the message expected on
// stderr.
struct BadDocument {
    const char* name;
    std::string content;  // written unless `make` says otherwise
    // File writes `content` under the name, Folder makes a directory of that name, and Missing
    // creates nothing, so that the path leads nowhere.
    enum { File, Missing, Folder } make;
    const char* reason;
};

class BadDocuments : public CommandLine, public ::testing::WithParamInterface<BadDocument> {};

// The message must hold the document's full path as well as the reason, and it must come on
// stderr: stdout has to stay empty even when the run fails.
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

// The content of program.bin has NUL bytes, so its length of 12 is given: made from the bare
// literal, the string would end after 7 bytes. The literal is split after \x7F because the E that
// follows would be read as another hex digit. The file holding only a byte order mark must be
// refused as empty, just like the one of no bytes.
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
    // The build folder may be closed to other users. The child would then fail before the program
    // started, and the status would say nothing about how it treats the document.
    if (!testing_support::ordinaryUserMayRun(FOLIVEX_EXE))
        GTEST_SKIP() << "an ordinary user cannot reach " << FOLIVEX_EXE << " to run it";
    const fs::path doc = dir.write("secret.txt", "text\n");
    // Takes the read permission from the owner too, so the test also holds when it is run without
    // root and the child is the file's owner. Root itself would still be able to read the file.
    fs::permissions(doc, fs::perms::none);
    // The child gives up root first, so that the permissions bind it.
    const Outcome o = runAsOrdinaryUser({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("secret.txt"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
    EXPECT_TRUE(nothingWritten());
}

// A command line that must be refused, and a piece of the message that has to explain why.
struct BadUsage {
    std::vector<std::string> args;
    const char* mentions;
};

class BadUsages : public CommandLine, public ::testing::WithParamInterface<BadUsage> {};

// Checks the shape of the whole message as well as the reason: the program's name in front, and
// the pointer to --help as the last line.
TEST_P(BadUsages, GiveStatus2AndSayWhy) {
    const Outcome o = run(GetParam().args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(GetParam().mentions), std::string::npos) << o.err;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(o.err.rfind("folivex: ", 0), 0u) << o.err;
    EXPECT_TRUE(o.err.ends_with("\nTry 'folivex --help'.\n")) << o.err;
    EXPECT_TRUE(nothingWritten());
}

// Number ranges are tried just past their ends: 63 and 2049 against 64 to 2048, 0 and 101 against
// 1 to 100. "12px" and "320x240x2" begin with a valid value, so leftover characters must be
// refused and not ignored. The documents named here are never created, so the complaint about
// usage has to come before any about a missing file.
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
    // FF C0 marks a baseline frame header. After the marker come two bytes of length and one of
    // precision, then the height at offsets 5 and 6 and the width at 7 and 8, high byte first. For
    // a page of 240x320 the height bytes are 01 40, 1 * 256 + 64 = 320, and the width bytes 00 F0,
    // 240. Without a complete header the result is 0 by 0, which matches no expected page.
    const std::size_t at = bytes.find("\xFF\xC0");
    if (at == std::string::npos || at + 9 > bytes.size()) return {0, 0};
    // Plain char may be signed, and F0 would then count as -16 and not 240.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    return {byte(7) * 256 + byte(8), byte(5) * 256 + byte(6)};
}

// The size asked for is upright where the other tests' pages are 320 wide and 240 high, so both
// ignoring --page and swapping its two numbers would be noticed.
TEST_F(CommandLine, PageGivesPagesOfThatSize) {
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    const Outcome o = run({doc.string(), "--out", (dir / "out").string(), "--page", "240x320"});
    EXPECT_EQ(o.status, 0) << o.err;
    // Two lines: one page.
    EXPECT_EQ(jpegSize(slurp(dir / "out" / "DCIM" / "100MEDIA" / "B10000.jpg")), std::make_pair(240, 320));
    EXPECT_FALSE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10001.jpg"));
}

// The sampling factors of a baseline JPEG file's three components, from its
// frame header: 0x22 0x11 0x11 is 4:2:0.
std::vector<int> jpegSampling(const std::string& bytes) {
    // Offset 9 holds the number of components, and each takes three bytes from offset 10 on: its
    // id, its sampling factors and its quantization table. The factors are therefore at 11, 14 and
    // 17, and a header for three components is 19 bytes long with its marker. A file that is not
    // baseline, or has another number of components, gives an empty list.
    const std::size_t at = bytes.find("\xFF\xC0");
    if (at == std::string::npos || at + 19 > bytes.size() || bytes[at + 9] != 3) return {};
    std::vector<int> factors;
    for (std::size_t c = 0; c < 3; ++c) factors.push_back(static_cast<unsigned char>(bytes[at + 11 + 3 * c]));
    return factors;
}

// Runs without a document, so the bundled sample is paged, which is long enough to compare totals.
// An equal number of pages shows that the quality changes the encoding and not the layout.
TEST_F(CommandLine, QualityMakesSmallerBaselinePagesOfTheSameBook) {
    // Pages the book at one quality and returns the size of each page file in order. Each quality
    // has its own folder, q90 or q60, so no run finds the other's pages.
    const auto bytesAt = [&](const std::string& quality) {
        const fs::path out = dir / ("q" + quality);
        const Outcome o = run({"--out", out.string(), "--quality", quality});
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::uintmax_t> sizes;
        // Page files are numbered without gaps from B10000.jpg, so the first missing number ends
        // the book.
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
    // The start value 0.0 makes the sum a double. At quality 60 the pages together may take at
    // most 70% of the bytes at 90: 700,000 for 1,000,000.
    const auto total = [](const std::vector<std::uintmax_t>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_LE(total(at60), 0.7 * total(at90));
}

// What a shell command printed on standard output and standard error, and whether it succeeded.
struct Shell {
    // Stays false if the command could not be started, and becomes true only for exit status 0.
    bool ok = false;
    std::string out;
};
// Runs a command and collects both of its streams in `out`, so that an empty `out` also means no
// warnings. The redirection is added at the end of the text and so applies to the last command of
// a list or pipeline.
Shell shell(const std::string& command) {
    Shell r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    // Appends by count, which keeps NUL bytes: one caller reads raw pixels this way. Reading to
    // the end before pclose also keeps the command from losing its reader halfway.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    r.ok = ::pclose(p) == 0;
    return r;
}

// Makes the same book twice, with and without --exif, and compares the two page by page: the dates
// and the structure of the Exif block through exiftool, the picture through two decoders.
TEST_F(CommandLine, ExifDatesEveryPageAsItsFileAndLeavesItsPictureAsItIs) {
    // A missing tool fails the test and does not skip it, so these checks cannot drop out
    // unnoticed.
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
    // `pages` goes up only after a page has passed through the body, so at the break it holds the
    // number of pages compared, which the summary line is checked against below.
    for (int n = 10000;; ++n, ++pages) {
        const std::string name = "B" + std::to_string(n) + ".jpg";
        const fs::path page = dated / "DCIM" / "100MEDIA" / name, bare = plain / "DCIM" / "100MEDIA" / name;
        // Both books must end at the same number. If only one file were missing, the loop would
        // otherwise stop early or compare against nothing.
        ASSERT_EQ(fs::exists(page), fs::exists(bare)) << name << ": both runs make the same pages";
        if (!fs::exists(page)) break;
        SCOPED_TRACE(name);
        // Read as the machine dates its files: in UTC.
        const Shell dates = shell("TZ=UTC exiftool -s3 -d %s -DateTimeOriginal -CreateDate -ModifyDate "
                                  "-ExifImageWidth -ExifImageHeight -validate " +
                                  quoted(page.string()));
        ASSERT_TRUE(dates.ok) << dates.out;
        // With -s3 exiftool prints bare values, one to a line, in the order asked for, and -d %s
        // turns the dates into seconds since the epoch. If a tag were absent the later values
        // would move up and the last read would fail.
        std::istringstream fields(dates.out);
        long long original = 0, digitized = 0, modified = 0;
        int width = 0, height = 0;
        std::string checked;  // the reader's own check of the file's structure
        ASSERT_TRUE(fields >> original >> digitized >> modified >> width >> height >> checked) << dates.out;
        EXPECT_EQ(checked, "OK") << dates.out;
        struct stat st {};
        ASSERT_EQ(::stat(page.c_str(), &st), 0);
        // The stamp may lie up to two seconds to either side of the file's modification time; the
        // three dates in the block must agree exactly.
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
        // Compared inside EXPECT_TRUE so that a failure does not print two binary pictures, each
        // with 320 * 240 * 3 = 230,400 bytes of pixels.
        EXPECT_TRUE(slurp(a) == slurp(b)) << "the pictures differ";
        // A decoder of its own, not libjpeg's, that reads the Exif block too.
        const Shell other = shell("ffmpeg -nostdin -v warning -i " + quoted(page.string()) + " -f null -");
        EXPECT_TRUE(other.ok);
        // At this log level ffmpeg prints warnings and errors only, so no output means that it had
        // no complaint.
        EXPECT_EQ(other.out, "");
    }
    EXPECT_GE(pages, 5u);
    EXPECT_NE(o.err.find("folivex: " + std::to_string(pages) + " pages in"), std::string::npos) << o.err;
}

// The parameter is the list of arguments that name the output folder, one list for each accepted
// spelling.
class OutForms : public CommandLine, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(OutForms, PutThePagesThere) {
    const fs::path doc = dir.write("book.txt", "text\n");
    std::vector<std::string> args{doc.string()};
    // Works on a copy, since the parameter is const. The real folder is known only once the
    // fixture exists, so it replaces the placeholder here, also inside a word: "-oDIR" turns into
    // -o followed directly by the path.
    for (std::string a : GetParam()) {
        if (const auto at = a.find("DIR"); at != std::string::npos) a.replace(at, 3, (dir / "out").string());
        args.push_back(a);
    }
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10000.jpg")) << o.err;
}

// "DIR" stands for the folder.
INSTANTIATE_TEST_SUITE_P(Cases, OutForms,
                         ::testing::Values(std::vector<std::string>{"--out", "DIR"},
                                           std::vector<std::string>{"--out=DIR"}, std::vector<std::string>{"-o", "DIR"},
                                           std::vector<std::string>{"-oDIR"}));

TEST_F(CommandLine, AnOutputFolderThatIsAFileIsRefused) {
    const fs::path doc = dir.write("book.txt", "text\n");
    // Here `out` exists before the run, so nothingWritten() would not do; the file's unchanged
    // content shows that it was left alone.
    dir.write("out", "a file");
    const Outcome o = run({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("is a file"), std::string::npos) << o.err;
    EXPECT_EQ(slurp(dir / "out"), "a file");
}

// Help and version are asked for, so they belong on stdout with status 0, unlike the usage errors.
// Only the beginning of the version line is checked, which leaves the number free to change.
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
        // The folder is named after the number of extra options, giving out0, out1 and out2 here.
        // Another call with as many options as an earlier one would share its folder and count
        // leftover pages.
        const fs::path out = dir / ("out" + std::to_string(extra.size()));
        std::vector<std::string> args = {doc.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        const fs::path media = out / "DCIM" / "100MEDIA";
        // Counts every entry of the folder, so it equals the number of pages only if the folder
        // was new and holds nothing but page files.
        return std::distance(fs::directory_iterator(media), fs::directory_iterator{});
    };
    const auto asWritten = pages({});
    EXPECT_LT(pages({"--reflow"}), asWritten);
    EXPECT_LT(pages({"--reflow", "--hyphenate"}), asWritten);
}

// The page files a run of the document made, with the options given.
class Reflow : public CommandLine {
protected:
    long pages(const fs::path& doc, const std::vector<std::string>& extra, std::string* err = nullptr) {
        // Each run gets a folder of its own, numbered by `runs` before it goes up. A test that
        // wants to open the pages later must note `runs` before the call.
        const fs::path out = dir / ("out" + std::to_string(runs++));
        std::vector<std::string> args = {doc.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        // Replaces the caller's string, so one variable can serve several runs and always holds
        // the messages of the latest.
        if (err != nullptr) *err = o.err;
        const fs::path media = out / "DCIM" / "100MEDIA";
        return std::distance(fs::directory_iterator(media), fs::directory_iterator{});
    }
    // The number of the next run's folder; the first run of a test writes to out0.
    int runs = 0;
};

// Only the beginning of the message, so that the same text serves to check that it is there and
// that it is not.
const char* const kNothingToJoin = "folivex: --reflow found no hard-wrapped paragraphs to join";

// Some 3500 words of English prose of our own, hard-wrapped at `columns`
// with every line starting with `margin` (counted in the columns), as
// manual pages and guides are; paragraphs apart by a blank line or, every
// third, by a first line indented four more. As a list, each paragraph is
// an item ("- " after the margin, its next lines two deeper).
std::string indentedProse(const std::string& margin, int columns, bool list = false) {
    const std::vector<std::string> sentences = {
        "The lamp on the desk had burned all night, and the pages of the guide lay open at the chapter on rivers.",
        "Nobody in the village remembered who had planted the row of pear trees along the northern road.",
        "A manual page says little about why a command exists, and a great deal about how to call it.",
        "When the ferry came in late, the passengers walked up the hill in silence, each carrying a small bag.",
        "She kept a notebook of the weather, one line a day, for eleven years without missing a morning.",
        "Every option has a short form and a long form, and the long form is easier to remember a year later.",
        "In winter the harbour froze from the edges inward, and children tested the ice with long sticks.",
        "A well-known rule of thumb says that a paragraph should hold one thought, though few writers obey it.",
        "He measured the old wall twice, wrote both numbers down, and then trusted neither of them.",
        "The map showed a bridge that had fallen into the river forty years before the map was printed.",
        "Long afterwards, the letters were found in a tin box under the stairs, tied with a blue ribbon.",
        "Rain came from the west in the afternoon, as it always did in that season, and stopped by dusk.",
    };
    // The seed is fixed, and the generator's sequence is laid down by the C++ standard, as the
    // results of the library's distributions are not. The draws do not depend on the margin, the
    // columns or the list form, so each call yields the same words and differs only in layout. The
    // tests that compare pages byte for byte rely on this.
    std::mt19937 rng(17);
    std::string text;
    int words = 0;
    for (int p = 0; words < 3500; ++p) {
        // Paragraphs 1, 4, 7 and so on, counted from 0, are marked by their deeper first line and
        // get no blank line before them. A list has neither, as its items are told apart by their
        // dashes.
        const bool deeper = !list && p % 3 == 1;
        if (p > 0 && !deeper && !list) text += "\n";
        std::string line = margin + (deeper ? "    " : list ? "- " : "");
        const std::string next = margin + (list ? "  " : "");
        bool first = true;
        // Two to seven sentences to a paragraph. The word count is looked at only between
        // paragraphs, so the text runs a little past 3500 words.
        for (int n = 2 + static_cast<int>(rng() % 6); n > 0; --n) {
            std::istringstream in(sentences[rng() % sentences.size()]);
            for (std::string word; in >> word; ++words, first = false) {
                // Counts the margin, the space and the new word. At 70 columns a line of 64 still
                // takes a word of 5, making exactly 70, while a word of 6 would make 71 and starts
                // the next line. `first` keeps a paragraph from breaking before its first word and
                // from putting a second space after the indent.
                if (!first && static_cast<int>(line.size() + 1 + word.size()) > columns) {
                    text += line + "\n";
                    line = next + word;
                } else {
                    line += (first ? "" : " ") + word;
                }
            }
        }
        text += line + "\n";
    }
    return text;
}

TEST_F(Reflow, JoinsATextWhoseEveryLineIsIndented) {
    // Wrapped at 70 columns with a margin of 3 or 7: the margin is no
    // paragraph start. With 7, whose lines hold fewer words, reflow makes
    // more than a fifth fewer pages.
    for (const std::string margin : {"   ", "       "}) {
        const fs::path doc = dir.write("book.txt", indentedProse(margin, 70));
        std::string err;
        const long asWritten = pages(doc, {});
        const long joined = pages(doc, {"--reflow"}, &err);
        // Whole-number form of "fewer than nine tenths": of 30 pages as written, 26 pass and 27 do
        // not. The check for the wider margin allows at most four fifths, so 24 of 30.
        EXPECT_LT(joined * 10, asWritten * 9) << joined << " of " << asWritten << " pages, margin " << margin.size();
        if (margin.size() == 7) {
            EXPECT_LE(joined * 5, asWritten * 4) << joined << " of " << asWritten << " pages";
        }
        EXPECT_EQ(err.find(kNothingToJoin), std::string::npos) << err;
    }
}

TEST_F(Reflow, JoinsTheLinesOfAMarkdownListsItems) {
    // Each item's next lines two deeper than its "- ", flush or indented,
    // wrapped at 66 columns: the pages of the same items each on one line,
    // byte for byte, and more than a fifth fewer than as written.
    for (const std::string margin : {"", "  "}) {
        const fs::path doc = dir.write("list.md", indentedProse(margin, 66, true));
        // No item comes near 100000 columns, so each stays on one line. The words are those of the
        // wrapped list, which makes this the expected result of joining it.
        const fs::path oneLine = dir.write("items.md", indentedProse(margin, 100000, true));
        std::string err;
        const long asWritten = pages(doc, {});
        // Noted before the call, because pages() uses this number for its folder and then raises
        // it. For the first margin the runs are 0 as written, 1 joined and 2 one-line; for the
        // second they are 3, 4 and 5.
        const int joinedRun = runs;
        const long joined = pages(doc, {"--reflow"}, &err);
        EXPECT_EQ(err.find(kNothingToJoin), std::string::npos) << err;
        const int itemsRun = runs;
        // Must hold before the loop, which opens the same page numbers in both folders.
        ASSERT_EQ(pages(oneLine, {}), joined);
        EXPECT_LE(joined * 5, asWritten * 4) << joined << " of " << asWritten << " pages, margin " << margin.size();
        for (long n = 0; n < joined; ++n) {
            const std::string name = "B" + std::to_string(10000 + n) + ".jpg";
            const fs::path media = fs::path("DCIM") / "100MEDIA" / name;
            const std::string page = slurp(dir / ("out" + std::to_string(joinedRun)) / media);
            // Two empty strings would compare equal below, so a page without content has to be
            // caught here.
            EXPECT_FALSE(page.empty()) << name;
            EXPECT_EQ(page, slurp(dir / ("out" + std::to_string(itemsRun)) / media))
                << name << ", margin " << margin.size();
        }
    }
}

TEST_F(Reflow, AnIndentedTextMakesThePagesOfTheSameTextWithoutItsMargin) {
    // The same lines with and without a margin of 7: joined, the margin is
    // not shown, so the pages are the same, byte for byte.
    const std::string plain = indentedProse("", 63);
    const fs::path flush = dir.write("flush.txt", plain);
    // 70 columns less the margin of 7 leave 63 for the words, the width of the flush text, so both
    // break at the same places.
    const fs::path indented = dir.write("indented.txt", indentedProse("       ", 70));
    // The flush text has to be run first: the loop below takes its pages from out0 and the
    // indented ones from out1.
    const long flushPages = pages(flush, {"--reflow"});
    const long indentedPages = pages(indented, {"--reflow"});
    EXPECT_EQ(indentedPages, flushPages);
    // Stays within the pages that both runs made; a difference in their number has already been
    // reported above.
    for (long n = 0; n < std::min(flushPages, indentedPages); ++n) {
        const std::string name = "B" + std::to_string(10000 + n) + ".jpg";
        EXPECT_EQ(slurp(dir / "out0" / "DCIM" / "100MEDIA" / name), slurp(dir / "out1" / "DCIM" / "100MEDIA" / name))
            << name;
    }
}

TEST_F(Reflow, SaysWhenItFindsNothingToJoinAndTheRunGoesOn) {
    // Lines of lengths far apart, each a paragraph: nothing is hard-wrapped.
    std::string text;
    // The lengths run from 20 to 1200 characters in no order, so there is no common width at which
    // the lines could have been wrapped.
    for (int n : {300, 20, 900, 150, 60, 1200, 450, 90, 30, 700})
        text += std::string(static_cast<std::size_t>(n), 'x') + "\n";
    const fs::path doc = dir.write("book.txt", text);
    std::string err;
    const long joined = pages(doc, {"--reflow"}, &err);
    EXPECT_NE(err.find(std::string(kNothingToJoin) + "; the lines stay as they are\n"), std::string::npos) << err;
    // Finding nothing must leave the layout alone, so the count has to equal that of a run without
    // the option. The same call refills `err` for the next check.
    EXPECT_EQ(joined, pages(doc, {}, &err));
    EXPECT_EQ(err.find(kNothingToJoin), std::string::npos) << err;  // said only with --reflow
    // A hard-wrapped text has something to join.
    const fs::path book = dir.write("wrapped.txt", testing_support::hardWrapped(5, 70, 12).text);
    pages(book, {"--reflow"}, &err);
    EXPECT_EQ(err.find(kNothingToJoin), std::string::npos) << err;
}

TEST_F(CommandLine, ChaptersReachNotepad) {
    // One screenful as the text runs on; two with the chapter on a page of its own.
    const fs::path doc = dir.write("book.txt", "Глава 1\nПервая.\n\nГлава 2\nВторая.\n");
    // Each case pairs the extra options with the number of pages expected. That number also names
    // the folder, so a further case needs a different count or another name to keep its pages
    // apart.
    for (const auto& [extra, pages] :
         {std::pair{std::vector<std::string>{}, 1}, std::pair{std::vector<std::string>{"--chapters"}, 2}}) {
        const fs::path out = dir / ("out" + std::to_string(pages));
        std::vector<std::string> args = {doc.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        const fs::path media = out / "DCIM" / "100MEDIA";
        EXPECT_EQ(std::distance(fs::directory_iterator(media), fs::directory_iterator{}), pages) << o.err;
        EXPECT_EQ(o.err.find("planned"), std::string::npos) << o.err;
    }
}

TEST_F(CommandLine, PageNumbersPutAFooterUnderTheText) {
    ASSERT_TRUE(shell("command -v djpeg").ok) << "djpeg is missing: install libjpeg-turbo-progs (scripts/setup.sh)";
    // Two lines: the page's foot is paper without page numbers, grey with them.
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    // Counts the darker pixels in the foot of the first page, so the same area can be compared
    // with and without page numbers.
    auto footInk = [&](const std::vector<std::string>& extra) {
        const fs::path out = dir / ("out" + std::to_string(extra.size()));
        std::vector<std::string> args = {doc.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err.find("planned"), std::string::npos) << o.err;
        // The page in grey levels: "P5 320 240 255", one byte a pixel.
        const Shell grey = shell("djpeg -grayscale -pnm '" + (out / "DCIM" / "100MEDIA" / "B10000.jpg").string() + "'");
        EXPECT_TRUE(grey.ok) << grey.out;
        const std::size_t pixels = 320 * 240;
        // -1 stands for a decoder that gave no full picture. It fails both checks below, where 0
        // would pass for a clean foot.
        if (grey.out.size() < pixels) return -1;
        // Takes the last 320 * 240 = 76,800 bytes, which are the pixels whatever the length of the
        // header before them.
        const std::string_view rows = std::string_view(grey.out).substr(grey.out.size() - pixels);
        int dark = 0;
        // The bottom 20 rows, 220 to 239, and columns 2 to 316, which leaves out the outermost
        // columns on either side. Levels below 200 of 255 count, so grey digits are found as well
        // as black ones.
        for (int y = 240 - 20; y < 240; ++y)
            for (int x = 2; x < 317; ++x)
                if (static_cast<unsigned char>(rows[static_cast<std::size_t>(y) * 320 + x]) < 200) ++dark;
        return dark;
    };
    EXPECT_EQ(footInk({}), 0);
    EXPECT_GT(footInk({"--page-numbers"}), 10);
}

TEST_F(CommandLine, ARunPrintsEachMessageBoxAsOneLineAndSavesTheScreen) {
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    const fs::path png = dir / "screen.png";
    const Outcome o = run({doc.string(), "--out", (dir / "out").string(), "--screen", png.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    // The whole of stdout is compared, so any further line would fail the test, as would a box
    // broken over two lines.
    EXPECT_EQ(o.out, "[Folivex] Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA\n"
                     "[Folivex] Все пожелания и предложения на https://folivex.example/feedback\n");
    // The eight bytes with which every PNG file begins.
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10000.jpg"));
    EXPECT_FALSE(fs::exists(dir / "out" / "DCIM" / "100MEDIA" / "B10001.jpg"));
}

TEST_F(CommandLine, PagesOfAnEarlierLongerBookAreToldAboutAndCleanRemovesThem) {
    const fs::path doc = dir.write("book.txt", "Первая строка.\nSecond line.\n");
    const fs::path media = dir / "out" / "DCIM" / "100MEDIA";
    // Twenty-one old page files, B10000 to B10020. The text file beside them is not a page and has
    // to survive both runs.
    for (int n = 10000; n <= 10020; ++n) dir.write("out/DCIM/100MEDIA/B" + std::to_string(n) + ".jpg", "old");
    dir.write("out/DCIM/100MEDIA/notes.txt", "mine");

    // The run makes one page; the two copies of it that ended the run go,
    // and with them the earlier run's B10001.jpg and B10002.jpg they replaced.
    const Outcome told = run({doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(host_test::beforeMadeLine(told.err, media.string(), media, "book.txt"),
              "folivex: B10003.jpg \xE2\x80\xA6 B10020.jpg are from an earlier run "
              "(--clean removes them before a run)\n");
    // Without --clean the earlier pages are only reported, and their content stays as it was.
    EXPECT_EQ(slurp(media / "B10020.jpg"), "old");

    // The first run left its own B10000.jpg and the 18 old files B10003 to B10020, which makes the
    // 19 that the message must give.
    const Outcome cleaned = run({doc.string(), "--out", (dir / "out").string(), "--clean"});
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
    EXPECT_EQ(host_test::beforeMadeLine(cleaned.err, media.string(), media, "book.txt"),
              "folivex: removed 19 page files of an earlier run from " + media.string() + "\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(media)) left.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"B10000.jpg", "notes.txt"}));
    // FF D8 opens a JPEG file, so this B10000.jpg is a page made by the run and not the
    // placeholder text written above.
    EXPECT_EQ(slurp(media / "B10000.jpg").substr(0, 2), "\xFF\xD8");
}

// Only a lower limit is set for the number of pages, so small changes to the sample or its layout
// do not break the test.
TEST_F(CommandLine, WithoutADocumentTheBundledSampleIsPaged) {
    const Outcome o = run({"--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    std::size_t pages = 0;
    for (const auto& e : fs::directory_iterator(dir / "out" / "DCIM" / "100MEDIA")) pages += e.is_regular_file();
    EXPECT_GE(pages, 20u);
}

}  // namespace
