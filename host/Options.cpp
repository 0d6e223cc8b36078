/*
 * Turns the words of the command line into an Options value, or into a Failure with a sentence
 * saying what is wrong. One CLI11 parser, built by makeParser, serves both the parsing and the
 * help text, so an option added there shows up in both. The parser writes through references into
 * the Options and the document list, which must therefore outlive it. Parsing runs in a fixed
 * order: a look through argv for options ending in a bare '=', the library's own parse with its
 * errors turned into Failures, then checks for empty values, unknown options and empty document
 * names.
 */
#include "host/Options.h"

#include <charconv>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/CardPlan.h"
#include "host/Volumes.h"
#include "platform/notepad/NotepadSettings.h"

namespace host {

namespace {

// The usage lines and the default notes are fitted to this many columns; a line of exactly 79
// still fits.
constexpr std::size_t kHelpWidth = 79;

// make_help puts this out as written, so the line breaks here are the ones the reader sees.
const char kDescription[] = "Turns a plain-text document, or an FB2, EPUB or HTML book, into numbered\n"
                            "JPEG pages (320 x 240 unless --page says otherwise) in DIR/DCIM/100MEDIA\n"
                            "(B10000.jpg onwards), one page per screenful, dated three days apart, for\n"
                            "a portable picture viewer.";

const char kFooter[] = "Several documents make a card: each book in its own page folder, in the\n"
                       "order given (100MEDIA, 101MEDIA ...), dated on from the book before, made\n"
                       "side by side (-j); the first book that fails stops the card with its status.\n"
                       "\n"
                       "SIGINT, SIGTERM or SIGHUP end a run as closing the window does: the page\n"
                       "being made is finished first. A second signal ends it at once.\n"
                       "\n"
                       "The last line on standard error says what the run made: the pages, their\n"
                       "folder, first and last file, size and document.\n"
                       "\n"
                       "Exit status: 0 after a normal end, 1 after a run-time error or a --screen\n"
                       "picture that could not be written, 2 for bad usage, a document that cannot\n"
                       "be read, a book of more volumes than DCIM can number (a card of more\n"
                       "folders), a document given twice, an output folder in\n"
                       "use by another run or with DCIM or 100MEDIA as a symbolic link, a refused\n"
                       "--screen name, or --gui without a display; 3 when the program's window or\n"
                       "Notepad's was closed before the book's end; 128 + N after signal N stopped\n"
                       "the run.\n";

// Every option's value name in the left column and its default after its
// description, and a usage line made from the options themselves.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() {
        // The column where descriptions start. make_option_desc counts it in when it decides
        // whether a default still fits, and make_help passes it on for the '--' entry.
        column_width(22);
        label("Positionals", "Arguments");
    }

