/*
 * Reads an EPUB's chapters, in the order of its spine, into a BookText. EpubText::open() follows
 * the container file to the package file, turns the package's spine into zip entries, and checks
 * them all before it writes the header. step() then does the work in small pieces, opening a
 * chapter, feeding one node or closing the chapter, so a caller can stop or show progress between
 * calls. The bytes used by finished chapters set how much the next one may still inflate to.
 */
#include "host/books/EpubReader.h"

#include <algorithm>
#include <map>

#include "host/books/HtmlText.h"
#include "host/books/Markup.h"
#include "host/books/XmlInput.h"

namespace host::books {

namespace {

// The last argument opens the message: "its package file" with "a/b.opf" reads "its package file
// a/b.opf is missing".
win32::Result<std::string> readEntry(const ZipArchive& zip, const std::string& name, const std::string& why) {
    const auto index = zip.find(name);
    if (!index) return win32::Failure{why + " " + name + " is missing"};
    auto bytes = zip.read(*index, kPackageBound);
    if (!bytes) return win32::Failure{bytes.error()};
    return std::move(*bytes);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds 'C' to 'c', which gives 99 - 97 + 10 = 12.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
}

}  // namespace

// A manifest href as the zip names it: relative to the package file's
// folder, with its %XX escapes and any #fragment gone, and ../ resolved.
std::string packageMember(const std::string& packageFile, std::string_view href) {
    // Cut before the escapes are decoded, so a "%23" stays part of the name and does not start a
    // fragment.
    href = href.substr(0, href.find('#'));
    std::string decoded;
    for (std::size_t i = 0; i < href.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands.
        if (href[i] == '%' && i + 2 < href.size() && hexDigit(href[i + 1]) >= 0 && hexDigit(href[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(href[i + 1]) * 16 + hexDigit(href[i + 2]));
            i += 2;
        } else {
            decoded += href[i];
        }
    }
    const std::size_t slash = packageFile.rfind('/');
    // For the package file "a/b.opf", the href "../c%20d.html" joins to "a/../c d.html" and comes
    // out as "c d.html". A package file at the zip's top adds no folder.
    std::string joined = (slash == std::string::npos ? std::string() : packageFile.substr(0, slash + 1)) + decoded;
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= joined.size();) {
        const std::size_t end = std::min(joined.find('/', at), joined.size());
        const std::string part = joined.substr(at, end - at);
        if (part == "..") {
            // With no folder left to drop, a ".." is ignored, so the path cannot climb above the
            // zip's top.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string path;
    for (const std::string& p : parts) path += (path.empty() ? "" : "/") + p;
    return path;
}

win32::Result<std::string> packagePath(const std::string& containerXml) {
    auto stream = XmlStream::fromSource(readString(containerXml), {}, "META-INF/container.xml");
    if (!stream) return win32::Failure{stream.error()};
    std::string path;
    for (;;) {
        const auto more = stream->next();
        if (!more) return win32::Failure{"META-INF/container.xml, " + more.error()};
        if (!*more) break;
        // The first rootfile that yields a path wins. Reading still goes on to the end, so broken
        // XML after it fails the whole.
        if (stream->type() != kElementNode || stream->localName() != "rootfile" || !path.empty()) continue;
        const std::string type = stream->attribute("media-type");
        if (type.empty() || type == "application/oebps-package+xml") path = stream->attribute("full-path");
    }
    if (path.empty()) return win32::Failure{"META-INF/container.xml names no package file"};
    return path;
}

win32::Result<EpubPackage> readPackage(const std::string& packageXml, const std::string& packageFile) {
    auto stream = XmlStream::fromSource(readString(packageXml), {}, packageFile);
    if (!stream) return win32::Failure{stream.error()};
    EpubPackage package;
    std::map<std::string, std::string> manifest;  // id to path
    std::vector<std::string> order;               // the spine's idrefs
    // Where text nodes go at the moment: a field of package, or creator, or nowhere when null.
    std::string* collecting = nullptr;
    std::string creator;
    for (;;) {
        const auto more = stream->next();
        if (!more) return win32::Failure{packageFile + ", " + more.error()};
        if (!*more) break;
        const int type = stream->type();
        if (type == kTextNode || type == kCdataNode) {
            // The length is tested before appending, so a single long node can carry a field past
            // 4096.
            if (collecting != nullptr && collecting->size() < 4096) collecting->append(stream->value());
            continue;
        }
        if (type == kEndElementNode) {
            // Each creator is gathered on its own and joined at an end tag: "A" and "B" become "A,
            // B".
            if (collecting == &creator) {
                if (!creator.empty() && package.authors.size() < 4096)
                    package.authors += (package.authors.empty() ? "" : ", ") + creator;
                creator.clear();
            }
            // Whichever element ends, gathering stops, so text after a child element inside a
            // title is not taken.
            collecting = nullptr;
            continue;
        }
        if (type != kElementNode) continue;
        const std::string_view name = stream->localName();
        const bool empty = stream->isEmptyElement();
        // An empty element must not start gathering, or the text that follows it would be taken as
        // its own. Only the first title with any text is kept.
        if (name == "title" && package.title.empty() && !empty)
            collecting = &package.title;
        else if (name == "creator" && !empty)
            collecting = &creator;
        else if (name == "language" && package.language.empty() && !empty)
            collecting = &package.language;
        else if (name == "item")
            manifest[stream->attribute("id")] = packageMember(packageFile, stream->attribute("href"));
        else if (name == "itemref" && stream->attribute("linear") != "no")
            order.push_back(stream->attribute("idref"));
    }
    // Resolved after the whole package is read, so the spine may stand before the manifest. When
    // an id is repeated, the last item counts.
    for (const std::string& id : order) {
        const auto found = manifest.find(id);
        if (found == manifest.end())
            return win32::Failure{packageFile + ": its spine names " + id + ", which its manifest does not list"};
        package.spine.push_back(found->second);
    }
    if (package.spine.empty()) return win32::Failure{packageFile + " lists no chapters in its spine"};
    return package;
}

win32::Result<std::unique_ptr<EpubText>> EpubText::open(const ZipArchive& zip, BookText& out) {
    const auto container = readEntry(zip, "META-INF/container.xml", "its");
    if (!container) return win32::Failure{container.error()};
    const auto packageFile = packagePath(*container);
    if (!packageFile) return win32::Failure{packageFile.error()};
    const auto packageXml = readEntry(zip, *packageFile, "its package file");
    if (!packageXml) return win32::Failure{packageXml.error()};
    auto package = readPackage(*packageXml, *packageFile);
    if (!package) return win32::Failure{package.error()};

    std::unique_ptr<EpubText> book(new EpubText(zip, out, std::move(*package)));
    // Every chapter is there, and within its bound as the directory tells,
    // before any text is made: a book missing one is refused whole.
    std::uint64_t inflated = 0;  // what the chapters come to, as far as is known now
    for (const std::string& part : book->package_.spine) {
        const auto index = zip.find(part);
        if (!index) return win32::Failure{"its chapter " + part + " is missing"};
        const auto size = zip.checkSize(*index, kChapterBound);
        if (!size) return win32::Failure{size.error()};
        // Added up entry by entry, so a chapter listed twice in the spine counts twice, as it will
        // when it is read.
        inflated += *size;
        if (inflated > kBookBound) return win32::Failure{book->tooMuch_};
        book->parts_.push_back(*index);
    }
    book->inflated_ = inflated;
    // Comes after the checks, so a book refused above leaves the output untouched. The output must
    // outlive the returned object, which keeps a reference to it.
    out.header(book->package_.title, book->package_.authors);
    return book;
}

EpubText::EpubText(const ZipArchive& zip, BookText& out, EpubPackage package)
    : zip_(zip), out_(out), package_(std::move(package)),
      tooMuch_("its chapters inflate past the " + sizeText(kBookBound) + " a book may have") {}

EpubText::~EpubText() = default;

// Past the bound that the chapters before left: the book is too much, not the chapter.
std::string EpubText::overBook(const std::string& error) const {
    // When less than kChapterBound was left, the entry was opened with the book's remainder as its
    // limit, and the chapter is not to blame. The case is told by the word " inflates " in the
    // error, so rewording that message changes what is reported.
    return left_ < kChapterBound && error.find(" inflates ") != std::string::npos ? tooMuch_ : error;
}

double EpubText::shareRead() const {
    if (next_ == parts_.size() || inflated_ == 0) return 1.0;
    // With 1000 bytes expected, 300 in finished chapters and 200 read of the current one, the
    // share is 0.5. The expected total comes from the sizes checked in open(), hence the cap at 1.
    const std::uint64_t read = used_ + (entry_ ? entry_->bytesRead() : 0);
    return std::min(1.0, static_cast<double>(read) / static_cast<double>(inflated_));
}

// A null stream_ means that no chapter is open. True asks for another call, also right after a
// chapter closes; false comes only once next_ has passed the last part.
win32::Result<bool> EpubText::step() {
    if (!stream_) {
        if (next_ == parts_.size()) return false;
        const std::string& part = package_.spine[next_];
        left_ = kBookBound - used_;
        auto entry = zip_.entry(parts_[next_], std::min(kChapterBound, left_));
        if (!entry) return win32::Failure{overBook(entry.error())};
        entry_ = std::make_unique<ZipEntry>(std::move(*entry));
        // The stream's callbacks hold this plain pointer, so the entry must stay alive, at the
        // same address, for as long as the stream does.
        ZipEntry* source = entry_.get();
        auto stream = XmlStream::fromSource([source](char* b, int n) { return source->read(b, n); },
                                            [source] { return source->error(); }, part);
        if (!stream) return win32::Failure{stream.error()};
        stream_ = std::make_unique<XmlStream>(std::move(*stream));
        // Each spine document starts a page; its h1 and h2 do not start another.
        out_.chapter();
        chapter_ = std::make_unique<HtmlText>(out_, false);
        return true;
    }
    const auto more = feedNode(*stream_, *chapter_);
    if (!more) {
        // A failure while unpacking also stops the XML reader, so the entry's own error is asked
        // first; the XML message is used only when the entry has none.
        if (entry_->error().empty()) return win32::Failure{package_.spine[next_] + ", " + more.error()};
        return win32::Failure{overBook(entry_->error())};
    }
    if (*more) return true;
    chapter_->finish();
    // Taken before the entry is released, as the next chapter's limit is worked out from it.
    used_ += entry_->bytesRead();
    chapter_.reset();
    // The stream goes before the entry it reads from.
    stream_.reset();
    entry_.reset();
    ++next_;
    return true;
}

// Runs the steps to the end in one go. When a later chapter fails, the text of the earlier ones
// has already gone to the output and stays there.
win32::Result<std::string> readEpub(const ZipArchive& zip, BookText& out) {
    auto book = EpubText::open(zip, out);
    if (!book) return win32::Failure{book.error()};
    for (;;) {
        const auto more = (*book)->step();
        if (!more) return win32::Failure{more.error()};
        if (!*more) return (*book)->language();
    }
}

}  // namespace host::books
