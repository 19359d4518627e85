// The letterbox: the daily reward it holds once the player has learnt to
// check the mail, shown by the mail effect on it and paid out when tapped.
// The reward and its times are the save's, not the letterbox's.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class LetterboxBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Letterbox;

    explicit LetterboxBehaviour(MapObject& letterbox) : MapObjectBehaviour(letterbox, kKind) {}

    // The owner's portrait on the letterbox and the mail effect while a
    // reward waits.
    void Init();
    // The game-second step: the next reward when its (real) time has come.
    void UpdateDailyMail();
    // The reward for the town's value now, or the next time to try again.
    void TriggerDailyReward();
    // Pays the waiting reward out on the town map and opens the mailbox.
    void ShowDailyReward();
};

} // namespace qf::app
