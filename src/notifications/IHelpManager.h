// The tutorial help as code below the notification screens reaches it: the
// game reports the events it completes and asks for one-off tutorial
// dialogs. The help screens implement it and the application registers its
// help at start-up.
#pragma once

namespace qf::app {

class Symbol;

class IHelpManager {
public:
    // A game event was completed (a goal started or finished, an action).
    virtual void NotifyCompleteEvent(const Symbol& event) = 0;
    // Shows the tutorial dialog once; whether it was shown now.
    virtual bool TryShowTutorialDialog(const Symbol& tutorial) = 0;
    // Takes the guide effect of the event off the screen.
    virtual void RemoveGameGuideEffect(const Symbol& event) = 0;

    // The registered help; null until one registers.
    static IHelpManager* GetCurrent();
    // Registers `help` (null withdraws the registration).
    static void Register(IHelpManager* help);
    // Withdraws the registration only when `help` is the registered one.
    static void Deregister(IHelpManager* help);

protected:
    ~IHelpManager() = default;
};

} // namespace qf::app
