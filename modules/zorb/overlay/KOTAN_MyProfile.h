// The signed-in user's profile as the profile and settings screens edit it:
// the social user with the privacy, discoverability and news-posting
// choices and a new password.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <string>

namespace zorb {

class KOTAN_MyProfile : public SocialUser {
public:
    KOTAN_MyProfile() = default;
    static KOTAN_MyProfile initWithSocialUser(const SocialUser& user);
    // The settings' working copy of another record: the user with every
    // choice, home and age, but never the password typed into it, so a
    // password lives only in the copy that sends it and is never kept in the
    // data layer's record.
    static KOTAN_MyProfile initFromOtherProfile(const KOTAN_MyProfile& other);

    int getPrivacy() const { return mMyPrivacy; }
    void setPrivacy(int privacy) { mMyPrivacy = privacy; }
    bool getEmailDiscoverable() const { return emailDiscoverable; }
    void setEmailDiscoverable(bool value) { emailDiscoverable = value; }
    // 0 not known, 1 no, 2 yes.
    int getFacebookDiscoverable() const { return facebookDiscoverable; }
    void setFacebookDiscoverable(int value) { facebookDiscoverable = value; }
    bool getScoresNewsEnabled() const { return scoresNewsEnabled; }
    void setScoresNewsEnabled(bool value) { scoresNewsEnabled = value; }
    bool getAchievementsNewsEnabled() const { return achievementsNewsEnabled; }
    void setAchievementsNewsEnabled(bool value) { achievementsNewsEnabled = value; }
    bool getGamesPlayedNewsEnabled() const { return gamesPlayedNewsEnabled; }
    void setGamesPlayedNewsEnabled(bool value) { gamesPlayedNewsEnabled = value; }
    const std::string& getPassword() const { return mPassword; }
    void setPassword(const std::string& value) { mPassword = value; }
    const std::string& getHome() const { return home; }
    void setHome(const std::string& value) { home = value; }
    const std::string& getAge() const { return age; }
    void setAge(const std::string& value) { age = value; }

    // The form the screens receive: the user's keyed archive with the
    // choices beside it. The password is never part of it.
    Value toValue() const;
    static KOTAN_MyProfile fromValue(const Value& value);

private:
    int mMyPrivacy = 0;
    bool emailDiscoverable = false;
    int facebookDiscoverable = 0;
    bool scoresNewsEnabled = false;
    bool achievementsNewsEnabled = false;
    bool gamesPlayedNewsEnabled = false;
    std::string mPassword;
    std::string home;
    std::string age;
};

} // namespace zorb
