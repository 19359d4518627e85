// The game bridge's side of the account and social platform: the game's copy
// of the logged-in user, the platform's log-in, log-out, friend and overlay
// events turned into listener calls on the game thread, the overlay opened as
// the corner logo or on a deep link's screen, and logo messages handed to the
// overlay one at a time.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <mutex>
#include <string>

namespace zorb {
struct SocialUser;
}

namespace qf::zorb {

// The game's copy of one platform user. Fields are set once, on the main
// thread; the game reads copies taken under the record's lock.
class SocialUser : public RefCounted {
public:
    explicit SocialUser(std::string nodusId);

    std::wstring GetDisplayName() const;
    std::string GetUserName() const;
    std::string GetNodusID() const;
    std::string GetRuckusUserID() const;
    std::string GetPersonaID() const;

    // Copies each of the SDK user's values whose field is still empty.
    void FillEmptyFields(const ::zorb::SocialUser& user);

private:
    mutable std::mutex m_Lock;
    std::wstring m_DisplayName;
    std::string m_UserName;
    std::string m_NodusID;
    std::string m_RuckusUserID;
    std::string m_PersonaID;
};

// One logo message: finished when handed to the overlay, cancelled when the
// queue is cleared.
class VeloraLogoMessageFuture : public Future<VeloraLogoMessageFuture> {
public:
    std::string m_MessageType;
};

void VeloraInit_MainThread();
void VeloraShutdown();
// Null before start-up, after shutdown and while nobody is logged in.
SocialUser* GetCurrentUser();
// The record of the Nodus id, made when absent; kept until shutdown.
SocialUser* GetSocialUserByNodusID(const std::string& nodusId);
// Main thread: opens the overlay on the link's screen, or puts up the
// corner logo (once) when the link is empty.
void ShowVeloraUI(const std::string& link);
void ShowVeloraUI_MainThread();
Ref<VeloraLogoMessageFuture> ShowVeloraLogoMessage(const std::string& messageType);
void ShowVeloraLogoMessage_MainThread(FutureBase* future);
void ClearVeloraLogoMessageQueue();
void ShowNextLogoMessage_MainThread();
// Whether the corner logo was put up.
bool IsVeloraLogoShown();

} // namespace qf::zorb
