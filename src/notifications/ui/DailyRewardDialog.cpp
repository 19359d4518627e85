// The daily reward dialog: its set-up and the payment when it leaves.
#include "notifications/ui/DailyRewardDialog.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "network/MailboxController.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

// Shows the waiting reward and settles it once the notification is removed. The layout's children
// arrive through AppendChild, which keeps the text node and wires the button; Setup must follow,
// as it can only fill a text that was found. Closing leads to OnNotificationRemoved, where the
// payment is made. This hook is shared by all dialogs and stays null until installed.
CString (*s_CreateDailyRewardAlarm)() = nullptr;

} // namespace

DailyRewardDialog::DailyRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_DAILY_REWARD, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD)
{
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_DAILYREWARD), false);
}

DailyRewardDialog::~DailyRewardDialog() = default;

void DailyRewardDialog::InstallDailyRewardAlarm(CString (*create)())
{
    s_CreateDailyRewardAlarm = create;
}

void DailyRewardDialog::AppendChild(const NodePtr& child)
{
    if (child) {
        if (child->GetIdentifier() == Symbol(REWARD1).GetSymbol()) {
            m_RewardText = std::dynamic_pointer_cast<TextBox>(child);
        } else if (child->GetIdentifier() == Symbol(BTN_CONTINUE).GetSymbol()) {
            // A child with the button's name but another type gets no handler; it is still passed
            // to the base class below.
            if (const auto button = std::dynamic_pointer_cast<UIButton>(child))
                SetMethodForButton(button, [this](const UIButton*, uint32_t) { CloseNotification(); },
                                   Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
        }
    }
    NotificationWidget::AppendChild(child);
}

void DailyRewardDialog::Setup()
{
    PlayClip(Symbol("START"));
    if (!m_RewardText)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a current save the dialog shows 0.
    const int reward = save ? save->GetRewards().GetCurrentDailyReward() : 0;
    const StringHelper& strings = StringHelper::GetInstance();
    // The number is formatted first and then placed in the Zebcoin text.
    m_RewardText->SetText(Format(strings.GetLocalizedString(Symbol(STRING_ZEBCOIN_FORMAT)),
                                 strings.IntToString(reward, Symbol(STRING_NUMBER_FORMAT))));
}

void DailyRewardDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    MailboxController::GetInstance().MailboxStageComplete(0);
    // With no save the payment is skipped, but the alarm and the goals below still go ahead.
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetRewards().ApplyDailyReward();
    if (s_CreateDailyRewardAlarm)
        s_CreateDailyRewardAlarm();
    const IAppEngine* engine = IAppEngine::GetCanvas();
    // Either the engine or its scene may be absent; then only the goal events are left out, as the
    // payment is already done.
    if (ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr) {
        scene->CompleteEvent(Symbol(GOAL_TUTE_CHECKMAIL), nullptr);
        scene->CompleteEvent(Symbol(GOAL_CHECKMAIL), nullptr);
    }
}

} // namespace qf::app
