// The line a run of folivex ends with when it made pages, checked against
// the page files it left: "folivex: 3 pages in out/DCIM/100MEDIA
// (B10000.jpg … B10002.jpg), 18.8 kB, from book.txt".
#pragma once

#include <filesystem>
#include <string>

namespace host_test {

// The page files B10000.jpg onwards in `mediaFolder` that hold a JPEG, up
// to the first that does not: what a run made there.
struct MadePages {
    std::size_t count = 0;
    std::uintmax_t bytes = 0;
};
MadePages madePages(const std::filesystem::path& mediaFolder);

// Whether `line` tells of the pages made in `mediaFolder`, named `shown`, from
// `document` (empty: no "from"), its size within the rounding of one decimal;
// what is wrong with it otherwise.
std::string checkMadeLine(const std::string& line, const std::string& shown, const std::filesystem::path& mediaFolder,
                          const std::string& document);

// `err` without its last line, which must tell of the pages made (the test
// fails otherwise).
std::string beforeMadeLine(const std::string& err, const std::string& shown, const std::filesystem::path& mediaFolder,
                           const std::string& document);

}  // namespace host_test
