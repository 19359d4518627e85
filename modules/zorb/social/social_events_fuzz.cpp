// Any bytes as events of the social data layer's requests: each line is an
// event id and a JSON payload ("104 {...}"), delivered through the SDK's
// dispatch to a manager with a pending batch of every kind and the standing
// notifications. Nothing may crash or hang, and the manager stays usable.
#include "zorb/core/ValueJson.h"
#include "zorb/social/KOTAN_DataManager.h"

#include "DataManagerHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace social_events_fuzz {

void RecordEveryKind(zorb::KOTAN_DataManager& m)
{
    zorb::SocialUser own;
    own.nodusId = "1";
    own.vnmobileUserId = "10";
    zorb::KOTAN_SocialUserSearchResult result;
    result.mNodusId = "5";
    m.notifyAutoLoginDone();
    m.notifyAvatarsLoaded();
    m.notifyServerError();
    m.notifyCustomServerErrorMessage();
    m.fetchNewsUpdatesBatch();
    m.loadMoreNewsUpdates();
    m.fetchBanner(1);
    m.fetchNewsChallenges();
    m.fetchNewsInvitesBatch(false);
    m.fetchSentInvites();
    m.fetchMyFriendsBatch();
    m.fetchProfileBatch(own);
    for (int type : {0, 1, 2, 4, 6, 7, 8, 9, 12})
        m.saveProfileSettings(type, zorb::Value::MakeDictionary());
    m.addFriend(result);
    m.acceptFriend("3");
    m.rejectFriend("3");
    m.deleteFriend(own);
    m.deleteStory("s");
    m.sendGetItInvite("20");
    m.blockUser("3");
    m.reportUser("3", "m");
    m.inviteFacebookFriend(result);
    m.fbLogin();
    m.fbLogout();
    m.userLogout();
    m.fetchDocument("webterms");
    m.fetchTemplateMessage("t", std::nullopt);
    m.fetchLogoMessage(std::string("1"), zorb::Value());
    m.fetchRegistrationMessage();
    m.fetchVeloraDisabledMessage();
}

} // namespace social_events_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace social_events_fuzz;
    zt::DataManagerHarness h;
    h.sdk.currentUser = zorb::SocialUser();
    h.sdk.currentUser->nodusId = "1";
    h.sdk.currentUser->vnmobileUserId = "10";
    RecordEveryKind(h.manager());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    int pairs = 0;
    while (at < input.size() && pairs++ < 64) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string line(input.substr(at, end - at));
        at = end + 1;
        const int event = std::atoi(line.c_str());
        const size_t space = line.find(' ');
        zorb::Value payload;
        if (space != std::string::npos)
            zorb::ParseJson(std::string_view(line).substr(space + 1), payload);
        // Each event answers one of the requests sent so far, in turn.
        const int requestId = h.sdk.sent.empty() ? 1 : h.sdk.sent[pairs % h.sdk.sent.size()].requestId;
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, requestId);
        h.Answer(event, requestId, payload);
    }
    // Still usable: a cancel leaves only the standing calls.
    h.manager().cancelAllPendingNetworkRequests();
    if (h.manager().calls().size() != 4)
        std::abort();
    return 0;
}
