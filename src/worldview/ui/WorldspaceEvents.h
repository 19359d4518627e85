// The game events of the world-anchored widgets and the icon layer: the
// play-interface-sound event the layer sends a widget as it shows it, and the
// slot-machine icons' spin event.
#pragma once

#include "qf/Event.h"

#include <cstdint>

namespace qf::app {

constexpr int32_t kEventPlayUISound = 1009;
constexpr int32_t kEventSlotMachine = 1014;

extern const wchar_t _PlayUISoundEventName[];
extern const wchar_t _SlotMachineEventName[];

// Floating values play their earned sound on it; other widgets ignore it.
class PlayUISoundEvent : public BaseEvent<kEventPlayUISound, _PlayUISoundEventName> {};

class SlotMachineIconWidget;

// A slot-machine icon's spin started (state 0) or ended (state 1).
class SlotMachineEvent : public BaseEvent<kEventSlotMachine, _SlotMachineEventName> {
public:
    static constexpr int32_t kStateStarted = 0;
    static constexpr int32_t kStateEnded = 1;

    SlotMachineEvent(SlotMachineIconWidget* sender, int32_t state) : m_Sender(sender), m_State(state) {}

    SlotMachineIconWidget* m_Sender;
    int32_t m_State;
};

} // namespace qf::app
