// The XML answer of the IP location request, read by the handler of its
// state as every other answer is.
#include "zorb/wire/IpLocationAnswer.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/wire/ResponseHandling.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

// Sends each body through the general answer callback instead of calling the reader directly, so
// the routing of the state, the parsing, the choice of event and the stored country are checked
// together.
TEST(IpLocationAnswer, EachBodyEndsInItsEventAndOnlyAKnownCountryIsKept)
{
    const struct {
        const char* what;
        const char* body;
        int event;
        const char* data;
        const char* country;  // the user info's afterwards
    } rows[] = {
        {"a country", "<response><IPLocation><country>FR</country></IPLocation></response>", 290, "FR", "FR"},
        {"blanks around it", "<r><IPLocation>\n  <country>\n DE \n</country>\n</IPLocation></r>", 290, "DE", "DE"},
        {"the last location wins",
         "<r><IPLocation><country>IT</country></IPLocation><IPLocation><country>ES</country></IPLocation></r>", 290,
         "ES", "ES"},
        {"nested deeper", "<a><b><c><IPLocation><city>x</city><country>PT</country></IPLocation></c></b></a>", 290, "PT",
         "PT"},
        {"unknown", "<r><IPLocation><country>UNKNOWN</country></IPLocation></r>", 291, "-1011", "old"},
        {"one letter", "<r><IPLocation><country>P</country></IPLocation></r>", 291, "-1011", "old"},
        {"no country child", "<r><IPLocation><city>Lyon</city></IPLocation></r>", 291, "-1011", "old"},
        {"no location", "<r/>", 291, "-1011", "old"},
        {"not XML", "{\"resultCode\":0}", 291, "-1011", "old"},
        {"empty", "", 291, "-1011", "old"},
        {"cut short", "<r><IPLocation><country>FR</cou", 291, "-1011", "old"},
        {"a call's own error", "<r><error code=\"-10006\"/></r>", 291, "-10006", "old"},
        {"a generic error", "<r><error code=\"-5\"/><IPLocation><country>FR</country></IPLocation></r>", 37, "-5",
         "old"},
        {"the last error's code", "<r><error code=\"-5\"/><x><error code=\"-10002\"/></x></r>", 291, "-10002", "old"},
        {"an error without a code", "<r><error/></r>", 291, "", "old"},
        {"an entity is not expanded", "<!DOCTYPE r [<!ENTITY c \"FR\">]><r><IPLocation><country>&c;</country>"
                                       "</IPLocation></r>", 291, "-1011", "old"},
    };
    // The error rows cover both sides of the generic range: "-5" is sent as event 37, "-10006" and
    // "-10002" as 291. Where two error nodes disagree, the last one decides.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new harness for each row keeps the events of one body from being counted with those of
        // the next.
        zt::ZorbCoreHarness core;
        // A value no body contains, so a row that expects "old" proves the failure left the
        // country alone.
        zorb::mtxUserInfo().m_Country = "old";
        // The 31 is the request id that must come back in the event.
        zorb::NetworkHandler_CallBack(zorb::MTX_STATE_GET_IPLOCATION, row.body, std::string(row.body).size(), 31, 0,
                                      0, "");
        // Stops the test when the count is wrong, because the checks below read the first event
        // and would otherwise index an empty list.
        ASSERT_EQ(core.sink.events.size(), 1u);
        EXPECT_EQ(core.sink.events[0].event, row.event);
        EXPECT_EQ(core.sink.events[0].requestId, 31);
        EXPECT_EQ(core.sink.events[0].data.AsText(), row.data);
        EXPECT_EQ(zorb::mtxUserInfo().m_Country, row.country);
    }
}

} // namespace
