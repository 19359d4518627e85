// Playing input scripts: each command runs in phases, a phase moving on once
// the game has presented a frame since the one before, so that the game's
// gesture recogniser sees the input spread over its frames as it would a
// person's.
#include "platform/linux/host/InputScriptPlayer.h"

#include "platform/linux/host/FrameRecorder.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/ViewInteractive.h"
#include "qf/LogBuffer.h"
#include "qf/RunStates.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A tap or a hold's press gets this many frames before its release.
constexpr int64_t kInputScriptPressFrames = 1;
// A hold must also last its own milliseconds, so the later of the two bounds decides when the
// finger lifts.
constexpr int64_t kInputScriptHoldFrames = 2;
// Frames presented after a standing tap's lift before the commands go on.
constexpr int64_t kInputScriptRuleSettleFrames = 2;

// The temporary string lives until the return value has been built, so the pointer from c_str() is
// still good when the CString is made from it.
qf::CString InputScriptPlayerNumber(int64_t value)
{
    return std::to_string(value).c_str();
}

// Gathers the text of each log wait, those of standing taps included, for m_Log to watch. The
// order carries no meaning, since the constructor looks each text up again with IndexOf.
std::vector<qf::CString> InputScriptPlayerTexts(const std::vector<InputScriptCommand>& commands)
{
    std::vector<qf::CString> texts;
    for (const InputScriptCommand& command : commands) {
        for (const InputScriptWait& wait : command.m_Waits) {
            if (wait.m_Kind == InputScriptWait::kLog)
                texts.push_back(wait.m_Text);
        }
    }
    return texts;
}

// These are the words a script uses for its commands, so a failure message names a command as its
// author wrote it.
const char* InputScriptPlayerName(InputScriptCommand::Kind kind)
{
    switch (kind) {
    case InputScriptCommand::kTap:
        return "tap";
    case InputScriptCommand::kHold:
        return "hold";
    case InputScriptCommand::kDrag:
        return "drag";
    case InputScriptCommand::kPinch:
        return "pinch";
    case InputScriptCommand::kWheel:
        return "wheel";
    case InputScriptCommand::kKey:
        return "key";
    case InputScriptCommand::kType:
        return "type";
    case InputScriptCommand::kWait:
        return "wait";
    case InputScriptCommand::kScreenshot:
        return "screenshot";
    }
    return "";
}

void InputScriptPlayerPush(SDL_Event& event)
{
    // SDL_PushEvent gives 1 for a queued event, 0 for a filtered one and a negative number for an
    // error, so a filtered event is logged too. The script is not failed by it: the command goes
    // on as if the event had been taken.
    if (SDL_PushEvent(&event) != 1)
        qf::log::error.GetStream() << "Input script: the host's event queue refused an event: " << SDL_GetError() << "\n";
}

} // namespace

bool InputScriptSteadyPlace::Settled(int64_t frame, float x, float y)
{
    // A second look within one frame tells nothing new.
    if (m_Count > 0 && frame == m_Frame)
        return m_Count >= kFrames;
    // m_X and m_Y stay at the first look's point, so a slow drift adds up. With x at 10, 10.4 and
    // 10.8 on frames 1 to 3, the second look is 0.4 away and counts, the third is 0.8 away and
    // starts again.
    if (m_Count > 0 && std::fabs(x - m_X) <= kPixels && std::fabs(y - m_Y) <= kPixels) {
        ++m_Count;
    } else {
        // The look that breaks the rest is itself the first of the next one, so two more matching
        // frames settle it.
        m_Count = 1;
        m_X = x;
        m_Y = y;
    }
    m_Frame = frame;
    return m_Count >= kFrames;
}

