// The phase machine of a person's current action: beginning, ending and
// failing phases, label jumps, injected phases, the loop head and its
// switches, wait phases, the clean-up a phase kind needs when it ends, and
// the person-state transition with each state's exit and entry. It keeps
// the chain of phases begun within one outermost call; the rest of the
// state it moves is the person's, reached through its public members.
#pragma once

#include <cstdint>
#include <memory>

namespace qf::app {

class ActionData;
class Phase;
class Symbol;
class ZebObject;

class ZebPhaseMachine {
public:
    // Phases begun within one outermost BeginZebPhase: past this many the
    // action fails, so that a loop body of no length cannot exhaust the
    // stack.
    static constexpr int kMaxChainedPhases = 256;

    explicit ZebPhaseMachine(ZebObject& person);
    ~ZebPhaseMachine();
    ZebPhaseMachine(const ZebPhaseMachine&) = delete;
    ZebPhaseMachine& operator=(const ZebPhaseMachine&) = delete;

    void BeginZebPhase(const Phase& phase);
    void EndZebPhase(bool holdNext);
    void FailZebPhase(bool quiet);
    // The failures a phase absorbs (resume, ignore, label jump); true when
    // it absorbed this one.
    bool FailZebPhaseSpecialCases();
    bool JumpToLabeledPhase(const Symbol& label);
    void InjectPhase(const Symbol& phaseId);
    bool ContinueNextPhaseDoLoop(bool onlySetIndex);
    bool IsPhaseConditionalSatisfied(const Symbol& condition) const;
    bool OnErrorResumeNextEnabled() const;
    bool AllowAbstractUpdateOfLoop() const;
    int GetWaitPhaseWait(const Symbol& actionId, const Phase& phase) const;
    int GetWaitPhaseTimeOut(const Symbol& actionId) const;
    void ZebUpdateWait(int frameMS);
    void OnPhaseMsgBoxDismissed(const Symbol& tutorialId);
    // The only way the person state changes: the old state's exit, the
    // common step, the new state's entry.
    void ZebStateTransition(const Symbol& newState);
    // The clean-up the ending phase's kind needs.
    void EndZebPhaseSpecificCleanup(bool unused);

    // The chain of phases begun within one outermost call: how deep the
    // calls are nested and how many phases the chain has begun.
    int32_t GetChainDepth() const { return m_PhaseChainDepth; }
    int32_t GetChainCount() const { return m_PhaseChainCount; }

private:
    ZebObject& m_Person;
    int32_t m_PhaseChainDepth = 0;
    int32_t m_PhaseChainCount = 0;
    // The chain has failed its action once in this outermost call.
    bool m_PhaseChainFailed = false;
    // The action whose chain ran away, failed once the chain has unwound.
    std::weak_ptr<ActionData> m_PhaseChainRunaway;
};

} // namespace qf::app
