/*
 * Checks how an error message is finished with a full stop and how a long one is shortened. A
 * table of message and expected text drives the first; the second counts head and tail in bytes.
 */
#include "app/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

struct FullStopCase {
    const char* message;
    const char* box;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<FullStopCase> {};

// The last byte decides: a stop is added only above '.' (0x2E), so '5' (0x35) gets one and ')'
// (0x29) does not. The umlaut ends in 0xBC, which has to be compared as unsigned, since as a
// negative char it would fall below.
TEST_P(ErrorBoxTextTest, AppendsFullStopAboveTheFullStopCode) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(
    LastCharacter, ErrorBoxTextTest,
    ::testing::Values(FullStopCase{"File not found", "File not found."},
                      FullStopCase{"I/O error 5", "I/O error 5."},
                      FullStopCase{"'' is not a valid integer value",
                                   "'' is not a valid integer value."},
                      FullStopCase{"Ends with a stop.", "Ends with a stop."},
                      FullStopCase{"Ends with a dash -", "Ends with a dash -"}, // '-' is below '.'
                      FullStopCase{"Ends with a slash /", "Ends with a slash /."}, // '/' is above
                      FullStopCase{"Quoted 'x'", "Quoted 'x'"},                    // '\'' is below
                      FullStopCase{"Bracket (3)", "Bracket (3)"},                  // ')' is below
                      FullStopCase{"Umlaut \xC3\xBC", "Umlaut \xC3\xBC."},         // non-ASCII
                      FullStopCase{"", ""}));

TEST(ElideMiddleTest, KeepsShortTextsWhole) {
    EXPECT_EQ(ElideMiddle("short", 3, 2), "short");
    // Head 3 and tail 2 add up to the five bytes of the text, so nothing is cut.
    EXPECT_EQ(ElideMiddle("exact", 3, 2), "exact");
}

TEST(ElideMiddleTest, KeepsHeadAndTailOfLongTexts) {
    const std::string message = "'" + std::string(1000000, '7') + "' is not a valid integer value.";
    const std::string shown = ElideMiddle(message, 10, 20);
    // The head of 10 is the quote and nine digits, the tail of 20 is "valid integer value.".
    EXPECT_EQ(shown, "'777777777\u2026valid integer value.");
}

TEST(ElideMiddleTest, CutsOnCharacterBoundaries) {
    // Each "\xC3\xA9" is one character of two bytes; no cut may split one.
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "\xC3\xA9";
    // Five bytes would end inside the third character, so each side shrinks to four bytes, which
    // is two characters.
    const std::string shown = ElideMiddle(text, 5, 5);
    EXPECT_EQ(shown, "\xC3\xA9\xC3\xA9\u2026\xC3\xA9\xC3\xA9");
}

} // namespace
} // namespace pv
