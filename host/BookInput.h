// An e-book given as the document: its text made, before anything else of
// the run, in a folder of the run's own that goes when the run ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/Result.h"

namespace host {

class BookInput {
public:
    BookInput() = default;
    ~BookInput();
    BookInput(const BookInput&) = delete;
    BookInput& operator=(const BookInput&) = delete;

    // The text to page in place of `document` when it is an e-book (and
    // what kind it is), nothing when it is a plain text; a failure tells
    // what is wrong with the book.
    win32::Result<std::optional<std::filesystem::path>> prepare(const std::filesystem::path& document);
    const std::string& kind() const { return kind_; }

private:
    std::filesystem::path folder_;
    std::string kind_;
};

}  // namespace host
