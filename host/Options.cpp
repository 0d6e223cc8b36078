#include "host/Options.h"

#include <charconv>
#include <string_view>

namespace host {

std::string usageText() {
    return "Usage: folivex [--gui] [DOCUMENT] [--out DIR] [--screen FILE.png] [--font NAME] [--font-size PIXELS] [--volumes]\n"
           "               [--clean] [--reflow] [--hyphenate]\n"
           "       folivex [OPTIONS] -- DOCUMENT\n"
           "\n"
           "Turns a plain-text document into numbered 320 x 240 JPEG pages in\n"
           "DIR/DCIM/100MEDIA (B10000.jpg onwards), one page per screenful, dated\n"
           "three days apart, for a portable picture viewer.\n"
           "\n"
           "  DOCUMENT          the text to page through (default: the bundled sample)\n"
           "  --out DIR         where DCIM/100MEDIA is made (default: the current folder);\n"
           "                    one run at a time per folder\n"
           "  --screen FILE     save the emulated screen as a PNG picture at the end; the\n"
           "                    name must end in .png, and neither the document nor\n"
           "                    anything under DIR/DCIM is written over\n"
           "  --font NAME       the font Notepad shows the text in: a fontconfig name or a font file\n"
           "  --font-size N     its size in pixels, 8 to 32\n"
           "  --volumes         a book of more than 2000 pages as volumes DIR/vol01, DIR/vol02, ...\n"
           "  --clean           before the run, remove the page files an earlier run left\n"
           "                    (B + five digits + .jpg, regular files only; nothing else)\n"
           "  --reflow          join a hard-wrapped text's lines into paragraphs first\n"
           "  --hyphenate       break words at a line's end (Russian and English patterns)\n"
           "  --gui             show the program in a window: you click Start and\n"
           "                    answer its messages yourself\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "  --                the end of the options: what follows is the document,\n"
           "                    even a name that starts with '-'\n"
           "\n"
           "SIGINT, SIGTERM or SIGHUP end a run as closing the window does: the page\n"
           "being made is finished first. A second signal ends it at once.\n"
           "\n"
           "Exit status: 0 after a normal end, 1 after a run-time error or a --screen\n"
           "picture that could not be written, 2 for bad usage, a document that cannot\n"
           "be read, an output folder in use by another run or with DCIM or 100MEDIA\n"
           "as a symbolic link, a refused --screen name, or --gui without a display;\n"
           "128 + N after signal N stopped the run.\n";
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
        } else if (a == "--clean") {
            o.clean = true;
        } else if (a == "--reflow") {
            o.reflow = true;
        } else if (a == "--hyphenate") {
            o.hyphenate = true;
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
