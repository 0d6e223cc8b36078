// folivex --gui as a user meets it, under Xvfb: the desktop in the window,
// Start clicked and the messages answered through the X server's input, and
// the pages it leaves.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "Process.h"
#include "XDisplay.h"
#include "app/Texts.h"
#include "host/MadeLine.h"
#include "host/PngWriter.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/MessageBoxLayout.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using gui_test::Process;
using gui_test::WindowPlace;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kFormBack = RGB(224, 224, 224);
constexpr COLORREF kButtonFace = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
const std::string kDoneLine = "[Folivex] Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA\n";
const std::string kFeedbackLine = "[Folivex] Все пожелания и предложения на https://folivex.example/feedback\n";

bool near(COLORREF a, COLORREF b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// An Xvfb server on a display number it picks itself, gone with the object.
class Xvfb {
public:
    explicit Xvfb(const fs::path& logs) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_ =
            std::make_unique<Process>(std::vector<std::string>{XVFB_EXE, "-displayfd", std::to_string(fds[1]),
                                                               "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                                      std::vector<gui_test::EnvChange>{}, logs / "xvfb.out", logs / "xvfb.err", fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 30000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number.push_back(c);
        }
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Process> server_;
    std::string name_;
};

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb = std::make_unique<Xvfb>(dir.path());
        ASSERT_FALSE(xvfb->name().empty()) << gui_test::slurp(dir / "xvfb.err");
        x = std::make_unique<gui_test::XDisplay>(xvfb->name());
        ASSERT_TRUE(x->valid());
    }

    // Starts `exe --gui` on a document (a small one unless given) and waits for its window.
    void launch(const std::string& exe, const std::string& text = "Первая строка.\nSecond line.\n") {
        const fs::path doc = dir.write("small.txt", text);
        folivex = std::make_unique<Process>(
            std::vector<std::string>{exe, "--gui", doc.string(), "--out", (dir / "out").string()},
            std::vector<gui_test::EnvChange>{{"DISPLAY", xvfb->name()},
                                             {"WAYLAND_DISPLAY", std::nullopt},
                                             {"SDL_VIDEODRIVER", "x11"},
                                             gui_test::withoutLeakCheck()},
            dir / "stdout", dir / "stderr");
        ASSERT_TRUE(waitUntil(
            [&] {
                place = x->findWindow("Folivex");
                return place.has_value() || !folivex->running();
            },
            30s));
        ASSERT_TRUE(place) << "no window; folivex said: " << gui_test::slurp(dir / "stderr");
    }

    // Where a pixel of the emulated screen lands on the X screen.
    std::pair<int, int> host(int sx, int sy) const {
        const double scale =
            std::min(static_cast<double>(place->width) / kScreenW, static_cast<double>(place->height) / kScreenH);
        const int bx = (place->width - static_cast<int>(kScreenW * scale + 0.5)) / 2;
        const int by = (place->height - static_cast<int>(kScreenH * scale + 0.5)) / 2;
        return {place->x + bx + static_cast<int>((sx + 0.5) * scale),
                place->y + by + static_cast<int>((sy + 0.5) * scale)};
    }

    COLORREF shown(const win32::pixels::Surface& shot, int sx, int sy) const {
        const auto [hx, hy] = host(sx, sy);
        return shot.pixel(hx, hy);
    }

    // Keeps a screen shot where FOLIVEX_GUI_SHOTS says, for a look by eye.
    void keep(const win32::pixels::Surface& shot, const std::string& name) const {
        const char* where = std::getenv("FOLIVEX_GUI_SHOTS");
        if (where == nullptr || *where == '\0') return;
        fs::create_directories(where);
        const auto written = host::writePng(shot, fs::path(where) / (name + ".png"));
        EXPECT_TRUE(written) << written.error();
    }

    void xdotool(const std::string& args) const {
        const std::string cmd = "DISPLAY=" + xvfb->name() + " " + XDOTOOL_EXE + " " + args;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    void clickOnScreen(int sx, int sy) const {
        const auto [hx, hy] = host(sx, sy);
        xdotool("mousemove --sync " + std::to_string(hx) + " " + std::to_string(hy) + " click 1");
    }

    // The window is looked up again: the video layer may have replaced the
    // first one it showed by the time a slow machine gets here.
    void pressKey(const std::string& name) const {
        const auto now = x->findWindow("Folivex");
        xdotool("windowfocus --sync " + std::to_string(now ? now->id : place->id) + " key " + name);
    }

    // The window manager's close request, to the window as it is now, for
    // the same reason.
    void requestClose() const {
        const auto now = x->findWindow("Folivex");
        x->requestClose(now ? now->id : place->id);
    }

    std::string out() const { return gui_test::slurp(dir / "stdout"); }

    // The window's title as it is now.
    std::string title() const {
        const auto now = x->findWindow("Folivex");
        return now ? x->windowName(now->id) : std::string();
    }

    // The page files a headless run of `text` makes: what a run of the live window plans.
    std::size_t pagesOfAWholeRun(const std::string& text) const {
        const fs::path doc = dir.write("whole/small.txt", text);
        const std::string cmd = std::string("'") + FOLIVEX_EXE + "' '" + doc.string() + "' --out '" +
                                (dir / "whole").string() + "' >/dev/null 2>&1 </dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return host_test::madePages(dir / "whole" / "DCIM" / "100MEDIA").count;
    }

    // The box that shows this text, laid out as folivex lays it out.
    static win32::MessageBoxLayout boxFor(const std::u16string& text, UINT style = 0) {
        win32::MachineScope scope;  // its fonts measure the text
        return win32::layoutMessageBox(app::texts::kCaption, text, style);
    }

    // True once this box is on the X screen: its caption at the middle and
    // just left of its close box (outside any narrower box), its face below.
    bool boxShown(const win32::MessageBoxLayout& box, win32::pixels::Surface* keepShot = nullptr) {
        win32::pixels::Surface shot = x->grab();
        const int midX = (box.window.left + box.window.right) / 2;
        const int captionY = box.window.top + 11;
        const bool up = near(shown(shot, midX, captionY), kNavy) &&
                        near(shown(shot, box.window.right - 30, captionY), kNavy) &&
                        near(shown(shot, midX, box.window.top + box.client.top + 4), kButtonFace);
        if (up && keepShot != nullptr) *keepShot = std::move(shot);
        return up;
    }

    // The box's line on standard output comes before the box itself.
    bool boxUp(const std::string& line, const win32::MessageBoxLayout& box,
               win32::pixels::Surface* keepShot = nullptr) {
        return out().find(line) != std::string::npos && boxShown(box, keepShot);
    }

    // Waits for Form1's active caption; the screen shot where it shows.
    win32::pixels::Surface waitForForm1() {
        win32::pixels::Surface shot;
        const bool up = waitUntil(
            [&] {
                shot = x->grab();
                return near(shown(shot, 44 + 200, 666), kNavy);
            },
            30s);
        EXPECT_TRUE(up) << "no Form1; stdout: " << out();
        return shot;
    }

    // Form1's client area is at (47, 676), the button at (224, 256) in it, 105 × 41.
    void clickStart() const { clickOnScreen(47 + 224 + 52, 676 + 256 + 20); }

    // A book long enough that its run cannot reach the end while the test
    // acts on it, on a loaded machine too.
    static std::string longBook() {
        std::string book;
        for (int i = 1; i <= 20000; ++i) book += "Line " + std::to_string(i) + "\n";
        return book;
    }

    // Starts a run of `book` and waits until its fifth page is made; false
    // (with the failure recorded) when it never gets there.
    bool startAndReachTheFifthPage(const std::string& book) {
        launch(FOLIVEX_EXE, book);
        if (HasFatalFailure()) return false;
        waitForForm1();
        if (HasFailure()) return false;
        clickStart();
        const bool reached = waitUntil([&] { return fs::exists(media() / "B10004.jpg"); }, 60s);
        EXPECT_TRUE(reached) << gui_test::slurp(dir / "stderr");
        return reached;
    }
    fs::path media() const { return dir / "out" / "DCIM" / "100MEDIA"; }

    void startAndReachTheEndMessage(const std::string& text = "Первая строка.\nSecond line.\n") {
        launch(FOLIVEX_EXE, text);
        if (HasFatalFailure()) return;
        // Before Start: the desktop with Form1 on it.
        const win32::pixels::Surface first = waitForForm1();
        if (HasFailure()) return;
        keep(first, "1-start");
        EXPECT_TRUE(near(shown(first, 900, 300), kTeal));
        EXPECT_TRUE(near(shown(first, 247, 952), kFormBack));    // Form1's client, between label and button
        EXPECT_TRUE(near(shown(first, 281, 938), kButtonFace));  // the Start button
        EXPECT_FALSE(near(shown(first, 150, 250), kWhite));      // no Notepad yet

        clickStart();

        const auto endBox = boxFor(app::texts::kDone);
        win32::pixels::Surface atEnd;
        if (!waitUntil([&] { return boxUp(kDoneLine, endBox, &atEnd); }, 60s)) {
            keep(x->grab(), "failed-no-end-message");
            FAIL() << "no end message; stdout: " << out() << "\nstderr: " << gui_test::slurp(dir / "stderr");
        }
        keep(atEnd, "2-end-message");
        // Notepad at (10, 10), its text area white below the two lines; the
        // canvas shows the captured page now instead of its first picture.
        EXPECT_TRUE(near(shown(atEnd, 150, 250), kWhite));
        EXPECT_TRUE(near(shown(atEnd, 47 + 10 + 200, 676 + 10 + 200), kWhite));
        EXPECT_FALSE(near(shown(atEnd, 900, 300), kNavy));
    }

    void expectPagesAndStatus0() {
        const auto status = folivex->waitForExit(30s);
        ASSERT_TRUE(status) << "folivex did not end";
        EXPECT_EQ(*status, 0) << gui_test::slurp(dir / "stderr");
        const fs::path media = dir / "out" / "DCIM" / "100MEDIA";
        std::vector<fs::path> pages;
        for (const auto& e : fs::directory_iterator(media)) pages.push_back(e.path());
        std::sort(pages.begin(), pages.end());
        // The two-line document's one page: the copies of it that ended the
        // run are gone.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(gui_test::slurp(pages.back()).substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(pages.front().filename(), "B10000.jpg");
    }

    testing_support::TempDir dir;
    std::unique_ptr<Xvfb> xvfb;
    std::unique_ptr<gui_test::XDisplay> x;
    std::unique_ptr<Process> folivex;
    std::optional<WindowPlace> place;
    const std::u16string feedback = std::u16string(app::texts::kFeedback) + u" " + app::texts::kFeedbackAddress;
};

TEST_F(LiveWindow, StartReturnCloseAndOkGiveThePages) {
    startAndReachTheEndMessage();
    if (HasFatalFailure()) return;
    const auto endBox = boxFor(app::texts::kDone);
    pressKey("Return");
    ASSERT_TRUE(waitUntil([&] { return !boxShown(endBox); }, 30s));
    EXPECT_EQ(out().find("Все пожелания"), std::string::npos);  // nothing more until the window closes

    requestClose();
    const auto feedbackBox = boxFor(feedback);
    win32::pixels::Surface shot;
    ASSERT_TRUE(waitUntil([&] { return boxUp(kFeedbackLine, feedbackBox, &shot); }, 30s)) << out();
    keep(shot, "3-feedback");
    EXPECT_TRUE(folivex->running());

    const RECT& ok = feedbackBox.button;
    clickOnScreen(feedbackBox.window.left + (ok.left + ok.right) / 2,
                  feedbackBox.window.top + (ok.top + ok.bottom) / 2);
    expectPagesAndStatus0();
}

TEST_F(LiveWindow, StartOkStartAgainOkLeavesTheSameBook) {
    // The pages' bytes, and their dates as days after the first page's.
    struct Book {
        std::vector<std::string> bytes;
        std::vector<long> days;
    };
    auto day = [](const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return static_cast<long>(st.st_mtime / 86400);
    };
    const fs::path media = dir / "out" / "DCIM" / "100MEDIA";
    auto book = [&] {
        std::vector<fs::path> pages;
        for (int n = 10000; fs::exists(media / ("B" + std::to_string(n) + ".jpg")); ++n)
            pages.push_back(media / ("B" + std::to_string(n) + ".jpg"));
        Book b;
        for (const auto& p : pages) {
            b.bytes.push_back(gui_test::slurp(p));
            b.days.push_back(day(p) - day(pages.front()));
        }
        return b;
    };
    auto endMessages = [&] {
        std::size_t n = 0;
        for (auto at = out().find(kDoneLine); at != std::string::npos; at = out().find(kDoneLine, at + 1)) ++n;
        return n;
    };

    // Six screenfuls (13 lines a page, then 4): six page files, none a copy
    // of the one before; the first run leaves Notepad at the last. Pages of an
    // earlier, longer book lie beyond the sixth page file.
    std::string text;
    for (int i = 1; i <= 69; ++i) text += "Строка " + std::to_string(i) + "\n";
    for (int n = 10020; n <= 10024; ++n) dir.write("out/DCIM/100MEDIA/B" + std::to_string(n) + ".jpg", "old");
    startAndReachTheEndMessage(text);
    if (HasFatalFailure()) return;
    const auto endBox = boxFor(app::texts::kDone);
    pressKey("Return");
    ASSERT_TRUE(waitUntil([&] { return !boxShown(endBox); }, 30s));
    const Book first = book();
    ASSERT_EQ(first.bytes.size(), 6u);
    for (std::size_t i = 1; i < first.bytes.size(); ++i) EXPECT_NE(first.bytes[i], first.bytes[i - 1]) << "page " << i;

    // Elsewhere on the button: xdotool waits for the pointer to arrive, and
    // it does not move to where it already is.
    clickOnScreen(47 + 224 + 30, 676 + 256 + 12);
    win32::pixels::Surface shot;
    ASSERT_TRUE(waitUntil([&] { return endMessages() == 2 && boxShown(endBox, &shot); }, 60s)) << out();
    keep(shot, "5-second-end-message");
    pressKey("Return");
    ASSERT_TRUE(waitUntil([&] { return !boxShown(endBox); }, 30s));
    const Book second = book();
    ASSERT_EQ(second.bytes.size(), first.bytes.size());
    for (std::size_t i = 0; i < first.bytes.size(); ++i) EXPECT_TRUE(second.bytes[i] == first.bytes[i]) << "page " << i;
    EXPECT_EQ(second.days, first.days);
    EXPECT_EQ(first.days, (std::vector<long>{0, 3, 6, 9, 12, 15}));

    requestClose();
    ASSERT_TRUE(waitUntil([&] { return boxUp(kFeedbackLine, boxFor(feedback)); }, 30s)) << out();
    pressKey("Return");
    const auto status = folivex->waitForExit(30s);
    ASSERT_TRUE(status) << "folivex did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(out(), kDoneLine + kDoneLine + kFeedbackLine);
    const std::string err = gui_test::slurp(dir / "stderr");
    EXPECT_NE(err.find("folivex: B10020.jpg \xE2\x80\xA6 B10024.jpg are from an earlier run"), std::string::npos)
        << err;
}

TEST_F(LiveWindow, ClosingTheWindowWhileAMessageIsUpAnswersItThenCloses) {
    startAndReachTheEndMessage();
    if (HasFatalFailure()) return;
    requestClose();
    const auto feedbackBox = boxFor(feedback);
    ASSERT_TRUE(waitUntil([&] { return boxUp(kFeedbackLine, feedbackBox); }, 30s)) << out();
    EXPECT_TRUE(folivex->running());
    pressKey("Return");
    expectPagesAndStatus0();
    EXPECT_EQ(out(), kDoneLine + kFeedbackLine);
}

TEST_F(LiveWindow, AStopSignalWhileAMessageIsUpAnswersItAndEndsWith128PlusTheSignal) {
    startAndReachTheEndMessage();
    if (HasFatalFailure()) return;
    folivex->signal(SIGTERM);
    const auto status = folivex->waitForExit(30s);
    ASSERT_TRUE(status) << "folivex did not end";
    EXPECT_EQ(*status, 128 + SIGTERM);
    // As a close: the box answered, then the feedback message, answered too.
    EXPECT_EQ(out(), kDoneLine + kFeedbackLine);
    const std::string err = gui_test::slurp(dir / "stderr");
    EXPECT_NE(err.find("stopped by SIGTERM after 1 page in"), std::string::npos) << err;
}

TEST_F(LiveWindow, ARunTimeErrorIsShownAndEndsTheProgramWithStatus1) {
    // An installation without the codec library: Load warns, and the first
    // page fails at its JPEG step.
    const fs::path exe = dir / "inst" / "bin" / "folivex";
    fs::create_directories(exe.parent_path());
    fs::create_directories(dir / "inst" / "lib" / "folivex" / "system32");
    fs::copy_file(FOLIVEX_EXE, exe);
    launch(exe.string());
    if (HasFatalFailure()) return;

    const std::string warning = "[Folivex] Нужна ijl11.dll в папке 'C:\\Windows\\system32' для сохранения в JPG !!!\n";
    ASSERT_TRUE(waitUntil([&] { return boxUp(warning, boxFor(app::texts::kLibraryMissing)); }, 30s)) << out();
    pressKey("Return");
    waitForForm1();
    if (HasFailure()) return;
    clickStart();

    // The runtime's default handling: "Run-time error 'N':", a blank line, the description.
    const std::string errorStart = "[Folivex] Run-time error '";
    ASSERT_TRUE(waitUntil([&] { return out().find(errorStart) != std::string::npos; }, 60s)) << out();
    const std::string line = out().substr(out().find(errorStart));
    const std::string shownText = line.substr(10, line.find('\n') - 10);
    const std::size_t colon = shownText.find("': ");
    ASSERT_NE(colon, std::string::npos) << shownText;
    const std::u16string text =
        win32::utf8ToUtf16(shownText.substr(0, colon + 2) + "\n\n" + shownText.substr(colon + 3));
    const auto errorBox = boxFor(text, 16);
    win32::pixels::Surface shot;
    ASSERT_TRUE(waitUntil([&] { return boxShown(errorBox, &shot); }, 30s)) << shownText;
    keep(shot, "4-run-time-error");
    ASSERT_EQ(errorBox.lines.size(), 3u);
    EXPECT_TRUE(folivex->running());
    pressKey("Return");

    const auto status = folivex->waitForExit(30s);
    ASSERT_TRUE(status) << "folivex did not end";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(out().find("Все пожелания"), std::string::npos);  // the program ends without Unload
}

TEST_F(LiveWindow, ADocumentCutShortDuringTheRunEndsTheProgramWithStatus1AndALine) {
    const std::string book = longBook();
    if (!startAndReachTheFifthPage(book)) return;
    const fs::path media = this->media();
    fs::resize_file(dir / "small.txt", 0);

    const auto status = folivex->waitForExit(30s);
    ASSERT_TRUE(status) << "folivex did not end";
    EXPECT_EQ(*status, 1);
    EXPECT_NE(gui_test::slurp(dir / "stderr")
                  .find("folivex: the document " + (dir / "small.txt").string() +
                        " changed while it was being paged "
                        "through (it was " +
                        std::to_string(book.size()) + " bytes, now 0)"),
              std::string::npos)
        << gui_test::slurp(dir / "stderr");
    for (const auto& e : fs::directory_iterator(media)) {
        const std::string page = gui_test::slurp(e.path());
        EXPECT_EQ(page.substr(0, 2), "\xFF\xD8") << e.path();
        EXPECT_EQ(page.substr(page.size() - 2), "\xFF\xD9") << e.path();
    }
}

TEST_F(LiveWindow, TheTitleNamesTheDocumentAndDuringARunItsPage) {
    std::string text;
    for (int i = 1; i <= 69; ++i) text += "Строка " + std::to_string(i) + "\n";
    const std::size_t pages = pagesOfAWholeRun(text);
    ASSERT_GE(pages, 5u);
    launch(FOLIVEX_EXE, text);
    if (HasFatalFailure()) return;
    waitForForm1();
    if (HasFailure()) return;
    EXPECT_TRUE(waitUntil([&] { return title() == "small.txt - Folivex"; }, 30s)) << title();
    clickStart();
    // The end message is up while the run still is: at its last page.
    const auto endBox = boxFor(app::texts::kDone);
    ASSERT_TRUE(waitUntil([&] { return boxUp(kDoneLine, endBox); }, 60s)) << out();
    const std::string last = "small.txt, page " + std::to_string(pages) + " of " + std::to_string(pages) + " - Folivex";
    EXPECT_TRUE(waitUntil([&] { return title() == last; }, 30s)) << title();
    pressKey("Return");
    EXPECT_TRUE(waitUntil([&] { return title() == "small.txt - Folivex"; }, 30s)) << title();
    requestClose();
    ASSERT_TRUE(waitUntil([&] { return boxUp(kFeedbackLine, boxFor(feedback)); }, 30s)) << out();
    pressKey("Return");
    EXPECT_EQ(folivex->waitForExit(30s), std::optional<int>(0));
}

TEST_F(LiveWindow, ClosingTheWindowMidRunEndsWithStatus3AndSaysHowManyPagesItMade) {
    const std::string book = longBook();
    const std::size_t planned = pagesOfAWholeRun(book);
    ASSERT_GE(planned, 100u);
    if (!startAndReachTheFifthPage(book)) return;
    const fs::path media = this->media();
    // Mid-run the title says where the run is, of the pages planned.
    unsigned long page = 0, of = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::sscanf(title().c_str(), "small.txt, page %lu of %lu - Folivex", &page, &of) == 2 && page >= 4;
        },
        30s))
        << title();
    EXPECT_EQ(of, planned);

    requestClose();
    ASSERT_TRUE(waitUntil([&] { return boxUp(kFeedbackLine, boxFor(feedback)); }, 30s)) << out();
    pressKey("Return");
    const auto status = folivex->waitForExit(30s);
    ASSERT_TRUE(status) << "folivex did not end";
    EXPECT_EQ(*status, 3);
    EXPECT_EQ(out(), kFeedbackLine);
    // What it made, then how far the book got: the last line.
    const std::size_t made = host_test::madePages(media).count;
    ASSERT_GE(made, 5u);
    ASSERT_LT(made, planned);
    const std::string err = gui_test::slurp(dir / "stderr");
    const std::string stopped = "folivex: stopped after " + std::to_string(made) + " of " + std::to_string(planned) +
                                " pages: the window was closed\n";
    ASSERT_TRUE(err.ends_with(stopped)) << err;
    EXPECT_EQ(host_test::beforeMadeLine(err.substr(0, err.size() - stopped.size()), media.string(), media, "small.txt"),
              "");
}

}  // namespace
