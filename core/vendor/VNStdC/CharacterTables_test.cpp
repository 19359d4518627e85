// Tests of the Latin-1 character class and upper-case tables.
#include "VNStdC/VNStdC.h"

#include <gtest/gtest.h>

using namespace VN::StdC;

namespace {

// Checks the class and upper-case tables against fixed characters, then against each other. The
// class test compares whole bit masks, so an extra bit fails as surely as a missing one. The
// mapping test walks all 256 entries and uses the class table to judge each change of case.
TEST(VNStdCCharacterTables, ClassesOfRepresentativeCharacters)
{
    struct Case {
        unsigned char c;
        uint8_t classes;
    };
    const Case cases[] = {
        { 0x00, VNSTDC_CTYPE_CONTROL },
        { '\t', VNSTDC_CTYPE_CONTROL | VNSTDC_CTYPE_SPACE },
        { 0x0D, VNSTDC_CTYPE_CONTROL | VNSTDC_CTYPE_SPACE },
        { ' ', VNSTDC_CTYPE_BLANK },
        { 0xA0, VNSTDC_CTYPE_BLANK },
        { '!', VNSTDC_CTYPE_PUNCT },
        { '~', VNSTDC_CTYPE_PUNCT },
        { 0x7F, VNSTDC_CTYPE_CONTROL },
        { 0x9F, VNSTDC_CTYPE_CONTROL },
        { 0xAD, VNSTDC_CTYPE_CONTROL }, // the soft hyphen is a control, not punctuation
        { 0xA1, VNSTDC_CTYPE_PUNCT },
        { 0xBF, VNSTDC_CTYPE_PUNCT },
        { 0xF7, VNSTDC_CTYPE_PUNCT },
        { 0xD7, 0 },
        { '7', VNSTDC_CTYPE_DIGIT | VNSTDC_CTYPE_XDIGIT },
        { 'f', VNSTDC_CTYPE_LOWER | VNSTDC_CTYPE_XDIGIT },
        { 'g', VNSTDC_CTYPE_LOWER },
        { 'F', VNSTDC_CTYPE_UPPER | VNSTDC_CTYPE_XDIGIT },
        { 'Z', VNSTDC_CTYPE_UPPER },
        { 0xC0, VNSTDC_CTYPE_UPPER },
        { 0xDF, VNSTDC_CTYPE_UPPER },
        { 0xE0, VNSTDC_CTYPE_LOWER },
        { 0xFF, VNSTDC_CTYPE_LOWER },
    };
    // The cast to int makes the message show a number; an unsigned char would print as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(VNSTDC_WCTYPE_MAP[c.c], c.classes) << "character 0x" << std::hex << int(c.c);
}

TEST(VNStdCCharacterTables, UpperCaseMapsLowerLettersToUpperOnesAndLeavesTheRest)
{
    EXPECT_EQ(VNSTDC_WUPPER_MAP['a'], 'A');
    EXPECT_EQ(VNSTDC_WUPPER_MAP[0xE9], 0xC9);
    EXPECT_EQ(VNSTDC_WUPPER_MAP[0xFF], 0xFF); // no Latin-1 upper case
    EXPECT_EQ(VNSTDC_WUPPER_MAP[0xF7], 0xF7);
    // An int counter is needed, since a uint8_t would wrap after 255 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        const uint8_t upper = VNSTDC_WUPPER_MAP[c];
        if (upper != c) {
            EXPECT_TRUE(VNSTDC_WCTYPE_MAP[c] & VNSTDC_CTYPE_LOWER) << c;
            EXPECT_TRUE(VNSTDC_WCTYPE_MAP[upper] & VNSTDC_CTYPE_UPPER) << c;
        } else {
            // The ASCII limit is needed because 0xFF is classed as lower case yet maps to itself.
            EXPECT_FALSE((VNSTDC_WCTYPE_MAP[c] & VNSTDC_CTYPE_LOWER) && c < 0x80) << c;
        }
    }
}

} // namespace
