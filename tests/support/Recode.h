// Text in another encoding for tests, converted with iconv as a user would.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// The UTF-8 text in the encoding iconv knows as `to`; fails the test when
// the text does not fit it.
inline std::string recode(const std::string& utf8, const char* to) {
    const iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* o = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<std::size_t>(-1)) << "the text does not fit " << to;
    out.resize(out.size() - outLeft);
    return out;
}

// The bundled sample's Russian and English, its dashes and quotes made
// ASCII so that every Cyrillic code page holds it.
inline std::string russianSample(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(s.size(), 10000u) << path;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\xE2\x80\x94", "-"}, {"\xC2\xAB", "\""}, {"\xC2\xBB", "\""}}) {
        for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
    }
    return s;
}

}  // namespace testing_support
