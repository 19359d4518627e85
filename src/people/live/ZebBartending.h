// The bar's phases: the bartender waits in its own state, fidgeting between
// drinks, customers hand their orders to it as sub-actions, and its break
// releases the customers.
#pragma once

namespace qf::app {

class Phase;
class ZebObject;

class ZebBartending {
public:
    explicit ZebBartending(ZebObject& person) : m_Person(person) {}

    // The set-up of the bartending kinds: the bartender's waiting phase, a
    // customer's order and the bartender's break.
    void Begin(const Phase& phase);
    // The handler of the bartender's person state: an idle or a fidget
    // between drinks, until the phase's loop time over the drinks served.
    void ZebUpdateBartender(int frameMS);

private:
    // A customer hands its order to the bar's bartender as a sub-action.
    void PerformPhaseBartenderDo();
    // The bartender's break releases the customers waiting at its bar.
    void PerformPhaseBartenderBreakWait();

    ZebObject& m_Person;
};

} // namespace qf::app
