// Users sort by display name as a reader would, whatever its case.
#include "zorb/core/SocialUser.h"

#include <gtest/gtest.h>

namespace {

TEST(SocialUser, DisplayNamesCompareWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"anna", "ANNA", 0}, {"Anna", "bob", -1}, {"bob", "Anna", 1},
        {"Ann", "anna", -1}, {"", "a", -1},       {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        zorb::SocialUser a;
        a.displayname = c.a;
        zorb::SocialUser b;
        b.displayname = c.b;
        const int result = a.compareDisplayname(b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

} // namespace
