// Brings the engine's global services up and down in a fixed order: static
// start before main, launch, termination (registered singletons released
// newest first) and process exit.
#pragma once

#include <cstdint>

namespace qf {

class SystemShutdownItem;

class System {
public:
    // Before main: debug string table, allocation metrics, symbols, symbol
    // paths, Base64 tables.
    static void StaticInit();
    // At process exit; nothing when SkipStaticShutdown() was called.
    static void StaticShutdown();
    // At launch, before the application is created.
    static void Init();
    // At termination: clears the shader cache, then (unless skipped) releases
    // every registered item, newest first.
    static void Shutdown();

    static void SkipShutdown() { s_SkipShutdown = true; }
    static void SkipStaticShutdown() { s_SkipStaticShutdown = true; }

    // The sentinel of the shutdown list (created on first call).
    static SystemShutdownItem& GetShutdownList();

    // Releases every registered item, newest first, and leaves the list empty.
    // Items registered while this runs are released too; items that an item's
    // Shutdown destroys are simply skipped.
    static void ShutdownRegisteredItems();

    static bool s_SkipShutdown;
    static bool s_SkipStaticShutdown;
    static bool s_SuppressErrorTrap;
};

// The smallest power of two not below x (0 for 0 and for x above 2^31).
uint32_t NextPowerOfTwo(uint32_t x);
// The index of the highest set bit of x (0 for 0 and 1).
uint32_t LogNextPowerOfTwo(uint32_t x);

} // namespace qf
