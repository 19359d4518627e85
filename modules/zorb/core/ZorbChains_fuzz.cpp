// Any bytes as the answers the social chains read: a JSON list of answer
// objects ({"event": number, "data": anything}) fed, in turn, to every
// module and core request of each chain kind, on the real manager and
// controller. Every chain must end (with one outcome, never a crash) within
// 100 passes; a request the list has no answer left for fails at server
// level, as a lost connection does.
#include "zorb/core/AccountSocialChains.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/UserInfoChains.h"
#include "zorb/core/ValueJson.h"

#include "FuzzFolder.h"
#include "ZorbChainHarness.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace zorb_chains_fuzz {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;

// The highest event a chain may wait for.
constexpr int kLastEvent = 309;
constexpr int kPasses = 100;

// The answers left, shared by the module and the core.
struct AnswerStream {
    std::deque<Answer> answers;
    Answer Next()
    {
        if (answers.empty())
            return {zorb::Event_ServerError, Value()};
        Answer next = std::move(answers.front());
        answers.pop_front();
        return next;
    }
};

// An answer's event as the request's own: the fuzzed one when a chain
// waits for it, else one of those a chain waits for, chosen by it. The
// services answer a request with one of its own events, never another's.
int EventFor(int requestId, int event)
{
    zorb::ChainedRequestManager& manager = zorb::ChainedRequestManager::getInstance();
    if (manager.isChainedRequestWaitingforResponseFromRequestId(requestId, event))
        return event;
    std::vector<int> awaited;
    for (int candidate = 0; candidate <= kLastEvent; ++candidate)
        if (manager.isChainedRequestWaitingforResponseFromRequestId(requestId, candidate))
            awaited.push_back(candidate);
    if (awaited.empty())
        return event;
    return awaited[static_cast<unsigned>(event) % awaited.size()];
}

// Delivers a module answer on the next completion walk, its event chosen then.
class FuzzAnswerDelivery : public zorb::ChainedRequest {
public:
    FuzzAnswerDelivery(int requestId, Answer answer) : m_Answer(std::move(answer))
    {
        initOriginalRequestId(requestId, m_Answer.event, m_Answer.event);
        removeRequestIdOnFinish(false);
    }
    bool isComplete() const override { return true; }
    void sendCompleteEvent() override
    {
        zorb::MTX_Events_Send_By_CRManager(EventFor(m_OriginalRequestId, m_Answer.event), m_OriginalRequestId,
                                           m_Answer.data, false);
    }

private:
    Answer m_Answer;
};

// The core's requests answered from the stream, their events chosen when
// the controller hands the answer on.
class FuzzWire : public zt::ScriptedZorbWire {
public:
    explicit FuzzWire(AnswerStream& stream) : m_Stream(stream) {}
    bool SendQueuedRequest(Value& record) override
    {
        ScriptedZorbWire::SendQueuedRequest(record);
        zt::FakeZorbSocial::Answer answer = m_Stream.Next();
        Value response = Value::MakeDictionary();
        response.SetText("requestId", record.TextOf("requestId"));
        response.SetNumber("event", answer.event);
        response.Set("data", std::move(answer.data));
        zorb::CoreController::Get().responseQ.push_back(std::move(response));
        return true;
    }
    bool SendQueuedResponse(Value& response) override
    {
        zorb::CoreController::Get().unpausePendingRequests();
        const int requestId = zorb::IntOf(response.Find("requestId"));
        const Value* data = response.Find("data");
        zorb::MTX_Events_Send_By_CRManager(EventFor(requestId, zorb::IntOf(response.Find("event"))), requestId,
                                           data ? *data : Value(), false);
        return true;
    }

private:
    AnswerStream& m_Stream;
};

