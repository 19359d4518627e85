// Clip playback, fading through the blend stack, and root motion.
#include "world/model/AnimPlayer3D.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Submesh.h"
#include "qf/m3gext/Visit.h"
#include "qf/math/Saturate.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qf::app {

// Plays one clip at a time on a scene node, through named animation controllers found in its tree
// or through clips keyed by symbol, which can be crossfaded. StartAnim picks the clip, its bounds
// and the blend stack; UpdateAnim then moves m_Time, poses the node and advances the stack. Each
// stack entry has its own clock, fade and track list, and ApplyAnimations mixes the live ones by
// normalised weight. If there is an offset locator, its movement in a step is kept per entry and
// summed into m_RootMotionOffset at the next pose. Nothing is posed until SetNode supplies a node.
int32_t AnimPlayer3D::s_AnimBlendTime = 200;
// Shared by all players: while false, StartAnim strips OPTION_BLEND_IN from each request.
bool AnimPlayer3D::s_AllowMagicBlending = true;

namespace {

// A float time as a 32-bit time; out of range (or not a number) it is
// clamped, never converted out of range.
int32_t FloatTime(float value)
{
    // The test is negated so that NaN, which fails every ordered comparison, is caught here too
    // and becomes 0.
    if (!(value > float(INT32_MIN)))
        return value != value ? 0 : INT32_MIN;
    // 2147483520 is the largest float below 2^31, so whatever passes this test fits the cast.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    return int32_t(value);
}

// A length at a fixed-point speed (128 is normal). A speed of 0 would divide
// by zero: such a clip never ends.
int32_t AtSpeed(int64_t length, int32_t speed)
{
    if (speed == 0)
        return INT32_MAX;
    // The 64-bit product can't overflow for a difference of two 32-bit times. A length of 1000
    // gives 500 at speed 256 and 2000 at speed 64.
    return SaturateToInt32(length * 128 / speed);
}

// Whether the name ends with `suffix` where it first occurs.
bool EndsWithFirst(const char* name, const char* suffix)
{
    // Only the first occurrence counts: "RUN_LOOP" matches "_LOOP", while "A_LOOP_LOOP" does not,
    // as more text follows the first match.
    const char* found = std::strstr(name, suffix);
    return found && found[std::strlen(suffix)] == '\0';
}

} // namespace

// ---- blend entries ----------------------------------------------------------

float AnimPlayer3D::AnimBlendFactor::GetFadeFactor()
{
    if (m_Elapsed < 0)
        m_Elapsed = 0;
    // With a fade from 0 to 200 and scale 1, an elapsed time of 50 gives 0.25. From m_FadeEnd on
    // the factor is 1, so an entry whose m_FadeEnd is 0 counts as fully faded at once.
    if (m_Elapsed < m_FadeEnd)
        return m_InverseFadeDuration * (m_FadeScale * float(int64_t(m_Elapsed) - m_FadeStart));
    return 1.0f;
}

// The meaning depends on m_State, so callers that change the state or the fade fields read the
// weight first.
float AnimPlayer3D::AnimBlendFactor::GetWeight()
{
    const float factor = GetFadeFactor();
    return m_State == BLEND_FADING_IN ? factor : 1.0f - factor;
}

int32_t AnimPlayer3D::AnimBlendFactor::GetClipTime() const
{
    const int64_t elapsed = std::max(m_Elapsed, 0);
    if (m_Looping) {
        // The end time itself is part of the loop: with a length of 100, elapsed 100 gives the
        // last pose and 101 the first again. The check on the period avoids a remainder by zero
        // when the length is -1.
        const int64_t period = int64_t(m_ClipLength) + 1;
        return SaturateToInt32(m_ClipStart + (period > 0 ? elapsed % period : 0));
    }
    return SaturateToInt32(m_ClipStart + std::min<int64_t>(elapsed, m_ClipLength));
}

// ---- the player -------------------------------------------------------------

