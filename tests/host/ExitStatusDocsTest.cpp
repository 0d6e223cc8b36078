// Every exit status folivex ends with is listed where a user looks for it:
// in --help and in the manual page's EXIT STATUS section.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "host/Options.h"
#include "host/RunReport.h"

namespace {

TEST(ExitStatuses, AreEachListedInTheHelp) {
    const std::string help = host::usageText();
    const std::size_t at = help.find("Exit status: ");
    ASSERT_NE(at, std::string::npos) << help;
    // Lines joined, so that a phrase may break across them.
    std::string text = help.substr(at);
    for (char& c : text) c = c == '\n' ? ' ' : c;
    for (const std::string& said :
         std::vector<std::string>{"0 after a normal end", "1 after a run-time error", "2 for bad usage",
                                  std::to_string(host::kStoppedByClose) + " when the program's window or Notepad's "
                                                                          "was closed before the book's end",
                                  "128 + N after signal N"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << help;
}

TEST(ExitStatuses, AreEachListedInTheManualPage) {
    std::ifstream f(FOLIVEX_MANUAL_PAGE);
    ASSERT_TRUE(f) << FOLIVEX_MANUAL_PAGE;
    std::ostringstream s;
    s << f.rdbuf();
    const std::string page = s.str();
    const std::size_t from = page.find(".SH EXIT STATUS\n");
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, page.find(".SH ", from + 1) - from);
    for (const std::string& status : std::vector<std::string>{"0", "1", "2", std::to_string(host::kStoppedByClose)})
        EXPECT_NE(section.find(".TP\n.B " + status + "\n"), std::string::npos) << status << "\n" << section;
    EXPECT_NE(section.find(".BI 128+ N\n"), std::string::npos) << section;
    EXPECT_NE(section.find("stopped after 62 of 1454 pages: the window was closed"), std::string::npos) << section;
}

}  // namespace
