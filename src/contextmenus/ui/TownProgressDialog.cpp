// The town progress dialog: its nodes, its refresh each frame, finishing the
// construction now for lifestyle points, and the store detour that finds the
// dialog again.
#include "contextmenus/ui/TownProgressDialog.h"

#include "contextmenus/ui/ProgressDialogDetours.h"
#include "definitions/ActionServices.h"
#include "definitions/BuildableLotData.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "definitions/IObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/IMapObject.h"

#include <algorithm>

namespace qf::app {

namespace {

// The result is null both without an engine canvas and when the engine has no scene, so a caller
// needs just one test.
ISceneGame* TownProgressScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

} // namespace

TownProgressDialog::TownProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_PROGRESS, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

TownProgressDialog::~TownProgressDialog() = default;

// The layout hands over its children one by one, so the pointers are complete only once it is
// built, and Setup has to come after that. A missing node, or one of another class than its cast
// expects, leaves a null pointer; later code therefore tests each before use.
void TownProgressDialog::AppendChild(const NodePtr& child)
{
    NotificationWidget::AppendChild(child);
    if (!child)
        return;
    const auto is = [&child](const char* name) { return child->GetIdentifier() == Symbol(name).GetSymbol(); };
    if (is("BTN_BUY"))
        m_BuyButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (is("BTN_CLOSE"))
        m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (is("BTN_USE"))
        m_UseButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (is("TEXT_TIME"))
        m_TimeText = child;
    else if (is("TEXT_PERCENT"))
        m_PercentText = child;
    else if (is("PROGRESS"))
        m_ProgressBar = std::dynamic_pointer_cast<ProgressBar>(child);
}

// The building is kept as a raw pointer and read again on each frame, so it must outlive the
// dialog. With a null building the price is 0, the progress nodes stay untouched and the first
// OnUpdate closes the dialog.
void TownProgressDialog::Setup(IMapObject* building)
{
    m_MapObject = building;
    m_Lot = building != nullptr ? building->GetBuildableLot() : nullptr;
    // An NPC house keeps the title its layout holds.
    const IObjectType* type = building != nullptr ? building->GetObjectType() : nullptr;
    if (type != nullptr && !building->IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)))
        SetStringValue(CString("TEXT_TITLE"), StringHelper::GetInstance().GetLocalizedString(type->GetDescription()));
    if (m_BuyButton)
        SetMethodForButton(m_BuyButton, [this](const UIButton*, uint32_t) { OnPressBuy(); }, Symbol());
    if (m_CloseButton) {
        SetMethodForButton(
            m_CloseButton, [this](const UIButton*, uint32_t) { OnPressClose(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
        // A tutorial goal that makes the player spend lifestyle points keeps
        // the dialog up.
        m_CloseButton->SetEnabled(!IsProgressForceSpendGoalActive());
    }
    if (m_UseButton) {
        // The amount is written only here, not by the refresh. With five hours left at opening the
        // label keeps that price, while a press ten minutes before the end charges the price of 0
        // whole hours.
        m_UseButton->SetStringValue(
            "AMOUNT", StringHelper::GetInstance().IntToString(GetLifestylePointCost(), Symbol(STRING_NUMBER_FORMAT)));
        SetMethodForButton(m_UseButton, [this](const UIButton*, uint32_t) { OnPressUse(); }, Symbol());
    }
    UpdateProgressNodes();
}

int TownProgressDialog::GetLifestylePointCost() const
{
    if (m_MapObject == nullptr)
        return 0;
    // Division drops the part hour: 3630 seconds give 1 and 3540 give 0, which still has its own
    // price. A time well past the end, such as -7200, gives -2 and is raised to 0 below, since the
    // unsigned cast would turn it into a huge hour count.
    const int hours = m_MapObject->BuildingSecondsTilConstructed() / 3600;
    const auto priceOf = GetActionServices().m_GetLPCostForHours;
    return priceOf != nullptr ? priceOf(unsigned(std::max(hours, 0))) : 0;
}

void TownProgressDialog::UpdateProgressNodes()
{
    if (m_MapObject == nullptr)
        return;
    const int total = m_Lot != nullptr ? m_Lot->m_Time : 0;
    const int left = m_MapObject->BuildingSecondsTilConstructed();
    // A lot without a build time is done at once; a clock set back (more
    // left than the whole) shows none done.
    float progress = total > 0 ? float(total - left) / float(total) : 1.0f;
    // With a total of 36000, 36600 seconds left give a negative share, held at 0, and -90 give
    // slightly over 1, held at 1.
    progress = progress < 0.0f ? 0.0f : std::min(progress, 1.0f);
    if (m_ProgressBar)
        m_ProgressBar->SetProgress(progress);
    const StringHelper& strings = StringHelper::GetInstance();
    // The cast cuts off decimals: 3630 of 36000 seconds left is a share of about 0.899, shown as
    // 89.
    ShowProgressText(m_PercentText, Format(strings.GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT)),
                                           int(progress * 100.0f)));
    ShowProgressText(m_TimeText, strings.TimerStringSingleCharFormat(left));
}

void TownProgressDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    // Refreshing before the check lets the nodes show the final values on the frame that closes
    // the dialog. The building decides when it is finished; a full bar alone does not close
    // anything.
    UpdateProgressNodes();
    if (m_MapObject == nullptr || m_MapObject->BuildingConstructionFinished())
        CloseNotification();
}

void TownProgressDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    if (ISceneGame* scene = TownProgressScene())
        scene->SetCameraFollow(nullptr);
}

void TownProgressDialog::OnPressUse()
{
    // The cost is read once, so the balance check and the charge use the same figure. A balance
    // equal to the cost is enough: 20 against 20 leaves 0, while 19 goes to the store question
    // with nothing charged.
    const int cost = GetLifestylePointCost();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save || save->GetLifestylePoints() < cost) {
        AskProgressDialogStore(*this);
        return;
    }
    PlaySound(Symbol(SOUND_UI_ACCELERATEACTION_YESONCONFIRMATION));
    // One reason for every kind of building.
    save->AdjustLifestylePoints(-cost, L"QCompl House");
    // The wait is skipped only after the points are taken, and the dialog then closes here without
    // waiting for the next update.
    if (m_MapObject != nullptr)
        m_MapObject->SkipConstructionTime();
    CloseNotification();
}

void TownProgressDialog::OnPressBuy()
{
    // Unlike the question asked when points are short, this leaves the dialog visible beneath the
    // store.
    OpenStoreForProgressDialog<TownProgressDialog>("Town Build Progress");
}

void TownProgressDialog::OnPressClose()
{
    CloseNotification();
}

void TownProgressDialog::ShowDialog()
{
    // Only the visibility changes; the price label keeps the amount Setup gave it.
    SetVisible(true);
}

std::shared_ptr<TownProgressDialog> TownProgressDialog::GetQueued()
{
    return QueuedProgressDialog<TownProgressDialog>();
}

namespace {

std::shared_ptr<NotificationWidget> BuildTownProgressDialog(IMapObject* building)
{
    // Refusing a null building before the layout is created means the director gets no dialog to
    // queue.
    if (building == nullptr)
        return nullptr;
    const auto dialog = UILayoutFactory::CreateLayoutOfType<TownProgressDialog>(CString(TownProgressDialog::kLayout));
    if (dialog)
        dialog->Setup(building);
    return dialog;
}

} // namespace

void InstallTownProgressDialogBuilder()
{
    // Until this has run the director has no builder, and a request for the dialog queues nothing.
    NotificationDirector::InstallTownProgressDialogBuilder(&BuildTownProgressDialog);
}

} // namespace qf::app
