// The device's battery charge for the HUD's battery indicator. The host's
// half reads it; a machine without a battery reports a full one.
#pragma once

class BatteryMonitor {
public:
    // Switches the platform's battery monitoring on (this platform reads on
    // demand and needs nothing).
    BatteryMonitor();

    // The charge from 0 to 1: the platform settings' level when one is set,
    // else the capacity of the machine's first battery, else 1 (on mains, or
    // a battery whose capacity cannot be read).
    float GetBatteryLevel() const;
};