// The members are initialised in the order the header declares them: m_Log reads the member
// m_Commands, which must stay declared before it, and not the parameter, already moved from. A
// timeout that is zero, negative or not a number becomes the default.
InputScriptPlayer::InputScriptPlayer(std::vector<InputScriptCommand> commands, qf::CString source,
                                     double timeoutSeconds)
    : m_Commands(std::move(commands))
    , m_Source(std::move(source))
    , m_TimeoutSeconds(timeoutSeconds > 0 ? timeoutSeconds : HostOptions::kDefaultTimeoutSeconds)
    , m_Log(InputScriptPlayerTexts(m_Commands))
{
    m_Deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_TimeoutSeconds));
    for (const InputScriptCommand& command : m_Commands) {
        // One entry for each wait and one list for each command, even an empty list, so that
        // m_LogTexts takes the same indices as m_Commands and m_Waits. Waits of other kinds hold
        // -1, which WaitHolds and StepRules test before using the index.
        std::vector<int> indices;
        for (const InputScriptWait& wait : command.m_Waits)
            indices.push_back(wait.m_Kind == InputScriptWait::kLog ? m_Log.IndexOf(wait.m_Text) : -1);
        m_LogTexts.push_back(std::move(indices));
    }
    m_Log.WatchConsole();
    // The save count may already be above zero here; the first `wait saved` needs it to rise past
    // this mark.
    m_SaveMark = qf::RunStates::GetCount(qf::RunStates::kSaveWritten);
}

// Commands are run in a loop until one cannot finish, so several may finish in a single pass, each
// setting the marks from which the next one's waits count. The time limit is looked at when a
// command has to wait, so one that can finish still does.
InputScriptPlayer::Status InputScriptPlayer::Step(FrameRecorder* recorder, const ViewInteractive* touchView)
{
    if (m_Status != kRunning)
        return m_Status;
    // Without a recorder the count reads 0, so gestures and frame waits stand still, while wheel,
    // key and typed input, which need no frame, still go out.
    const int64_t frames = recorder ? recorder->GetFrameCount() : 0;
    while (m_Index < m_Commands.size()) {
        const InputScriptCommand& command = m_Commands[m_Index];
        if (command.m_Rule) {
            // It stands from where the command before finished; the waits
            // after it keep that starting point.
            m_Rules.push_back(Rule{m_Index, m_LineMark});
            ++m_Index;
            continue;
        }
        // Standing taps come before the command, which is not even looked at while one is pressed
        // or settling. Thus a wait cannot finish and let the next command's input in between press
        // and lift.
        if (StepRules(frames, touchView))
            return m_Status;
        if (!Advance(command, recorder, touchView)) {
            // Advance may have failed the script itself; without the check on m_Status the timeout
            // would replace that failure's message and exit status.
            if (m_Status == kRunning && Clock::now() >= m_Deadline) {
                char seconds[32];
                // %g leaves out trailing zeros: 60 gives "60" and 0.001 gives "0.001".
                std::snprintf(seconds, sizeof seconds, "%g", m_TimeoutSeconds);
                Fail(HostOptions::kTimedOutStatus,
                     qf::CString("timed out after ") + seconds + " s " + Describe(command, frames));
            }
            return m_Status;
        }
        // What follows waits for what happens from here on.
        m_LineMark = m_Log.GetLineCount();
        m_SaveMark = qf::RunStates::GetCount(qf::RunStates::kSaveWritten);
        m_FrameMark = recorder ? recorder->GetFrameCount() : 0;
        // Phase 0 is what lets the next command put its finger down and what lets StepRules begin
        // a standing tap.
        m_Phase = 0;
        // Otherwise a later tap at the same spot would take over the old count and press without
        // seeing the place rest.
        m_Place.Reset();
        ++m_Index;
    }
    // An empty script gets here on its first pass. A standing tap with no command after it does
    // not fire, as StepRules runs ahead of a command.
    m_Status = kDone;
    qf::log::info.GetStream() << "Input: " << m_Source << " done\n";
    return m_Status;
}

