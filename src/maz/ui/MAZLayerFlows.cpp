// The character-creation screen's three endings: accepting the Zeb writes it
// into the save and loads the game again, leaving discards a new Zeb, and a
// Zeb of the running game can be deleted unless one of six checks holds.
// Each is asked in a dialog first; while one is open no panel is current.
#include "maz/ui/MAZLayer.h"

#include "maz/MAZEditorUI.h"
#include "maz/ui/MAZFlowRules.h"

#include "data/SponsorshipData.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/IHelpManager.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/PortraitManager.h"
#include "zorb/LogTelemetry.h"

#include <functional>
#include <string>

namespace qf::app {

namespace {

// The store context of a new Zeb the player cannot pay for.
constexpr const char* kAddZebStoreContext = "Add Zeb";
// The platform telemetry of a deleted Zeb, keyed by the player's level.
constexpr int32_t kRemoveZebTelemetryEvent = 1784;
constexpr int32_t kRemoveZebTelemetryKeyLevel = 21;

void FlowsPlay(const Symbol& sound) { sound::GameSoundManager::GetInstance().PlaySound2D(sound); }

void FlowsHelpEvent(const Symbol& event)
{
    if (IHelpManager* help = IHelpManager::GetCurrent())
        help->NotifyCompleteEvent(event);
}

// The localised text of `id` with the name in its placeholder.
String FlowsNamedText(const Symbol& id, const String& name)
{
    return Format(StringHelper::GetInstance().GetLocalizedString(id), name);
}

// A dialog's handler that reaches the live screen, so that an answer given
// after the screen went does nothing.
MessageBox::Handler FlowsOnScreen(void (MAZLayer::*operation)())
{
    return [operation](const UIButton*, uint32_t) {
        if (MAZLayer* layer = MAZLayer::s_Singeton) {
            layer->CloseQuestion();
            (layer->*operation)();
        }
    };
}

} // namespace

String MAZLayer::GetFirstName() const { return GetNameFromWidget(m_FirstNameField, m_FirstNamePrompt); }
String MAZLayer::GetLastName() const { return GetNameFromWidget(m_LastNameField, m_LastNamePrompt); }

bool MAZLayer::CanPayZebCost() const
{
    return !m_SaveGame || MAZFlowRules::CanPayZebCost(*m_SaveGame, m_CostZebcoins, m_CostLifestylePoints);
}

void MAZLayer::ShowZebCostShortfall()
{
    const bool shortOfZebcoins = m_CostZebcoins > 0 && m_SaveGame && m_SaveGame->GetMoney() < m_CostZebcoins;
    const Symbol title(shortOfZebcoins ? "STRING_NOT_ENOUGH_ZEBCOINS_TITLE" : "STRING_NOT_ENOUGH_LSP_TITLE");
    const Symbol body(shortOfZebcoins ? "STRING_NOT_ENOUGH_ZEBCOINS_STORE" : "STRING_NOT_ENOUGH_LSP_STORE");
    log::info.GetStream() << "MAZLayer: the new Zeb costs " << m_CostZebcoins << " Zebcoins and "
                          << m_CostLifestylePoints << " lifestyle points, more than the player has; nothing is written\n";
    // Back from the store, or without going, the player is on the main panel
    // again and may accept once the money is there.
    const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreateCustomOpenBuyFailMTX(
        CString(kAddZebStoreContext), title, body,
        [](const UIButton*, uint32_t) {
            if (IGameApplication* application = GetApplication())
                application->CreateMTXBuyLayer(CString(kAddZebStoreContext), [] {
                    if (MAZLayer* layer = MAZLayer::s_Singeton)
                        layer->SetMAZWidgetActive();
                }, Symbol());
        },
        Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_MAZ_ACCEPTZEBNO));
    if (box)
        box->SetHandlerWithCloseAndSFX("BTN_CANCEL", FlowsOnScreen(&MAZLayer::SetMAZWidgetActive),
                                       Symbol(SOUND_UI_MAZ_ACCEPTZEBNO));
    else
        SetMAZWidgetActive();
}

