// How the letterbox holds and pays out the daily reward.
#include "world/live/LetterboxBehaviour.h"

#include "data/MetascoreData.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "network/MailboxController.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldview/ui/IconLayer.h"

namespace qf::app {

namespace {

struct LetterboxSymbols {
    Symbol GoalCheckMail { "GOAL_TUTE_CHECKMAIL" };
};

const LetterboxSymbols& LetterboxNames()
{
    static const LetterboxSymbols s_Names;
    return s_Names;
}

} // namespace

// The effect is set both ways from the save, so an effect left from an earlier state goes away
// when no reward waits.
void LetterboxBehaviour::Init()
{
    IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer();
    if (icons == nullptr)
        return;
    icons->AddOwnerPortrait(&m_Object);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save != nullptr && save->GetRewards().GetCurrentDailyReward() > 0)
        icons->ShowDailyMailEffect();
    else
        icons->HideDailyMailEffect();
}

// Steps through three states held in the save. A next time other than 0 is being waited for; a
// time of 0 with a reward above 0 waits for the player, and nothing happens; a time of 0 without a
// reward sets up the next time. Before the check-mail goal is triggered, none of this runs.
void LetterboxBehaviour::UpdateDailyMail()
{
    const IGoalKeeper* goals = IGoalKeeper::GetCurrent();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (goals == nullptr || save == nullptr || !goals->IsTriggered(LetterboxNames().GoalCheckMail))
        return;
    const int64_t next = save->GetNextDailyRewardTime();
    if (next != 0) {
        // The due moment itself counts: with a next time of 1000, 999 returns and 1000 triggers.
        if (Time::Get().NowUTC() < next)
            return;
        TriggerDailyReward();
        if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer())
            icons->ShowDailyMailEffect();
    } else if (save->GetRewards().GetCurrentDailyReward() <= 0) {
        save->GetRewards().SetupNextDailyRewardTime();
    }
}

void LetterboxBehaviour::TriggerDailyReward()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return;
    const MetascoreData* metascore = MetascoreData::GetInstance();
    // Without metascore data the reward is 0, which takes the path below and only sets up another
    // time.
    const int reward = metascore != nullptr ? metascore->GetDailyRewardForTownValue(save->GetTownmapValue()) : 0;
    if (reward <= 0) {
        save->GetRewards().SetupNextDailyRewardTime();
        return;
    }
    // Reward and time change together: a reward above 0 with no next time keeps UpdateDailyMail
    // from starting another one.
    save->GetRewards().SetCurrentDailyReward(reward);
    save->GetRewards().ClearNextDailyRewardTime();
    if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer())
        icons->ShowDailyMailEffect();
}

// Each part stands alone: without a town-map icon layer or a save there is no money effect, but
// the mailbox still opens.
void LetterboxBehaviour::ShowDailyReward()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer())
        icons->HideDailyMailEffect();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    IconLayer* townIcons = scene != nullptr ? scene->GetTownMapIconLayer() : nullptr;
    if (townIcons != nullptr && save != nullptr)
        townIcons->AddMoneyEffect(&m_Object, m_Object.GetPos(), save->GetRewards().GetCurrentDailyReward(), 0);
    MailboxController::GetInstance().OpenMailbox();
}

} // namespace qf::app