    // Short names come before long ones, each followed by a comma and a blank; the last two
    // characters are then cut off, so "-o, --out, " becomes "-o, --out".
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        if (positional) return opt->get_name();
        std::string names;
        for (const std::string& s : opt->get_snames()) names += "-" + s + ", ";
        for (const std::string& l : opt->get_lnames()) names += "--" + l + ", ";
        return names.substr(0, names.size() - 2);
    }

    // The value name is what type_name was given, so --out yields " DIR" with its leading blank. A
    // flag has no type name and yields nothing, which lets make_usage write "[--gui]" and "[--out
    // DIR]" with the same expression.
    std::string make_option_opts(const CLI::Option* opt) const override {
        return opt->get_positional() || opt->get_type_name().empty() ? std::string() : " " + opt->get_type_name();
    }

    // Puts the default on the description's last line if it fits, otherwise on a line of its own.
    // For --quality the sum is 22 + 30 + 1 + 13 = 66, so it stays; for --page it is 22 + 53 + 1 +
    // 18 = 94, so it moves down.
    std::string make_option_desc(const CLI::Option* opt) const override {
        std::string desc = opt->get_description();
        if (opt->get_default_str().empty()) return desc;
        const std::string note = "(default: " + opt->get_default_str() + ")";
        // The length of the text after the last line break, or of the whole description when it
        // has none: only that line shares its row with the note.
        const std::size_t lastLine = desc.size() - (desc.rfind('\n') == std::string::npos ? 0 : desc.rfind('\n') + 1);
        return desc + (get_column_width() + lastLine + 1 + note.size() <= kHelpWidth ? " " : "\n") + note;
    }

    std::string make_usage(const CLI::App* app, std::string name) const override {
        const std::string first = "Usage: " + name;
        const std::string indent(first.size(), ' ');
        std::string out = first, line = first;
        // Appends one item, first starting a new row when the blank and the item would pass
        // kHelpWidth. out collects the whole block, while line mirrors just the row being filled,
        // so both must grow together.
        auto put = [&](const std::string& item) {
            if (line.size() + 1 + item.size() > kHelpWidth) {
                out += "\n" + indent;
                line = indent;
            }
            out += " " + item;
            line += " " + item;
        };
        for (const CLI::Option* opt : app->get_options()) {
            const std::string long_name =
                opt->get_lnames().empty() ? opt->get_name() : "--" + opt->get_lnames().front();
            if (opt->get_positional()) {
                // The dots mark an argument that can be repeated: DOCUMENT fills a vector, so it
                // shows as "[DOCUMENT...]".
                put("[" + opt->get_name() + (opt->get_expected_max() > 1 ? "...]" : "]"));
            } else if (long_name != "--help" && long_name != "--version") {
                put("[" + long_name + make_option_opts(opt) + "]");
            }
        }
        // The seven blanks set this second form under the program name that follows "Usage: ".
        return out + "\n       " + name + " [OPTIONS] -- DOCUMENT...\n\n";
    }

    // Usage first, then what the program does, the options, and '--', which
    // the parser knows without an option of its own.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        std::string out =
            make_usage(app, name) + app->get_description() + "\n" + make_positionals(app) + make_groups(app, mode);
        std::ostringstream dashes;
        // '--' is not a registered option, so make_groups cannot list it; the library's two-column
        // helper lines it up with the others. That helper sits in CLI11's detail namespace, so
        // check this call when the library is updated.
        CLI::detail::format_help(dashes, "--",
                                 "the end of the options: what follows is the document,\n"
                                 "even a name that starts with '-'",
                                 get_column_width());
        return out + dashes.str() + "\n" + make_footer(app);
    }
};

// Whether `value` is a whole number from `low` to `high`, and nothing else.
bool wholeNumberIn(const std::string& value, int low, int high) {
    // Stays 0 when nothing can be parsed; the error code, not this value, tells the cases apart.
    int n = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars accepts no leading blank or '+' and reports overflow through ec. The pointer test
    // demands that the digits reach the end of the value, so "12px", where parsing stops after 12,
    // is refused.
    return !value.empty() && r.ec == std::errc() && r.ptr == value.data() + value.size() && n >= low && n <= high;
}

// An empty result means the value is good, which is what a CLI11 validator expects; any other text
// is the error. The library puts the option's name and a colon in front, hence the sentence
// without a subject: "--font-size: takes a whole number ...".
std::string pixelSizeError(const std::string& value) {
    if (wholeNumberIn(value, 8, 32)) return {};
    return "takes a whole number of pixels from 8 to 32, not '" + value + "'";
}

std::string jobsError(const std::string& value) {
    if (wholeNumberIn(value, 1, kMaxJobs)) return {};
    return "takes a whole number of books from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
}

std::string qualityError(const std::string& value) {
    if (wholeNumberIn(value, 1, 100)) return {};
    return "takes a whole number from 1 to 100, not '" + value + "'";
}

// "480x272" into its two sides, each 64 to 2048; "" or why not.
std::string pageSizeError(const std::string& value, int* width = nullptr, int* height = nullptr) {
    // Cuts at the first x of either case. "480x272" has it at index 3 and gives "480" and "272";
    // "480x272x3" leaves "272x3" for the height, which fails because its digits stop early.
    const std::size_t x = value.find_first_of("xX");
    int w = 0, h = 0;
    const auto number = [](std::string_view t, int& n) {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && n >= 64 && n <= 2048;
    };
    const std::string_view s = value;
    if (x == std::string::npos || !number(s.substr(0, x), w) || !number(s.substr(x + 1), h))
        return "takes WIDTHxHEIGHT in pixels, each from 64 to 2048 (as 480x272), not '" + value + "'";
    // Reached only when both sides are good, so a refused size leaves the caller's numbers
    // untouched. The validator passes no pointers and wants just the message.
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return {};
}

