// The disabled-platform message from the server, the cache or the shipped
// page; the logo messages from a current cache or the server, with the
// caller's values in their tokens and the cached message left as it was.
#include "zorb/core/PlatformMessageChains.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"

#include "SocialChainTesting.h"
#include "ZorbChainHarness.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform_message_test {

using zorb::Value;
using WireAnswer = zt::ScriptedZorbWire::Answer;

// A published tree with the English page only, mounted while it lives.
class ShippedPages {
public:
    // The tree's root is mounted at "/published", so
    // "/published/zorb/velora_disabled_message_en.html" resolves to the file written here. There
    // is no page for another language, which is how the "de" rows reach the case without a
    // fallback.
    ShippedPages()
    {
        const std::string root = zt::MakeTempDir("zorb-pages");
        const std::string folder = root + "/zorb";
        qf::PosixFileSystem().CreateDirectory(qf::CString(folder.c_str()));
        std::ofstream(folder + "/velora_disabled_message_en.html") << "<p>shipped</p>";
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Clear();
        vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(root.c_str()), "/published");
    }
    ~ShippedPages() { qf::VFS::GetVFS()->Clear(); }
};

Value ServerMessages(const char* text)
{
    Value message = Value::MakeDictionary();
    message.SetNumber("messageId", 5);
    message.SetText("message", text);
    message.SetNumber("type", 13);
    Value list = Value::MakeArray();
    list.Append(std::move(message));
    Value answer = Value::MakeDictionary();
    answer.Set("registrationMessagesData", std::move(list));
    answer.SetText("resultCode", "0");
    return answer;
}

// Takes the first message of the list. "(none)" stands for a missing or empty list, so a row can
// tell an absent message from one with an empty text.
std::string MessageOf(const Value& result)
{
    const Value* list = result.Find("registrationMessagesData");
    return list && list->At(0) ? list->At(0)->TextOf("message") : std::string("(none)");
}

TEST(CRMessages, TheDisabledMessageFallsBackToTheCachedThenTheShippedPage)
{
    // Each row holds the state before the chain, the wire's answer and what must come out. A 299
    // from the server still ends as event 298 when a cached message or a shipped page is found,
    // and stays 299 when there is neither. An empty cachedAfter means nothing is cached, so a
    // shipped page that was shown must not have entered the cache.
    const struct {
        const char* name;
        std::optional<std::string> cached;
        const char* language;
        WireAnswer answer;
        int event;
        std::string message;
        std::string cachedAfter;
    } rows[] = {
        {"the server's message is cached", "old", "en", {298, ServerMessages("new")}, 298, "new", "new"},
        {"refused: the cached message before the page", "old", "en", {299, Value()}, 298, "old", "old"},
        {"refused: the shipped page", std::nullopt, "en", {299, Value()}, 298, "<p>shipped</p>", ""},
        {"refused, neither: the formatted error", std::nullopt, "de", {299, zt::TextsValue({{"error", "4"}})}, 299,
         "(none)", ""},
        {"server error, neither", std::nullopt, "de", {37, Value()}, 37, "(none)", ""},
        // "Unavailable" ends it too (the stand-in wire's only answer).
        {"unavailable: the shipped page", std::nullopt, "en", {57, Value()}, 298, "<p>shipped</p>", ""},
        // The language becomes part of a path.
        {"a language that is no language code", std::nullopt, "../zorb/velora_disabled_message_en",
         {299, zt::TextsValue({{"error", "4"}})}, 299, "(none)", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness per row keeps one row's cached message from deciding the next. The
        // language lives outside the harness and is set again for each row.
        zt::ZorbChainHarness chains;
        ShippedPages pages;
        zorb::mtxUserInfo().m_LangCode = row.language;
        if (row.cached) {
            zorb::RegistrationMessage message;
            message.m_message = *row.cached;
            chains.social.disabledMessage = message;
        }
        chains.core.wire.answers[zorb::MTX_STATE_GET_VELORA_DISABLED_MESSAGE] = row.answer;
        int requestId = -1;
        // Comparing with a one-element list also checks that the chain reports just once.
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetVeloraDisabledMessage(); }, &requestId),
                  (std::vector<int>{row.event}));
        const Value result = zt::DataUnder(chains, requestId);
        EXPECT_EQ(MessageOf(result), row.message);
        if (row.event == 299) {
            EXPECT_FALSE(result.TextOf("errorCode").empty());
        }
        EXPECT_EQ(chains.social.disabledMessage ? chains.social.disabledMessage->m_message : "", row.cachedAfter);
    }
}

Value LogoMessage(int id, const char* type, const char* body)
{
    Value message = Value::MakeDictionary();
    message.SetNumber("messageId", id);
    message.SetText("messageType", type);
    message.SetText("body", body);
    return message;
}

Value ByType(const Value& message)
{
    Value messages = Value::MakeDictionary();
    messages.Set(message.TextOf("messageType"), message);
    return messages;
}

// The keys include their braces, so with "Ann" the body "Hi {name} of {town}" becomes "Hi Ann of
// Zebville".
Value Names(const char* name)
{
    return zt::TextsValue({{"{name}", name}, {"{town}", "Zebville"}});
}

// The pointer leads into the harness's recorded events, so it holds only while the harness lives
// and its event list does not change. Null means no event for the id, or a first event without
// messages.
const Value* MessageIn(const zt::ZorbChainHarness& chains, int requestId)
{
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId)
            return event.data.Find("logoMessagesData");
    return nullptr;
}

