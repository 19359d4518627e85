// The bar's phases: the bartender waits in its own state, fidgeting between
// drinks, customers hand their orders to it as sub-actions, and its break
// releases the customers.
#include "people/live/ZebBartending.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "people/live/ActionData.h"
#include "people/live/ZebPhaseSetup.h"

#include <memory>
#include <vector>

namespace qf::app {

void ZebBartending::Begin(const Phase& phase)
{
    switch (int(phase.GetID())) {
    case PHASE_BARTENDER_AUTONOMY:
        // The bartender state serves from here; the phase keeps running.
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_BARTENDER));
        m_Person.BeginShellAction();
        return;
    case PHASE_BARTENDER_DO:
        PerformPhaseBartenderDo();
        return;
    case PHASE_BARTENDER_BREAKWAIT:
        PerformPhaseBartenderBreakWait();
        return;
    default:
        m_Person.FailZebPhase(false);
        return;
    }
}

void ZebBartending::PerformPhaseBartenderDo()
{
    ActionData* data = m_Person.GetCurrentActionData();
    const Symbol order = data ? data->m_CurrentPhase.GetInjectAction() : Symbol();
    ISceneGame* scene = m_Person.GetScene();
    const qf::Ref<ZebObject> bartender =
        scene ? scene->FindActiveZebWithShellAction(Symbol(ACTION_BECOMEBARTENDER)) : nullptr;
    if (int(order) == 0 || !bartender) {
        m_Person.FailZebPhase(true);
        return;
    }
    data->m_Arg4 = bartender->GetID();
    // Once the order is served the bartender repeats the phase it was in.
    if (ActionData* serving = bartender->GetCurrentActionData())
        --serving->m_PhaseIndex;
    bartender->PerformPhaseInvokeSubAction(order, &m_Person);
    m_Person.EndZebPhase(false);
}

void ZebBartending::PerformPhaseBartenderBreakWait()
{
    std::vector<qf::Ref<ZebObject>> customers;
    if (m_Person.GetScene()) {
        for (ZebObject* customer : m_Person.GetScene()->FindActiveZebsInteractingWith(m_Person.GetZebActionArg1()))
            customers.emplace_back(customer);
    }
    for (const qf::Ref<ZebObject>& customer : customers) {
        if (!customer || customer.get() == &m_Person)
            continue;
        // While catching up, a customer that has not reached its state
        // change is moved there at once.
        const std::shared_ptr<ActionData> entry =
            customer->GetActionQueue().empty() ? nullptr : customer->GetActionQueue().front();
        if (m_Person.IsAbstractUpdate() && entry && entry->m_Action &&
            customer->GetZebPhaseID() != Symbol(PHASE_CHANGESTATE)) {
            const int position = entry->m_Action->GetPhasePosition(Symbol(PHASE_CHANGESTATE));
            if (position != -1) {
                entry->m_PhaseIndex = position - 1;
                customer->EndZebPhase(false);
                // Only while the same action still runs: an ended one has
                // no state change to go to.
                if (customer->GetCurrentActionData() == entry.get()) {
                    const Phase next = entry->m_Action->GetPhase(position);
                    entry->m_CurrentPhase = next;
                    customer->BeginZebPhase(next);
                }
            }
        }
        if (customer->GetZebPhaseID() == Symbol(PHASE_BARTENDER_DO))
            customer->EndZebPhase(false);
        if (customer->GetZebPhaseID() == Symbol(PHASE_CHANGESTATE))
            customer->EndZebPhase(false);
    }
    m_Person.EndZebPhase(false);
}

void ZebBartending::ZebUpdateBartender(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    if (!m_Person.IsAnimating3D()) {
        Symbol next(ANIM_IDLE);
        const ActionFactory* actions = ActionFactory::GetInstance();
        const Action* fidget = actions ? actions->GetAction(Symbol("ACTION_AUTONOMY_FIDGET")) : nullptr;
        if (fidget && Random::GetPercent() > 50) {
            const int index = fidget->GetPhasePosition(Symbol(PHASE_RANDOMANIM));
            const Phase phase = fidget->GetPhase(index);
            if (index >= 0 && phase.GetNumAnimVariations() > 0)
                next = phase.GetAnimVariation(Random::GetInt(0, phase.GetNumAnimVariations())).m_Anim;
        }
        m_Person.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        m_Person.SetAnimation(next, false);
    }
    // The bartending phase lasts its loop time over the drinks the shell
    // action serves.
    m_Person.m_ShellElapsedTime += frameMS;
    const int32_t loopMs = m_Person.GetZebPhase().GetLoopTimer(m_Person.GetActionArgQuality()).GetMilliseconds();
    if (m_Person.m_ShellElapsedTime > loopMs)
        m_Person.EndZebPhase(false);
}

// ---- The person's bartender state ----

void ZebObject::ZebUpdateBartender(int frameMS) { m_PhaseSetup->GetBartending().ZebUpdateBartender(frameMS); }

} // namespace qf::app