// An option of the command line that is followed by a value (not a flag,
// not the document).
bool takesValue(const CLI::Option* opt) {
    // A flag has type size 0 in CLI11. The long name is required because parseOptions quotes
    // lnames().front() in its message, which needs at least one.
    return opt != nullptr && !opt->get_positional() && opt->get_type_size() > 0 && !opt->get_lnames().empty();
}

// Shared by the check before the parse and the one after it, so both ways of giving an empty value
// read the same.
std::string emptyValue(const std::string& option) { return option + " needs a value, not an empty one"; }

// The whole command line. Each option is one block: its names, the field it
// fills, its help, and its default where it has one.
std::unique_ptr<CLI::App> makeParser(Options& o, std::vector<std::string>& documents) {
    auto app = std::make_unique<CLI::App>(kDescription, "folivex");
    app->formatter(std::make_shared<HelpFormatter>());
    app->footer(kFooter);
    // Without arguments this removes CLI11's built-in help flag, which would end the parse by
    // throwing. It also frees -h and --help for the plain flag added below.
    app->set_help_flag();
    app->allow_extras();  // told apart below: an unknown option, or a second document
    // CLI11 copies these defaults into an option when it is added, so this has to come before the
    // first add_option. With it, a repeated option is no error: "--font A --font B" gives B.
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Read only for the help text, so the defaults shown for --font and --font-size follow
    // Notepad's own settings.
    const notepad::Settings notepadDefaults;

    app->add_option("DOCUMENT", documents,
                    "the text to page through; several make a card of books,\n"
                    "the first in DCIM/100MEDIA, the next in 101MEDIA, ...")
        ->default_str("the bundled sample");
    // default_str words the help and does not fill the field: when the option is not given, outDir
    // stays empty, as jobs stays 0 further down.
    app->add_option("-o,--out", o.outDir, "where DCIM/100MEDIA is made; one run at a time per folder")
        ->type_name("DIR")
        ->default_str("the current folder");
    app->add_option("--screen", o.screenPng,
                    "save the emulated screen as a PNG picture at the end; the\n"
                    "name must end in .png, and neither the document nor\n"
                    "anything under DIR/DCIM is written over")
        ->type_name("FILE.png");
    app->add_option("--font", o.font,
                    "the font Notepad shows the text in: a fontconfig\n"
                    "name or a font file")
        ->type_name("NAME")
        ->default_str(notepadDefaults.font);
    // The limits are checked during the parse, so after a successful one a fontSize of 0 can only
    // mean that the option was left out. The validator's empty description keeps CLI11 from adding
    // a suffix to PIXELS in the help.
    app->add_option("--font-size", o.fontSize, "its size in pixels, 8 to 32")
        ->type_name("PIXELS")
        ->default_str(std::to_string(notepadDefaults.pixelSize))
        ->check(CLI::Validator([](std::string& v) { return pixelSizeError(v); }, ""));
    app->add_option("--quality", o.quality,
                    "the pages' JPEG quality, 1 to 100: lower makes smaller\n"
                    "files (60 still reads as well)")
        ->type_name("N")
        ->default_str("90")
        ->check(CLI::Validator([](std::string& v) { return qualityError(v); }, ""));
    app->add_option("--encoding", o.encoding, "the document's encoding, any name iconv knows")
        ->type_name("NAME")
        ->default_str("told from the text: UTF-8, UTF-16, KOI8-R, CP866, CP1251, ISO-8859-5, Latin ...");
    // One value fills two fields, so a function stands in for a bound variable. CLI11 runs the
    // check before the function, which therefore sees only sizes that pass and can drop the
    // returned message.
    app->add_option_function<std::string>(
           "--page", [&o](const std::string& v) { pageSizeError(v, &o.pageWidth, &o.pageHeight); },
           "the size of the pages in pixels, each side 64 to 2048")
        ->type_name("WxH")
        ->default_str("320x240")
        ->check(CLI::Validator([](std::string& v) { return pageSizeError(v); }, ""));
    app->add_flag("--volumes", o.volumes,
                  "a book of more than " + std::to_string(kPagesPerRun) +
                      " pages as volumes DIR/DCIM/100MEDIA,\n"
                      "101MEDIA, ..., dated on from one volume to the next");
    // kMaxJobs feeds this help, the check and the error text, so a change of the constant reaches
    // all three.
    app->add_option("-j,--jobs", o.jobs, "books of a card made at the same time, 1 to " + std::to_string(kMaxJobs))
        ->type_name("N")
        ->default_str("the usable cores")
        ->check(CLI::Validator([](std::string& v) { return jobsError(v); }, ""));
    app->add_flag("--reflow", o.reflow, "join a hard-wrapped text's lines into paragraphs first");
    app->add_flag("--hyphenate", o.hyphenate, "break words at a line's end (Russian and English patterns)");
    app->add_flag("--chapters", o.chapters,
                  "start a new page at each chapter heading (\"Глава 5\",\n"
                  "\"CHAPTER XII\", \"Пролог\" ...) and after a form feed");
    app->add_flag("--page-numbers", o.pageNumbers,
                  "a footer on every page: \"k / N\" of the whole book, and\n"
                  "with --chapters the chapter's heading at its left");
    app->add_flag("--exif", o.exif,
                  "give every page an Exif block dated as its file, for\n"
                  "frames that sort pictures by the date they were taken");
    app->add_flag("--no-cover", o.noCover,
                  "leave out an e-book's cover picture, which is otherwise\n"
                  "the page folder's first file, B09999.jpg");
    app->add_flag("--clean", o.clean,
                  "before the run, remove the page files an earlier run left\n"
                  "(B + five digits + .jpg, regular files only; nothing else)");
    app->add_flag("--gui", o.gui,
                  "show the program in a window: you click Start and\n"
                  "answer its messages yourself");
    // An ordinary flag: the parse notes it and goes on, so a mistake elsewhere on the line is
    // still returned as a Failure. Acting on it is left to the caller.
    app->add_flag("-h,--help", o.help, "show this text");
    app->add_flag("--version", o.version, "show the version");
    return app;
}

}  // namespace

