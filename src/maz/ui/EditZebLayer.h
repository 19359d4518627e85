// The base of character creation's editor screens: an empty layout layer
// that holds the person being edited and the telemetry context the editor
// reports under. Character creation fills the screens in.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "qf/String.h"

#include <cstddef>
#include <memory>

namespace qf::app {

class SaveGame;
class ZebRecord;

class EditZebLayer : public LayoutLayer {
public:
    // The longest telemetry context kept; a longer one keeps its end.
    static constexpr size_t kTelemetryContextLength = 20;

    explicit EditZebLayer(const char* name);
    ~EditZebLayer() override;

    void SetZebRecord(std::shared_ptr<ZebRecord> zeb);
    const std::shared_ptr<ZebRecord>& GetZebRecord() const { return m_Zeb; }

    // Keeps the last kTelemetryContextLength characters of `context`.
    void SetTelemetryContext(const String& context);
    const String& GetTelemetryContext() const { return m_TelemetryContext; }

private:
    std::shared_ptr<ZebRecord> m_Zeb;
    String m_TelemetryContext;
};

} // namespace qf::app
