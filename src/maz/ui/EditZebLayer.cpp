// The editor screens' shared state: the person and the telemetry context,
// and the stand-in's answer that hands the game back to its lot.
#include "maz/ui/EditZebLayer.h"

#include "game/IGameApplication.h"
#include "qf/LogBuffer.h"

#include <utility>

namespace qf::app {

EditZebLayer::EditZebLayer(const char* name)
    : LayoutLayer(name)
{
}

EditZebLayer::~EditZebLayer() = default;

void EditZebLayer::SetZebRecord(std::shared_ptr<ZebRecord> zeb)
{
    m_Zeb = std::move(zeb);
}

void EditZebLayer::SetTelemetryContext(const String& context)
{
    const size_t start = context.size() > kTelemetryContextLength ? context.size() - kTelemetryContextLength : 0;
    m_TelemetryContext = context.substr(start);
}

bool EditZebLayer::OnUpdate(const Timestep& timestep)
{
    if (!m_Answered) {
        m_Answered = true;
        log::info.GetStream() << GetName() << ": character creation is not built yet; the screen is "
                              << GetStandInAnswer() << " and the game loads again from its save\n";
        AnswerAsStandIn();
    }
    if (!m_HandedBack) {
        // A load still under way refuses a new one: the next update asks again.
        IGameApplication* application = GetApplication();
        if (application != nullptr && application->LoadGame(false, false)) {
            m_HandedBack = true;
            OnHandedBack();
        }
    }
    return LayoutLayer::OnUpdate(timestep);
}

} // namespace qf::app