std::string usageText() {
    // Gives the parser fields to bind to; nothing is parsed, so it is thrown away as it was made.
    Options unused;
    std::vector<std::string> documents;
    return makeParser(unused, documents)->help();
}

win32::Result<Options> parseOptions(int argc, char** argv) {
    using win32::Failure;
    Options o;
    std::vector<std::string> documents;
    const auto app = makeParser(o, documents);
    // An empty value is no value, whichever way it is given: the parser
    // would take the word after "--encoding=" as the value, and an empty
    // word as the default.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Words after '--' are document names, and one such as "--font=" is allowed there.
        if (word == "--") break;
        if (!word.starts_with("--") || !word.ends_with('=')) continue;
        const std::string name(word.substr(0, word.size() - 1));
        // For "--encoding=" the name looked up is "--encoding". An unknown name gives a null
        // option, which takesValue turns down, so the parse below gets to report it.
        if (const CLI::Option* opt = app->get_option_no_throw(name); takesValue(opt)) return Failure{emptyValue(name)};
    }
    // The parser says what is wrong by throwing; past here, it is a Result.
    try {
        // Fills o and documents. ArgumentMismatch derives from ParseError, so its handler has to
        // stay first or the shorter wording would never be used.
        app->parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--out: 1 required DIR missing": the option was the last word.
        const std::string what = e.what();
        const auto colon = what.find(':');
        return Failure{what.find("required") != std::string::npos && colon != std::string::npos
                           ? what.substr(0, colon) + " needs a value"
                           : what};
    } catch (const CLI::ParseError& e) {
        // The validators' messages come out here too, already carrying the option's name.
        return Failure{e.what()};
    }
    // Catches an empty value given as a word of its own, as in --font "", which the look through
    // argv does not see. An empty -j is reported under its long name, --jobs.
    for (const CLI::Option* opt : app->get_options()) {
        if (!takesValue(opt)) continue;
        for (const std::string& value : opt->results())
            if (value.empty()) return Failure{emptyValue("--" + opt->get_lnames().front())};
    }
    // Whatever the parser did not take, but the '--' it keeps, is an option
    // it does not know.
    for (const std::string& extra : app->remaining()) {
        if (extra == "--") continue;
        return Failure{"unknown option '" + extra + "' (a document whose name starts with '-' goes after '--')"};
    }
    // An empty path in Options means the bundled sample, so an empty name must not slip through as
    // one.
    for (const std::string& document : documents)
        if (document.empty()) return Failure{"the document's name is empty"};
    o.documents.assign(documents.begin(), documents.end());
    // With no document given both fields stay empty, which selects the bundled sample.
    if (!documents.empty()) o.document = documents.front();
    return o;
}

}  // namespace host
