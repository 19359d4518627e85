// The social identity module: the core's request module for the identity
// services' user, friends and avatar requests. The identity module's
// requests fill this in; until then every operation queues nothing and
// answers -1.
#pragma once

#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

using KotanEventCallback = void (*)(int event, int requestId, const Value& result, bool delayed);

// Every operation answers in place with the same constant and changes no member, so calls may come
// in any order and leave no trace on the object. The answer -1 is the same for all operations and
// all arguments: a caller can tell from it that no request id was handed out, but not which
// argument played a part.
class VNMTX_KOTANModule : public MTX_Module {
public:
    // The Value comes in by reference and is left untouched, so the caller goes on with exactly
    // what it passed in.
    void PrepareRequest(int, Value&) override {}
    // Neither this hook nor the error one below calls m_EventCallback, so a finished or failed
    // request raises no event from here.
    void OnNetworkDone(int, int, const Value&) override {}
    void OnNetworkError(int, int, const Value&) override {}
    // The empty string is the answer for every state number, so the name cannot be used to tell
    // states apart.
    std::string GetStateName(int) const override { return std::string(); }

    int GetAuthToken(const std::string&, const std::string&) { return -1; }
    // The two overloads differ only in the number of strings. A call that drops the third argument
    // still compiles and silently picks this one.
    int AuthenticateKotanUser(const std::string&, const std::string&) { return -1; }
    int AuthenticateKotanUser(const std::string&, const std::string&, const std::string&) { return -1; }
    int AuthenticateNodusOnlyUser(const std::string&, const std::string&, const std::string&, const std::string&)
    {
        return -1;
    }
    // Neighbouring parameters share a type, so the compiler does not notice two swapped strings. A
    // string literal that slips into one of the bool places converts to true without an error.
    int RegisterKotanUser(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&, const std::string&, const std::string&, bool, bool,
                          const std::string&)
    {
        return -1;
    }
    int GetBlockedStatus(const std::string&, const std::string&, const std::string&) { return -1; }
    int GetAvailableUsername(const std::string&) { return -1; }
    int ChangePassword(const std::string&, const std::string&, const std::string&) { return -1; }
    int SetProfilePrivacy(const std::string&, int, const std::string&) { return -1; }
    int GetProfilePrivacy(const std::string&, const std::string&) { return -1; }
    int CheckProfileVisibility(const std::string&, const std::string&, const std::string&) { return -1; }
    int ReportUser(const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&, const std::string&)
    {
        return -1;
    }
    // Here the user is a 64-bit unsigned number, while other operations take strings only. A
    // negative int passed here would wrap to a huge id.
    int ChangeEmailVisibility(uint64_t, int, const std::string&) { return -1; }
    int ChangeDiscoverableByEmail(uint64_t, bool, const std::string&) { return -1; }
    int GetEmailOptInStatus(uint64_t) { return -1; }
    int ChangeDiscoverableByFacebookStatus(uint64_t, bool, const std::string&) { return -1; }
    int GetDiscoverableByFacebookStatus(uint64_t) { return -1; }
    int SetUserAvatar(const std::string&, int, const std::string&) { return -1; }
    int GetAvatarsByUserIds(const std::vector<std::string>&, const std::string&) { return -1; }
    // The int list comes by pointer and the last text as an optional, so a caller may pass null or
    // nullopt for them; neither is read here.
    int GetAvatarsByGalleryId(int, const std::string&, const std::vector<int>*, const std::optional<std::string>&)
    {
        return -1;
    }
    int GetFrontEndGalleries(const std::string&, const std::string&) { return -1; }
    int BlockUser(uint64_t, uint64_t, const std::string&) { return -1; }
    int UnblockUser(uint64_t, uint64_t, const std::string&) { return -1; }
    int MapFacebookUser(const std::string&, const std::string&, const std::string&) { return -1; }
    int GetPendingSentInvites(uint64_t, const std::string&) { return -1; }
    int GetPendingReceivedInvites(uint64_t, const std::string&) { return -1; }
    int DeclineInvite(uint64_t, uint64_t, const std::string&) { return -1; }
    int AcceptInvite(uint64_t, uint64_t, const std::string&, const std::string&) { return -1; }
    int InviteFriend(uint64_t, uint64_t, const std::string&, const std::string&, const std::optional<std::string>&,
                     const std::string&)
    {
        return -1;
    }
    int DeleteFriend(uint64_t, uint64_t, const std::string&) { return -1; }
    int GetFriendListWithVeloraInfo(const std::string&, const std::string&) { return -1; }
    int GetFriendIdListPrivate(uint64_t, const std::string&) { return -1; }
    int GetUserInfo(const std::vector<std::string>&, const std::vector<std::string>&) { return -1; }
    int SearchUsersByEmail(const std::vector<std::string>&) { return -1; }
    int ForgotPassword(const std::string&) { return -1; }
    int SearchUser(const std::string&, int) { return -1; }
    int IsUsernameAvailable(const std::string&, const std::string&) { return -1; }
    int GetDocument(const std::string&, const std::string&) { return -1; }
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>&) { return -1; }
    int GetRegisteredUsersByEmail(const std::vector<std::string>&) { return -1; }

    // Null until someone assigns it, so code that raises events must test it first. It is a plain
    // function pointer: a lambda with captures does not fit.
    KotanEventCallback m_EventCallback = nullptr;
};

} // namespace zorb
