// A document that changes while a run pages through it: the run stops with
// status 1 and a line naming the document, and keeps only complete pages of
// the text as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/PageImage.h"
#include "app/RunFixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using app_tests::fileBytes;

// "Line 0001" ...: ten bytes a line, fourteen lines a page, so page n starts
// at byte 140 (n - 1).
std::string numberedLines(int count) {
    // %04d keeps a line at ten bytes up to 9999, which the page arithmetic above relies on; a
    // longer count would shift the pages.
    std::string s;
    char line[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "Line %04d\n", i);
        s += line;
    }
    return s;
}

// 2000 lines make 20000 bytes, the size the expected messages quote, and about 143 pages of
// fourteen lines.
const std::string kBook = numberedLines(2000);

// A page counts as complete when it has the JPEG start and end markers and decodes to 320 pixels
// wide. A write cut short would lack the end marker FF D9. The size test comes first so that the
// indexing from the end stays in range.
bool completeJpeg(const fs::path& page) {
    const std::vector<std::uint8_t> b = fileBytes(page);
    return b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9 &&
           app_tests::loadPage(page).width == 320;
}

class DocumentChange : public app_tests::RunFixture {};

TEST_F(DocumentChange, TheRunStopsWithStatus1AndKeepsThePagesOfTheTextAsItWas) {
    // name is also the folder of the case, so the cases share neither a document nor pages. change
    // alters the file on disk, and told is the bracketed part of the message it should bring
    // about.
    struct Case {
        const char* name;
        int afterPages;  // the change comes once this many pages are stored
        std::function<void(const fs::path&)> change;
        std::string told;
    };
    const std::string before = std::to_string(kBook.size());
    const Case cases[] = {
        // Page 42 lies past the first 4 KiB, which is all the file keeps.
        {"truncated", 40, [](const fs::path& p) { fs::resize_file(p, 1000); },
         "(it was " + before + " bytes, now 1000)"},
        {"truncated to nothing", 3, [](const fs::path& p) { fs::resize_file(p, 0); },
         "(it was " + before + " bytes, now 0)"},
        {"shrunk", 3,
         [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "A short text.\n"; },
         "(it was " + before + " bytes, now 14)"},
        {"replaced", 3,
         [](const fs::path& p) {
             // The new file is written beside the book and renamed over it, so the path leads to a
             // different file. The shrunk case rewrites the same file instead, and the two are
             // told apart in the message.
             std::ofstream(p.parent_path() / "new.txt", std::ios::binary) << numberedLines(20);
             fs::rename(p.parent_path() / "new.txt", p);
         },
         "(another file took its place: it was " + before + " bytes, now 200)"},
        {"grown", 3, [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "More.\n"; },
         "(it was " + before + " bytes, now " + std::to_string(kBook.size() + 6) + ")"},
        {"deleted", 3, [](const fs::path& p) { fs::remove(p); }, "(it was deleted)"},
    };

    // An undisturbed run over the same text gives the pages to compare with. The truncated case
    // keeps 41 of them, at index 0 to 40, so the reference must reach at least that far.
    const fs::path original = dir.write("original/book.txt", kBook);
    const app_tests::RunResult reference = run(config(original));
    ASSERT_EQ(reference.status, 0);
    ASSERT_GT(reference.pages.size(), 42u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path doc = dir.write(std::string(c.name) + "/book.txt", kBook);
        host::SessionConfig cfg = config(doc);
        cfg.outDir = doc.parent_path() / "out";
        fs::create_directories(cfg.outDir);
        // Numbers start at 10000, so afterPages = 3 waits for B10002.jpg, the third page, and four
        // pages are expected in the end.
        const fs::path stored =
            cfg.outDir / "DCIM" / "100MEDIA" / ("B" + std::to_string(10000 + c.afterPages - 1) + ".jpg");
        bool changed = false;
        std::ostringstream errors;
        host::HeadlessOptions options;
        options.errors = &errors;
        options.onYield = [&](win32::Machine&, app::Form1&) {
            // The stored page stays on disk, so without the flag a later yield would make the
            // change again; the grown case would then append more than its 6 bytes.
            if (changed || !fs::exists(stored)) return;
            changed = true;
            c.change(doc);
        };
        const app_tests::RunResult r = run(cfg, options);
        // If the hook had not fired, the checks below would judge an undisturbed run.
        ASSERT_TRUE(changed);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(errors.str(), "folivex: the document " + doc.string() + " changed while it was being paged through " +
                                    c.told + "; the pages made so far are kept\n");
        // The page in view when the change was seen had been drawn before it;
        // the one drawn after it is never stored.
        ASSERT_EQ(r.pages.size(), static_cast<std::size_t>(c.afterPages + 1));
        // Byte equality with the reference shows that no stored page mixes the old text with the
        // new.
        for (std::size_t i = 0; i < r.pages.size(); ++i) {
            EXPECT_TRUE(completeJpeg(r.pages[i])) << r.pages[i];
            EXPECT_EQ(fileBytes(r.pages[i]), fileBytes(reference.pages[i])) << "page " << i;
        }
        // A temporary file left behind by an interrupted save would show up here by its extension.
        for (const auto& e : fs::directory_iterator(cfg.outDir / "DCIM" / "100MEDIA"))
            EXPECT_EQ(e.path().extension(), ".jpg") << e.path();
    }
}

