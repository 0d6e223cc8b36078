/*
 * Feeds an HTML document to libxml2's push parser piece by piece and passes the parser's callbacks
 * on to a MarkupSink. The first step() makes the parser from up to four bytes, later ones read up
 * to 64 KiB and parse it, and the step that reads nothing tells the parser the document is over.
 * The sink is the callbacks' context, so it must live as long as the HtmlPush is stepped.
 */
#include "host/books/HtmlInput.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/books/XmlInput.h"

namespace host::books {

namespace {

std::string_view view(const xmlChar* s) {
    return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

MarkupSink& sinkOf(void* context) { return *static_cast<MarkupSink*>(context); }

// `atts` holds names and values in turn up to a null name. It belongs to the parser and stands
// only during the call, so a sink must not keep the Attributes it is given.
void onStart(void* context, const xmlChar* name, const xmlChar** atts) {
    // Attributes are looked up by their local name, so epub:type answers to "type".
    const Attributes attributes = [atts](std::string_view wanted) -> std::string {
        if (atts == nullptr) return {};
        for (const xmlChar** a = atts; a[0] != nullptr; a += 2) {
            std::string_view n = view(a[0]);
            if (const std::size_t colon = n.rfind(':'); colon != std::string_view::npos) n.remove_prefix(colon + 1);
            // Only the document's name is folded, so the wanted one must come in lower case.
            if (lowerAscii(n) == wanted) return std::string(view(a[1]));
        }
        return {};
    };
    sinkOf(context).start(view(name), attributes);
}

void onEnd(void* context, const xmlChar* name) { sinkOf(context).end(view(name)); }

void onText(void* context, const xmlChar* text, int length) {
    sinkOf(context).text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

struct FreeContext {
    void operator()(htmlParserCtxtPtr c) const { htmlFreeParserCtxt(c); }
};

}  // namespace

struct HtmlPush::Parser {
    htmlSAXHandler sax{};
    std::unique_ptr<htmlParserCtxt, FreeContext> context;
};

HtmlPush::HtmlPush(Read read, std::string name, MarkupSink& sink)
    : read_(std::move(read)), name_(std::move(name)), sink_(sink), buffer_(1 << 16) {}

// Defined here because unique_ptr needs the whole of Parser to delete it.
HtmlPush::~HtmlPush() = default;

win32::Result<bool> HtmlPush::step() {
    if (ended_) return false;
    if (!parser_) {
        guardXml();
        parser_ = std::make_unique<Parser>();
        htmlSAXHandler& sax = parser_->sax;
        // Handlers left null are skipped, so comments and the like do not reach the sink.
        std::memset(&sax, 0, sizeof sax);
        sax.startElement = onStart;
        sax.endElement = onEnd;
        sax.characters = onText;
        // The contents of script and style come this way; the sink has to leave them out itself.
        sax.cdataBlock = onText;
        // The first bytes go with the parser's creation, where it tells the encoding from them.
        const int got = read_(buffer_.data(), 4);
        if (got < 0) return win32::Failure{"it cannot be read"};
        parser_->context.reset(
            htmlCreatePushParserCtxt(&sax, &sink_, buffer_.data(), got, name_.c_str(), XML_CHAR_ENCODING_NONE));
        if (!parser_->context) return win32::Failure{"it cannot be read as HTML"};
        htmlCtxtUseOptions(parser_->context.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        return true;
    }
    htmlParserCtxtPtr parser = parser_->context.get();
    const int got = read_(buffer_.data(), static_cast<int>(buffer_.size()));
    if (got < 0) return win32::Failure{"it cannot be read to its end"};
    if (got > 0) {
        htmlParseChunk(parser, buffer_.data(), got, 0);
        return true;
    }
    // Set before the last parse, so that after a failure too a further step() returns false and
    // reads nothing.
    ended_ = true;
    // Ending the document makes the parser close the elements still open, so this call too may
    // reach the sink.
    htmlParseChunk(parser, nullptr, 0, 1);
    // The HTML parser mends what it can; only a document it gave up on is refused.
    if (parser->disableSAX == 1 && parser->errNo != 0) {
        const xmlError* error = xmlCtxtGetLastError(parser);
        std::string what = error != nullptr && error->message != nullptr ? error->message : "it is not readable HTML";
        while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
        const int line = error != nullptr ? error->line : 0;
        return win32::Failure{line > 0 ? "line " + std::to_string(line) + ": " + what : what};
    }
    return false;
}

win32::Result<void> feedHtml(const std::function<int(char*, int)>& read, const std::string& name, MarkupSink& sink) {
    HtmlPush push(read, name, sink);
    for (;;) {
        const auto more = push.step();
        if (!more) return win32::Failure{more.error()};
        if (!*more) return {};
    }
}

}  // namespace host::books