// Takes one standing tap at a time through press, lift and settling. A finger put down at frame
// 100 lifts at frame 101 at the earliest, and the commands go on from frame 103. Any true result
// keeps the current command from advancing.
bool InputScriptPlayer::StepRules(int64_t frames, const ViewInteractive* touchView)
{
    const bool hasView = touchView && touchView->GetFrameWidth() > 0 && touchView->GetFrameHeight() > 0;
    if (m_RuleDown >= 0) {
        const InputScriptCommand& rule = m_Commands[m_Rules[size_t(m_RuleDown)].m_Command];
        // The lift needs the view's size to place the finger, so it also waits if the view has
        // gone since the press.
        if (frames < m_RuleFrames + kInputScriptPressFrames || !hasView)
            return true;
        PushFinger(SDL_FINGERUP, 1, rule.m_X, rule.m_Y, *touchView);
        m_RuleDown = -1;
        m_RuleUpFrames = frames;
        return true;
    }
    // The game sees the finger lifted before the next command's input comes:
    // a wheel pushed with the lift would reach a gesture still under way.
    if (m_RuleUpFrames >= 0) {
        if (frames < m_RuleUpFrames + kInputScriptRuleSettleFrames)
            return true;
        // Falling through from here lets another standing tap start in the same pass, before the
        // command gets its turn.
        m_RuleUpFrames = -1;
    }
    // Never in the middle of another command's gesture.
    if (m_Phase != 0 || !hasView)
        return false;
    // The first rule in script order whose line has come takes the pass; others keep their marks
    // and are found on a later one.
    for (size_t i = 0; i < m_Rules.size(); ++i) {
        Rule& entry = m_Rules[i];
        // A standing tap carries a single wait, its log text, hence index 0.
        const int text = m_LogTexts[entry.m_Command][0];
        if (text < 0 || !m_Log.SeenAfter(size_t(text), entry.m_After))
            continue;
        const InputScriptCommand& rule = m_Commands[entry.m_Command];
        // Several matching lines up to now give one tap, and the next needs a new line. The mark
        // is taken before the message below is logged, so that message falls after it.
        entry.m_After = m_Log.GetLineCount();
        // The line names the rule by its place, not its text, which it would
        // otherwise hold and so tap again.
        qf::log::info.GetStream() << "Input: standing tap at " << rule.m_X << "," << rule.m_Y << " ("
                                  << m_Source << ":" << rule.m_Line << ")\n";
        PushFinger(SDL_FINGERDOWN, 1, rule.m_X, rule.m_Y, *touchView);
        // This is an index into m_Rules, not into m_Commands; the lift finds its command through
        // m_Command.
        m_RuleDown = int(i);
        m_RuleFrames = frames;
        return true;
    }
    return false;
}

void InputScriptPlayer::OnRunEnded()
{
    // A result already reached stands: a script that is done is not failed by the run's end, and
    // an earlier failure keeps its message.
    if (m_Status != kRunning)
        return;
    const InputScriptCommand& command = m_Commands[m_Index];
    // No recorder is passed in here, so the mark serves as the frame count, and a frame wait of
    // one or more reads as still missing.
    Fail(HostOptions::kTimedOutStatus, "the run ended " + Describe(command, m_FrameMark));
}

// Playing and idle are states and hold at once if already true; saves, log lines and frames count
// from the marks the command before left. Describe calls this as well, to find out what is
// missing.
bool InputScriptPlayer::WaitHolds(size_t index, int64_t frames) const
{
    const InputScriptWait& wait = m_Commands[m_Index].m_Waits[index];
    switch (wait.m_Kind) {
    case InputScriptWait::kPlaying:
        return qf::RunStates::Holds(qf::RunStates::kLotPlaying);
    case InputScriptWait::kSaved:
        return qf::RunStates::GetCount(qf::RunStates::kSaveWritten) > m_SaveMark;
    case InputScriptWait::kLog: {
        const int text = m_LogTexts[m_Index][index];
        return text >= 0 && m_Log.SeenAfter(size_t(text), m_LineMark);
    }
    case InputScriptWait::kFrames:
        // With the mark at 100, `wait frames 12` holds from a count of 112.
        return frames >= m_FrameMark + wait.m_Frames;
    case InputScriptWait::kIdle: {
        // The game publishes a Zeb's state with its place while asked for.
        const std::string name(wait.m_Text.c_str());
        qf::RunStates::AskPlace(name);
        return qf::RunStates::IsIdle(name);
    }
    }
    return false;
}

