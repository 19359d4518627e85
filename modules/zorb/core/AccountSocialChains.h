// The account and social chains the flat request functions start, each with
// the initialiser that hands it the call's inputs. The account and social
// chains' own work fills these in; until then each answers its error event
// on the manager's next completion walk and keeps none of its inputs.
#pragma once

#include "zorb/core/AutoLoginChain.h"
#include "zorb/core/AvatarChains.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/CRSendChallenge.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/FriendListChains.h"
#include "zorb/core/IdentityLoginChains.h"
#include "zorb/core/IdLookupChains.h"
#include "zorb/core/InvitationChains.h"
#include "zorb/core/NewsFeedChains.h"
#include "zorb/core/PlatformMessageChains.h"
#include "zorb/core/ProfileChains.h"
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

} // namespace zorb
