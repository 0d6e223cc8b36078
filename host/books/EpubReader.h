// An EPUB's parts in reading order: META-INF/container.xml names the
// package file, whose spine lists the chapters (those marked linear="no"
// left out), whatever the order or names of the files in the zip.
#pragma once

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

// The whole book into `out`, chapter by chapter; its language, as its package says.
win32::Result<std::string> readEpub(const ZipArchive& zip, BookText& out);

// The bounds on what an EPUB's parts may inflate to.
inline constexpr std::uint64_t kPackageBound = 16ULL << 20;
inline constexpr std::uint64_t kChapterBound = 32ULL << 20;
// All chapters together (a spine may name one chapter many times).
inline constexpr std::uint64_t kBookBound = 256ULL << 20;

}  // namespace host::books