AnimPlayer3D::AnimPlayer3D()
{
    // One track list exists from the start, because PoseNodeAt and the unblended path of
    // ApplyAnimations use the front list even when the blend stack is empty.
    m_TrackLists.emplace_back();
    m_TrackLists.front().reserve(4);
}

AnimPlayer3D::~AnimPlayer3D() = default;

void AnimPlayer3D::SetNode(::m3g::Node* node)
{
    m_Node = node;
    m_OffsetLocator = nullptr;
    m_Controllers.clear();
    if (!node)
        return;
    qf::m3g::Visit<::m3g::Node>(node, [this](::m3g::Node* each) { return AddAnimationControllers(each); });
    // The locator is looked for only when no controller was found, so root motion belongs to
    // symbol-keyed clips alone.
    if (m_Controllers.empty()) {
        const int32_t walkSpeed = Symbol(USERID_NODE_WALK_SPEED);
        qf::m3g::Visit<::m3g::Node>(
            node, [this, walkSpeed](::m3g::Node* each) { return AddOffsetLocatorWithUserID(each, walkSpeed); });
    }
    if (m_StateFlags & FLAG_ANIMATING)
        StartAnim(m_CurrentAnim, m_StateFlags);
}

bool AnimPlayer3D::AddOffsetLocatorWithUserID(::m3g::Node* node, int32_t userID)
{
    if (node->GetUserID() != userID)
        return false;
    m_OffsetLocator = node;
    std::fill(std::begin(m_RootMotionOffset), std::end(m_RootMotionOffset), 0.0f);
    return true;
}

// Tracks can hang on the node itself or, for a mesh, on the appearances of its submeshes; both are
// searched. Submeshes without an appearance are passed over.
bool AnimPlayer3D::AddAnimationControllers(::m3g::Node* node)
{
    // Below a node with symbol-keyed clips the clips are the animation.
    if (node->HasAnimationGroup())
        return true;
    AddAnimationTracks(node);
    if (::m3g::Mesh* mesh = node->AsMesh()) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
            if (submesh && submesh->GetAppearance())
                AddAnimationTracks(submesh->GetAppearance());
        }
    }
    return false;
}

void AnimPlayer3D::AddAnimationTracks(::m3g::Object3D* object)
{
    for (int i = 0; i < object->GetAnimationTrackCount(); ++i) {
        ::m3g::AnimationTrack* track = object->GetAnimationTrack(i);
        ::m3g::AnimationController* controller = track ? track->GetController() : nullptr;
        // Clips are looked up by controller name, so unnamed controllers can't be played. If two
        // share a name, the one visited last is kept.
        if (controller && !controller->GetName().empty())
            m_Controllers[Symbol(controller->GetName())] = controller;
    }
}

