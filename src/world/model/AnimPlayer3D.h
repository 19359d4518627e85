// Plays named animations on one scene-graph node: the current clip with its
// time, speed, loop and reverse flags, fades between clips through a stack of
// blend entries, root motion measured at an offset locator, and a callback on
// every time change.
#pragma once

#include "microedition/ReferenceCounted.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace m3g {
class AnimationController;
class Node;
class Object3D;
} // namespace m3g

namespace qf::app {

class AnimPlayer3D : public midp::ReferenceCounted {
public:
    // Bits of the state flags.
    enum : uint32_t {
        FLAG_ENABLED = 1u << 0,
        FLAG_ANIMATING = 1u << 1,
        FLAG_LOOP = 1u << 2,
        FLAG_REVERSE = 1u << 3,
    };
    // Bits of StartAnim's options.
    enum : uint32_t {
        OPTION_LOOP = 4,
        OPTION_NO_BLENDING = 8,
        OPTION_RESTART = 16,
        OPTION_BLEND_IN = 32,
        OPTION_KEEP_OUTGOING = 64,
    };
    enum BlendState : int32_t {
        BLEND_FADING_OUT = 0,
        BLEND_FADING_IN = 1,
        BLEND_FINISHED = 2,
    };

    // One entry of the blend stack.
    struct AnimBlendFactor {
        Symbol m_Animation;
        int32_t m_State = BLEND_FINISHED;
        int32_t m_Elapsed = 0;
        int32_t m_FadeEnd = 0;
        int32_t m_FadeStart = 0;
        int32_t m_ClipStart = 0;
        int32_t m_ClipLength = 1;
        bool m_Looping = false;
        float m_FadeDuration = 1.0f;
        float m_InverseFadeDuration = 1.0f;
        float m_FadeScale = 1.0f;
        float m_MotionDelta[3] = {0.0f, 0.0f, 0.0f};
        float m_LoopOffset[3] = {0.0f, 0.0f, 0.0f};

        // How far the fade has gone, 0 to 1; a negative elapsed time is
        // clamped to 0 first.
        float GetFadeFactor();
        float GetWeight();
        int32_t GetClipTime() const;
    };

    AnimPlayer3D();
    ~AnimPlayer3D() override;
    AnimPlayer3D(const AnimPlayer3D&) = delete;
    AnimPlayer3D& operator=(const AnimPlayer3D&) = delete;

    void StartAnim(const Symbol& animation, uint32_t options);
    // Advances one frame; while `culled` and the clip still plays, the pose
    // is not applied.
    void UpdateAnim(int32_t elapsed, bool culled);
    void SetAnimTime(int32_t clipTime);
    void SetAnimWorldTime(int32_t time);
    // Binds to a node (null unbinds) and collects its controllers, or
    // without them its root-motion locator.
    void SetNode(::m3g::Node* node);
    void SetReverse(bool reverse);
    void SetAnimating(bool animating);

    int32_t GetAnimTime() const;
    // The current clip's length at the current speed; a speed of 0 gives the
    // largest int: the clip never ends.
    int32_t GetAnimDuration() const;
    int32_t GetAnimLength(const Symbol& animation) const;
    bool HasAnim(const Symbol& animation) const;
    bool IsNearEnd() const;
    // True while a clip plays: a clip that is not looping stops at its end.
    bool IsAnimating() const { return (m_StateFlags & FLAG_ANIMATING) != 0; }

    ::m3g::Node* GetNode() const { return m_Node.get(); }
    const std::vector<AnimBlendFactor>& GetBlendStack() const { return m_BlendStack; }
    const float* GetRootMotionOffset() const { return m_RootMotionOffset; }
    ::m3g::AnimationController* GetCurrentController() const { return m_CurrentController.get(); }

    void SetTimeCallback(std::function<void(int32_t previousTime)> callback) { m_TimeCallback = std::move(callback); }
    void SetSymbolClipsOnly(bool only) { m_SymbolClipsOnly = only; }
    void SetBlendInAllowed(bool allowed) { m_BlendInAllowed = allowed; }
    // Drops every blend entry, so that the next clip starts without a fade
    // from the pose before (a person moved to a new spot).
    void ClearBlendStack() { m_BlendStack.clear(); }

    static int32_t s_AnimBlendTime;
    static bool s_AllowMagicBlending;

    // Read and written directly by the model and the people simulation.
    Symbol m_CurrentAnim;
    int32_t m_FrameLength = 40;
    int32_t m_Time = 0;
    int32_t m_ClipStart = 0;
    int32_t m_ClipEnd = 0;
    // Fixed point: 128 is normal speed.
    int32_t m_Speed = 128;
    uint32_t m_StateFlags = FLAG_ENABLED;
    ::m3g::Node* m_OffsetLocator = nullptr;

private:
    bool AddOffsetLocatorWithUserID(::m3g::Node* node, int32_t userID);
    bool AddAnimationControllers(::m3g::Node* node);
    void AddAnimationTracks(::m3g::Object3D* object);
    void ApplyAnimations();
    void UpdateBlends(int32_t step);
    void AddAnimBlendFactor(bool immediate);
    void BlendOutStack(bool keep);
    bool AlreadyBlendingIn(const Symbol& animation, bool& loopingOut, bool keep);
    // Poses the node at the time: through the current controller, or the
    // blended symbol clips.
    void Pose();
    // Poses only the offset locator with the entry's clip at `clipTime` and
    // gives its translation.
    void PoseLocator(size_t entry, int32_t clipTime, float* translation);
    void PoseNodeAt(const Symbol& animation, int32_t time, float* locatorTranslation);
    void NotifyTime(int32_t previousTime);

    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    std::unordered_map<Symbol, midp::ReferenceCountedPointer<::m3g::AnimationController>> m_Controllers;
    midp::ReferenceCountedPointer<::m3g::AnimationController> m_CurrentController;
    std::function<void(int32_t)> m_TimeCallback;
    bool m_SymbolClipsOnly = false;
    std::vector<AnimBlendFactor> m_BlendStack;
    // One per blend entry (and at least one, which also serves the plain
    // current clip): each entry's cache of track indices.
    std::vector<vnstl::vector<int>> m_TrackLists;
    bool m_BlendInAllowed = false;
    float m_RootMotionOffset[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace qf::app
