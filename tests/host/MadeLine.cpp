/*
 * Checks the closing line of a run against the page files on disk. The folder is counted first,
 * and the line is then taken from both ends: its start and its tail are built from what was found,
 * and what is left between them must be the size. An empty string means the line agrees;
 * beforeMadeLine turns any other answer into a test failure.
 */
#include "MadeLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace host_test {

namespace fs = std::filesystem;

namespace {

bool isJpeg(const fs::path& file) {
    // A file shorter than two bytes fails the read and so is no JPEG.
    std::ifstream f(file, std::ios::binary);
    char mark[2] = {};
    return f.read(mark, 2) && mark[0] == '\xFF' && mark[1] == '\xD8';
}

std::string pageName(std::size_t i) { return "B" + std::to_string(10000 + i) + ".jpg"; }

}  // namespace

MadePages madePages(const fs::path& mediaFolder) {
    MadePages made;
    for (std::size_t i = 0;; ++i) {
        const fs::path page = mediaFolder / pageName(i);
        std::error_code ec;
        // The first gap ends the count: with B10000 and B10002 present but no B10001, one page is
        // counted.
        if (!fs::is_regular_file(page, ec) || !isJpeg(page)) break;
        ++made.count;
        made.bytes += fs::file_size(page);
    }
    return made;
}

std::string checkMadeLine(const std::string& line, const std::string& shown, const fs::path& mediaFolder,
                          const std::string& document) {
    const MadePages made = madePages(mediaFolder);
    if (made.count == 0) return "no pages were made in " + mediaFolder.string();
    std::string want = "folivex: " + std::to_string(made.count) + (made.count == 1 ? " page in " : " pages in ") +
                       shown + " (" + pageName(0);
    if (made.count > 1) want += " \xE2\x80\xA6 " + pageName(made.count - 1);
    want += "), ";
    if (line.rfind(want, 0) != 0) return "'" + line + "' does not start '" + want + "'";
    const std::string tail = document.empty() ? "" : ", from " + document;
    if (!line.ends_with(tail)) return "'" + line + "' does not end '" + tail + "'";
    // "18.8 kB": one decimal of a power of 1000.
    const std::string size = line.substr(want.size(), line.size() - want.size() - tail.size());
    char* end = nullptr;
    const double value = std::strtod(size.c_str(), &end);
    const std::string unit = end;
    const double scale = unit == " kB" ? 1e3 : unit == " MB" ? 1e6 : unit == " GB" ? 1e9 : 0;
    // The point must stand one digit before the unit: in "18.8 kB" it is at 7 - 3 - 2 = 2.
    if (scale == 0 || size.find('.') != size.size() - unit.size() - 2)
        return "'" + size + "' is not a size with one decimal";
    // Half of the last decimal, plus a sliver for floating point: "18.8 kB" fits 18750 to 18850
    // bytes.
    if (std::fabs(value * scale - static_cast<double>(made.bytes)) > 0.0501 * scale)
        return "'" + size + "' for " + std::to_string(made.bytes) + " bytes";
    return {};
}

std::string beforeMadeLine(const std::string& err, const std::string& shown, const fs::path& mediaFolder,
                           const std::string& document) {
    const std::size_t end = err.size() - (err.ends_with('\n') ? 1 : 0);
    // The search starts before a closing newline, so "a\nb\n" gives "b" as the last line and "a\n"
    // is returned.
    const std::size_t start = err.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    EXPECT_EQ(checkMadeLine(err.substr(from, end - from), shown, mediaFolder, document), "") << err;
    return err.substr(0, from);
}

}  // namespace host_test
