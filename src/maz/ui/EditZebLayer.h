// The base of character creation's editor screens: an empty layout layer
// that holds the person being edited and the telemetry context the editor
// reports under. Character creation fills the screens in; until it does, a
// screen answers at once as its stand-in (below), so that the game never
// waits on a player's answer that no screen can give.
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

    // The first update of a shown screen gives the stand-in's answer once,
    // with a logged line; it then asks the application to load the game
    // again from its save, which ends on the lot, on every update until a
    // load has started.
    bool OnUpdate(const Timestep& timestep) override;
    bool HasAnswered() const { return m_Answered; }
    bool HasHandedBack() const { return m_HandedBack; }

protected:
    // The stand-in's answer before the game loads again, and the words of
    // its logged line. The base leaves as the player would: nothing of the
    // visit is kept.
    virtual void AnswerAsStandIn() {}
    virtual const char* GetStandInAnswer() const { return "left as the player would leave it"; }
    // After the load has started.
    virtual void OnHandedBack() {}

private:
    std::shared_ptr<ZebRecord> m_Zeb;
    String m_TelemetryContext;
    bool m_Answered = false;
    bool m_HandedBack = false;
};

} // namespace qf::app