// Settles the fate of the outgoing clip first, while m_Time, m_ClipEnd and the stack still
// describe it, and only then takes over the new clip's name and bounds. Ignored while the player
// is disabled, or when the clip is already current and OPTION_RESTART is not given.
void AnimPlayer3D::StartAnim(const Symbol& animation, uint32_t options)
{
    if (!(m_StateFlags & FLAG_ENABLED))
        return;
    if (animation == m_CurrentAnim && !(options & OPTION_RESTART))
        return;
    if (!(m_BlendInAllowed && s_AllowMagicBlending))
        options &= ~uint32_t(OPTION_BLEND_IN);
    const bool keep = (options & OPTION_KEEP_OUTGOING) != 0;

    bool emptyStack = false;
    bool fadeIn = false;
    bool immediate = false;
    if ((options & OPTION_NO_BLENDING) || (m_StateFlags & FLAG_REVERSE)) {
        m_BlendStack.clear();
    } else if (animation == Symbol() || !(options & OPTION_BLEND_IN)) {
        emptyStack = true;
    } else {
        bool loopingOut = false;
        if (!AlreadyBlendingIn(animation, loopingOut, keep)) {
            BlendOutStack(keep);
            fadeIn = true;
            // An outgoing clip within 9 ms of its end is not worth a fade.
            immediate = !keep && !loopingOut && int64_t(m_ClipEnd) - m_Time <= 9;
        }
    }

    m_CurrentAnim = animation;
    // The option is stored directly as state, so OPTION_LOOP and FLAG_LOOP have to be the same
    // bit.
    m_StateFlags = (m_StateFlags & ~uint32_t(FLAG_ANIMATING | FLAG_LOOP)) | (options & OPTION_LOOP) | FLAG_ANIMATING;
    if (!m_Node)
        return;
    const auto controller = m_Controllers.find(animation);
    if (controller != m_Controllers.end()) {
        m_ClipStart = controller->second->GetActiveIntervalStart();
        m_ClipEnd = controller->second->GetActiveIntervalEnd();
        m_CurrentController = controller->second;
    } else {
        m_ClipStart = 0;
        m_ClipEnd = FloatTime(m_Node->GetAnimationDuration(animation.GetSymbol()));
    }
    m_Time = (m_StateFlags & FLAG_REVERSE) ? m_ClipEnd : m_ClipStart;

    if (fadeIn)
        AddAnimBlendFactor(immediate);
    else if (emptyStack)
        m_BlendStack.clear();
    // This is also true for an empty stack. Blending and root motion both need an entry to work
    // on, so one is added at full weight; otherwise ApplyAnimations plays m_CurrentAnim directly.
    const bool allFinished = std::all_of(m_BlendStack.begin(), m_BlendStack.end(),
                                         [](const AnimBlendFactor& entry) { return entry.m_State == BLEND_FINISHED; });
    if (allFinished && ((options & OPTION_BLEND_IN) || m_OffsetLocator))
        AddAnimBlendFactor(true);

    // Animate runs over the whole tree, and a controller of weight 0 contributes nothing, so only
    // the current clip's controller is left to move it.
    for (auto& each : m_Controllers)
        each.second->m_Weight = 0.0f;
    if (m_CurrentController && !m_SymbolClipsOnly)
        m_CurrentController->m_Weight = 1.0f;
    Pose();
}

// Shows m_Time without advancing anything. The controller path reads m_Time itself, while the
// blended path reads the clocks of the stack entries.
void AnimPlayer3D::Pose()
{
    if (!m_Node)
        return;
    if (m_CurrentController && !m_SymbolClipsOnly)
        m_Node->Animate(m_Time);
    else
        ApplyAnimations();
}

