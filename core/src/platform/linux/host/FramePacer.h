// Paces a window's frames: the display paces them when the driver waits for
// it at each swap; otherwise a 60 Hz frame timer does, so that a window never
// spins a core drawing frames nobody can see. Headless frames stay unpaced.
#pragma once

#include <chrono>
#include <optional>

namespace qf {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    enum class Mode {
        // Frames go out as fast as they are drawn (headless: tests and
        // screenshots want them at once).
        kUnpaced,
        // The swap waits for the display.
        kDisplay,
        // The pacer waits for its own frame timer before each swap.
        kTimer,
    };

    // The frame timer's period: 60 frames a second.
    static constexpr Clock::duration kTimerInterval = std::chrono::nanoseconds(1000000000 / 60);

    // How frames are paced: never headless; on a window by the display when
    // the driver accepted a swap interval of 1, else by the frame timer.
    static Mode Choose(bool headless, bool swapIntervalAccepted);

    // When the frame after one shown at `now` is due. The cadence holds
    // from `previous` (the last frame's due time) while frames keep up; a
    // frame more than one interval late starts the cadence again from `now`
    // instead of rushing the frames it missed. Without a previous frame,
    // one interval after `now`.
    static Clock::time_point NextDeadline(std::optional<Clock::time_point> previous, Clock::time_point now,
                                          Clock::duration interval);

    explicit FramePacer(Mode mode = Mode::kUnpaced) : m_Mode(mode) {}

    Mode GetMode() const { return m_Mode; }
    // Before each swap: with the frame timer, waits until the frame is due.
    void WaitForNextFrame();

private:
    Mode m_Mode;
    std::optional<Clock::time_point> m_Deadline;
};

} // namespace qf
