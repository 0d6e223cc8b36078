/*
 * Sorts a book file by its leading bytes, with the file name as a second opinion, and tests
 * whether an FB2 document reaches its closing root tag. bookKind() reads one block and hands it to
 * kindOfStart(), which tries the zip signature, then the root element found by rootName(), then
 * the name's ending backed by hasTag(). What matches none of these is a text, so only opening the
 * file can fail. The end test works apart from this, on the file's last block.
 */
#include "host/books/BookFormat.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/books/Markup.h"

namespace host::books {

namespace {

constexpr std::size_t kHead = 8192;

// The tail must be given in lower case, since only s is folded: "BOOK.EPUB" ends with ".epub", but
// nothing ends with ".EPUB".
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && lowerAscii(s.substr(s.size() - tail.size())) == tail;
}

// The name of the root element, past the declaration, comments, processing
// instructions and the doctype; empty when the start is not markup.
std::string rootName(std::string_view s, bool& htmlDoctype, bool& looksXml) {
    std::size_t at = 0;
    for (;;) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) ++at;
        // Plain text before the first tag gives an empty name, but the flags set so far stay set:
        // a doctype alone is enough to make the file HTML.
        if (at >= s.size() || s[at] != '<') return {};
        const std::string_view rest = s.substr(at);
        std::size_t close = std::string_view::npos;
        if (rest.starts_with("<?")) {
            looksXml |= rest.starts_with("<?xml");
            close = rest.find("?>");
            if (close != std::string_view::npos) close += 2;
        } else if (rest.starts_with("<!--")) {
            close = rest.find("-->");
            if (close != std::string_view::npos) close += 3;
        } else if (rest.starts_with("<!")) {
            if (lowerAscii(rest.substr(0, 14)) == "<!doctype html") htmlDoctype = true;
            // An internal subset holds declarations of its own, each with its '>'.
            const std::size_t subset = rest.find('[');
            close = rest.find('>');
            // In "<!DOCTYPE a [<!ENTITY b 'c'>]>" the first '>' closes the entity, so the search
            // starts again from the ']'.
            if (subset != std::string_view::npos && subset < close) close = rest.find('>', rest.find(']', subset));
            if (close != std::string_view::npos) close += 1;
        } else {
            std::size_t end = 1;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '>' && rest[end] != '/' && rest[end] != '\t' &&
                   rest[end] != '\r' && rest[end] != '\n')
                ++end;
            std::string name(rest.substr(1, end - 1));
            looksXml |= rest.substr(0, rest.find('>')).find("xmlns") != std::string_view::npos;
            // A namespace prefix is dropped, so "<fb:FictionBook" gives "FictionBook".
            if (const std::size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
            return name;
        }
        // A construct not closed within the bytes given ends the search. The branches add the
        // closing mark's length only to a position that was found, because npos plus 2 would wrap
        // round to 1.
        if (close == std::string_view::npos) return {};
        at += close;
    }
}

// Only a '<' directly followed by a letter counts, so "a < b", "<3" and a lone "</p>" do not.
// Setting bit 0x20 folds 'A' to 'a'.
bool hasTag(std::string_view s) {
    for (std::size_t at = s.find('<'); at != std::string_view::npos && at + 1 < s.size(); at = s.find('<', at + 1)) {
        const char c = s[at + 1];
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    }
    return false;
}

}  // namespace

BookKind kindOfStart(std::string_view head, std::string_view fileName) {
    if (head.starts_with("PK\x03\x04")) {
        // The first entry's local header: its name 30 bytes in, then an
        // extra field, then (stored) its content.
        if (head.size() >= 30) {
            // Zip numbers are little-endian: the bytes 08 00 give 8. The casts keep a byte of 0x80
            // or more from being sign-extended.
            auto word = [&](std::size_t at) {
                return static_cast<std::size_t>(static_cast<unsigned char>(head[at])) |
                       static_cast<std::size_t>(static_cast<unsigned char>(head[at + 1])) << 8;
            };
            const std::size_t nameLength = word(26), extraLength = word(28);
            constexpr std::string_view kMimetype = "application/epub+zip";
            // With the name's 8 bytes and no extra field the content is looked for at 30 + 8 = 38.
            // The min() keeps substr() from throwing when the lengths point past the head.
            if (head.substr(30, nameLength) == "mimetype" &&
                head.substr(std::min(head.size(), 30 + nameLength + extraLength), kMimetype.size()) == kMimetype)
                return BookKind::Epub;
        }
        return endsWith(fileName, ".epub") ? BookKind::Epub : BookKind::Fb2Zip;
    }
    // Left in place, the UTF-8 byte order mark would stand before the first '<' and rootName()
    // would find nothing.
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    bool htmlDoctype = false, looksXml = false;
    const std::string root = rootName(head, htmlDoctype, looksXml);
    // A text that only starts like one is still a text.
    if (root == "FictionBook" && looksXml) return BookKind::Fb2;
    if (htmlDoctype || lowerAscii(root) == "html") return BookKind::Html;
    if ((endsWith(fileName, ".html") || endsWith(fileName, ".htm") || endsWith(fileName, ".xhtml")) && hasTag(head))
        return BookKind::Html;
    return BookKind::Text;
}

win32::Result<BookKind> bookKind(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return win32::Failure{std::strerror(errno)};
    std::string head(kHead, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than kHead puts the stream in a failed state, yet gcount() still tells what
    // came. Cutting to it keeps the filler zeros out of the tests; an empty file ends as a Text.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return kindOfStart(head, file.filename().string());
}

// Works backwards, cutting each matched piece off its own view: "</x:FictionBook >" loses the '>',
// the space, the name, the ':' and the "x", and must then end in "</".
bool endsWithFb2Root(std::string_view tail) {
    auto trimSpace = [&tail] {
        while (!tail.empty() &&
               (tail.back() == ' ' || tail.back() == '\t' || tail.back() == '\r' || tail.back() == '\n'))
            tail.remove_suffix(1);
    };
    trimSpace();
    if (!tail.ends_with('>')) return false;
    tail.remove_suffix(1);
    trimSpace();  // an end tag may have space before its '>'
    constexpr std::string_view kRoot = "FictionBook";
    if (!tail.ends_with(kRoot)) return false;
    tail.remove_suffix(kRoot.size());
    if (tail.ends_with(':')) {
        tail.remove_suffix(1);
        const std::size_t prefix = tail.find_last_of("</ \t\r\n:");
        // An empty prefix, as in "</:FictionBook>", is refused.
        if (prefix == std::string_view::npos || prefix + 1 == tail.size()) return false;
        tail = tail.substr(0, prefix + 1);
    }
    return tail.ends_with("</");
}

bool fb2FileEndsWithRoot(const std::filesystem::path& file) {
    constexpr std::streamoff kTail = 4096;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    // A file of 10000 bytes is read from 5904 on, one of 4096 or fewer from its start.
    const std::streamoff from = size > kTail ? size - kTail : 0;
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.seekg(from);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (in.gcount() != static_cast<std::streamsize>(tail.size())) return false;
    return endsWithFb2Root(tail);
}

std::string_view kindName(BookKind kind) {
    switch (kind) {
    case BookKind::Fb2:
        return "an FB2 book";
    case BookKind::Fb2Zip:
        return "a zip";
    case BookKind::Epub:
        return "an EPUB";
    case BookKind::Html:
        return "an HTML page";
    case BookKind::Text:
        break;
    }
    return "a text";
}

}  // namespace host::books