void AnimPlayer3D::AddAnimBlendFactor(bool immediate)
{
    const char* name = m_CurrentAnim.c_str();
    // Clips named as idles or loops repeat in the stack even if the caller didn't ask for a loop.
    const bool looping = EndsWithFirst(name, "_IDLE") || (m_StateFlags & FLAG_LOOP) || EndsWithFirst(name, "_LOOP");
    const int32_t clipLength = SaturateToInt32(int64_t(m_ClipEnd) - m_ClipStart);
    int32_t duration = s_AnimBlendTime;
    // A short clip fades in over its own length.
    if (!looping && clipLength < duration)
        duration = clipLength;

    auto free = std::find_if(m_BlendStack.begin(), m_BlendStack.end(),
                             [](const AnimBlendFactor& entry) { return entry.m_State == BLEND_FINISHED; });
    // Taken before emplace_back, which can invalidate the iterator. If no finished entry was
    // found, the index equals the old size and so names the entry about to be added.
    size_t index = size_t(free - m_BlendStack.begin());
    if (free == m_BlendStack.end())
        m_BlendStack.emplace_back();
    // Track list i belongs to stack entry i, so there must be at least as many lists as entries. A
    // reused slot's list is emptied because it was filled for another clip.
    if (m_TrackLists.size() < m_BlendStack.size())
        m_TrackLists.resize(m_BlendStack.size());
    m_TrackLists[index].clear();

    AnimBlendFactor& entry = m_BlendStack[index];
    entry = AnimBlendFactor();
    entry.m_Animation = m_CurrentAnim;
    entry.m_State = BLEND_FADING_IN;
    entry.m_Elapsed = 0;
    entry.m_FadeStart = 0;
    entry.m_FadeEnd = immediate ? 0 : duration;
    entry.m_ClipStart = m_ClipStart;
    entry.m_ClipLength = clipLength != 0 ? clipLength : 1;
    entry.m_Looping = looping;
    entry.m_FadeDuration = float(duration);
    // A clip of length 0 that doesn't loop gives a duration of 0, and the fallback avoids dividing
    // by it.
    entry.m_InverseFadeDuration = duration != 0 ? 1.0f / float(duration) : 1.0f;
    entry.m_FadeScale = 1.0f;

    // Measuring the loop offset poses the node at the clip's start and then its end, and leaves it
    // there. StartAnim's closing Pose puts the right pose back, so it has to come later.
    if (m_OffsetLocator && m_Node) {
        float start[3];
        float end[3];
        PoseNodeAt(m_CurrentAnim, m_ClipStart, start);
        PoseNodeAt(m_CurrentAnim, m_ClipEnd, end);
        for (int axis = 0; axis < 3; ++axis) {
            entry.m_LoopOffset[axis] = start[axis] - end[axis];
            entry.m_MotionDelta[axis] = 0.0f;
        }
    }
}

// Needs both a node and a locator; the caller checks them.
void AnimPlayer3D::PoseNodeAt(const Symbol& animation, int32_t time, float* locatorTranslation)
{
    m_Node->ApplyAnimation(animation.GetSymbol(), float(time), 1.0f, &m_TrackLists.front());
    m_Node->CommitAnimation();
    m_OffsetLocator->GetTranslation(locatorTranslation);
}

void AnimPlayer3D::BlendOutStack(bool keep)
{
    for (AnimBlendFactor& entry : m_BlendStack) {
        if (entry.m_State != BLEND_FADING_IN)
            continue;
        // Read before the state changes, since GetWeight would answer for a fade out afterwards. A
        // clip that had reached weight 0.5 gets half the blend time, 100 of 200.
        const float weight = entry.GetWeight();
        int32_t duration = FloatTime(float(s_AnimBlendTime) * weight);
        if (!keep && !entry.m_Looping) {
            // A clip that ends sooner fades out by its end.
            const int64_t remaining = int64_t(entry.m_ClipLength) - entry.m_ClipStart -
                                      std::min(entry.m_Elapsed, entry.m_ClipLength);
            if (remaining < duration)
                duration = SaturateToInt32(remaining);
        }
        entry.m_State = BLEND_FADING_OUT;
        entry.m_FadeStart = entry.m_Elapsed;
        entry.m_FadeEnd = SaturateToInt32(int64_t(entry.m_Elapsed) + duration);
        entry.m_FadeDuration = duration != 0 ? float(duration) : 1.0f;
        entry.m_InverseFadeDuration = 1.0f / entry.m_FadeDuration;
        entry.m_FadeScale = weight;
    }
}