TEST_F(DocumentChange, ADocumentChangedSinceItWasPlannedForStopsTheRunBeforeItsFirstPage) {
    const fs::path doc = dir.write("book.txt", kBook);
    host::SessionConfig cfg = config(doc);
    // The stamp is taken before the six bytes are appended, so the file already differs from it,
    // 20000 bytes against 20006, when the run begins.
    cfg.documentStamp = notepad::stampOf(doc);
    ASSERT_TRUE(cfg.documentStamp);
    std::ofstream(doc, std::ios::binary | std::ios::app) << "More.\n";
    std::ostringstream errors;
    host::HeadlessOptions options;
    options.errors = &errors;
    const app_tests::RunResult r = run(cfg, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(errors.str(), "folivex: the document " + doc.string() +
                                " changed while it was being paged through (it was " + std::to_string(kBook.size()) +
                                " bytes, now " + std::to_string(kBook.size() + 6) +
                                "); the pages made so far are kept\n");
    EXPECT_TRUE(r.pages.empty());
}

// A run of the program itself on a book that is cut short while it pages.
TEST(DocumentChangeProcess, ACutShortBookEndsTheProgramWithAMessageInsteadOfASignal) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("book.txt", kBook);
    const fs::path out = dir / "out";
    const fs::path media = out / "DCIM" / "100MEDIA";
    const std::string err = (dir / "stderr").string();
    std::vector<std::string> args = {FOLIVEX_EXE, doc.string(), "--out", out.string()};
    // posix_spawn wants mutable pointers ending in a null. They point into args, which must not
    // change until the call has been made.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, FOLIVEX_EXE, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);

    // Cut it once a few pages are there, well before the run could end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // When the deadline passes the loop just ends, and the checks after the cut decide the test.
    while (!fs::exists(media / "B10004.jpg") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fs::resize_file(doc, 0);
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);

    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::ifstream e(err);
    const std::string told((std::istreambuf_iterator<char>(e)), {});
    EXPECT_NE(told.find("folivex: the document " + doc.string() + " changed while it was being paged through (it was " +
                        std::to_string(kBook.size()) + " bytes, now 0); the pages made so far are kept\n"),
              std::string::npos)
        << told;
    std::size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(media)) {
        EXPECT_TRUE(completeJpeg(entry.path())) << entry.path();
        ++pages;
    }
    // The cut waited for B10004.jpg, the fifth page, so at least five must be there.
    EXPECT_GE(pages, 5u);
    EXPECT_LT(pages, 160u) << "the run stopped when the book was cut, not at its end";
}

TEST(DocumentChangeProcess, ADeletedCurrentFolderWithoutOutIsRefusedWithStatus2) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("book.txt", "Some text.\n");
    const fs::path gone = dir / "gone";
    fs::create_directories(gone);
    // The shell enters the folder and removes it, and exec then replaces the shell, so the program
    // starts in a current folder that has no path any more and its exit status is what system
    // reports.
    const std::string cmd = "cd '" + gone.string() + "' && rmdir '" + gone.string() + "' && exec '" + FOLIVEX_EXE +
                            "' '" + doc.string() + "' >/dev/null 2>'" + (dir / "stderr").string() + "'";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    std::ifstream e(dir / "stderr");
    const std::string told((std::istreambuf_iterator<char>(e)), {});
    EXPECT_NE(told.find("folivex: cannot use the current folder"), std::string::npos) << told;
    EXPECT_NE(told.find("--out"), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(gone));
}

}  // namespace
