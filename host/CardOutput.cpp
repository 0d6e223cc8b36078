/*
 * Keeps what each book says in buffers of its own and writes them out in book order. ended() moves
 * next_ over the books that have ended without a gap, and tell() writes each one's lines under its
 * name. The mutex keeps these lines and the progress line, which both can come from several
 * threads, from mixing.
 */
#include "host/CardOutput.h"

#include <utility>

namespace host {

std::string withBookName(const std::string& text, const std::string& name, const std::string& lead) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text and is given one.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (line.starts_with(lead)) line.remove_prefix(lead.size());
        out += lead;
        out += name;
        out += ": ";
        out += line;
        out += '\n';
        at = end + 1;
    }
    return out;
}

CardOutput::CardOutput(std::vector<std::string> names, std::ostream* messages, std::ostream& err,
                       std::ostream* progress)
    : names_(std::move(names)), books_(names_.size()), messagesOut_(messages), err_(err), line_(progress) {}

void CardOutput::ended(std::size_t k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    books_[k].ended = true;
    while (next_ < books_.size() && books_[next_].ended) tell(next_++);
}

void CardOutput::tell(std::size_t k) {
    const std::string said = books_[k].messages.str();
    const std::string errors = books_[k].errors.str();
    if (said.empty() && errors.empty()) return;
    // The progress line is closed first, so that the book's text does not run on from it.
    line_.end();
    if (messagesOut_ != nullptr && !said.empty()) *messagesOut_ << withBookName(said, names_[k], "") << std::flush;
    err_ << withBookName(errors, names_[k], "folivex: ") << std::flush;
}

void CardOutput::progress(const std::string& text, bool now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_.show(text, now);
}

void CardOutput::endProgress() {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_.end();
}

}  // namespace host
