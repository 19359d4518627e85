// The character-creation screen's accept, leave and delete flows. Until they
// are built the buttons log that they were pressed, and the screen gives its
// interim answer once it has been shown: the first Zeb of a new game is
// accepted as its record stands (the new game cannot go on without one),
// every other visit is left as the player would leave it.
#include "maz/ui/MAZLayer.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/IHelpManager.h"
#include "qf/LogBuffer.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"

#include <functional>

namespace qf::app {

void MAZLayer::TryStartGame()
{
    log::info.GetStream() << "MAZLayer: accept pressed\n";
}

void MAZLayer::TryExitMAZ()
{
    log::info.GetStream() << "MAZLayer: back pressed\n";
}

void MAZLayer::TryRemoveZeb()
{
    log::info.GetStream() << "MAZLayer: delete pressed\n";
}

void MAZLayer::AnswerUntilFlowsLand()
{
    if (!m_Shown)
        return;
    if (!m_Answered) {
        m_Answered = true;
        const bool first = (m_Mode & kModeFirstZeb) != 0;
        log::info.GetStream() << GetName() << ": character creation is not built yet; the screen is "
                              << (first ? "accepted with the Zeb as its record stands"
                                        : "left as the player would leave it")
                              << " and the game loads again from its save\n";
        if (first) {
            // Leaving the first Zeb's editor would load the game into it again.
            if (m_Zeb)
                m_Zeb->ResetLastUpdateTime();
            if (m_SaveGame)
                m_SaveGame->SetExistence(SaveGame::kGameRunning);
            if (IAppEngine* engine = IAppEngine::GetCanvas())
                engine->SaveWhenSafe();
        } else if ((m_Mode & kModeNewZeb) != 0 && m_Zeb) {
            // Nothing of the visit is kept: a Zeb new to the game goes.
            m_Zeb->SetDead(true);
        }
        if (IHelpManager* help = IHelpManager::GetCurrent())
            help->NotifyCompleteEvent(Symbol(EVENT_MAZ_EXIT));
    }
    if (m_HandedBack)
        return;
    // A load still under way refuses a new one: the next update asks again.
    IGameApplication* application = GetApplication();
    if (application == nullptr || !application->LoadGame(false, false))
        return;
    m_HandedBack = true;
    // A new Zeb's callback is the one for its leaving, and the first Zeb's
    // the one for its acceptance; an edit's runs only when one is accepted.
    if ((m_Mode & (kModeFirstZeb | kModeNewZeb)) != 0 && m_Completion) {
        const std::function<void()> completion = m_Completion;
        completion();
    }
}

} // namespace qf::app
