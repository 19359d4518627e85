// The goal autocomplete dialog: its buttons, paying the flat price, the store
// detour that finds the dialog again, and closing back to the goal's check.
#include "contextmenus/ui/AutocompleteDialog.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"

#include <string>

namespace qf::app {
namespace {

// Null when there is no engine, or when the engine has no scene, so callers test one pointer
// instead of two.
ISceneGame* AutocompleteScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

// A missing engine, scene or keeper all come back as null, which IsGoalHeld then treats as the
// goal not being held.
IGoalKeeper* AutocompleteGoals()
{
    ISceneGame* scene = AutocompleteScene();
    return scene != nullptr ? scene->GetGoalKeeper() : nullptr;
}

// True only when the id is non-zero and a keeper exists that still has the goal. A true answer
// therefore also means AutocompleteScene and AutocompleteGoals were non-null at that moment, which
// Close relies on.
bool IsGoalHeld(const Symbol& goalId)
{
    const IGoalKeeper* goals = AutocompleteGoals();
    return int(goalId) != 0 && goals != nullptr && goals->HasGoal(goalId);
}

} // namespace

AutocompleteDialog::AutocompleteDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_PROGRESS, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

AutocompleteDialog::~AutocompleteDialog() = default;

// The base class gets the child first, even a null one; only then is the child tested and matched
// by identifier. A matching node that is not a UIButton casts to null, and Setup then leaves that
// button unbound.
void AutocompleteDialog::AppendChild(const NodePtr& child)
{
    NotificationWidget::AppendChild(child);
    if (!child)
        return;
    if (child->GetIdentifier() == Symbol("BTN_CLOSE").GetSymbol())
        m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (child->GetIdentifier() == Symbol("BTN_USE").GetSymbol())
        m_UseButton = std::dynamic_pointer_cast<UIButton>(child);
}

// Works on the buttons AppendChild has kept, so the layout must be built before this runs. A null
// goal gives an empty id.
void AutocompleteDialog::Setup(const Goal* goal)
{
    // The handlers keep the goal's id: the goal keeper may drop the goal
    // while the dialog waits in the queue.
    const Symbol goalId = goal != nullptr ? goal->GetID() : Symbol();
    if (m_CloseButton)
        SetMethodForButton(
            m_CloseButton, [this, goalId](const UIButton*, uint32_t) { Close(goalId); },
            Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    if (m_UseButton) {
        m_UseButton->SetStringValue(
            "AMOUNT", StringHelper::GetInstance().IntToString(Tweaks::TWEAK_GOAL_AUTOCOMPLETE, Symbol(STRING_NUMBER_FORMAT)));
        m_UseButton->SetHandler(
            this, [this, goalId](const UIButton*, uint32_t) { OnPressUse(goalId); }, UIButton::ButtonEventClick);
    }
}

std::wstring AutocompleteDialog::QuickCompleteReason(const Symbol& goalId)
{
    // The tail of the id is kept, not its head: a 20-character id starts at 20 - 16 = 4 and loses
    // its first four characters, while 16 or fewer pass unchanged.
    std::string id = goalId.c_str();
    if (id.size() > kReasonIdLength)
        id = id.substr(id.size() - kReasonIdLength);
    return L"GQC:" + std::wstring(id.begin(), id.end());
}

void AutocompleteDialog::OnPressUse(const Symbol& goalId)
{
    // The press can come long after Setup, so the goal is looked up again before any points are
    // spent.
    if (!IsGoalHeld(goalId))
        return;
    const int price = Tweaks::TWEAK_GOAL_AUTOCOMPLETE;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // A balance equal to the price is enough: 5 points at a price of 5 leaves 0. With no current
    // save the player counts as short.
    if (save && save->GetLifestylePoints() >= price) {
        PlaySound(Symbol(SOUND_UI_ACCELERATEACTION_YESONCONFIRMATION));
        save->AdjustLifestylePoints(-price, QuickCompleteReason(goalId));
        if (ISceneGame* scene = AutocompleteScene())
            scene->CompleteEvent(goalId, nullptr);
        // CloseNotification is used here and not Close, because Close would go on to show the
        // check of the goal that has just been completed.
        CloseNotification();
        return;
    }
    PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
    // The dialog is hidden but not closed. It has to stay in the queue, since GetQueued is how
    // both answers and the store's callback reach it.
    SetVisible(false);
    // The box outlives nothing it points at: its answers find the dialog
    // again through the queue.
    MessageBox::CreateYesNo(
        Symbol(STRING_AUTOCOMPLETE_TITLE), Symbol(STRING_AUTOCOMPLETE_NOTENOUGHLP),
        [](const UIButton*, uint32_t) {
            if (const std::shared_ptr<AutocompleteDialog> dialog = GetQueued())
                dialog->CreateMTXStore();
        },
        [goalId](const UIButton*, uint32_t) {
            // The goal id is captured by value, so this answer needs nothing from the dialog until
            // GetQueued has found it.
            if (const std::shared_ptr<AutocompleteDialog> dialog = GetQueued())
                dialog->Close(goalId);
        },
        Symbol(SOUND_UI_MISC_GOTOMTXYES), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void AutocompleteDialog::CreateMTXStore()
{
    // The store's callback captures nothing and looks the dialog up when it runs; if the dialog
    // has left the queue by then, nothing is shown.
    if (IGameApplication* application = GetApplication())
        application->CreateMTXBuyLayer(
            CString("Baby Build Progress"),
            [] {
                if (const std::shared_ptr<AutocompleteDialog> dialog = GetQueued())
                    dialog->ShowDialog();
            },
            Symbol());
}

void AutocompleteDialog::ShowDialog()
{
    SetVisible(true);
}

void AutocompleteDialog::Close(const Symbol& goalId)
{
    CloseNotification();
    // AutocompleteGoals is dereferenced without a test because IsGoalHeld has just found a keeper.
    if (IsGoalHeld(goalId))
        AutocompleteGoals()->ShowActiveGoal(goalId);
}

std::shared_ptr<AutocompleteDialog> AutocompleteDialog::GetQueued()
{
    IGameApplication* application = GetApplication();
    NotificationDirector* director = application != nullptr ? application->GetNotificationDirector().get() : nullptr;
    // The lookup is by notification type, so the cast turns a progress notification of another
    // class into null.
    return director != nullptr
               ? std::dynamic_pointer_cast<AutocompleteDialog>(director->GetNotificationOfType(NOTIFICATION_PROGRESS))
               : nullptr;
}

namespace {

std::shared_ptr<NotificationWidget> BuildAutocompleteDialog(const Goal* goal)
{
    // Creating the layout comes first because Setup binds the buttons that the layout appended. If
    // the layout can't be made, the null result goes back to the director.
    const auto dialog = UILayoutFactory::CreateLayoutOfType<AutocompleteDialog>(CString(AutocompleteDialog::kLayout));
    if (dialog)
        dialog->Setup(goal);
    return dialog;
}

} // namespace

void InstallAutocompleteDialogBuilder()
{
    NotificationDirector::InstallAutocompleteDialogBuilder(&BuildAutocompleteDialog);
}

} // namespace qf::app
