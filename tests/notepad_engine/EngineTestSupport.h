// Shared helpers of the Notepad engine tests: temporary files, fixed glyph
// widths, and the whole layout of small documents for comparison.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/notepad/engine/Decoder.h"
#include "platform/notepad/engine/Document.h"
#include "platform/notepad/engine/GlyphWidths.h"
#include "platform/notepad/engine/TextLayout.h"

namespace notepad::testing {

// A fresh folder under the temporary directory, removed with everything in
// it when the object goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "notepad_engine_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

// Every character 7 px, the space 3 px, unless the table says otherwise.
// Counts the calls, so that tests can bound how much text was laid out.
class FixedWidths : public GlyphWidths {
public:
    int advance(char32_t c) override {
        ++calls;
        if (auto it = table.find(c); it != table.end()) return it->second;
        return c == U' ' ? 3 : 7;
    }
    std::map<char32_t, int> table;
    long calls = 0;
};

// Opens bytes written to a file of the given folder; fails the test when
// the document cannot be opened.
inline std::unique_ptr<Document> openBytes(const TempDir& dir, const std::string& bytes,
                                           const std::string& name = "doc.txt") {
    auto doc = Document::open(dir.write(name, bytes));
    EXPECT_TRUE(doc) << doc.error();
    return doc ? std::make_unique<Document>(std::move(*doc)) : nullptr;
}

inline std::vector<DecodedChar> decodeAll(const Document& doc, std::uint64_t from = 0) {
    std::vector<DecodedChar> out;
    Decoder decoder(doc, from);
    DecodedChar ch{};
    while (decoder.next(ch)) out.push_back(ch);
    return out;
}

inline std::u32string codePoints(const std::vector<DecodedChar>& chars) {
    std::u32string s;
    for (const DecodedChar& c : chars) s.push_back(c.codePoint);
    return s;
}

// Every visual line of a document, from its first to its last.
inline std::vector<VisualLine> layoutAll(const TextLayout& layout) {
    std::vector<VisualLine> lines;
    std::uint64_t offset = layout.textBegin();
    while (!layout.atEnd(offset)) {
        lines.push_back(layout.lineAt(offset));
        offset = lines.back().end;
        if (lines.size() > 1'000'000) break;  // a layout that never ends is a fault, not a hang
    }
    return lines;
}

// A line as "x:text" per run, runs separated by '|', text in UTF-8.
inline std::string describe(const VisualLine& line) {
    std::string out;
    for (const Run& run : line.runs) {
        if (!out.empty()) out += '|';
        out += std::to_string(run.x) + ':';
        for (char16_t u : run.text) {
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else {
                out += "\\u" + std::to_string(static_cast<int>(u));
            }
        }
    }
    return out;
}

}  // namespace notepad::testing
