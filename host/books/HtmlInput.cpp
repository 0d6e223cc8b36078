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

void onStart(void* context, const xmlChar* name, const xmlChar** atts) {
    // Attributes are looked up by their local name, so epub:type answers to "type".
    const Attributes attributes = [atts](std::string_view wanted) -> std::string {
        if (atts == nullptr) return {};
        for (const xmlChar** a = atts; a[0] != nullptr; a += 2) {
            std::string_view n = view(a[0]);
            if (const std::size_t colon = n.rfind(':'); colon != std::string_view::npos) n.remove_prefix(colon + 1);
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

win32::Result<void> feedHtml(const std::function<int(char*, int)>& read, const std::string& name, MarkupSink& sink) {
    guardXml();
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = onStart;
    sax.endElement = onEnd;
    sax.characters = onText;
    sax.cdataBlock = onText;
    std::vector<char> buffer(1 << 16);
    // The first bytes go with the parser's creation, where it tells the encoding from them.
    int got = read(buffer.data(), 4);
    if (got < 0) return win32::Failure{"it cannot be read"};
    std::unique_ptr<htmlParserCtxt, FreeContext> parser(
        htmlCreatePushParserCtxt(&sax, &sink, buffer.data(), got, name.c_str(), XML_CHAR_ENCODING_NONE));
    if (!parser) return win32::Failure{"it cannot be read as HTML"};
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    while ((got = read(buffer.data(), static_cast<int>(buffer.size()))) > 0)
        htmlParseChunk(parser.get(), buffer.data(), got, 0);
    if (got < 0) return win32::Failure{"it cannot be read to its end"};
    htmlParseChunk(parser.get(), nullptr, 0, 1);
    // The HTML parser mends what it can; only a document it gave up on is refused.
    if (parser->disableSAX == 1 && parser->errNo != 0) {
        const xmlError* error = xmlCtxtGetLastError(parser.get());
        std::string what = error != nullptr && error->message != nullptr ? error->message : "it is not readable HTML";
        while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
        const int line = error != nullptr ? error->line : 0;
        return win32::Failure{line > 0 ? "line " + std::to_string(line) + ": " + what : what};
    }
    return {};
}

}  // namespace host::books
