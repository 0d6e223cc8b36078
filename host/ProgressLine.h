// The progress of a run on one line of a terminal, redrawn in place.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace host {

class ProgressLine {
public:
    explicit ProgressLine(std::ostream* out) : out_(out) {}

    // Shows `text` in place of what the line showed; at most every 200 ms
    // unless `now`.
    void show(const std::string& text, bool now = false);
    // Ends a line that is showing with a line break, so that what is printed
    // next starts a line of its own.
    void end();
    bool showing() const { return showing_; }

private:
    std::ostream* out_;
    bool showing_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace host
