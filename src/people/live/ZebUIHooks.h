// How the interface talks to a person: the busy bar over it and its action
// progress panel, the taps on its world icons (a hobby's wait icon, a pet's
// treasure, the fashion-design slot machine), finishing or cancelling its
// action at once, and where its censor patch sits.
#pragma once

#include "vectormath/Point3.h"

namespace qf::app {

class ZebObject;

class ZebUIHooks {
public:
    // The person is reached through its public members only.
    explicit ZebUIHooks(ZebObject& person) : m_Person(person) {}
    ZebUIHooks(const ZebUIHooks&) = delete;
    ZebUIHooks& operator=(const ZebUIHooks&) = delete;

    // The busy bar over the person and over the person it acts on.
    void TryShowBusyBar();
    // The panel of the action the player cares about: the leader's for a
    // helper, the one behind a hidden action, the shell action.
    void DisplayActionProgressPanel();

    // Taps on the person's world icons.
    void WaitIconTapped();
    bool IsWaitingForTreasureTap() const;
    void DigUpTreasureIconTapped();
    void FashionDesignIconTapped(int result);

    // Finishing the action at once: everyone in it runs it to its end
    // without animation and starts live again with its celebration.
    void CompleteCurrentActionForUI(bool nested);
    void CancelCurrentActionForUI();

    // Where the censor patch sits and how large it is.
    Vectormath::Aos::Point3 GetCensorPosition() const;
    float GetCensorScale() const;

private:
    ZebObject& m_Person;
};

} // namespace qf::app
