// The avatar chains: the default gallery, users' avatars and the user's own.
#include "zorb/core/AvatarChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <map>
#include <utility>

namespace zorb {

namespace {

// Three request chains run here as small state machines around the social cache. Initialising a
// chain either finishes it at once from cached data or leaves it ready to send. Sending stores the
// sub-request's id and moves to an awaiting state, the waiting test matches an incoming event
// against that id and state, and the handler turns the answer into results, a cache update and the
// next state. Once a final state is reached, the completion method picks the event from that state
// and sends it under the id the caller was given.
bool AvatarServerFailure(int event)
{
    return IsServerLevelFailure(event, false);
}

// Offered to a chain waiting for it first, then to the owner.
void CompleteAvatarChain(ChainedRequest& chain, int event, const Value& results)
{
    // The event carries the original request id, not that of a sub-request, so the caller can
    // match it. It goes out before the chain is finished because results usually refers to a
    // member of the chain itself.
    MTX_Events_Send_By_CRManager(event, chain.m_OriginalRequestId, results, false);
    chain.finishChainedRequest();
}

} // namespace

// The default gallery.

void CRGetDefaultAvatarGallery::initWithGalleryName(const std::string& galleryName)
{
    // Kept because the handler later compares every listed gallery with this name.
    m_DefaultGalleryName = galleryName;
    std::optional<IdentityAvatarGallery> cached = ZorbSocial().getDefaultAvatarGallery();
    // A cached gallery under another name does not count: the chain then starts at state 3 and
    // fetches the wanted one.
    if (cached && cached->galleryName == galleryName) {
        m_AvatarGallery = cached;
        m_CompletedResults = Value::MakeDictionary();
        m_CompletedResults.Set("gallery", GalleryValue(*cached));
        // State 7 is already complete and is not a sending state, so a cached gallery causes no
        // request at all.
        m_State = 7;
        return;
    }
    m_State = 3;
}

bool CRGetDefaultAvatarGallery::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // With nothing pending the stored id is -1, so a plain comparison would match an event that
    // carries -1. The second test rules that out.
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // Tested before the state, since a server-level failure can arrive in place of either step's
    // answer.
    if (AvatarServerFailure(event))
        return true;
    if (m_State == 4)
        return event == Event_GetFrontEndGalleriesDone || event == Event_GetFrontEndGalleriesError;
    if (m_State == 6)
        return event == Event_GetAvatarsByGalleryIdDone || event == Event_GetAvatarsByGalleryIdError;
    return false;
}

void CRGetDefaultAvatarGallery::sendNextRequest()
{
    if (m_State == 3) {
        std::string locale = GetLanguage();
        std::optional<std::string> country = ZorbSocial().getCountry();
        // Language "en" with country "FR" asks for "en_FR". An absent or empty country leaves
        // plain "en", without a trailing underscore.
        if (country && !country->empty())
            locale += "_" + *country;
        m_PendingRequestId = GetFrontEndGalleries(locale);
        m_State = 4;
        return;
    }
    if (m_State == 5) {
        // State 5 is set only by the handler, right after it fills m_AvatarGallery, so the
        // optional holds a value here.
        m_PendingRequestId = ZorbSocial().MTXKOTAN_GetAvatarsByGalleryId(m_AvatarGallery->galleryId);
        if (m_PendingRequestId < 0) {
            // A refused call fails as the gallery list's refusal does, rather
            // than leaving the chain waiting for an answer that never comes.
            m_PendingRequestId = -1;
            m_CompletedResults = RefusedCallError();
            m_State = 8;
            return;
        }
        // The chain starts to await the avatars only once the module has given a usable id.
        m_State = 6;
    }
}

