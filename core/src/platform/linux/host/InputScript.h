// The host's scripted input: a small text file of taps, drags, long presses,
// pinches, wheel steps and keys at points of the game's view, of waits for a
// state, an event or a log line, and of screenshots. The text is read whole
// before the run starts; anything it cannot read is refused with the line.
//
// One command a line; blank lines and lines starting with '#' are skipped.
// Coordinates are points of the game's view, (0, 0) at its top left (the
// default landscape tablet view is 1024 x 768 points).
//
//   tap X Y                     a finger down and up again
//   tap X Y on log TEXT         from here on, a tap at X Y each time a log
//                               line holds TEXT (a box the game may or may
//                               not put up, closed as a player would); the
//                               tap comes between the other commands' steps
//                               and moves no wait's starting point
//   tap at NAME                 a tap where the game shows the thing named
//                               (a placed object's or a Zeb's id, or an
//                               object type for the first of that type),
//                               once the game has it on the view
//   hold X Y MS                 a finger held MS milliseconds, then lifted
//   drag X1 Y1 X2 Y2 [STEPS]    a finger moved from one point to the other
//                               in STEPS moves (default 10), one a frame
//   pinch X Y FROM TO [STEPS]   two fingers on a level line through X Y,
//                               FROM points apart, moved to TO points apart
//   wheel X Y STEPS             the mouse wheel over X Y; positive steps turn
//                               it away from the user (zoom in)
//   key NAME                    a key pressed and let go: escape, return,
//                               backspace, tab, space, delete, up, down,
//                               left, right, a to z, 0 to 9
//   type TEXT                   TEXT (the rest of the line, UTF-8; in double
//                               quotes to keep blanks at its ends) typed
//                               into the field being edited, as the
//                               keyboard's text input
//   wait playing                until the game plays on a lot, ready for taps
//   wait saved                  until a save is written
//   wait log TEXT               until a log line holds TEXT
//   wait frames N               until N more frames have been presented
//   wait idle NAME              until the thing named (as for tap at) is free:
//                               a Zeb that no action of its own or of
//                               someone with it keeps from the player's
//                               taps, an object with room for a user
//   wait within N ...           any of the waits above, failed at once with
//                               what it waited for when it does not hold
//                               within N frames (a wait a lost tap leaves
//                               without hope ends soon rather than at the
//                               run's limit)
//   screenshot FILE             writes the next frame as PNG to FILE
//
// A wait looks at what happens after the command before it has finished
// (for the first command, since the start of the run); "playing" is a state
// and holds at once when it holds already.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <vector>

struct InputScriptWait {
    enum Kind {
        kPlaying,
        kSaved,
        kLog,
        kFrames,
        kIdle,
    };

    Kind m_Kind = kPlaying;
    // The log line's text; the Zeb's id of an idle wait.
    qf::CString m_Text;
    // The frames to wait for.
    int64_t m_Frames = 0;

    // "playing", "saved", "log:TEXT", "frames N" or "idle:NAME".
    qf::CString Describe() const;
};

struct InputScriptCommand {
    enum Kind {
        kTap,
        kHold,
        kDrag,
        kPinch,
        kWheel,
        kKey,
        kType,
        kWait,
        kScreenshot,
    };

    Kind m_Kind = kTap;
    // The line of the file it came from (1 for the first).
    int m_Line = 0;
    // Points: tap, hold, wheel and pinch use the first, drag both.
    float m_X = 0;
    float m_Y = 0;
    float m_X2 = 0;
    float m_Y2 = 0;
    // A pinch's finger distances, from and to.
    float m_From = 0;
    float m_To = 0;
    // Moves of a drag or pinch; notches of the wheel.
    int32_t m_Steps = 0;
    int32_t m_Milliseconds = 0;
    // The key's SDL key code.
    int32_t m_Key = 0;
    // The screenshot's file.
    qf::CString m_File;
    // The text to type, UTF-8.
    qf::CString m_Text;
    // A tap at a place the game names rather than at a point.
    qf::CString m_Target;
    // Every one must hold (the command line's --until gives several); a
    // standing tap's one log line.
    std::vector<InputScriptWait> m_Waits;
    // A tap that stands from here on, made on each of its log lines.
    bool m_Rule = false;
    // A wait's bound in frames presented, 0 for none.
    int64_t m_WithinFrames = 0;
};

class InputScript {
public:
    // Reads the commands of `text`; false, with `error` naming `name` and the
    // line ("FILE:LINE: what"), for a line it cannot read.
    static bool Parse(const qf::CString& text, const qf::CString& name, InputScript& out, qf::CString& error);
    // Reads the file at `path` and parses it; a file that cannot be read or
    // is larger than kMaxFileBytes is refused the same way.
    static bool Load(const qf::CString& path, InputScript& out, qf::CString& error);
    // A wait as the command line names it: "playing", "saved" or "log:TEXT".
    static bool ParseWaitName(const qf::CString& name, InputScriptWait& out, qf::CString& error);

    static constexpr size_t kMaxFileBytes = 1 << 20;

    std::vector<InputScriptCommand> m_Commands;
};