// Does as much of the command as this pass allows. False means either that it must be called again
// or that Fail was called, which Step tells apart by m_Status.
bool InputScriptPlayer::Advance(const InputScriptCommand& command, FrameRecorder* recorder,
                                const ViewInteractive* touchView)
{
    const int64_t frames = recorder ? recorder->GetFrameCount() : 0;
    auto nextPhase = [this, frames] {
        ++m_Phase;
        m_PhaseFrames = frames;
        m_PhaseStart = Clock::now();
    };
    // The phase before has been on screen for `count` frames.
    auto framesPassed = [this, frames](int64_t count) { return frames >= m_PhaseFrames + count; };
    const bool hasView = touchView && touchView->GetFrameWidth() > 0 && touchView->GetFrameHeight() > 0;

    switch (command.m_Kind) {
    case InputScriptCommand::kWait:
        // All the waits must hold in the same pass: a state that was true earlier and is false now
        // counts as missing again.
        for (size_t i = 0; i < command.m_Waits.size(); ++i) {
            if (WaitHolds(i, frames))
                continue;
            // A bounded wait that has not come true in its frames will not:
            // the run ends now, saying what it waited for.
            if (command.m_WithinFrames > 0 && frames >= m_FrameMark + command.m_WithinFrames)
                Fail(HostOptions::kTimedOutStatus, "not within " + InputScriptPlayerNumber(command.m_WithinFrames) +
                                                       " frames: " + Describe(command, frames));
            return false;
        }
        return true;
    case InputScriptCommand::kTap:
    case InputScriptCommand::kHold:
        if (m_Phase == 0) {
            // Points need the view's size; input waits for the view.
            if (!hasView)
                return false;
            m_TapX = command.m_X;
            m_TapY = command.m_Y;
            if (!command.m_Target.empty()) {
                // A named place: the game publishes it while asked for, and
                // the tap waits until the thing stands on the view.
                const std::string target(command.m_Target.c_str());
                qf::RunStates::AskPlace(target);
                float x = 0.0f;
                float y = 0.0f;
                if (!qf::RunStates::GetPlace(target, x, y))
                    return false;
                // The game gives the place as fractions of the view, so it is scaled first, as the
                // steadiness check works in pixels: 0.5 on a view 1024 wide is 512.
                if (!m_Place.Settled(frames, x * float(touchView->GetFrameWidth()),
                                     y * float(touchView->GetFrameHeight())))
                    return false;
                m_TapX = x * float(touchView->GetFrameWidth());
                m_TapY = y * float(touchView->GetFrameHeight());
                qf::log::info.GetStream() << "Input: " << target << " stands at " << m_TapX << "," << m_TapY
                                          << "\n";
            }
            // The point is kept in m_TapX and m_TapY so that the lift lands where the press did,
            // even if the thing has moved since.
            PushFinger(SDL_FINGERDOWN, 1, m_TapX, m_TapY, *touchView);
            nextPhase();
            return false;
        }
        if (command.m_Kind == InputScriptCommand::kTap) {
            if (!framesPassed(kInputScriptPressFrames))
                return false;
        } else if (!framesPassed(kInputScriptHoldFrames) ||
                   Clock::now() - m_PhaseStart < std::chrono::milliseconds(command.m_Milliseconds)) {
            return false;
        }
        if (!hasView)
            return false;
        PushFinger(SDL_FINGERUP, 1, m_TapX, m_TapY, *touchView);
        return true;
    case InputScriptCommand::kDrag:
    case InputScriptCommand::kPinch: {
        if (!hasView)
            return false;
        const bool pinch = command.m_Kind == InputScriptCommand::kPinch;
        // Where the fingers are after `step` of the moves.
        auto place = [&command, pinch, touchView](int step, uint32_t type) {
            // The script reader refuses a step count below 1, so this does not divide by zero. A
            // drag from 1,2 to 3,4 in 10 steps is at 2,3 after step 5.
            const float t = float(step) / float(command.m_Steps);
            if (!pinch) {
                PushFinger(type, 1, command.m_X + (command.m_X2 - command.m_X) * t,
                           command.m_Y + (command.m_Y2 - command.m_Y) * t, *touchView);
                return;
            }
            // For `pinch 512 384 300 100 5` the half distance goes from 150 to 50, so the fingers
            // start at x 362 and 662 and end at 462 and 562.
            const float half = (command.m_From + (command.m_To - command.m_From) * t) * 0.5f;
            PushFinger(type, 1, command.m_X - half, command.m_Y, *touchView);
            PushFinger(type, 2, command.m_X + half, command.m_Y, *touchView);
        };
        if (m_Phase == 0) {
            place(0, SDL_FINGERDOWN);
            nextPhase();
            return false;
        }
        if (!framesPassed(1))
            return false;
        // Phases 1 to m_Steps are the moves and the one after lifts. With 10 steps and a press at
        // frame 100, the moves come at frames 101 to 110 at the earliest and the lift at 111.
        if (m_Phase <= command.m_Steps) {
            place(m_Phase, SDL_FINGERMOTION);
            nextPhase();
            return false;
        }
        place(command.m_Steps, SDL_FINGERUP);
        return true;
    }
    case InputScriptCommand::kWheel: {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.which = 0;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.y = command.m_Steps;
        // Both the whole and the precise field are filled, so a reader of either sees the same
        // turn. The position below is cut to whole points: 20.5 becomes 20.
        event.wheel.preciseY = float(command.m_Steps);
        event.wheel.mouseX = int32_t(command.m_X);
        event.wheel.mouseY = int32_t(command.m_Y);
        InputScriptPlayerPush(event);
        return true;
    }
    case InputScriptCommand::kKey: {
        // Press and release go into the queue in the same pass, in this order, with no frame
        // awaited between them.
        for (uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = command.m_Key;
            event.key.keysym.scancode = SDL_GetScancodeFromKey(command.m_Key);
            InputScriptPlayerPush(event);
        }
        return true;
    }
    case InputScriptCommand::kType: {
        // The queue's text events hold a few bytes each: the text goes in
        // pieces cut between whole characters, in order.
        const std::string text = command.m_Text.c_str();
        // One byte is kept back for the terminating NUL; SDL2's field of 32 bytes leaves room for
        // 31.
        constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = std::min(text.size(), at + kRoom);
            // A byte of the form 10xxxxxx at the cut means that the cut falls inside a character,
            // so it moves back to the lead byte. In valid UTF-8, which the script reader insists
            // on, that is three steps at most, so each piece still holds something and the loop
            // ends.
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            std::memcpy(event.text.text, text.data() + at, end - at);
            InputScriptPlayerPush(event);
            at = end;
        }
        return true;
    }
    case InputScriptCommand::kScreenshot:
        if (m_Phase == 0) {
            if (!recorder)
                return false;
            // A new flag for each shot, pending before the request goes out, so that neither an
            // earlier shot's result nor a late reset can be mistaken for this one's.
            m_Shot = std::make_shared<std::atomic<int>>(FrameRecorder::kShotPending);
            recorder->RequestScreenshot(command.m_File, m_Shot);
            nextPhase();
            return false;
        }
        if (m_Shot->load() == FrameRecorder::kShotPending)
            return false;
        if (m_Shot->load() == FrameRecorder::kShotFailed) {
            // This exits with 1 rather than the timeout status, so a shot that could not be
            // written can be told from a wait that did not come.
            Fail(1, m_Source + ":" + InputScriptPlayerNumber(command.m_Line) + ": the screenshot " + command.m_File +
                        " could not be written");
            return false;
        }
        return true;
    }
    return true;
}

