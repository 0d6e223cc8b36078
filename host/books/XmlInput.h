// libxml2's streaming reader as the books use it: no DTD and no external
// entity is ever loaded, nothing touches the network, the library's own
// bounds on depth and entity expansion stay on, and the first error is kept
// with its line for the message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/Result.h"

struct _xmlTextReader;

namespace host::books {

// The parser options every XML part of a book is read with.
int xmlReadOptions();

// Called before any parsing: refuses every external entity and keeps the
// library from printing its own messages.
void guardXml();

// One XML document read as a stream of nodes.
class XmlStream {
public:
    // From a file, or from `read` (a byte source such as a zip entry; it
    // returns the count, 0 at the end, -1 on failure, when `sourceError`
    // says why). `name` is what messages call the document.
    static win32::Result<XmlStream> fromFile(const std::string& path);
    using Read = std::function<int(char*, int)>;
    static win32::Result<XmlStream> fromSource(Read read, std::function<std::string()> sourceError,
                                               const std::string& name);
    XmlStream(XmlStream&&) noexcept;
    XmlStream& operator=(XmlStream&&) = delete;
    ~XmlStream();

    // The next node: true, or false at the end; a broken document is a
    // Failure naming the line.
    win32::Result<bool> next();
    // Past the current element and all it holds, onto the node after it.
    win32::Result<bool> skip();

    // The bytes of the document the parser has taken in so far.
    std::uint64_t bytesConsumed() const;

    int type() const;
    int depth() const;
    bool isEmptyElement() const;
    std::string_view localName() const;
    std::string_view value() const;
    // The value of the current element's attribute of that local name, in any namespace.
    std::string attribute(std::string_view localName) const;
    // The text of an HTML entity the parser left as a reference (nbsp in an
    // XHTML chapter whose DTD is not read); empty for any other.
    std::string entityText() const;

    // What the parser's callbacks reach: the byte source and the first error.
    struct State;

private:
    XmlStream() = default;
    win32::Result<bool> step(int got);
    _xmlTextReader* reader_ = nullptr;
    std::unique_ptr<State> state_;
};

// Node types of the stream, as libxml2 numbers them.
inline constexpr int kElementNode = 1, kTextNode = 3, kCdataNode = 4, kEntityReferenceNode = 5, kWhitespaceNode = 13,
                     kSignificantWhitespaceNode = 14, kEndElementNode = 15;

class MarkupSink;
// Reads the whole stream into `sink`: elements, their ends, and text
// (entities the parser could not replace as their HTML text, if any).
win32::Result<void> feed(XmlStream& stream, MarkupSink& sink);
// One node of the stream into `sink`: true, or false at the stream's end.
win32::Result<bool> feedNode(XmlStream& stream, MarkupSink& sink);

// The code point as UTF-8.
std::string utf8(char32_t c);

// A source that reads `bytes`, which must outlive it.
XmlStream::Read readString(const std::string& bytes);

}  // namespace host::books
