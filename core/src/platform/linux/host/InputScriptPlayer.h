// Plays an input script (or the command line's --until) in the host's loop on
// the main thread: its input goes into the host's own event queue, as a
// person's does, paced by the frames the game presents; its waits ask the
// game's run states, the log and the frame count; its screenshots go to the
// frame recorder. A wall-time limit guards the whole script.
#pragma once

#include "platform/linux/host/InputScript.h"
#include "platform/linux/host/LogLineWatch.h"
#include "qf/String.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class FrameRecorder;
class ViewInteractive;

// Whether a place the game names has come to rest on the view: the same
// point (within half a pixel of where it first stood) on a few presented
// frames in a row. The camera may still glide after a drag or a turn to a
// Zeb, and a finger put down where a moving thing stood a frame before
// lands beside it by the time the game picks at its lift.
class InputScriptSteadyPlace {
public:
    static constexpr int kFrames = 3;
    static constexpr float kPixels = 0.5f;

    // Forgets what it saw, for the next tap.
    void Reset() { m_Count = 0; }
    // The place read after `frame` frames; true once it has rested.
    bool Settled(int64_t frame, float x, float y);

private:
    int64_t m_Frame = 0;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    int m_Count = 0;
};

class InputScriptPlayer {
public:
    enum Status {
        kRunning,
        kDone,
        kFailed,
    };

    // `source` names the commands in messages (the script's file, or
    // "--until"). The log is watched from now on; the limit starts now.
    InputScriptPlayer(std::vector<InputScriptCommand> commands, qf::CString source, double timeoutSeconds);

    // One host pass: goes on with the commands as far as the game allows.
    // `recorder` and `touchView` may be null while they do not exist.
    Status Step(FrameRecorder* recorder, const ViewInteractive* touchView);
    // The run ended before the commands did: that fails them.
    void OnRunEnded();

    Status GetStatus() const { return m_Status; }
    // The command under way (the count of commands once done).
    size_t GetCommandIndex() const { return m_Index; }
    bool IsPastDeadline() const { return Clock::now() >= m_Deadline; }
    // The process's exit status for a failure (0 otherwise).
    int GetExitStatus() const { return m_ExitStatus; }
    const qf::CString& GetFailure() const { return m_Failure; }

    // The touch device of the scripted fingers.
    static constexpr int64_t kTouchDevice = 0x5C1;

private:
    using Clock = std::chrono::steady_clock;

    // Goes on with the current command; true once it has finished.
    bool Advance(const InputScriptCommand& command, FrameRecorder* recorder, const ViewInteractive* touchView);
    // Whether the current command's wait of that index holds.
    bool WaitHolds(size_t index, int64_t frames) const;
    // What the current command still waits for, for messages.
    qf::CString Describe(const InputScriptCommand& command, int64_t frames) const;
    void Fail(int status, const qf::CString& message);
    // Goes on with the standing taps; true while one holds the input.
    bool StepRules(int64_t frames, const ViewInteractive* touchView);
    // A finger of the scripted touch device at a point of the view.
    static void PushFinger(uint32_t type, int64_t finger, float x, float y, const ViewInteractive& view);

    std::vector<InputScriptCommand> m_Commands;
    qf::CString m_Source;
    double m_TimeoutSeconds;
    Clock::time_point m_Deadline;
    LogLineWatch m_Log;
    // The log index of each command's wait for a log line.
    std::vector<std::vector<int>> m_LogTexts;

    size_t m_Index = 0;
    // How far the current command has come, and when its phase began.
    int m_Phase = 0;
    int64_t m_PhaseFrames = 0;
    Clock::time_point m_PhaseStart;
    // Where the tap under way presses, in points of the view.
    float m_TapX = 0.0f;
    float m_TapY = 0.0f;
    InputScriptSteadyPlace m_Place;
    std::shared_ptr<std::atomic<int>> m_Shot;

    // Where the command before the current one finished: its log line, its
    // count of saves and its frame count.
    uint64_t m_LineMark = 0;
    uint64_t m_SaveMark = 0;
    int64_t m_FrameMark = 0;

    // The standing taps met so far: the command, and the log line after
    // which its text next makes it tap.
    struct Rule {
        size_t m_Command = 0;
        uint64_t m_After = 0;
    };
    std::vector<Rule> m_Rules;
    // The rule whose finger is down, -1 for none, and the frame it went down.
    int m_RuleDown = -1;
    int64_t m_RuleFrames = 0;
    // The frame the last standing tap's finger was lifted, -1 once settled.
    int64_t m_RuleUpFrames = -1;

    Status m_Status = kRunning;
    int m_ExitStatus = 0;
    qf::CString m_Failure;
};
