/*
 * Redraws one terminal line from a carriage return; skipped calls leave the time alone, so steady
 * calls still redraw, and a null stream silences everything.
 */
#include "host/ProgressLine.h"

namespace host {

void ProgressLine::show(const std::string& text, bool now) {
    if (out_ == nullptr) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && showing_ && t - last_ < std::chrono::milliseconds(200)) return;
    last_ = t;
    *out_ << "\r" << text << std::flush;
    showing_ = true;
}

void ProgressLine::end() {
    if (out_ == nullptr || !showing_) return;
    *out_ << "\n" << std::flush;
    showing_ = false;
}

}  // namespace host