// Returns true if the clip already has a live entry, so that StartAnim adds no second one. On the
// way, loopingOut picks up whether the entry fading in loops, and another clip's entry that has
// played to its end may be marked finished.
bool AnimPlayer3D::AlreadyBlendingIn(const Symbol& animation, bool& loopingOut, bool keep)
{
    for (size_t i = 0; i < m_BlendStack.size(); ++i) {
        AnimBlendFactor& entry = m_BlendStack[i];
        if (entry.m_State == BLEND_FINISHED)
            continue;
        if (entry.m_Animation != animation) {
            if (entry.m_State == BLEND_FADING_IN) {
                loopingOut = entry.m_Looping;
                if (!entry.m_Looping && !keep && entry.GetClipTime() == entry.m_ClipLength)
                    entry.m_State = BLEND_FINISHED;
            }
            continue;
        }
        if (entry.m_State == BLEND_FADING_IN) {
            loopingOut = entry.m_Looping;
            if (entry.GetWeight() != 1.0f)
                return true;
            // A clip at full weight that doesn't loop is to start over: with the stack empty,
            // StartAnim adds a new entry at full weight. A looping clip simply runs on.
            if (!entry.m_Looping)
                m_BlendStack.clear();
            return true;
        }
        // The clip is fading out: that same entry fades back in from the
        // weight it has now.
        BlendOutStack(false);
        // BlendOutStack changes entries in place and never resizes the stack, so index i still
        // names the same entry. It skipped this one, which was already fading out.
        AnimBlendFactor& back = m_BlendStack[i];
        const float weight = back.GetWeight();
        // The further the clip had faded, the longer the way back: at weight 0.25 it takes 150 of
        // 200.
        const int64_t rest = FloatTime(float(s_AnimBlendTime) * (1.0f - weight));
        int64_t duration = rest;
        if (!back.m_Looping) {
            duration = std::min<int64_t>(rest, int64_t(back.m_ClipLength) - back.m_ClipStart -
                                                   std::min(back.m_Elapsed, back.m_ClipLength));
            back.m_Elapsed = 0;
        }
        back.m_State = BLEND_FADING_IN;
        back.m_FadeStart = back.m_Elapsed;
        back.m_FadeEnd = SaturateToInt32(int64_t(back.m_Elapsed) + duration);
        back.m_FadeDuration = duration != 0 ? float(duration) : 1.0f;
        back.m_InverseFadeDuration = 1.0f / back.m_FadeDuration;
        back.m_FadeScale = weight;
        return true;
    }
    return false;
}

void AnimPlayer3D::UpdateAnim(int32_t elapsed, bool culled)
{
    if ((m_StateFlags & (FLAG_ENABLED | FLAG_ANIMATING)) != (FLAG_ENABLED | FLAG_ANIMATING))
        return;
    // Speed is fixed point with 128 as normal, so 16 at speed 192 gives 24. The unsigned product
    // wraps instead of overflowing, and the shift leaves a step between 0 and 2^25 - 1.
    const int32_t step = int32_t((uint32_t(elapsed) * uint32_t(m_Speed)) >> 7);
    const int64_t length = int64_t(m_ClipEnd) - m_ClipStart;
    const bool loop = (m_StateFlags & FLAG_LOOP) != 0;
    int64_t time;
    if (!(m_StateFlags & FLAG_REVERSE)) {
        time = int64_t(m_Time) + step;
        if (time >= m_ClipEnd) {
            if (!loop) {
                time = m_ClipEnd;
                m_StateFlags &= ~uint32_t(FLAG_ANIMATING);
            } else {
                // A loop keeps the overshoot: in a clip from 0 to 1000, time 990 plus 20 gives
                // 1010 and wraps to 10. A step as long as the clip can't be wrapped by one
                // subtraction, so the time rests at the end.
                time = step < length ? time - length : m_ClipEnd;
            }
        }
    } else {
        time = int64_t(m_Time) - step;
        if (time < m_ClipStart) {
            if (!loop) {
                time = m_ClipStart;
                m_StateFlags &= ~uint32_t(FLAG_ANIMATING);
            } else {
                // The mirror case: 10 less 20 gives -10, which wraps to 990.
                time = step < length ? time + length : m_ClipEnd;
            }
        }
    }
    const int32_t previous = m_Time;
    m_Time = SaturateToInt32(time);
    // A culled node is not posed while its clip runs, and its blends stand still, but m_Time goes
    // on. When the clip has just ended the flag is already cleared, so the final pose is applied
    // even if culled.
    if (m_Node && !(culled && (m_StateFlags & FLAG_ANIMATING))) {
        if (m_CurrentController) {
            m_Node->Animate(m_Time);
        } else {
            // Posing comes before the step, so the motion that UpdateBlends measures now reaches
            // m_RootMotionOffset at the next pose.
            ApplyAnimations();
            UpdateBlends(step);
        }
    }
    NotifyTime(previous);
}

