// A whole run with reflow: the pages show the hard-wrapped text's words in
// order, in its paragraphs, on as many pages as the count said.
#include <map>
#include <sstream>

#include "RunFixture.h"
#include "ShownLines.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Document.h"
#include "support/HardWrapped.h"

namespace app_tests {
namespace {

// The paragraphs of lines in order: an empty line or one that starts with
// a space begins a new one; a line ending in "-" runs on without a space.
std::vector<std::vector<std::string>> paragraphsOf(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> paragraphs;
    std::string text;
    auto flush = [&] {
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (!words.empty()) paragraphs.push_back(words);
        text.clear();
    };
    for (const std::string& line : lines) {
        if (line.empty() || line.front() == ' ') flush();
        if (!text.empty() && text.back() != '-' && text.back() != ' ') text += ' ';
        text += line;
    }
    flush();
    return paragraphs;
}

TEST_F(RunFixture, AReflowedRunShowsTheWordsInOrderInTheirParagraphs) {
    const auto book = testing_support::hardWrapped(21, 70, 12);
    const auto doc = dir.write("book.txt", book.text);
    host::SessionConfig c = config(doc);
    c.notepad.reflow = true;
    ShownLines shown;
    host::HeadlessOptions options;
    shown.attach(options);
    const RunResult r = run(c, options);
    ASSERT_EQ(r.status, 0);

    // Lines by their place among the document's lines (the pages that end
    // the run show the last one again).
    std::map<std::uint64_t, std::string> byIndex;
    for (const auto& page : shown.pages)
        for (std::size_t i = 0; i < page.lines.size(); ++i) byIndex.emplace(page.firstLine + i, page.lines[i]);
    std::vector<std::string> lines;
    for (const auto& [index, line] : byIndex) {
        ASSERT_EQ(index, lines.size()) << "a line no page showed";
        lines.push_back(line);
    }
    EXPECT_EQ(paragraphsOf(lines), book.paragraphs);

    win32::MachineScope scope;
    const auto counted = notepad::Document::open(doc);
    ASSERT_TRUE(counted) << counted.error();
    const auto p = notepad::paginate(*counted, c.notepad, notepad::PageSize{}, 2000, 2000, true);
    ASSERT_GT(p.pages, 3u);
    EXPECT_EQ(r.pages.size(), p.pages);  // one file a screenful: the copies that end the run are removed
    // Joined, not wrapped again line by line: fewer pages than the text as written.
    EXPECT_LT(p.pages, notepad::paginate(*counted, notepad::Settings{}, notepad::PageSize{}, 2000, 2000, true).pages);
}

}  // namespace
}  // namespace app_tests