void CRGetDefaultAvatarGallery::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    // Cleared before anything else, so a second event with the same id no longer passes the
    // waiting test. Sending the next request sets it again.
    m_PendingRequestId = -1;
    // The data of a server-level failure is dropped. State 9 makes the completion send
    // Event_ServerError in place of the caller's own error event.
    if (AvatarServerFailure(event)) {
        m_CompletedResults = Value();
        m_State = 9;
        return;
    }
    switch (event) {
    case Event_GetFrontEndGalleriesDone:
        // The first entry with both the wanted name and a usable id wins. A galleryList that is
        // not a list yields no entries and so ends in the -1007 error below.
        for (const Value* entry : CappedList(data, "galleryList")) {
            if (entry->TextOf("galleryName") != m_DefaultGalleryName)
                continue;
            std::optional<int> galleryId = IntIdOf(entry->Find("galleryId"));
            // A matching name with an unusable id is passed over, so a later entry of the same
            // name can still serve.
            if (!galleryId)
                continue;
            IdentityAvatarGallery gallery;
            gallery.galleryName = m_DefaultGalleryName;
            gallery.galleryId = *galleryId;
            m_AvatarGallery = gallery;
            m_State = 5;
            return;
        }
        // Reached when no entry fits. The chain fails here with error code -1007 and does not ask
        // for avatars.
        m_CompletedResults = CreateStandardErrorDictionary({}, {}, "-1007");
        m_State = 8;
        return;
    case Event_GetAvatarsByGalleryIdDone: {
        // A success event without the list is treated as an error. Otherwise an empty gallery
        // would be cached and answer later chains.
        if (!HasList(data, "avatarList")) {
            m_CompletedResults = AutoFormatKotanErrorResults(data);
            m_State = 8;
            return;
        }
        std::vector<IdentityAvatar> avatars;
        // Unreadable avatar records are left out one by one, so the gallery can hold fewer avatars
        // than the answer listed.
        for (const Value* entry : CappedList(data, "avatarList"))
            if (std::optional<IdentityAvatar> avatar = AvatarOf(*entry))
                avatars.push_back(*avatar);
        // The avatars are attached before the gallery is cached, so a later chain that answers
        // from the cache gets them too. They also enter the general avatar cache, where they can
        // be found by id.
        m_AvatarGallery->avatars = avatars;
        ZorbSocial().updateAvatarCacheWithAvatarArray(avatars);
        ZorbSocial().setDefaultAvatarGallery(*m_AvatarGallery);
        m_CompletedResults = Value::MakeDictionary();
        m_CompletedResults.Set("gallery", GalleryValue(*m_AvatarGallery));
        m_State = 7;
        return;
    }
    // Both steps' error events end here, and the server's own error data is reshaped for the
    // caller.
    default:
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 8;
        return;
    }
}

void CRGetDefaultAvatarGallery::sendCompleteEvent()
{
    if (m_State == 7)
        CompleteAvatarChain(*this, m_OriginalSuccessEvent, m_CompletedResults);
    else if (m_State == 9)
        CompleteAvatarChain(*this, Event_ServerError, m_CompletedResults);
    else
        CompleteAvatarChain(*this, m_OriginalErrorEvent, m_CompletedResults);
}

std::vector<int> CRGetDefaultAvatarGallery::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// Users' avatars.

void CRGetAvatarsByUserIds::initWithNodusIds(const std::vector<std::string>& nodusIds)
{
    // The full list is kept beside the shorter one to request, because the results cover everyone
    // asked for, cached or not.
    m_NodusIds = nodusIds;
    m_NodusIdsToRequest.clear();
    IZorbSocial& social = ZorbSocial();
    for (const std::string& id : nodusIds) {
        if (id.empty())
            continue;
        // Two lookups are needed: user to avatar id, then id to avatar. A user mapped to avatar 6
        // is still requested when avatar 6 itself is not cached.
        std::optional<int> avatarId = social.getUserAvatarMapping(id);
        if (!avatarId || !social.getAvatar(*avatarId))
            m_NodusIdsToRequest.push_back(id);
    }
    // This also covers an empty list and one holding only empty ids: both succeed without a
    // request.
    if (m_NodusIdsToRequest.empty()) {
        BuildSuccessResults();
        m_State = 3;
        return;
    }
    m_State = 1;
}

bool CRGetAvatarsByUserIds::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return m_State == 2 && requestId == m_PendingRequestId && requestId >= 0 &&
           (event == Event_GetAvatarsByUserIdsDone || event == Event_GetAvatarsByUserIdsError);
}

void CRGetAvatarsByUserIds::sendNextRequest()
{
    int requestId = ZorbSocial().MTXKOTAN_GetAvatarsByUserIds(m_NodusIdsToRequest);
    // m_PendingRequestId is left untouched on a refusal, so a failed chain is not tied to a
    // negative id.
    if (requestId < 0) {
        m_CompletedResults = RefusedCallError();
        m_State = 4;
        return;
    }
    m_PendingRequestId = requestId;
    m_State = 2;
}

