// The application as the process sees it: one instance, which the game
// supplies through GetApplication().
#pragma once

namespace qf {

class IApplication {
public:
    virtual ~IApplication() = default;

    // Begins the application's life once the object is fully built: from
    // here on the platform reaches it and its threads run. Whoever
    // constructs the application calls it; later calls do nothing.
    virtual void Start() {}

    // Constructs the game's application on the first call (thread-safe) and
    // returns the same object afterwards. Defined by the game.
    static IApplication* GetApplication();
};

} // namespace qf