// Each chain kind, started with fixed inputs.
const std::vector<std::function<void()>>& ChainStarts()
{
    static const std::vector<std::function<void()>> starts = [] {
        const Value none;
        zorb::SocialUserInfoRequest everything;
        everything.avatar = true;
        everything.ruckusUserId = true;
        everything.is_app_user = true;
        everything.personaId = true;
        return std::vector<std::function<void()>>{
            [] { zorb::GetUserFeeds("", "", true, -1, 20, std::nullopt); },
            [] { zorb::GetChallenges("11,12", false, 0, 5, 1700000000.0); },
            [none] { zorb::PostStory("11", "velora_info", "t", none, "l", "m", "i"); },
            [] { zorb::DeleteStory("9"); },
            [none] { zorb::InviteFriend("5", 1, "t", none, none); },
            [none] {
                zorb::SetAcceptFriendNewsFeedPostEnabled(true);
                zorb::AcceptInvite("5", "t", none, none);
            },
            [] { zorb::DeleteFriend("5"); },
            [] { zorb::GetPendingSentInvites(); },
            [] { zorb::GetPendingReceivedInvites(); },
            [] { zorb::GetUserProfile("5"); },
            [] { zorb::CheckProfileVisibility("5"); },
            [] { zorb::GetProfilePrivacy(); },
            [] { zorb::ReportUser("5", 2, "rude"); },
            [everything] { zorb::GetFriendListWithInfo(everything, true); },
            [] { zorb::GetFriendListWithVeloraInfo(); },
            [] { zorb::GetUserInfo({"5", "6"}, {"11"}); },
            [] { zorb::IsAppUser({"11", "12"}); },
            [] { zorb::GetRuckusIds({"11", "12"}); },
            [] { zorb::GetGameInfo({5, 6}); },
            [] { zorb::SetOwnedGame(); },
            [] { zorb::GetAvatarsByUserIds({"5", "6"}); },
            [] { zorb::GetDefaultAvatarGallery(); },
            [] { zorb::SetUserAvatar(3); },
            [] { zorb::AuthenticateSocialPrivate("11", "fb", "token"); },
            [] {
                auto chain = std::make_unique<zorb::CRGetFriendAchievements>();
                chain->initWithConfluoId("11");
                chain->initOriginalRequestId(zorb::CoreController::Get().getNextRequestId(), 85, 86);
                zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
            },
            [] {
                auto chain = std::make_unique<zorb::CRPostUserListStatsGetUserInfo>();
                chain->initWithNodusIds({}, {"11", "12"});
                chain->initOriginalRequestId(zorb::CoreController::Get().getNextRequestId(), -1, 82);
                chain->removeRequestIdOnFinish(false);
                zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
            },
            [] {
                auto chain = std::make_unique<zorb::CRSocialInfoGetFriendInfo>();
                chain->initWithNodusIds({}, {});
                chain->initOriginalRequestId(zorb::CoreController::Get().getNextRequestId(), 104, 103);
                zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
            },
        };
    }();
    return starts;
}

void RunChainKind(const std::function<void()>& start, const std::deque<Answer>& answers, const std::string& root)
{
    AnswerStream stream{answers};
    FuzzWire wire(stream);
    zt::ZorbChainHarness chains(root);
    zorb::SetZorbWire(&wire);
    chains.social.loggedIn = true;
    zorb::SocialUser own;
    own.nodusId = "100";
    own.vnmobileUserId = "1000";
    chains.social.currentUser = own;
    chains.social.authToken = "token";
    if (zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo())
        socialInfo->isRuckusAuthenticated = true;
    chains.social.nextAnswer = [&stream] { return std::optional<Answer>(stream.Next()); };
    chains.social.deliver = [](int requestId, const Answer& answer) {
        zorb::ChainedRequestManager::getInstance().addChainedRequest(
            std::make_unique<FuzzAnswerDelivery>(requestId, answer));
    };
    start();
    if (!chains.RunUntilChainsEnd(kPasses))
        __builtin_trap();
}

} // namespace zorb_chains_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zorb_chains_fuzz;
    zorb::Value input;
    if (!zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), input) || !input.IsArray())
        return 0;
    std::deque<Answer> answers;
    for (const zorb::Value& entry : input.Elements()) {
        if (answers.size() == 64)
            break;
        const zorb::Value* event = entry.Find("event");
        const zorb::Value* answerData = entry.Find("data");
        answers.push_back({event ? event->AsInt(0) : 0, answerData ? *answerData : zorb::Value()});
    }
    static zt::FuzzFolder folder("zorb-chains");
    for (const auto& start : ChainStarts())
        RunChainKind(start, answers, folder.GetRoot());
    return 0;
}