qf::CString InputScriptPlayer::Describe(const InputScriptCommand& command, int64_t frames) const
{
    qf::CString where = command.m_Line > 0 ? m_Source + ":" + InputScriptPlayerNumber(command.m_Line) : m_Source;
    // Past phase 0 the target has been found and pressed, so what is lacking then is frames, which
    // the next message says.
    if (command.m_Kind == InputScriptCommand::kTap && !command.m_Target.empty() && m_Phase == 0)
        return "waiting for " + command.m_Target + " on the view (" + where + ")";
    if (command.m_Kind != InputScriptCommand::kWait)
        return "at " + where + " (" + InputScriptPlayerName(command.m_Kind) + ", the game showed no frames to go on)";
    qf::CString missing;
    for (size_t i = 0; i < command.m_Waits.size(); ++i) {
        if (!WaitHolds(i, frames))
            missing += qf::CString(missing.empty() ? "" : ", ") + command.m_Waits[i].Describe();
    }
    return "waiting for " + missing + " (" + where + ")";
}

// Records the failure but stops nothing by itself: the caller must return, and Step then refuses
// to go on.
void InputScriptPlayer::Fail(int status, const qf::CString& message)
{
    m_Status = kFailed;
    m_ExitStatus = status;
    m_Failure = message;
    qf::log::error.GetStream() << "Input: " << message << "\n";
}

// Callers make sure the view has a size above zero, as it is divided by here. Finger 1 serves the
// standing taps and the commands alike, which is why the two must not overlap; finger 2 is the
// pinch's second.
void InputScriptPlayer::PushFinger(uint32_t type, int64_t finger, float x, float y, const ViewInteractive& view)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = kTouchDevice;
    event.tfinger.fingerId = finger;
    // The host gives fingers as fractions of the view.
    event.tfinger.x = x / float(view.GetFrameWidth());
    event.tfinger.y = y / float(view.GetFrameHeight());
    event.tfinger.pressure = 1.0f;
    InputScriptPlayerPush(event);
}
