// The application as the process sees it: one instance, which the game
// supplies through GetApplication().
#pragma once

namespace qf {

class IApplication {
public:
    virtual ~IApplication() = default;

    // Constructs the game's application on the first call (thread-safe) and
    // returns the same object afterwards. Defined by the game.
    static IApplication* GetApplication();
};

} // namespace qf
