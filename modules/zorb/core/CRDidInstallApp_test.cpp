// The install check over the scripted wire: the owned-games answer of the
// current user read for the asked sell id, and each failure's outcome.
#include "zorb/core/IdLookupChains.h"

#include "zorb/core/CoreStates.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace did_install_app_test {

using zorb::Value;

// Each row of one table is a whole run of the install check: a fresh harness, one scripted answer
// for the owned-games request, and a chain started under the caller's id and run to its end. The
// test then compares what was sent, which event came back under that id and the text of its data.
constexpr int kOwnedGames = 43;
constexpr int kCaller = 900;
constexpr int kDone = 1500;
constexpr int kError = 1501;

// Builds the answer as nested dictionaries, user id to list of sell ids: Owned("777", {2005})
// gives {"uids": {"777": [2005]}}. The ids stay Values, so a row can hold them as numbers or as
// text.
Value Owned(const char* userId, std::vector<Value> sellIds)
{
    Value games = Value::MakeArray();
    for (Value& sellId : sellIds)
        games.Append(std::move(sellId));
    Value uids = Value::MakeDictionary();
    uids.Set(userId, std::move(games));
    Value answer = Value::MakeDictionary();
    answer.Set("uids", std::move(uids));
    return answer;
}

TEST(CRDidInstallApp, TheOwnedGamesOfTheCurrentUserTellWhetherTheGameIsInstalled)
{
    Value failed = Value::MakeDictionary();
    failed.SetText("resultCode", "-20001");
    const struct {
        const char* name;
        zt::ScriptedZorbWire::Answer answer;
        int event;
        const char* result;
    } rows[] = {
        {"owned, as a number", {180, Owned("777", {Value::MakeNumber(2002), Value::MakeNumber(2005)})}, kDone, "1"},
        {"owned, as text", {180, Owned("777", {Value::MakeText("2005")})}, kDone, "1"},
        {"not owned", {180, Owned("777", {Value::MakeNumber(2002)})}, kDone, "0"},
        {"owned by another user only", {180, Owned("778", {Value::MakeNumber(2005)})}, kDone, "0"},
        {"an answer without its dictionary", {180, Value::MakeDictionary()}, kError, "-21003"},
        {"the service's own error", {181, failed}, kError, "-20001"},
        {"a server error", {zorb::Event_ServerError, Value()}, zorb::Event_ServerError, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // This must be the key most rows put under "uids". The row keyed "778" expects "0"
        // although its list holds 2005.
        zorb::mtxUserInfo().m_VNUID = "777";
        chains.core.wire.answers[kOwnedGames] = row.answer;
        auto chain = std::make_unique<zorb::CRDidInstallApp>();
        chain->initWithSellId("2005");
        chains.Start(std::move(chain), kCaller, kDone, kError);
        ASSERT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(chains.core.wire.SentStates(), std::vector<int>{kOwnedGames});
        // Comparing the whole list also fails the row if the caller gets a second event or none.
        EXPECT_EQ(zt::EventsUnder(chains, kCaller), std::vector<int>{row.event});
        EXPECT_EQ(zt::DataUnder(chains, kCaller).AsText(), row.result);
    }
}

} // namespace did_install_app_test
