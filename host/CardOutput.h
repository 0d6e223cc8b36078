// What the books of a card say, told book after book although they are made
// side by side: each book's lines are kept until the books before it have
// ended, and carry its name. One progress line stands for the whole card.
#pragma once

#include <cstddef>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/ProgressLine.h"

namespace host {

class CardOutput {
public:
    // `names`: each book's name, as its lines are to start.
    CardOutput(std::vector<std::string> names, std::ostream* messages, std::ostream& err, std::ostream* progress);

    // Book k's message boxes and its own standard error; its thread alone writes to them.
    std::ostream& messages(std::size_t k) { return books_[k].messages; }
    std::ostream& errors(std::size_t k) { return books_[k].errors; }

    // Book k has ended (or will not be made): what it said is told once the
    // books before it have been.
    void ended(std::size_t k);
    // Shows the card's progress; any thread. At most every 200 ms unless `now`.
    void progress(const std::string& text, bool now = false);
    // Ends the progress line, so that the card's own lines follow on lines of their own.
    void endProgress();

private:
    struct Book {
        std::ostringstream messages, errors;
        bool ended = false;
    };
    void tell(std::size_t k);

    std::vector<std::string> names_;
    std::vector<Book> books_;
    std::ostream* messagesOut_;
    std::ostream& err_;
    std::size_t next_ = 0;
    std::mutex mutex_;
    ProgressLine line_;
};

// `text`, lines "folivex: ..." each, with `name` after the program's:
// "folivex: name: ...". Lines that do not start with the program's name get
// both.
std::string withBookName(const std::string& text, const std::string& name, const std::string& lead);

}  // namespace host
