// libxml2's HTML parser as the books use it: pushed a piece at a time, its
// elements and text handed on as they are parsed (no tree is built), nothing
// loaded from outside the document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/books/Markup.h"
#include "platform/win32/Result.h"

namespace host::books {

// The same a piece at a time: each step parses the next piece of the
// document into the sink.
class HtmlPush {
public:
    using Read = std::function<int(char*, int)>;
    HtmlPush(Read read, std::string name, MarkupSink& sink);
    ~HtmlPush();
    HtmlPush(const HtmlPush&) = delete;
    HtmlPush& operator=(const HtmlPush&) = delete;

    // True while there is more; false once the document is read.
    win32::Result<bool> step();

private:
    struct Parser;
    Read read_;
    std::string name_;
    MarkupSink& sink_;
    std::vector<char> buffer_;
    std::unique_ptr<Parser> parser_;
    bool ended_ = false;
};

// Reads the HTML that `read` gives (the count, 0 at the end, -1 on failure)
// into `sink`; `name` is what messages call the document.
win32::Result<void> feedHtml(const std::function<int(char*, int)>& read, const std::string& name, MarkupSink& sink);

}  // namespace host::books
