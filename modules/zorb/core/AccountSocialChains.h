// The account and social chains the flat request functions start, each with
// the initialiser that hands it the call's inputs. The account and social
// chains' own work fills these in; until then each answers its error event
// on the manager's next completion walk and keeps none of its inputs.
#pragma once

#include "zorb/core/AutoLoginChain.h"
#include "zorb/core/AvatarChains.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/FriendListChains.h"
#include "zorb/core/IdLookupChains.h"
#include "zorb/core/IdentityLoginChains.h"
#include "zorb/core/PlatformMessageChains.h"
#include "zorb/core/RegistrationChains.h"
#include "zorb/core/SocialUserInfoRequest.h"
#include "zorb/core/UserInfoChains.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

// A chain not built yet: complete from the start, its outcome the error event
// with an empty standard error object.
class CRNotYetAvailable : public ChainedRequest {
public:
    bool isComplete() const override { return true; }
    void sendCompleteEvent() override;
};

class CRGetProfilePrivacy : public CRNotYetAvailable {};
class CRCheckProfileVisibility : public CRNotYetAvailable {
public:
    void initWithNodusId(const std::string&) {}
};
class CRGetUserProfile : public CRNotYetAvailable {
public:
    void initWithNodusId(const std::string&) {}
};
class CRReportUser : public CRNotYetAvailable {
public:
    void initWithNodusId(const std::string&, int /*customerServiceIssue*/, const std::string& /*message*/) {}
};
class CRAcceptInvite : public CRNotYetAvailable {
public:
    void initWithFriendNodusId(const std::string&, const std::string& /*pushNotificationTemplateLabel*/,
                               const Value& /*pushNotificationOverrideValues*/,
                               const Value& /*pushNotificationCustomParams*/) {}
};
class CRGetReceivedInvites : public CRNotYetAvailable {};
class CRGetSentInvites : public CRNotYetAvailable {};
class CRInviteFriend : public CRNotYetAvailable {
public:
    void initWithFriendNodusId(const std::string&, int /*friendSource*/, const std::string& /*templateLabel*/,
                               const Value& /*overrideValues*/, const Value& /*customParams*/) {}
};
class CRSendChallenge : public CRNotYetAvailable {
public:
    void initWithTargetConfluoId(const std::string&, const std::string& /*metadata*/,
                                 const std::string& /*templateLabel*/, const Value& /*overrideValues*/,
                                 const Value& /*customParams*/) {}
};
class CRGetUserFeeds : public CRNotYetAvailable {
public:
    void initWithConfluoIdsString(const std::string&, const std::string& /*categories*/, bool /*includeGlobal*/,
                                  int /*pageNum*/, int /*pageSize*/, std::optional<double> /*lastUpdateTime*/) {}
};
class CRDeleteStory : public CRNotYetAvailable {
public:
    void initWithNewsFeedId(const std::string&) {}
};
class CRPostStory : public CRNotYetAvailable {
public:
    void initWithOwnerId(const std::string&, const std::string& /*category*/, const std::string& /*templateLabel*/,
                         const Value& /*overrideValues*/, const std::string& /*actionLink*/,
                         const std::string& /*metadata*/, const std::string& /*imageURL*/) {}
};
class CRDeleteFriend : public CRNotYetAvailable {
public:
    void initWithFriendNodusId(const std::string&) {}
};

} // namespace zorb
