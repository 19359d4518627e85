// The game's application as the data tables reach it: through this interface,
// which the application registers at start-up, so that they need not link it.
#pragma once

namespace qf::app {

class MAZModelFactory;

class IGameApplication {
public:
    // The appearance model factory, owner of "maz_modifications"; may be null.
    virtual MAZModelFactory* GetMAZModelFactory() = 0;

protected:
    ~IGameApplication() = default;
};

// The registered game application; null until one registers.
IGameApplication* GetApplication();
// Registers `application` (null withdraws the registration).
void RegisterApplication(IGameApplication* application);
// Withdraws the registration only when `application` is the registered one.
void DeregisterApplication(IGameApplication* application);

} // namespace qf::app
