/*
 * Reads XML through libxml2's pull reader and hands its nodes to a MarkupSink, with no external
 * entity loaded. A stream is made by fromFile() or fromSource(); feed() then calls feedNode()
 * until the document ends, and each call moves the reader one node and passes it on. Errors go
 * another way: keepError() stores the parser's in the State, and step() weighs them and the
 * source's own error to tell a true end from a failure.
 */
#include "host/books/XmlInput.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <mutex>

#include "host/books/Markup.h"

namespace host::books {

namespace {

xmlParserInputPtr refuseEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void quiet(void*, const char*, ...) {}
void quietStructured(void*, xmlErrorPtr) {}

std::string_view view(const xmlChar* s) {
    return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

}  // namespace

int xmlReadOptions() {
    // Internal entities are replaced by their text; an external one would
    // need the loader, which refuses them all, so it stays empty. Without
    // XML_PARSE_HUGE the library's bounds on expansion, depth and the size
    // of a text node hold.
    return XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

// The loader holds for the whole process, so this runs before a parser is made, and once even when
// several threads come at the same time.
void guardXml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseEntity);
        xmlSetGenericErrorFunc(nullptr, quiet);
        xmlSetStructuredErrorFunc(nullptr, quietStructured);
    });
}

// Kept on the heap because libxml2 holds its address: moving an XmlStream must not move its State.
struct XmlStream::State {
    Read read;
    std::function<std::string()> sourceError;
    std::string error;
    int line = 0;
    bool fatal = false;
};

namespace {

// An undefined entity is kept at first, then replaced by a later fatal error; a second fatal error
// changes nothing. Warnings are left out.
void keepError(void* context, xmlErrorPtr error) {
    auto* state = static_cast<XmlStream::State*>(context);
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    // The first fatal error says what broke the document; a recoverable one
    // is kept only until a fatal one comes.
    if (state->fatal || (!state->error.empty() && error->level != XML_ERR_FATAL)) return;
    std::string message = error->message != nullptr ? error->message : "malformed";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    state->error = message;
    state->line = error->line;
    state->fatal = error->level == XML_ERR_FATAL;
}

int readSource(void* context, char* buffer, int size) {
    return static_cast<XmlStream::State*>(context)->read(buffer, size);
}

}  // namespace

win32::Result<XmlStream> XmlStream::fromFile(const std::string& path) {
    guardXml();
    XmlStream stream;
    stream.state_ = std::make_unique<State>();
    stream.reader_ = xmlReaderForFile(path.c_str(), nullptr, xmlReadOptions());
    if (stream.reader_ == nullptr) return win32::Failure{"it cannot be read as XML"};
    xmlTextReaderSetStructuredErrorHandler(stream.reader_, keepError, stream.state_.get());
    return stream;
}

win32::Result<XmlStream> XmlStream::fromSource(Read read, std::function<std::string()> sourceError,
                                               const std::string& name) {
    guardXml();
    XmlStream stream;
    stream.state_ = std::make_unique<State>();
    // Filled before the reader is made, because making it may already call readSource().
    stream.state_->read = std::move(read);
    stream.state_->sourceError = std::move(sourceError);
    stream.reader_ = xmlReaderForIO(readSource, nullptr, stream.state_.get(), name.c_str(), nullptr, xmlReadOptions());
    if (stream.reader_ == nullptr) {
        const std::string why = stream.state_->sourceError ? stream.state_->sourceError() : std::string();
        return win32::Failure{name + " cannot be read" + (why.empty() ? std::string(" as XML") : ": " + why)};
    }
    xmlTextReaderSetStructuredErrorHandler(stream.reader_, keepError, stream.state_.get());
    return stream;
}

// Taking the pointer out of `other` keeps its destructor from freeing the reader a second time.
XmlStream::XmlStream(XmlStream&& other) noexcept
    : reader_(std::exchange(other.reader_, nullptr)), state_(std::move(other.state_)) {}

XmlStream::~XmlStream() {
    // The reader goes first, while the State its callbacks point to still lives; members are
    // destroyed after this body.
    if (reader_ != nullptr) xmlFreeTextReader(reader_);
}