void MAZLayer::TryStartGame()
{
    if (m_QuestionOpen)
        return;
    FlowsPlay(Symbol(SOUND_UI_MAZ_TICKBUTTONPRESS));
    SetWidget(nullptr);
    // The accept would charge more than the player has and leave a balance
    // below 0: the player is offered the store instead.
    if (!CanPayZebCost()) {
        ShowZebCostShortfall();
        return;
    }
    Symbol title("STRING_NEWGAME");
    Symbol bodyId("STRING_NEWGAME_CONFIRMATION");
    String body;
    if ((m_Mode & kModeNewZeb) != 0) {
        title = Symbol("STRING_ADDZEB");
        String name = GetFirstName();
        name += L" ";
        name += GetLastName();
        body = FlowsNamedText(Symbol("STRING_ADDZEB_ACCEPT"), name);
    } else if ((m_Mode & kModeFromGame) != 0) {
        title = Symbol("STRING_EDITZEB_ACCEPT_TITLE");
        bodyId = Symbol("STRING_EDITZEB_ACCEPT");
    }
    if (body.empty())
        body = StringHelper::GetInstance().GetLocalizedString(bodyId);
    if (MessageBox::CreateYesNo(title, body, FlowsOnScreen(&MAZLayer::StartGame),
                                FlowsOnScreen(&MAZLayer::SetMAZWidgetActive), Symbol(SOUND_UI_MAZ_ACCEPTZEBYES),
                                Symbol(SOUND_UI_MAZ_ACCEPTZEBNO)))
        m_QuestionOpen = true;
    else
        SetMAZWidgetActive();
}

void MAZLayer::StartGame()
{
    if (!m_Zeb || !m_SaveGame || !m_Editor) {
        log::error.GetStream() << "MAZLayer: nothing to accept without a Zeb, a save and an editor\n";
        return;
    }
    // Checked again: the balances may have changed while the question was up.
    if (!CanPayZebCost()) {
        ShowZebCostShortfall();
        return;
    }
    m_Editor->ApplyModifications(*m_Zeb);
    const MAZDescription& accepted = m_Editor->GetMAZDescription();
    MAZFlowRules::AcceptedZeb written;
    written.m_FirstName = GetFirstName();
    written.m_LastName = GetLastName();
    written.m_WriteNames = (m_Mode & kModeClothesOnly) == 0;
    written.m_Infant = accepted.m_Age == MAZDescription::AgeInfant;
    written.m_CostZebcoins = m_CostZebcoins;
    written.m_CostLifestylePoints = m_CostLifestylePoints;
    for (const MAZDescription::PartType* type : { &MAZDescription::HeadType, &MAZDescription::TorsoType,
                                                  &MAZDescription::LegsType, &MAZDescription::FeetType })
        DoSponsorshipTelemetry(accepted.GetPart(*type), accepted.GetPartColor(*type), String());
    MAZFlowRules::WriteAcceptedZeb(*m_SaveGame, *m_Zeb, written);

    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    FlowsHelpEvent(Symbol(EVENT_MAZ_EXIT));
    if (PortraitManager* portraits = PortraitManager::GetInstance())
        portraits->RefreshZebPortraits(m_Zeb->GetID());
    if (m_SaveGame->GetNPCMoveInHouse() != Symbol()) {
        if (IGameApplication* application = GetApplication())
            application->MoveInNewNPC(m_Zeb->GetID());
        // A move-in that could not be made must not hold every later save
        // back: the marker goes with the screen.
        if (m_SaveGame->GetNPCMoveInHouse() != Symbol()) {
            log::error.GetStream() << "MAZLayer: " << m_Zeb->GetID().c_str()
                                   << " did not move in; the pending move-in is dropped\n";
            m_SaveGame->SetNPCMoveInHouse(Symbol());
        }
    }
    log::info.GetStream() << "MAZLayer: " << m_Zeb->GetID().c_str() << " accepted; the game loads again\n";
    RequestReload(m_OnAccept);
}

void MAZLayer::TryExitMAZ()
{
    if (m_QuestionOpen)
        return;
    FlowsPlay(Symbol(SOUND_UI_MAZ_BACKBUTTONPRESS));
    SetWidget(nullptr);
    const bool fromGame = (m_Mode & kModeFromGame) != 0;
    if (MessageBox::CreateYesNo(Symbol(fromGame ? "STRING_INFORMATION" : "STRING_ABANDONZEB"),
                                Symbol(fromGame ? "STRING_EDITZEB_ABANDON" : "STRING_ABANDONZEB_CONFIRMATION"),
                                FlowsOnScreen(&MAZLayer::ExitMAZ), FlowsOnScreen(&MAZLayer::SetMAZWidgetActive),
                                Symbol(SOUND_UI_MAZ_REJECTZEBYES), Symbol(SOUND_UI_MAZ_REJECTZEBNO)))
        m_QuestionOpen = true;
    else
        SetMAZWidgetActive();
}

