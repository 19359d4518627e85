// Links of the panel page: the query's game, flag, category and sidebar, and
// the telemetry each tap is counted as.
#include "zorb/store/panelui/PVQLinks.h"

#include <gtest/gtest.h>

namespace {

// Drives the link functions with tables of addresses and compares the results with literal event
// and key numbers, so a changed constant in the header fails here. The first test runs
// ParseLinkQuery and TappedLinkTelemetry as one chain, the second checks which fragments give
// telemetry, and the third checks which schemes are accepted. The address is streamed into most
// table checks, so a failure names its row.
TEST(PVQViewLinks, TappedLinksAreCountedByKind)
{
    struct Case {
        std::string address;
        int event;
        std::string value1;
        int keyType2;
        std::string value2;
    };
    // The rows pin the order of choice: featured beats sidebar, and a sidebar of 0 or below falls
    // back to 30002. The twenty-digit number must come out as the largest int; if it wrapped to a
    // negative value, the tap would be counted as 30002 instead.
    const Case cases[] = {
        {"http://g.test/game?p=1001&ft=1&cat=hot", 30017, "1001", 13, "hot"},
        {"http://g.test/game?p=1001&ft=true", 30017, "1001", 13, ""},
        {"http://g.test/game?p=1001&ft=1&sb=2", 30017, "1001", 13, ""},
        {"http://g.test/game?p=1002&sb=3", 30018, "1002", 15, "3"},
        {"http://g.test/game?p=1002&sb=0&cat=new", 30002, "1002", 13, "new"},
        {"http://g.test/game?p=1003&ft=0&sb=-4", 30002, "1003", 13, ""},
        {"http://g.test/game?p=1004&ft=no", 30002, "1004", 13, ""},
        {"http://g.test/game", 30002, "", 13, ""},
        // A part of other than two pieces is skipped.
        {"http://g.test/game?p=1=2&cat&&p=1005", 30002, "1005", 13, ""},
        // The fragment is no part of the query.
        {"http://g.test/game#p=9?p=1", 30002, "", 13, ""},
        {"http://g.test/game?p=7#ft=1", 30002, "7", 13, ""},
        {"http://g.test/game?sb=99999999999999999999&p=8", 30018, "8", 15, "2147483647"},
    };
    for (const Case& c : cases) {
        const zorb::PVQLinkTelemetry telemetry = zorb::TappedLinkTelemetry(zorb::ParseLinkQuery(c.address));
        EXPECT_EQ(telemetry.event, c.event) << c.address;
        EXPECT_EQ(telemetry.keyType1, 12) << c.address;
        EXPECT_EQ(telemetry.value1, c.value1) << c.address;
        EXPECT_EQ(telemetry.keyType2, c.keyType2) << c.address;
        EXPECT_EQ(telemetry.value2, c.value2) << c.address;
    }
}

TEST(PVQViewLinks, OnlyAPositiveFragmentIsCounted)
{
    struct Case {
        std::string address;
        bool counted;
    };
    // "12abc" counts because its leading digits give 12, while "top" and an empty fragment give no
    // positive number.
    const Case cases[] = {
        {"http://g.test/page#5", true},   {"http://g.test/page#12abc", true}, {"http://g.test/page#0", false},
        {"http://g.test/page#-3", false}, {"http://g.test/page#top", false},  {"http://g.test/page", false},
        {"http://g.test/page#", false},
    };
    for (const Case& c : cases) {
        const auto telemetry = zorb::FragmentTelemetry(c.address, "hot");
        EXPECT_EQ(telemetry.has_value(), c.counted) << c.address;
        if (telemetry) {
            EXPECT_EQ(telemetry->event, 30004);
            // The value must be the fragment's own text, not the number read from it: "12abc", not
            // "12".
            EXPECT_EQ(telemetry->value1, c.address.substr(c.address.find('#') + 1));
            EXPECT_EQ(telemetry->keyType2, 13);
            EXPECT_EQ(telemetry->value2, "hot");
        }
    }
}

TEST(PVQViewLinks, OnlyWebLinksLeaveTheGame)
{
    EXPECT_TRUE(zorb::IsPanelWebLink("http://g.test/"));
    EXPECT_TRUE(zorb::IsPanelWebLink("HTTPS://g.test/"));
    for (const char* refused : {"file:///etc/passwd", "javascript://alert(1)", "vn1001://store", "g.test/http://",
                                "", "back()"})
        EXPECT_FALSE(zorb::IsPanelWebLink(refused)) << refused;
}

} // namespace
