// What a reader of markup hears of a document, whichever parser reads it:
// elements opening and closing, and the text between them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host::books {

// An element's attribute by local name, empty when it has none.
using Attributes = std::function<std::string(std::string_view)>;

class MarkupSink {
public:
    virtual ~MarkupSink() = default;
    virtual void start(std::string_view name, const Attributes& attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view utf8) = 0;
};

// Letter case folded, for HTML's names.
std::string lowerAscii(std::string_view s);
// Whether the space-separated list holds `word`.
bool hasWord(std::string_view list, std::string_view word);

}  // namespace host::books
