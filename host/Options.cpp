#include "host/Options.h"

#include <charconv>
#include <string_view>

namespace host {

std::string usageText() {
    return "Usage: folivex [--gui] [DOCUMENT] [--out DIR] [--screen FILE.png] [--font NAME] [--font-size PIXELS] [--volumes]\n"
           "\n"
           "Turns a plain-text document into numbered 320 x 240 JPEG pages in\n"
           "DIR/DCIM/100MEDIA (B10000.jpg onwards), one page per screenful, dated\n"
           "three days apart, for a portable picture viewer.\n"
           "\n"
           "  DOCUMENT          the text to page through (default: the bundled sample)\n"
           "  --out DIR         where DCIM/100MEDIA is made (default: the current folder)\n"
           "  --screen FILE     save the emulated screen as a PNG picture at the end\n"
           "  --font NAME       the font Notepad shows the text in: a fontconfig name or a font file\n"
           "  --font-size N     its size in pixels, 8 to 32\n"
           "  --volumes         a book of more than 2000 pages as volumes DIR/vol01, DIR/vol02, ...\n"
           "  --gui             show the program in a window: you click Start and\n"
           "                    answer its messages yourself\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "Exit status: 0 after a normal end, 1 after a run-time error,\n"
           "2 for bad usage, a document that cannot be read, or --gui without a display.\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    bool haveDocument = false;
    bool optionsEnded = false;
    auto takeDocument = [&](std::string_view a) {
        if (haveDocument) {
            error = "only one document can be given";
            return false;
        }
        o.document = std::string(a);
        haveDocument = true;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--" && !optionsEnded) {
            // What follows is the document, even a name that starts with '-'.
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            if (!takeDocument(a)) return std::nullopt;
            continue;
        }
        auto value = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--volumes") {
            o.volumes = true;
        } else if (a == "--gui") {
            o.gui = true;
        } else if (a == "--out") {
            const char* v = value(a);
            if (v == nullptr) return std::nullopt;
            o.outDir = v;
        } else if (a == "--screen") {
            const char* v = value(a);
            if (v == nullptr) return std::nullopt;
            o.screenPng = v;
        } else if (a == "--font") {
            const char* v = value(a);
            if (v == nullptr) return std::nullopt;
            o.font = v;
        } else if (a == "--font-size") {
            const char* v = value(a);
            if (v == nullptr) return std::nullopt;
            const std::string_view s = v;
            int n = 0;
            const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
            if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < 8 || n > 32) {
                error = "--font-size takes a whole number of pixels from 8 to 32, not '" + std::string(s) + "'";
                return std::nullopt;
            }
            o.fontSize = n;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + std::string(a) + "' (a document whose name starts with '-' goes after '--')";
            return std::nullopt;
        } else if (!takeDocument(a)) {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace host
