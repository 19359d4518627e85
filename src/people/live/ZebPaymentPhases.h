// The phases that tie a person's action to the player's money, lifestyle
// points and inventory, to message boxes and partners, to sub-actions, and
// the feedback phase with the one-off effects of particular actions.
#pragma once

namespace qf::app {

class MapObject;
class Phase;
class Symbol;
class ZebObject;

class ZebPaymentPhases {
public:
    explicit ZebPaymentPhases(ZebObject& person) : m_Person(person) {}

    // Each settles its phase: ends or fails it, jumps, replaces the action
    // or leaves a state to end it.
    void PerformPhasePayMoney();
    void PerformPhaseCheckHappy();
    void PerformPhaseUseConsumable();
    void PerformPhaseCheckInventoryOrPurchase();
    void PerformPhaseMsgBox();
    void PerformPhaseCheckForMultiplayer();
    // Runs the action in place of the current one, the object as its target.
    void PerformPhaseInvokeSubAction(const Symbol& actionId, MapObject* object);
    // Plays the phase's feedback animation for the action and applies the
    // action's one-off effects.
    void PerformPhaseFeedback(const Symbol& actionId, const Phase& phase);

private:
    ZebObject& m_Person;
};

} // namespace qf::app
