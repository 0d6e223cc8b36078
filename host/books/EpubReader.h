// An EPUB's parts in reading order: META-INF/container.xml names the
// package file, whose spine lists the chapters (those marked linear="no"
// left out), whatever the order or names of the files in the zip.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/books/BookText.h"
#include "host/books/ZipArchive.h"
#include "platform/win32/Result.h"

namespace host::books {

struct EpubPackage {
    std::string title, authors, language;
    // The spine's documents, as paths within the zip.
    std::vector<std::string> spine;
};

// The package file's path, from container.xml's bytes.
win32::Result<std::string> packagePath(const std::string& containerXml);
// The package, from its file's bytes and path within the zip.
win32::Result<EpubPackage> readPackage(const std::string& packageXml, const std::string& packageFile);

// A manifest href as the zip names it: relative to the package file's
// folder, with its %XX escapes and any #fragment gone, and ../ resolved.
std::string packageMember(const std::string& packageFile, std::string_view href);

class HtmlText;
class XmlStream;

// An EPUB's text made a step at a time, chapter after chapter.
class EpubText {
public:
    // Reads the container, the package and its spine, and checks that every
    // chapter is in the zip and within its bound as the zip's directory
    // tells; then writes the book's header. `zip` and `out` outlive it.
    static win32::Result<std::unique_ptr<EpubText>> open(const ZipArchive& zip, BookText& out);
    ~EpubText();
    EpubText(const EpubText&) = delete;
    EpubText& operator=(const EpubText&) = delete;

    // One more node of the text (or the next chapter opened): true while
    // there is more, false once the last chapter is read.
    win32::Result<bool> step();
    const std::string& language() const { return package_.language; }
    // The share of the chapters' bytes read so far, from 0 to 1.
    double shareRead() const;

private:
    EpubText(const ZipArchive& zip, BookText& out, EpubPackage package);
    std::string overBook(const std::string& error) const;

    const ZipArchive& zip_;
    BookText& out_;
    EpubPackage package_;
    std::vector<std::uint64_t> parts_;   // the spine's entries in the zip
    std::size_t next_ = 0;               // the chapter being read
    std::uint64_t used_ = 0, left_ = 0;  // bytes the chapters read so far inflated to, and what the book has left
    std::uint64_t inflated_ = 0;         // what all the chapters come to, as far as is known
    std::string tooMuch_;
    std::unique_ptr<ZipEntry> entry_;
    std::unique_ptr<XmlStream> stream_;
    std::unique_ptr<HtmlText> chapter_;
};

// The whole book into `out`, chapter by chapter; its language, as its package says.
win32::Result<std::string> readEpub(const ZipArchive& zip, BookText& out);

// The bounds on what an EPUB's parts may inflate to.
inline constexpr std::uint64_t kPackageBound = 16ULL << 20;
inline constexpr std::uint64_t kChapterBound = 32ULL << 20;
// All chapters together (a spine may name one chapter many times).
inline constexpr std::uint64_t kBookBound = 256ULL << 20;

}  // namespace host::books
