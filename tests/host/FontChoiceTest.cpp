// --font takes a fontconfig family or a font file; a file is told by the same
// test the machine's font cache uses, so the two never disagree about a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/Session.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Runs in a folder of its own, so that a bare file name is found there.
class FontChoice : public ::testing::Test {
protected:
    FontChoice() : before_(fs::current_path()) {
        fs::copy_file(kDejaVu, dir / "Face.TTF");
        fs::copy_file(kDejaVu, dir / "face.otf");
        fs::current_path(dir.path());
    }
    ~FontChoice() override { fs::current_path(before_); }

    testing_support::TempDir dir;
    fs::path before_;
};

TEST_F(FontChoice, FileNamesOfAnyLetterCaseAreMountedAndFamiliesAreNot) {
    struct Case {
        std::string wanted;
        bool file;
    };
    const Case cases[] = {
        {"DejaVu Sans", false},
        {"Face.TTF", true},
        {"face.otf", true},
        {(dir / "Face.TTF").string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        host::SessionConfig config;
        const auto chosen = host::chooseFont(c.wanted, 20, config);
        ASSERT_TRUE(chosen) << chosen.error();
        EXPECT_EQ(config.notepad.pixelSize, 20);
        if (c.file) {
            EXPECT_EQ(config.fontFile, fs::absolute(c.wanted));
            EXPECT_EQ(config.notepad.fontFile, u"C:\\WINDOWS\\Fonts\\folivex-font");
            EXPECT_EQ(config.notepad.font, "DejaVu Sans") << "the family the file holds";
        } else {
            EXPECT_TRUE(config.fontFile.empty());
            EXPECT_TRUE(config.notepad.fontFile.empty());
            EXPECT_EQ(config.notepad.font, c.wanted);
        }
    }
}

}  // namespace
