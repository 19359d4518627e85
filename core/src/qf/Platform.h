// The process-wide platform object through which the engine reaches the
// device: its identity and versions, the debugger trap and the error handler.
// The portable half is qf/Platform.cpp; the host's half lives under platform/.
#pragma once

#include "qf/String.h"
#include "qf/SystemShutdownItem.h"

namespace qf {

class Platform : public SystemShutdownItem {
public:
    // The one instance, created on first call (thread-safe) and registered for
    // ordered shutdown. Null once system shutdown has released it; a call
    // after that creates nothing.
    static Platform* GetPlatform();
    // True from the end of creation until system shutdown releases the object.
    static bool IsInitialized();

    ~Platform() override;

    // Shutdown item: releases what the object holds; the object itself stays.
    void Shutdown() override;

    // The operating system's version text (on Linux the kernel release).
    String GetDeviceVersion() const;
    // -1, 0 or 1 as the device's version is below, equal to or above `version`.
    int CompareDeviceVersion(const String& version) const;
    // Compares two version texts number by number: -1, 0 or 1 as `a` is below,
    // equal to or above `b`. A text that runs out first is the lower one.
    static int CompareVersionText(const String& a, const String& b);

    // Raises a breakpoint trap when a debugger traces the process, at most
    // once in the life of the process; without a debugger nothing happens.
    static void DebuggerBreak();

    // The host's error handler (none on this platform).
    static void RegisterErrorHandler();
    static void UnregisterErrorHandler();

private:
    Platform();
    // The host's part of creation.
    void ImplInit();
};

} // namespace qf
