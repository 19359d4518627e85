// The character editor screen's construction and its stand-in's answer.
#include "maz/ui/MAZLayer.h"

#include "game/IAppEngine.h"
#include "notifications/IHelpManager.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"

#include <utility>

namespace qf::app {

MAZLayer::MAZLayer(std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb, int mode)
    : EditZebLayer("MAZLayer")
    , m_SaveGame(std::move(saveGame))
    , m_Mode(mode)
{
    SetZebRecord(std::move(zeb));
}

MAZLayer::~MAZLayer() = default;

const char* MAZLayer::GetStandInAnswer() const
{
    return (m_Mode & kModeFirstZeb) != 0 ? "accepted with the Zeb as its record stands"
                                         : "left as the player would leave it";
}

void MAZLayer::AnswerAsStandIn()
{
    const std::shared_ptr<ZebRecord>& zeb = GetZebRecord();
    if ((m_Mode & kModeFirstZeb) != 0) {
        // Leaving the first Zeb's editor would load the game into it again.
        if (zeb)
            zeb->ResetLastUpdateTime();
        if (m_SaveGame)
            m_SaveGame->SetExistence(SaveGame::kGameRunning);
        if (IAppEngine* engine = IAppEngine::GetCanvas())
            engine->SaveWhenSafe();
    } else if ((m_Mode & kModeNewZeb) != 0 && zeb) {
        // Nothing of the visit is kept: a Zeb new to the game goes.
        zeb->SetDead(true);
    }
    if (IHelpManager* help = IHelpManager::GetCurrent())
        help->NotifyCompleteEvent(Symbol(EVENT_MAZ_EXIT));
}

void MAZLayer::OnHandedBack()
{
    // A new Zeb's callback is the one for its leaving, and the first Zeb's
    // the one for its acceptance; an edit's runs only when one is accepted.
    if ((m_Mode & (kModeFirstZeb | kModeNewZeb)) != 0 && m_Completion) {
        const std::function<void()> completion = m_Completion;
        completion();
    }
}

} // namespace qf::app
