// Parameters of dialog answers and opened links.
#include "facebook/URLParameters.h"

#include <gtest/gtest.h>

namespace {

using qf::facebook::ParseURLParameters;
using qf::facebook::URLParameterMap;

// Compares whole parsed maps for a table of URLs, so a missing, extra or wrongly unescaped entry
// fails its row, and the URL is printed to name it. The rows cover the choice between fragment and
// query, parts with too few or too many '=' signs, repeated names, malformed escapes, multi-byte
// text and an empty name with an empty value.
TEST(FacebookURLParameters, FragmentFirstThenQueryOnlyTwoPiecePartsUnescaped)
{
    const struct {
        const char* m_Url;
        std::optional<URLParameterMap> m_Expected;
    } cases[] = {
        { "fb1://authorize#fb_ref=a%20b&lone&fb_message=hi", URLParameterMap{ { "fb_ref", "a b" }, { "fb_message", "hi" } } },
        { "https://x/y?post_id=12&a=b=c", URLParameterMap{ { "post_id", "12" } } },
        { "https://x/y?a=1#b=2", URLParameterMap{ { "b", "2" } } },
        // An empty fragment does not fall back to the query.
        { "https://x/y?a=1#", std::nullopt },
        { "https://x/y", std::nullopt },
        { "https://x/y?", std::nullopt },
        { "https://x/y#lone", URLParameterMap{} },
        { "x#k=1&k=2", URLParameterMap{ { "k", "2" } } },
        { "x#%zz=%4", URLParameterMap{ { "%zz", "%4" } } },
        { "x#%E2%82%AC=%c3%a9&=", URLParameterMap{ { "\xE2\x82\xAC", "\xC3\xA9" }, { "", "" } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseURLParameters(c.m_Url), c.m_Expected) << c.m_Url;
}

} // namespace
