// The live window's title: the document, and the run's page while it goes.
#include <gtest/gtest.h>

#include "host/gui/WindowTitle.h"

namespace {

TEST(WindowTitle, NamesTheDocumentAndDuringARunThePageOfThePlanned) {
    using host::gui::windowTitle;
    EXPECT_EQ(windowTitle("sample.txt", std::nullopt, 58), "sample.txt - Folivex");
    EXPECT_EQ(windowTitle("sample.txt", 3, 58), "sample.txt, page 3 of 58 - Folivex");
    // A book longer than a run was not counted to its end.
    EXPECT_EQ(windowTitle("long.txt", 1200, std::nullopt), "long.txt, page 1200 - Folivex");
    EXPECT_EQ(windowTitle("", std::nullopt, std::nullopt), "Folivex");
}

}  // namespace
