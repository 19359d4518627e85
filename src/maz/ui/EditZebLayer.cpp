// The editor screens' shared state: the person and the telemetry context.
#include "maz/ui/EditZebLayer.h"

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

} // namespace qf::app
