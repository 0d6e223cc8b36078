// An FB2 book made by the tests, as long as they need: sections of varied
// paragraphs of plain words, about 10 KB of text a section.
#pragma once

#include <string>

namespace testing_support {

inline std::string longFb2(int chapters) {
    static const char* const kWords[] = {"lamp",   "bridge", "street", "evening", "stairs", "fire",   "glass", "rain",
                                         "letter", "light",  "river",  "window",  "house",  "garden", "wind"};
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description><title-info>"
                    "<author><first-name>A</first-name></author><book-title>Long</book-title><lang>en</lang>"
                    "</title-info></description><body>\n";
    unsigned seed = 7;
    for (int c = 1; c <= chapters; ++c) {
        s += "<section><title><p>Chapter " + std::to_string(c) + "</p></title>\n";
        for (int p = 0; p < 40; ++p) {
            s += "<p>";
            for (int w = 0; w < 30 + p % 20; ++w) {
                seed = seed * 1103515245u + 12345u;
                s += kWords[(seed >> 16) % 15];
                s += ' ';
            }
            s += "</p>\n";
        }
        s += "</section>\n";
    }
    return s + "</body></FictionBook>\n";
}

}  // namespace testing_support
