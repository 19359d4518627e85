// The developer tools' list of debug actions. Only its life exists here:
// created at launch and deleted at system shutdown.
#pragma once

namespace qf {
namespace debug {

class ActionList {
public:
    // Creates the singleton unless it exists.
    static void Init();
    // Deletes the singleton; nothing when it does not exist.
    static void Shutdown();
    // The singleton, or null outside Init/Shutdown.
    static ActionList* Get();

private:
    ActionList() = default;
};

} // namespace debug
} // namespace qf
