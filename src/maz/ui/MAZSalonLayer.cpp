// The salon screen's construction, and the stand-in's answer that hands the
// game back to its lot.
#include "maz/ui/MAZSalonLayer.h"

#include "game/IGameApplication.h"
#include "maz/MAZEditor_New.h"
#include "qf/LogBuffer.h"

#include <utility>

namespace qf::app {

MAZSalonLayer::MAZSalonLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame)
    : EditZebLayer(shopId, std::move(saveGame), nullptr)
{
}

MAZSalonLayer::~MAZSalonLayer() = default;

MAZDescription MAZSalonLayer::GetMAZDescription(MAZDescription::Type type) const
{
    const MAZEditor_New* editor = GetEditor();
    return editor ? editor->GetMAZDescription(type) : MAZDescription();
}

bool MAZSalonLayer::OnUpdate(const Timestep& timestep)
{
    const bool stop = EditZebLayer::OnUpdate(timestep);
    if (!m_Answered) {
        m_Answered = true;
        log::info.GetStream() << GetName() << ": the salon's menus are not built yet; the screen is left as the "
                              << "player would leave it and the game loads again from its save\n";
    }
    if (!m_HandedBack) {
        // A load still under way refuses a new one: the next update asks again.
        IGameApplication* application = GetApplication();
        if (application != nullptr && application->LoadGame(false, false))
            m_HandedBack = true;
    }
    return stop;
}

} // namespace qf::app