void CRGetAvatarsByUserIds::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    // A success event whose userAvatars is not a list fails like the error event does.
    if (event != Event_GetAvatarsByUserIdsDone || !HasList(data, "userAvatars")) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 4;
        return;
    }
    // Users often share a default avatar: the cache takes each avatar once.
    std::map<int, IdentityAvatar> avatars;
    std::vector<std::pair<std::string, int>> userAvatars;
    for (const Value* entry : CappedList(data, "userAvatars")) {
        // An entry without a decimal id or a readable avatar is skipped alone; the other users in
        // the answer are still stored.
        std::string nodusId = DecimalIdOf(entry->Find("nodusId"));
        const Value* avatarRecord = entry->Find("avatar");
        std::optional<IdentityAvatar> avatar = avatarRecord ? AvatarOf(*avatarRecord) : std::nullopt;
        if (nodusId.empty() || !avatar)
            continue;
        // emplace keeps the first record seen for an avatar id, while the pair list grows for
        // every accepted user. Users 12 and 13 sharing avatar 7 give one avatar and two pairs.
        avatars.emplace(avatar->avatarId, *avatar);
        userAvatars.emplace_back(nodusId, avatar->avatarId);
    }
    std::vector<IdentityAvatar> unique;
    for (const auto& [avatarId, avatar] : avatars)
        unique.push_back(avatar);
    // Both cache updates must come before BuildSuccessResults, which reads the users back from the
    // social module and not from this answer.
    ZorbSocial().updateAvatarCacheWithAvatarArray(unique);
    ZorbSocial().updateUserAvatarMapWithArray(userAvatars);
    BuildSuccessResults();
    m_State = 3;
}

void CRGetAvatarsByUserIds::BuildSuccessResults()
{
    // Built for all of m_NodusIds, so users cached earlier and users just fetched appear together.
    // A user the answer left out does not make the chain fail.
    m_CompletedResults = Value::MakeDictionary();
    m_CompletedResults.Set("userInfo", SocialUsersValue(ZorbSocial().getFullSocialUserWithNodusIds(&m_NodusIds, nullptr)));
    m_CompletedResults.SetText("resultCode", "0");
}

void CRGetAvatarsByUserIds::sendCompleteEvent()
{
    CompleteAvatarChain(*this, m_State == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_CompletedResults);
}

std::vector<int> CRGetAvatarsByUserIds::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The user's own avatar.

void CRSetUserAvatar::initWithAvatarId(int avatarId)
{
    // Used twice: in the request, and after success to map the current user to this avatar.
    m_AvatarId = avatarId;
    m_State = 1;
}

bool CRSetUserAvatar::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // A server-level failure is accepted on the id alone, while the two ordinary answers also need
    // state 2.
    return AvatarServerFailure(event) ||
           (m_State == 2 && (event == Event_SetUserAvatarDone || event == Event_SetUserAvatarError));
}

void CRSetUserAvatar::sendNextRequest()
{
    int requestId = ZorbSocial().MTXKOTAN_SetUserAvatar(m_AvatarId);
    // A refusal ends the chain in state 4 with the standard refused-call error, since no answer
    // would follow.
    if (requestId < 0) {
        m_CompletedResults = RefusedCallError();
        m_State = 4;
        return;
    }
    m_PendingRequestId = requestId;
    m_State = 2;
}

void CRSetUserAvatar::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    if (AvatarServerFailure(event)) {
        m_CompletedResults = Value();
        m_State = 5;
    } else if (event == Event_SetUserAvatarDone) {
        // The mapping changes only after the server has accepted the avatar, so a failed call
        // leaves the old one in place. Without a current user or an id the mapping is skipped and
        // the chain still succeeds.
        if (std::optional<SocialUser> user = ZorbSocial().GetCurrentUser(); user && !user->nodusId.empty())
            ZorbSocial().updateUserAvatarMapWithNodusId(user->nodusId, m_AvatarId);
        m_CompletedResults = Value();
        m_State = 3;
    } else {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 4;
    }
}

void CRSetUserAvatar::sendCompleteEvent()
{
    // Success and server-level failure go out with an empty value; only an ordinary error carries
    // details.
    if (m_State == 3)
        CompleteAvatarChain(*this, Event_SetUserAvatarDone, Value());
    else if (m_State == 5)
        CompleteAvatarChain(*this, Event_ServerError, Value());
    else
        CompleteAvatarChain(*this, Event_SetUserAvatarError, m_CompletedResults);
}

std::vector<int> CRSetUserAvatar::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

} // namespace zorb