// Three requests share one cached message and differ in their replacements. If tokens were
// replaced in the cached message itself, the first request would turn {name} into Ann for good and
// the second could not produce Bo.
TEST(CRMessages, LogoMessagesFromACurrentCacheFillEveryTokenOnACopy)
{
    zt::ZorbChainHarness chains;
    chains.social.updateGameLogoMessages(ByType(LogoMessage(7, "welcome", "Hi {name}, {name} of {town}!")), "en");
    const int first = zorb::GetLogoMessages("welcome", Names("Ann"));
    const int second = zorb::GetLogoMessages("welcome", Names("Bo"));
    // An empty token would match everywhere: it replaces nothing.
    const int third = zorb::GetLogoMessages("welcome", zt::TextsValue({{"", "x"}}));
    // Not inside the call: one completion pass later, without a request.
    EXPECT_TRUE(chains.core.sink.events.empty());
    ASSERT_TRUE(chains.RunUntilChainsEnd());
    EXPECT_TRUE(chains.core.wire.sent.empty());
    EXPECT_EQ(zt::EventsUnder(chains, first), (std::vector<int>{172}));
    ASSERT_NE(MessageIn(chains, first), nullptr);
    ASSERT_NE(MessageIn(chains, second), nullptr);
    EXPECT_EQ(MessageIn(chains, first)->TextOf("body"), "Hi Ann, Ann of Zebville!");
    EXPECT_EQ(MessageIn(chains, second)->TextOf("body"), "Hi Bo, Bo of Zebville!");
    ASSERT_NE(MessageIn(chains, third), nullptr);
    EXPECT_EQ(MessageIn(chains, third)->TextOf("body"), "Hi {name}, {name} of {town}!");
    EXPECT_EQ(chains.social.mGameLogoMessages().Find("welcome")->TextOf("body"), "Hi {name}, {name} of {town}!");
}

// Covers the paths that go to the server. When the server gives no messages the event is 173, and
// the result carries the stale cached message if there is one, otherwise an empty message with id
// -1.
TEST(CRMessages, LogoMessagesAskTheServerWhenTheCacheIsNotCurrent)
{
    // lastShownId decides the global rows: id 4 after 3 is new and is delivered, while id 4 after
    // 4 comes back as -1. cachedBefore puts an outdated message with id 7 into the cache.
    const struct {
        const char* name;
        const char* type;
        int lastShownId;
        bool cachedBefore;
        WireAnswer answer;
        int event;
        int messageId;
        std::string body;
    } rows[] = {
        {"the game's messages answered and cached", "welcome", 0, false,
         {172, [] {
              Value answer = Value::MakeDictionary();
              answer.Set("logoMessagesData", ByType(LogoMessage(8, "welcome", "Hello {name}")));
              return answer;
          }()},
         172, 8, "Hello Ann"},
        {"a new global message", "velora_logo_dynamic", 3, false,
         {172, [] {
              Value answer = Value::MakeDictionary();
              // The global message comes as an array here and as a dictionary by type in the next
              // row, so the chain has to accept both shapes.
              Value list = Value::MakeArray();
              list.Append(LogoMessage(4, "velora_logo_dynamic", "News for {name}"));
              answer.Set("logoMessagesData", std::move(list));
              return answer;
          }()},
         172, 4, "News for Ann"},
        // Nothing new to show: id -1 and the body as it was.
        {"a global message not newer than the last shown", "VELORA_LOGO_DYNAMIC", 4, false,
         {172, [] {
              // The type is in capitals in both the request and the answer, so this row also needs
              // the check for the global type to ignore case.
              Value answer = Value::MakeDictionary();
              Value messages = Value::MakeDictionary();
              messages.Set("VELORA_LOGO_DYNAMIC", LogoMessage(4, "VELORA_LOGO_DYNAMIC", "News for {name}"));
              answer.Set("logoMessagesData", std::move(messages));
              return answer;
          }()},
         172, -1, "News for {name}"},
        {"refused: the stale cached message", "welcome", 0, true, {173, Value()}, 173, 7, "Old Ann"},
        {"refused, nothing cached: the empty message", "welcome", 0, false, {173, Value()}, 173, -1, ""},
        {"server error", "welcome", 0, false, {37, Value()}, 173, -1, ""},
        {"unavailable", "welcome", 0, true, {57, Value()}, 173, 7, "Old Ann"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zorb::mtxUserInfo().m_LangCode = "fr";
        chains.social.lastGlobalLogoMessageId = row.lastShownId;
        if (row.cachedBefore) {
            // Stored for "en" while the request runs in "fr", then aged one past the lifetime: the
            // chain must ask the server, yet may fall back on this message, which gives "Old Ann".
            chains.social.updateGameLogoMessages(ByType(LogoMessage(7, "welcome", "Old {name}")), "en");
            chains.core.Advance(zt::FakeZorbSocial::kGameLogoMessagesLifetime + 1);
        }
        chains.core.wire.answers[zorb::MTX_STATE_GETLOGOMESSAGES] = row.answer;
        int requestId = -1;
        const std::string type = row.type;
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::GetLogoMessages(type, Names("Ann")); }, &requestId),
                  (std::vector<int>{row.event}));
        // State 20 appears once, so even a chain that ends on the cached message has asked the
        // server first and has not repeated the request.
        EXPECT_EQ(chains.core.wire.SentStates(), (std::vector<int>{20}));
        const Value* message = MessageIn(chains, requestId);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->Find("messageId")->AsInt(), row.messageId);
        EXPECT_EQ(message->TextOf("body"), row.body);
        // The requested type must be there even in the empty message, where no received message
        // could supply it.
        EXPECT_EQ(message->TextOf("messageType"), row.type);
        // The last language recorded must be that of the request, not the "en" of an earlier
        // entry.
        if (row.event == 172) {
            EXPECT_EQ(chains.social.logoMessageLanguages.back(), "fr");
        }
    }
}

} // namespace platform_message_test
