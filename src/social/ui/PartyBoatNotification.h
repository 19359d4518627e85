// PartyBoatNotification: the notice about the player's friends. The
// leaderboard keeper queues it for a new friend or several, a rank gone up
// or down on the friends leaderboard and an overtake at unchanged rank; the
// HUD's neighbour counter queues it as the neighbours summary. It shows the
// numbers and texts and offers to continue, open the party boat or open the
// friends leaderboard.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"

#include <memory>
#include <string>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::serialization {
class Array;
}

namespace qf::app {

class LeaderboardEntry;
class PartyBoatLayer;

class PartyBoatNotification : public NotificationWidget {
public:
    explicit PartyBoatNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PartyBoatNotification() override;

    // A new friend by name, with the count of new friends.
    void SetupNewFriend(const std::wstring& name, int newFriends);
    void SetupNewFriends(int newFriends);
    // The player's rank changed; `friendEntry` is the friend passed (up) or
    // the passer (down), or null.
    void SetupRankUp(int oldPosition, int newPosition, const LeaderboardEntry* friendEntry);
    void SetupRankDown(int oldPosition, int newPosition, const LeaderboardEntry* friendEntry);
    // At unchanged rank the player overtook the friend, or the friend the
    // player.
    void SetupOvertake(int position, const LeaderboardEntry& friendEntry, bool playerOvertook);
    // The neighbours summary with `value` friends.
    void Setup(int value);

    void Continue();
    void OpenPartyBoat();
    void OpenLeaderboard();

    // What the gift tiers tell of `friendCount` friends, `newFriends` of them
    // new: whether the new friends unlocked a gift, and the friends the next
    // locked gift asks for (-1 once every gift is reached).
    struct GiftTiers {
        bool m_Unlocked = false;
        int m_NextReward = -1;
    };
    static GiftTiers FindGiftTiers(const serialization::Array& gifts, int friendCount, int newFriends);
    // The description key for a rank text: `namedBase` when a friend is
    // named, else `plainBase`, then "_SINGLE" for a difference of one and
    // "_MULTIPLE" otherwise.
    static CString GetMessageFormat(const char* namedBase, const char* plainBase, bool friendNamed, int difference);

private:
    void CommonSetup();
    void NeighboursSetup(int newFriends);
    void RankSetup(int oldPosition, int newPosition, const LeaderboardEntry* friendEntry, bool up);
    void SetRanking(const char* box, int position);
    static std::shared_ptr<PartyBoatLayer> GetOpenPartyBoat();
};

// Makes the keeper's notifications from their layouts; installed at start-up.
void InstallPartyBoatNotificationBuilder();

} // namespace qf::app
