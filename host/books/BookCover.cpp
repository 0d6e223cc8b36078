/*
 * Finds the picture a book names as its cover and returns the stored file's bytes. findCover
 * chooses the route by kind: an FB2, plain or zipped, is streamed once through fb2Cover and its
 * base64 decoded, while an EPUB is followed from container.xml to the package file, its manifest
 * and the picture's zip entry. An empty optional means that no cover is named, as for HTML and
 * plain text; a failure means that the book or its named cover could not be read.
 */
#include "host/books/BookCover.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "host/books/BookConvert.h"
#include "host/books/EpubReader.h"
#include "host/books/Markup.h"
#include "host/books/XmlInput.h"
#include "host/books/ZipArchive.h"

namespace host::books {

namespace {

// The six-bit value of a base64 character, so 'b' gives 27 and '9' gives 61; -1 for others, '='
// included, which decodeBase64 handles before calling this.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const std::string tooLarge = "it is larger than the " + sizeText(kCoverBytes) + " a cover may be";

// The coverpage's image names its binary as "#id"; the binary with that id
// holds the picture. The description comes before the binaries, so one
// pass finds both.
win32::Result<std::optional<CoverBytes>> fb2Cover(XmlStream& stream) {
    std::string wanted;
    bool inCoverpage = false;
    // Points to `text` only from the start of the wanted binary; while it is null, the text of
    // other elements is passed over.
    std::string* collecting = nullptr;
    std::string text;
    for (;;) {
        const auto more = stream.next();
        if (!more) return win32::Failure{more.error()};
        if (!*more) break;
        const int type = stream.type();
        if (type == kElementNode) {
            const std::string_view name = stream.localName();
            // An empty coverpage has no end node to clear the flag again, so it must not set it.
            if (name == "coverpage" && !stream.isEmptyElement()) {
                inCoverpage = true;
            } else if (name == "image" && inCoverpage && wanted.empty()) {
                // Only the first image with a name counts, since `wanted` is no longer empty after
                // it. "#cover.jpg" is kept as "cover.jpg", the form a binary's id has.
                wanted = stream.attribute("href");
                if (!wanted.empty() && wanted[0] == '#') wanted.erase(0, 1);
            } else if (name == "binary" && !wanted.empty() && stream.attribute("id") == wanted) {
                if (stream.isEmptyElement()) return win32::Failure{"its binary " + wanted + " is empty"};
                collecting = &text;
            }
        } else if (type == kEndElementNode) {
            const std::string_view name = stream.localName();
            if (name == "coverpage") inCoverpage = false;
            // The coverpage is in the description: without one, the rest of the book need not be read.
            if (name == "description" && wanted.empty()) return std::optional<CoverBytes>();
            if (name == "binary" && collecting != nullptr) {
                // Decoded only at the end tag, because the text may come in several nodes.
                auto bytes = decodeBase64(text, kCoverBytes);
                if (!bytes) return win32::Failure{"its binary " + wanted + ": " + bytes.error()};
                return std::optional<CoverBytes>(CoverBytes{wanted, std::move(*bytes)});
            }
        } else if ((type == kTextNode || type == kCdataNode || type == kWhitespaceNode ||
                    type == kSignificantWhitespaceNode) &&
                   collecting != nullptr) {
            // Base64 is four characters for three bytes, and lines between.
            if (text.size() + stream.value().size() > kCoverBytes / 3 * 4 + kCoverBytes / 8)
                return win32::Failure{"its binary " + wanted + ": " + tooLarge};
            // The test above allows 22,369,620 characters of base64 and 2,097,152 more for line
            // breaks, so memory stays bounded while collecting. The exact limit on the picture's
            // bytes is applied by decodeBase64.
            text.append(stream.value());
        }
    }
    // The document has ended: with no name there is no cover, but a name whose binary never came
    // is a failure.
    if (wanted.empty()) return std::optional<CoverBytes>();
    return win32::Failure{"its coverpage names the picture " + wanted + ", which the book does not hold"};
}

win32::Result<std::optional<CoverBytes>> fb2ZipCover(const std::filesystem::path& path) {
    auto zip = ZipArchive::open(path.string());
    if (!zip) return win32::Failure{zip.error()};
    for (std::uint64_t i = 0, n = zip->count(); i < n; ++i) {
        const std::string name = lowerAscii(zip->name(i));
        if (name.size() < 4 || name.substr(name.size() - 4) != ".fb2") continue;
        auto entry = zip->entry(i, kZippedBookBound);
        if (!entry) return win32::Failure{entry.error()};
        // The callbacks refer to the local entry, which is declared before the stream and so
        // outlives it; fb2Cover has finished before either is destroyed.
        auto stream = XmlStream::fromSource([&entry](char* b, int k) { return entry->read(b, k); },
                                            [&entry] { return entry->error(); }, zip->name(i));
        if (!stream) return win32::Failure{stream.error()};
        return fb2Cover(*stream);
    }
    return std::optional<CoverBytes>();
}

// Matches whole words between whitespace: "svg cover-image" has the word "cover-image", but
// "cover-image-2" does not.
bool hasWord(std::string_view list, std::string_view word) {
    for (std::size_t at = 0; at < list.size();) {
        while (at < list.size() && isSpace(list[at])) ++at;
        std::size_t end = at;
        while (end < list.size() && !isSpace(list[end])) ++end;
        if (list.substr(at, end - at) == word) return true;
        at = end;
    }
    return false;
}

win32::Result<std::string> zipEntry(const ZipArchive& zip, const std::string& name, std::uint64_t limit) {
    const auto index = zip.find(name);
    if (!index) return win32::Failure{name + " is missing"};
    return zip.read(*index, limit);
}

win32::Result<std::optional<CoverBytes>> epubCover(const std::filesystem::path& path) {
    auto zip = ZipArchive::open(path.string());
    if (!zip) return win32::Failure{zip.error()};
    const auto container = zipEntry(*zip, "META-INF/container.xml", kPackageBound);
    if (!container) return win32::Failure{container.error()};
    const auto packageFile = packagePath(*container);
    if (!packageFile) return win32::Failure{packageFile.error()};
    const auto packageXml = zipEntry(*zip, *packageFile, kPackageBound);
    if (!packageXml) return win32::Failure{packageXml.error()};
    auto stream = XmlStream::fromSource(readString(*packageXml), {}, *packageFile);
    if (!stream) return win32::Failure{stream.error()};
    // EPUB 3 marks the cover's manifest item; EPUB 2 names its id in a meta.
    std::map<std::string, std::string> manifest;
    std::string marked, namedId;
    for (;;) {
        const auto more = stream->next();
        if (!more) return win32::Failure{*packageFile + ", " + more.error()};
        if (!*more) break;
        if (stream->type() != kElementNode) continue;
        const std::string_view name = stream->localName();
        if (name == "item") {
            // The href is resolved against the package file's place, so the manifest holds names
            // that can be looked up in the zip directly.
            const std::string href = packageMember(*packageFile, stream->attribute("href"));
            if (marked.empty() && hasWord(stream->attribute("properties"), "cover-image")) marked = href;
            manifest[stream->attribute("id")] = href;
        } else if (name == "meta" && stream->attribute("name") == "cover" && namedId.empty()) {
            // Only the id is kept here, as the meta may come before the manifest item it names; it
            // is looked up after the loop.
            namedId = stream->attribute("content");
        }
    }
    // An item marked as the cover wins over the one a meta names, which is used only when there is
    // no mark.
    std::string file = marked;
    if (file.empty() && !namedId.empty()) {
        const auto found = manifest.find(namedId);
        if (found == manifest.end())
            return win32::Failure{*packageFile + " names the cover " + namedId + ", which its manifest does not list"};
        file = found->second;
    }
    if (file.empty()) return std::optional<CoverBytes>();
    const auto index = zip->find(file);
    if (!index) return win32::Failure{"its cover " + file + " is missing"};
    auto bytes = zip->read(*index, kCoverBytes);
    if (!bytes) return win32::Failure{bytes.error()};
    return std::optional<CoverBytes>(CoverBytes{file, std::move(*bytes)});
}

}  // namespace

// Gathers six bits a character and writes a byte whenever eight are held. For "TWFu", T and W (19
// and 22) give twelve bits: the top eight are 77, 'M', and four stay for the next character. The
// whole gives "Man".
win32::Result<std::string> decodeBase64(std::string_view text, std::uint64_t limit) {
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = base64Value(c);
        // Nothing but whitespace and more '=' may follow the first '='.
        if (v < 0 || padding > 0) return win32::Failure{"it is not base64 (a '" + std::string(1, c) + "' in it)"};
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // Tested before the byte is added, so the result never grows past `limit`.
            if (out.size() >= limit) return win32::Failure{tooLarge};
            out += static_cast<char>(bits >> held & 0xFF);
        }
    }
    // One character left over holds six bits, too few for a byte, and is refused; two leave four
    // spare bits and three leave two. Padding may be absent, so "TQ" and "TQ==" both give "M", but
    // more than two '=' are refused.
    if (held >= 6 || padding > 2) return win32::Failure{"its base64 is cut short"};
    return out;
}

win32::Result<std::optional<CoverBytes>> findCover(const std::filesystem::path& book, BookKind kind) {
    switch (kind) {
    case BookKind::Fb2: {
        auto stream = XmlStream::fromFile(book.string());
        if (!stream) return win32::Failure{stream.error()};
        return fb2Cover(*stream);
    }
    case BookKind::Fb2Zip:
        return fb2ZipCover(book);
    case BookKind::Epub:
        return epubCover(book);
    case BookKind::Html:
    case BookKind::Text:
        break;
    }
    return std::optional<CoverBytes>();
}

}  // namespace host::books
