// The social identity module as the core calls it. The social module fills
// it; until then nothing is started, nobody is logged in and every call
// answers -1.
#pragma once

#include "zorb/core/SocialUser.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

class IZorbSocial {
public:
    virtual ~IZorbSocial() = default;
    virtual bool MTXKOTAN_IsStarted() = 0;
    virtual bool MTXKOTAN_IsLoggedIn() = 0;
    // Starts the module once; the request id of the call, -1 when refused.
    virtual int MTXKOTAN_Start() = 0;
    // 1 when a user was logged out, 0 otherwise.
    virtual int MTXKOTAN_LogOut() = 0;
    virtual std::optional<std::string> MTXKOTAN_GetAuthTokenString() = 0;

    // The social cache, as the flat request functions read it.
    // Whether the owned game was already set for `userId`.
    virtual bool compareLastUIDBySetOwnedGameWith(const std::string& userId) = 0;
    virtual void clearGamesOwned(const std::string& userId) = 0;
    virtual bool isFriendListUpdatedSinceLastNewsFeedUpdate() = 0;
    // The cached basic infos of device-user ids.
    virtual std::vector<SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>& userIds) = 0;
    virtual void clearUserProfileCacheWithNodusId(const std::string& nodusId) = 0;
    virtual void updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>& users) = 0;
    // When the identity token was last renewed (seconds of the main
    // thread's clock), nothing when it never was; its renew interval.
    virtual std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate() = 0;
    virtual double MTXKOTAN_GetAuthTokenRenewInterval() = 0;
    virtual void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds) = 0;
    // The social cache's file: false when none could be read.
    virtual bool LoadSocialCache() = 0;
    virtual void SaveSocialCache() = 0;
    // The logged-in user as the social cache holds them; none while nobody
    // is logged in.
    virtual std::optional<SocialUser> GetCurrentUser() { return std::nullopt; }
};

class DefaultZorbSocial : public IZorbSocial {
public:
    bool MTXKOTAN_IsStarted() override { return false; }
    bool MTXKOTAN_IsLoggedIn() override { return false; }
    int MTXKOTAN_Start() override { return -1; }
    int MTXKOTAN_LogOut() override { return 0; }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return std::nullopt; }
    bool compareLastUIDBySetOwnedGameWith(const std::string&) override { return false; }
    void clearGamesOwned(const std::string&) override {}
    bool isFriendListUpdatedSinceLastNewsFeedUpdate() override { return false; }
    std::vector<SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>&) override { return {}; }
    void clearUserProfileCacheWithNodusId(const std::string&) override {}
    void updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>&) override {}
    std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate() override { return std::nullopt; }
    double MTXKOTAN_GetAuthTokenRenewInterval() override { return 0; }
    void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double) override {}
    // The cache is empty and never expires: there is no file to read.
    bool LoadSocialCache() override { return false; }
    void SaveSocialCache() override {}
};

// The installed module; null restores the default.
IZorbSocial& ZorbSocial();
void SetZorbSocial(IZorbSocial* social);

} // namespace zorb
