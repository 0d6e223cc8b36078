// The command line's forms: values joined with '=', given after the option
// or glued to a short one, '--', and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/Options.h"

namespace {

// One row of the table below. Whether `error` is empty decides which half of the test runs, so a
// refused row never has its `expected` looked at.
struct Form {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // how the message starts; empty when accepted
    // Starts as a default Options, and a row changes only what its words should change; the other
    // compared fields must then still hold their defaults after parsing.
    host::Options expected;
};

// Accepted, giving the options that `set` fills in.
template <class Set>
Form accepted(const char* name, std::vector<std::string> args, Set set) {
    // The empty error is what marks the row as accepted. `set` runs on the finished defaults,
    // which is why the lambdas in the table only assign the fields they care about.
    Form f{name, std::move(args), {}, {}};
    set(f.expected);
    return f;
}

// `error` must not be empty, or the row would count as accepted. Its text also pins how a value
// was cut from its word: "-j=-2" is refused with '=-2', because what is glued to a short option is
// its value, equals sign included.
Form refused(const char* name, std::vector<std::string> args, std::string error) {
    return Form{name, std::move(args), std::move(error), {}};
}

// Builds the argc and argv a main function would get, so the rows can leave out the program's
// name: {"-j", "3"} is parsed as three words, "folivex" first.
win32::Result<host::Options> parse(const std::vector<std::string>& args) {
    std::vector<std::string> words{"folivex"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so that vector must be complete before this
    // loop; adding a word later could move the strings and leave argv dangling. The reference is
    // not const because argv takes char*, not const char*.
    for (std::string& w : words) argv.push_back(w.data());
    return host::parseOptions(static_cast<int>(argv.size()), argv.data());
}

// Holds no state of its own: each row is a test with a fresh parse, so one row's options cannot
// leak into the next.
class Forms : public ::testing::TestWithParam<Form> {};

TEST_P(Forms, AreReadAsTheUsualCommandLine) {
    const Form& f = GetParam();
    const auto o = parse(f.args);
    // A refused row ends here, since a failed result has no options to compare.
    if (!f.error.empty()) {
        ASSERT_FALSE(o);
        // Only the start of the message has to match, so a row may give as much of it as matters:
        // "--out needs a value" also accepts "--out needs a value, not an empty one", while the
        // rows with the longer text insist on the ending.
        EXPECT_EQ(o.error().rfind(f.error, 0), 0u) << o.error();
        return;
    }
    ASSERT_TRUE(o) << o.error();
    const host::Options& e = f.expected;
    EXPECT_EQ(o->outDir, e.outDir);
    EXPECT_EQ(o->document, e.document);
    // A case of one document gives it only as `document`.
    std::vector<std::filesystem::path> documents = e.documents;
    // Fills in the list the parser should give for a single name: `document` "book.txt" expects
    // {"book.txt"}. A row with no document at all expects an empty list, and a row of several must
    // spell out `documents` itself.
    if (documents.empty() && !e.document.empty()) documents.push_back(e.document);
    EXPECT_EQ(o->documents, documents);
    EXPECT_EQ(o->jobs, e.jobs);
    EXPECT_EQ(o->screenPng, e.screenPng);
    EXPECT_EQ(o->font, e.font);
    EXPECT_EQ(o->fontSize, e.fontSize);
    EXPECT_EQ(o->quality, e.quality);
    // The flags are compared in one go, by position. A new flag has to go into both tuples at the
    // same place, or it would be held against another one.
    EXPECT_EQ(std::tuple(o->volumes, o->clean, o->gui, o->help, o->version, o->chapters, o->pageNumbers),
              std::tuple(e.volumes, e.clean, e.gui, e.help, e.version, e.chapters, e.pageNumbers));
}

// Each row becomes a test of its own, named by its first argument, so the names must be unique and
// made of letters and digits, as GoogleTest requires. Ranges are pinned from both sides: quality 1
// and 100 are accepted while 0 and 101 are refused, and 64 jobs are accepted while 65 are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Forms,
    ::testing::Values(
        accepted("OutWithEquals", {"book.txt", "--out=pages"},
                 [](auto& o) {
                     // Here the option comes after the document; the next row has them the other
                     // way round, with the same result.
                     o.outDir = "pages";
                     o.document = "book.txt";
                 }),
        accepted("ShortOut", {"-o", "pages", "book.txt"},
                 [](auto& o) {
                     o.outDir = "pages";
                     o.document = "book.txt";
                 }),
        accepted("ShortOutGlued", {"-opages"}, [](auto& o) { o.outDir = "pages"; }),
        accepted("OutThenValue", {"--out", "pages", "book.txt"},
                 [](auto& o) {
                     o.outDir = "pages";
                     o.document = "book.txt";
                 }),
        accepted("TheLastOutCounts", {"--out", "a", "--out=b"}, [](auto& o) { o.outDir = "b"; }),
        accepted("ValueWithASpace", {"--font", "DejaVu Serif", "--font-size=20"},
                 [](auto& o) {
                     // The words do not pass through a shell, so a value with a space is one
                     // element and needs no quotes.
                     o.font = "DejaVu Serif";
                     o.fontSize = 20;
                 }),
        accepted("ScreenWithEquals", {"--screen=shot.png", "--gui"},
                 [](auto& o) {
                     o.screenPng = "shot.png";
                     o.gui = true;
                 }),
        accepted("DocumentAfterDashes", {"--out", "p", "--", "-notes.txt"},
                 [](auto& o) {
                     o.outDir = "p";
                     // Without the "--" before it, a word with a leading dash is read as an
                     // option, as the refused "-x.txt" shows.
                     o.document = "-notes.txt";
                 }),
        accepted("OptionsAfterDashesAreTheDocument", {"--", "--volumes"}, [](auto& o) { o.document = "--volumes"; }),
        accepted("FlagsAnywhere", {"--clean", "book.txt", "--volumes", "-o", "p"},
                 [](auto& o) {
                     o.outDir = "p";
                     o.document = "book.txt";
                     // One flag stands before the document and one after it, and both must be
                     // seen.
                     o.volumes = o.clean = true;
                 }),
        accepted("Quality", {"--quality", "60"}, [](auto& o) { o.quality = 60; }),
        accepted("LowestQuality", {"--quality=1"}, [](auto& o) { o.quality = 1; }),
        accepted("HighestQuality", {"--quality=100"}, [](auto& o) { o.quality = 100; }),
        accepted("Chapters", {"book.txt", "--chapters"},
                 [](auto& o) {
                     o.document = "book.txt";
                     o.chapters = true;
                 }),
        accepted("PageNumbersAndChapters", {"--page-numbers", "--chapters"},
                 [](auto& o) { o.pageNumbers = o.chapters = true; }),
        accepted("TheLastChaptersCounts", {"--chapters", "--chapters=false"}, [](auto& o) { o.chapters = false; }),
        accepted("ShortHelp", {"-h"}, [](auto& o) { o.help = true; }),
        accepted("Version", {"--version"}, [](auto& o) { o.version = true; }),
        refused("UnknownOption", {"--bogus"}, "unknown option '--bogus'"),
        refused("UnknownShortOption", {"-x.txt"}, "unknown option '-x.txt'"),
        refused("UnknownOptionWithValue", {"--colour=red", "book.txt"}, "unknown option '--colour=red'"),
        refused("MissingValue", {"book.txt", "--out"}, "--out needs a value"),
        refused("MissingShortValue", {"-o"}, "--out needs a value"),
        refused("EmptyJoinedValue", {"--out="}, "--out needs a value"),
        refused("EmptyJoinedEncoding", {"--encoding=", "book.txt"}, "--encoding needs a value, not an empty one"),
        refused("EmptyJoinedFont", {"--font=", "DejaVu Serif"}, "--font needs a value, not an empty one"),
        refused("EmptyJoinedOut", {"--out=", "pages"}, "--out needs a value, not an empty one"),
        refused("EmptyJoinedPage", {"--page=", "480x272"}, "--page needs a value, not an empty one"),
        refused("EmptyJoinedFontSize", {"--font-size=", "12"}, "--font-size needs a value, not an empty one"),
        refused("EmptyWordAsValue", {"--encoding", "", "book.txt"}, "--encoding needs a value, not an empty one"),
        refused("EmptyDocumentName", {""}, "the document's name is empty"),
        refused("FontSizeOutOfRange", {"--font-size", "99"},
                "--font-size: takes a whole number of pixels from 8 to 32, not '99'"),
        refused("FontSizeNotANumber", {"--font-size=12px"},
                "--font-size: takes a whole number of pixels from 8 to 32, not '12px'"),
        refused("QualityZero", {"--quality", "0"}, "--quality: takes a whole number from 1 to 100, not '0'"),
        refused("QualityPastTheTop", {"--quality=101"}, "--quality: takes a whole number from 1 to 100, not '101'"),
        refused("QualityNotANumber", {"--quality", "high"},
                "--quality: takes a whole number from 1 to 100, not 'high'"),
        refused("QualityWithAFraction", {"--quality", "60.5"},
                "--quality: takes a whole number from 1 to 100, not '60.5'"),
        refused("ChaptersWithAWordForAValue", {"--chapters=maybe"}, "Could not convert: --chapters = maybe"),
        refused("PageNumbersWithAWordForAValue", {"--page-numbers=top"}, "Could not convert: --page-numbers = top"),
        refused("PageNumbersMisspelt", {"--page-number"}, "unknown option '--page-number'"),
        accepted("SeveralDocumentsInTheirOrder", {"c.txt", "--out", "card", "a.txt", "b.txt"},
                 [](auto& o) {
                     o.outDir = "card";
                     // With several documents, `document` is the first one given, not the first by
                     // name.
                     o.document = "c.txt";
                     // The order is that of the command line, unsorted, and the "--out card" in
                     // the middle takes no place in the list.
                     o.documents = {"c.txt", "a.txt", "b.txt"};
                 }),
        accepted("DocumentsAfterDashes", {"a.txt", "--", "--", "-b.txt"},
                 [](auto& o) {
                     o.document = "a.txt";
                     // Only the first "--" ends the options. The second is already past that end
                     // and is a document's name like "-b.txt", so four words give three documents.
                     o.documents = {"a.txt", "--", "-b.txt"};
                 }),
        refused("EmptySecondDocumentName", {"a.txt", ""}, "the document's name is empty"),
        accepted("Jobs", {"-j", "3"}, [](auto& o) { o.jobs = 3; }),
        accepted("JobsGlued", {"-j1"}, [](auto& o) { o.jobs = 1; }),
        accepted("MostJobs", {"--jobs=64"}, [](auto& o) { o.jobs = 64; }),
        refused("JobsZero", {"-j", "0"}, "--jobs: takes a whole number of books from 1 to 64, not '0'"),
        refused("JobsPastTheMost", {"--jobs", "65"}, "--jobs: takes a whole number of books from 1 to 64, not '65'"),
        refused("JobsNegative", {"-j=-2"}, "--jobs: takes a whole number of books from 1 to 64, not '=-2'"),
        refused("JobsNotANumber", {"-j", "all"}, "--jobs: takes a whole number of books from 1 to 64, not 'all'"),
        refused("JobsWithAFraction", {"--jobs=1.5"}, "--jobs: takes a whole number of books from 1 to 64, not '1.5'"),
        refused("JobsEmpty", {"--jobs="}, "--jobs needs a value"),
        refused("JobsMissing", {"a.txt", "-j"}, "--jobs needs a value")),
    [](const ::testing::TestParamInfo<Form>& p) { return std::string(p.param.name); });

// Looks for pieces of the help text rather than comparing it whole, so wording beyond these pieces
// can change without touching the test.
TEST(Help, ListsEveryOptionWithItsValueAndTheDefaults) {
    const std::string help = host::usageText();
    EXPECT_EQ(help.rfind("Usage: folivex [DOCUMENT...] [--out DIR]", 0), 0u) << help;
    // Each piece may stand anywhere, so their order is not checked. The leading spaces pin the
    // indent, a closing "\n" pins the end of the line, and two spaces after a name, as in "  --gui
    // ", show that the option is listed without a value.
    for (const char* line : {"  -o, --out DIR       where DCIM/100MEDIA is made",
                             "  --font-size PIXELS  its size in pixels, 8 to 32 (default: 14)\n",
                             "  --quality N         the pages' JPEG quality, 1 to 100", "(default: DejaVu Sans)\n",
                             "(default: the current folder)\n", "(default: the bundled sample)\n",
                             "  --                  the end of the options", "  --volumes  ", "  --clean  ",
                             "  --chapters          start a new page at each chapter heading",
                             "  --page-numbers      a footer on every page", "  --no-cover  ", "  --gui  ",
                             "  -h, --help  ", "  --version  "})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

}  // namespace