// Applies the clip at full weight to the locator alone, so motion can be measured without fading
// or the other entries mixing in. Needs a node and a locator.
void AnimPlayer3D::PoseLocator(size_t entry, int32_t clipTime, float* translation)
{
    m_Node->ApplyAnimation(m_BlendStack[entry].m_Animation.GetSymbol(), float(clipTime), 1.0f, &m_TrackLists[entry],
                           m_OffsetLocator);
    m_OffsetLocator->PostAnimate(0);
    m_OffsetLocator->GetTranslation(translation);
}

void AnimPlayer3D::UpdateBlends(int32_t step)
{
    for (size_t i = 0; i < m_BlendStack.size(); ++i) {
        AnimBlendFactor& entry = m_BlendStack[i];
        if (entry.m_State == BLEND_FINISHED)
            continue;
        float before[3] = {0.0f, 0.0f, 0.0f};
        const int32_t startTime = entry.GetClipTime();
        if (m_OffsetLocator)
            PoseLocator(i, startTime, before);
        if (step < 0)
            entry.m_Elapsed = entry.m_ClipLength;
        else
            entry.m_Elapsed = SaturateToInt32(std::max<int64_t>(0, int64_t(entry.m_Elapsed) + step));
        // Only a fade out ends here. An entry that has faded in stays BLEND_FADING_IN at weight 1
        // until another clip pushes it out.
        if (entry.m_State == BLEND_FADING_OUT && entry.m_Elapsed >= entry.m_FadeEnd)
            entry.m_State = BLEND_FINISHED;
        if (m_OffsetLocator) {
            float after[3];
            const int32_t endTime = entry.GetClipTime();
            PoseLocator(i, endTime, after);
            // A clip that wrapped went on from its start: its first pose
            // continues where its last one left off.
            for (int axis = 0; axis < 3; ++axis) {
                // Say the locator goes from 0 to 30 over the clip, an offset of -30. A wrap from
                // 28 to 3 turns the earlier value into -2, so the delta is 5: 2 up to the end and
                // 3 after the start. Without this it would be -25.
                if (endTime < startTime)
                    before[axis] += entry.m_LoopOffset[axis];
                entry.m_MotionDelta[axis] = after[axis] - before[axis];
            }
        }
    }
}

void AnimPlayer3D::ApplyAnimations()
{
    std::fill(std::begin(m_RootMotionOffset), std::end(m_RootMotionOffset), 0.0f);
    float sum = 0.0f;
    for (AnimBlendFactor& entry : m_BlendStack)
        if (entry.m_State != BLEND_FINISHED)
            sum += entry.GetWeight();
    // Weights need not add up to 1, so each is divided by the sum: 0.25 and 1.0 become shares of
    // 0.2 and 0.8. The sum is 0 when a lone entry has only begun to fade in; the current clip is
    // then posed at full weight.
    if (!m_BlendStack.empty() && sum != 0.0f) {
        for (size_t i = 0; i < m_BlendStack.size(); ++i) {
            AnimBlendFactor& entry = m_BlendStack[i];
            if (entry.m_State == BLEND_FINISHED)
                continue;
            const float share = entry.GetWeight() / sum;
            m_Node->ApplyAnimation(entry.m_Animation.GetSymbol(), float(entry.GetClipTime()), share,
                                   &m_TrackLists[i]);
            if (m_OffsetLocator) {
                for (int axis = 0; axis < 3; ++axis) {
                    m_RootMotionOffset[axis] += share * entry.m_MotionDelta[axis];
                    // Used up once applied, so posing again without a step in between adds no
                    // motion.
                    entry.m_MotionDelta[axis] = 0.0f;
                }
            }
        }
    } else {
        m_Node->ApplyAnimation(m_CurrentAnim.GetSymbol(), float(m_Time), 1.0f, &m_TrackLists.front());
    }
    m_Node->CommitAnimation();
}