win32::Result<bool> XmlStream::step(int got) {
    if (got == 1) return true;
    // The end: an error the parser recovered from (an entity it does not
    // know, in a document whose DTD is not read) does not undo the document.
    const bool sourceFailed = state_->sourceError && !state_->sourceError().empty();
    // The source is asked even when the parser reports a plain end, as input cut short can still
    // look whole.
    if (got == 0 && !state_->fatal && !sourceFailed) return false;
    // A source that failed (a zip entry past its bound) says why; the parser
    // only sees the input end.
    if (state_->sourceError) {
        const std::string why = state_->sourceError();
        if (!why.empty()) return win32::Failure{why};
    }
    const std::string what = state_->error.empty() ? std::string("it is not well-formed XML") : state_->error;
    if (state_->line > 0) return win32::Failure{"line " + std::to_string(state_->line) + ": " + what};
    return win32::Failure{what};
}

win32::Result<bool> XmlStream::next() { return step(xmlTextReaderRead(reader_)); }

// Passes over everything inside the current element, where next() would go into it.
win32::Result<bool> XmlStream::skip() { return step(xmlTextReaderNext(reader_)); }

std::uint64_t XmlStream::bytesConsumed() const {
    const long consumed = xmlTextReaderByteConsumed(reader_);
    // libxml2 gives -1 when it cannot tell, which must not become a huge unsigned number.
    return consumed < 0 ? 0 : static_cast<std::uint64_t>(consumed);
}

int XmlStream::type() const { return xmlTextReaderNodeType(reader_); }
int XmlStream::depth() const { return xmlTextReaderDepth(reader_); }
bool XmlStream::isEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
std::string_view XmlStream::localName() const { return view(xmlTextReaderConstLocalName(reader_)); }
// The text belongs to the reader and stands only until it moves on; copy it to keep it.
std::string_view XmlStream::value() const { return view(xmlTextReaderConstValue(reader_)); }

// Names match without their prefix, so l:href answers to "href", and the first match wins.
std::string XmlStream::attribute(std::string_view localName) const {
    std::string found;
    if (xmlTextReaderMoveToFirstAttribute(reader_) != 1) return found;
    do {
        if (view(xmlTextReaderConstLocalName(reader_)) == localName) {
            found = view(xmlTextReaderConstValue(reader_));
            break;
        }
    } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
    // The reader stood on an attribute; without going back, isEmptyElement() would ask about that
    // instead of the element.
    xmlTextReaderMoveToElement(reader_);
    return found;
}

std::string XmlStream::entityText() const {
    // Entities left unreplaced are looked up among HTML's: nbsp is 160 and becomes the bytes C2
    // A0. An unknown one gives nothing.
    const htmlEntityDesc* known = htmlEntityLookup(xmlTextReaderConstLocalName(reader_));
    return known == nullptr ? std::string() : utf8(known->value);
}

win32::Result<bool> feedNode(XmlStream& stream, MarkupSink& sink) {
    const auto more = stream.next();
    if (!more || !*more) return more;
    switch (stream.type()) {
    case kElementNode: {
        const std::string name(stream.localName());
        const Attributes attributes = [&stream](std::string_view n) { return stream.attribute(n); };
        sink.start(name, attributes);
        // The reader gives no end node for an element closed in its own tag, so the sink hears of
        // it here and its open elements stay matched.
        if (stream.isEmptyElement()) sink.end(name);
        break;
    }
    case kEndElementNode:
        sink.end(stream.localName());
        break;
    case kTextNode:
    case kCdataNode:
    case kSignificantWhitespaceNode:
        sink.text(stream.value());
        break;
    case kWhitespaceNode:
        // Blank text shrinks to one space, which keeps the words on both sides apart.
        sink.text(" ");
        break;
    case kEntityReferenceNode:
        sink.text(stream.entityText());
        break;
    default:
        break;
    }
    return true;
}

win32::Result<void> feed(XmlStream& stream, MarkupSink& sink) {
    for (;;) {
        const auto more = feedNode(stream, sink);
        if (!more) return win32::Failure{more.error()};
        if (!*more) return {};
    }
}

// The first byte tells the length and each later one holds six bits: U+2022 becomes E2 80 A2.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Holds a reference, so `bytes` must outlive the function. Asked for 4 at a time, 10 bytes come as
// 4, 4, 2 and then 0, the end.
XmlStream::Read readString(const std::string& bytes) {
    return [&bytes, at = std::size_t{0}](char* buffer, int size) mutable {
        const std::size_t n = std::min(bytes.size() - at, static_cast<std::size_t>(size));
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<int>(n);
    };
}

}  // namespace host::books
