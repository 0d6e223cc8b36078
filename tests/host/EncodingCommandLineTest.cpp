// What folivex says on standard error about the document's encoding and the
// characters no font has, and how it refuses an encoding it cannot read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "MadeLine.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string err;
};

// Each run() points out at a new folder, and media() follows it. Both therefore speak of the
// latest run only, and must be read before the next one starts.
class EncodingCommandLine : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    // Each run in an output folder of its own, out1, out2, ...
    Outcome run(const std::string& text, const std::vector<std::string>& options) {
        // The text is written to the same book.txt each time, so the name the checks expect stays
        // the same while the contents change.
        const fs::path doc = dir.write("book.txt", text);
        // Only named here, not created: a test can then tell from its absence that folivex wrote
        // nothing.
        out = dir / ("out" + std::to_string(++runs));
        std::string cmd = "'" FOLIVEX_EXE "' '" + doc.string() + "' --out '" + out.string() + "'";
        for (const auto& o : options) cmd += " '" + o + "'";
        cmd += " >/dev/null 2>'" + (dir / "stderr").string() + "' </dev/null";
        const int raw = std::system(cmd.c_str());
        Outcome o;
        // A run that did not exit by itself gives -1, which matches none of the statuses expected
        // below.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream f(dir / "stderr");
        std::ostringstream s;
        s << f.rdbuf();
        o.err = s.str();
        return o;
    }

    fs::path media() const { return out / "DCIM" / "100MEDIA"; }

    fs::path out;
    int runs = 0;
};

TEST_F(EncodingCommandLine, TheEncodingIsSaidUnlessItIsUtf8OrTheCodePage) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        std::string said;  // empty: nothing
    };
    // The first three rows hold the same Russian words in three encodings, spelled as bytes where
    // they are not UTF-8. The UTF-16 text needs its length of 6 given, because a plain literal
    // would end at its first zero byte.
    const Case cases[] = {
        {"UTF-8", "Привет, мир\n", {}, ""},
        {"the code page", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\n", {}, ""},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2\n", {}, "folivex: reading the document as KOI8-R\n"},
        {"UTF-16 without a mark", std::string("H\0i\0\n\0", 6), {}, "folivex: reading the document as UTF-16LE\n"},
        {"named", "caf\xE9\n", {"--encoding", "ISO-8859-1"}, "folivex: reading the document as ISO-8859-1\n"},
        {"named code page", "\xCF\xF0\n", {"--encoding", "windows-1251"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.text, c.options);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(host_test::beforeMadeLine(o.err, media().string(), media(), "book.txt"), c.said);
    }
}

TEST_F(EncodingCommandLine, AnEncodingThatCannotBeReadIsRefusedWithNothingWritten) {
    for (const char* name : {"NO-SUCH-CODE", "SHIFT_JIS", "UTF-7"}) {
        SCOPED_TRACE(name);
        // The text is plain ASCII, so only the encoding's name can be the cause of the refusal.
        const Outcome o = run("text\n", {"--encoding", name});
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(std::string("'") + name + "'"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(EncodingCommandLine, CharactersNoFontHasAreToldOnceAtTheEnd) {
    // Noncharacters: no font maps them. Each is told once, however often shown.
    std::string text;
    // The bytes EF B7 90 and EF B7 91 are U+FDD0 and U+FDD1. They appear 60 times in all, yet the
    // message must count 2.
    for (int i = 0; i < 30; ++i) text += "box \xEF\xB7\x90 and \xEF\xB7\x91, Ж\n";
    const Outcome o = run(text, {});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(host_test::beforeMadeLine(o.err, media().string(), media(), "book.txt"),
              "folivex: 2 characters no font has were shown as boxes: U+FDD0 U+FDD1\n");
    // A letter absent from the chosen font but found in a fallback font is not reported; only one
    // that no font has is.
    const Outcome latinFont = run("Жёлтый\n", {"--font", "Inconsolata"});
    EXPECT_EQ(host_test::beforeMadeLine(latinFont.err, media().string(), media(), "book.txt"), "");
}

}  // namespace