// Takes a time relative to the clip's start: with a start of 500, 100 sets m_Time to 600. Entries
// fading in move along; those fading out keep their own time.
void AnimPlayer3D::SetAnimTime(int32_t clipTime)
{
    for (AnimBlendFactor& entry : m_BlendStack)
        if (entry.m_State == BLEND_FADING_IN)
            entry.m_Elapsed = clipTime;
    const int32_t previous = m_Time;
    m_Time = SaturateToInt32(int64_t(clipTime) + m_ClipStart);
    Pose();
    NotifyTime(previous);
}

// Takes a time on the same scale as m_ClipStart and does not clamp it. Stack entries keep their
// clocks, so the pose follows only when a controller plays or no entry carries weight.
void AnimPlayer3D::SetAnimWorldTime(int32_t time)
{
    const int32_t previous = m_Time;
    m_Time = time;
    Pose();
    NotifyTime(previous);
}

// Runs after m_Time is set, so the callback receives the old time and can ask the player for the
// new one. An unchanged time makes no call.
void AnimPlayer3D::NotifyTime(int32_t previousTime)
{
    if (m_TimeCallback && m_Time != previousTime)
        m_TimeCallback(previousTime);
}

// Changes only the direction and leaves m_Time alone. StartAnim begins at the clip's end only if
// the flag is already set, so set it first to play a clip backwards from there.
void AnimPlayer3D::SetReverse(bool reverse)
{
    m_StateFlags = reverse ? (m_StateFlags | FLAG_REVERSE) : (m_StateFlags & ~uint32_t(FLAG_REVERSE));
}

// Pauses or resumes without moving the time. A clip that ended without looping stops again at the
// next update.
void AnimPlayer3D::SetAnimating(bool animating)
{
    m_StateFlags = animating ? (m_StateFlags | FLAG_ANIMATING) : (m_StateFlags & ~uint32_t(FLAG_ANIMATING));
}

int32_t AnimPlayer3D::GetAnimTime() const
{
    return (m_StateFlags & FLAG_ENABLED) ? SaturateToInt32(int64_t(m_Time) - m_ClipStart) : 0;
}

// Scaled by speed, unlike GetAnimTime: at speed 256 a clip of 1000 reports 500, while its time
// still runs to 1000.
int32_t AnimPlayer3D::GetAnimDuration() const
{
    if (!(m_StateFlags & FLAG_ENABLED))
        return 0;
    return AtSpeed(int64_t(m_ClipEnd) - m_ClipStart, m_Speed);
}

// Works for clips that aren't playing and prefers a controller of that name, as StartAnim does.
// Without a node or controller the length counts as 1.
int32_t AnimPlayer3D::GetAnimLength(const Symbol& animation) const
{
    const auto controller = m_Controllers.find(animation);
    if (controller != m_Controllers.end())
        return AtSpeed(int64_t(controller->second->GetActiveIntervalEnd()) -
                           controller->second->GetActiveIntervalStart(),
                       m_Speed);
    if (!m_Node)
        return AtSpeed(1, m_Speed);
    return AtSpeed(FloatTime(m_Node->GetAnimationDuration(animation.GetSymbol())), m_Speed);
}

bool AnimPlayer3D::HasAnim(const Symbol& animation) const
{
    return (m_Node && m_Node->HasAnimation(animation.GetSymbol())) || m_Controllers.count(animation) != 0;
}

bool AnimPlayer3D::IsNearEnd() const
{
    return (m_StateFlags & FLAG_ANIMATING) && !m_CurrentController && m_Time > m_ClipEnd;
}

} // namespace qf::app
