// libxml2's HTML parser as the books use it: pushed a piece at a time, its
// elements and text handed on as they are parsed (no tree is built), nothing
// loaded from outside the document.
#pragma once

#include <functional>
#include <string>

#include "host/books/Markup.h"
#include "platform/win32/Result.h"

namespace host::books {

// Reads the HTML that `read` gives (the count, 0 at the end, -1 on failure)
// into `sink`; `name` is what messages call the document.
win32::Result<void> feedHtml(const std::function<int(char*, int)>& read, const std::string& name, MarkupSink& sink);

}  // namespace host::books
