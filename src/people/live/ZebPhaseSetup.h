// A person's phase set-up: when a phase begins, its kind does its own
// set-up. The common kinds are set up here; the searches, the flow-control
// and partner phases, the payment phases, the leaving phases, the bar's and
// the hobby mini-games' phases are the kinds' own parts, owned here.
#pragma once

#include "people/live/ZebBartending.h"
#include "people/live/ZebFlowPhases.h"
#include "people/live/ZebLeavingPhases.h"
#include "people/live/ZebMinigames.h"
#include "people/live/ZebPaymentPhases.h"
#include "people/live/ZebSearchPhases.h"

namespace qf::app {

class Phase;
class ZebObject;

class ZebPhaseSetup {
public:
    explicit ZebPhaseSetup(ZebObject& person);
    ZebPhaseSetup(const ZebPhaseSetup&) = delete;
    ZebPhaseSetup& operator=(const ZebPhaseSetup&) = delete;

    // The set-up of the phase by its kind. A set-up ends in exactly one of
    // three ways: it ends the phase at once, fails it, or leaves it running
    // until what it started ends it.
    void Begin(const Phase& phase);

    ZebSearchPhases& GetSearchPhases() { return m_SearchPhases; }
    ZebFlowPhases& GetFlowPhases() { return m_FlowPhases; }
    ZebPaymentPhases& GetPaymentPhases() { return m_PaymentPhases; }
    ZebLeavingPhases& GetLeavingPhases() { return m_LeavingPhases; }
    ZebBartending& GetBartending() { return m_Bartending; }
    ZebMinigames& GetMinigames() { return m_Minigames; }

private:
    ZebObject& m_Person;
    ZebSearchPhases m_SearchPhases;
    ZebFlowPhases m_FlowPhases;
    ZebPaymentPhases m_PaymentPhases;
    ZebLeavingPhases m_LeavingPhases;
    ZebBartending m_Bartending;
    ZebMinigames m_Minigames;
};

} // namespace qf::app
