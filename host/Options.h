// The command line of folivex.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/Result.h"

namespace host {

struct Options {
    std::filesystem::path document;                // empty: the bundled sample; the first of `documents`
    std::vector<std::filesystem::path> documents;  // every book of the run, in the order given
    std::filesystem::path outDir;                  // empty: the current folder
    std::filesystem::path screenPng;               // empty: no screen shot
    std::string font;
    std::string encoding;                   // empty: told from the document
    int fontSize = 0;                       // 0: the default
    int pageWidth = 320, pageHeight = 240;  // --page WxH
    int quality = 90;                       // --quality: the pages' JPEG quality
    int jobs = 0;                           // -j: books made at the same time (0: the usable cores)
    bool gui = false;                       // the live window instead of the headless run
    bool volumes = false;                   // a book longer than one run as several runs
    bool clean = false;                     // remove an earlier run's page files before the run
    bool reflow = false;                    // join hard-wrapped lines into paragraphs
    bool chapters = false;                  // a new page at each chapter heading and form feed
    bool pageNumbers = false;               // a footer "k / N" on every page
    bool exif = false;                      // pages carry an Exif block with their date
    bool noCover = false;                   // an e-book's cover is left out
    bool hyphenate = false;                 // break words at a line's end by hyphenation patterns
    bool help = false;
    bool version = false;
};

// Parses argv, or says what is wrong with the usage.
win32::Result<Options> parseOptions(int argc, char** argv);
std::string usageText();

}  // namespace host
