// Each kind of phase does its own set-up when it begins. Until the set-up
// work, the installed set-up runs (tests script one); without one the phase
// keeps running.
#include "people/live/ZebObject.h"

#include <utility>

namespace qf::app {

namespace {

ZebObject::PhaseSetupFunction& InstalledPhaseSetup()
{
    static ZebObject::PhaseSetupFunction s_Setup;
    return s_Setup;
}

} // namespace

void ZebObject::BeginZebPhaseSpecificActions(const Phase& phase)
{
    if (InstalledPhaseSetup())
        InstalledPhaseSetup()(*this, phase);
}

void ZebObject::InstallPhaseSetup(PhaseSetupFunction setup)
{
    InstalledPhaseSetup() = std::move(setup);
}

} // namespace qf::app