void MAZLayer::ExitMAZ()
{
    if ((m_Mode & kModeFirstZeb) != 0) {
        // The new game starts over from its save slot.
        if (IGameApplication* application = GetApplication()) {
            application->ResetSaveGameList();
            if (m_SaveGame)
                application->SetGameSlotIndex(m_SaveGame->GetSlot());
        }
        log::info.GetStream() << "MAZLayer: left; the new game loads again from its slot\n";
        RequestReload(m_OnAbandon);
        return;
    }
    FlowsHelpEvent(Symbol(EVENT_MAZ_EXIT));
    if ((m_Mode & kModeFromGame) == 0)
        return;
    // Nothing of the visit is kept: a Zeb new to the game goes, and with it
    // the move-in it was made for.
    if ((m_Mode & kModeNewZeb) != 0 && m_Zeb) {
        m_Zeb->SetDead(true);
        if (m_SaveGame)
            m_SaveGame->SetNPCMoveInHouse(Symbol());
    }
    log::info.GetStream() << "MAZLayer: left; the game loads again\n";
    RequestReload(m_OnAbandon);
}

void MAZLayer::TryRemoveZeb()
{
    if (!m_Zeb || !m_SaveGame || m_QuestionOpen)
        return;
    const String name = m_Zeb->GetName();
    const Symbol refusal = MAZFlowRules::GetRemoveZebRefusal(*m_SaveGame, *m_Zeb);
    if (refusal != Symbol()) {
        log::info.GetStream() << "MAZLayer: " << m_Zeb->GetID().c_str() << " cannot be deleted: " << refusal.c_str()
                              << "\n";
        MessageBox::CreateMessage(Symbol("STRING_ABANDONZEB"), FlowsNamedText(refusal, name),
                                  Symbol(SOUND_UI_MAZ_ACCEPTZEBNO));
        return;
    }
    SetWidget(nullptr);
    if (MessageBox::CreateYesNo(Symbol("STRING_ABANDONZEB"), FlowsNamedText(Symbol("STRING_DELETE_ZEB"), name),
                                FlowsOnScreen(&MAZLayer::RemoveZeb), FlowsOnScreen(&MAZLayer::SetMAZWidgetActive),
                                Symbol(SOUND_UI_MAZ_REJECTZEBYES), Symbol(SOUND_UI_MAZ_REJECTZEBNO)))
        m_QuestionOpen = true;
    else
        SetMAZWidgetActive();
}

void MAZLayer::RemoveZeb()
{
    const int level = m_SaveGame ? m_SaveGame->GetMetascoreLevel() : 0;
    const String levelText = Format(String(L"{0:d3}"), level);
    zorb::LogTelemetry(kRemoveZebTelemetryEvent, kRemoveZebTelemetryKeyLevel, std::wstring(levelText.c_str()), 0,
                       std::wstring());
    if (m_Zeb)
        m_Zeb->SetDead(true);
    if (m_SaveGame)
        m_SaveGame->SetZebWasDeleted(true);
    FlowsPlay(SOUND_UI_MAZ_BACKBUTTONPRESS);
    SetWidget(nullptr);
    ExitMAZ();
}

void MAZLayer::RequestReload(std::function<void()> then)
{
    if (m_ReloadRequested)
        return;
    m_ReloadRequested = true;
    m_AfterReload = std::move(then);
    UpdateReload();
}

void MAZLayer::UpdateReload()
{
    if (!m_ReloadRequested || m_ReloadStarted)
        return;
    // A load still under way refuses a new one: the next update asks again,
    // so that the player is never left on a screen without a panel.
    IGameApplication* application = GetApplication();
    if (application == nullptr || !application->LoadGame(false, false))
        return;
    m_ReloadStarted = true;
    if (m_AfterReload) {
        const std::function<void()> then = std::move(m_AfterReload);
        m_AfterReload = nullptr;
        then();
    }
}

} // namespace qf::app
