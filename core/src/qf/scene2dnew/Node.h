// The 2D node: one element of an interface tree, with a box in the layer's
// layout space, a drawing transform about the box centre, a colour that tints
// everything drawn below it, visibility, enabled state and an identifier.
// Nodes built from a layout entity lay themselves out against their parent's
// box and play the entity's clips. The node is a leaf; Group adds children.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/IEventListener.h"
#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutEntity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qf {
class Event;
class SpriteGraphics;
class Timestep;
}

namespace qf::log {
class LogBuffer;
}

namespace qf::scene2d_new {

namespace layouts {
class ActivateClipLayoutEvent;
class SetAnimationTimeLayoutEvent;
class StopClipLayoutEvent;
}

class Node;
using NodePtr = std::shared_ptr<Node>;

// Snaps a layout edge to the device pixel grid of content scale `scale`.
float SnapToPixelGrid(float value, float scale);

class Node : public IEventListener {
public:
    // Bits of the flags word.
    enum Flags : uint32_t {
        FlagBoxExplicit = 0x0001,
        FlagClipReversed = 0x0004,
        FlagClipFinished = 0x0008,
        FlagRenderSuppressed = 0x0010,
        FlagDisabledByAnimation = 0x0020,
        FlagDisabled = 0x0040,
        FlagChildrenReevaluate = 0x0080,
        FlagChildrenTranslate = 0x0100,
        FlagLayoutSampled = 0x0200,
        FlagParentAnimationEnabled = 0x0400,
        FlagClipSamplePending = 0x0800,
        FlagLayoutPending = 0x1000,
        FlagImageSetByCode = 0x2000,
    };

    // An animated colour channel: a fraction of full intensity times 255,
    // truncated, of which the low 8 bits are kept.
    static uint8_t ColorChannelFromFraction(float value)
    {
        return static_cast<uint8_t>(static_cast<int>(value * 255.0f) & 0xFF);
    }

    // The rotation factor of the layout files: degrees to radians.
    static constexpr float kDegreesToRadians = 0.017453294f;

    // A node with an explicit box and no entity.
    Node();
    // A node that lays itself out from `entity`; an empty entity gives a node
    // with an explicit box.
    explicit Node(const std::shared_ptr<layouts::LayoutEntity>& entity);
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool OnEvent(const Event& event) override;

    virtual void ForEach(const std::function<void(const NodePtr&)>& function);
    virtual void ForEachNoCopy(const std::function<void(const NodePtr&)>& function);
    virtual void ForEachDeepNoCopy(const std::function<void(const NodePtr&)>& function);
    virtual NodePtr Find(const std::function<bool(const NodePtr&)>& predicate);
    virtual void OnPrepare(SpriteGraphics& graphics);
    virtual void OnDraw(SpriteGraphics& graphics);
    virtual void OnUpdate(const Timestep& timestep);
    virtual bool SendEvent(const Event& event);
    virtual bool SendEventToChildren(const Event& event);
    // Delivers to this node only; pointer positions are converted into its
    // local coordinates and an invisible node gets none.
    virtual bool ReceiveEvent(const Event& event);
    // The same, continuing into the node's subtree.
    virtual bool BroadcastEvent(const Event& event);
    virtual const layouts::Rectangle& GetLayoutRectangle() const;
    // Local coordinates: 0 <= x < width and 0 <= y < height.
    virtual bool HitTest(int x, int y);
    virtual bool HitTestNonTransformed(int x, int y);
    // Parent-local to local coordinates.
    virtual void TransformCoordinate(int& x, int& y);
    virtual void TransformCoordinate(float& x, float& y);
    virtual NodePtr FindEntity(Symbol identifier);
    virtual NodePtr FindEntity(const char* name);
    virtual NodePtr GetEntity(Symbol identifier);
    virtual NodePtr GetEntity(const char* name);
    // Clip control of the direct children.
    virtual bool SetAnimation(Symbol name, float time, bool reversed, float speed);
    virtual bool SetAnimationReversed(Symbol name);
    virtual bool StopAnimation(Symbol name);
    virtual void SetAnimationTime(float time);
    virtual bool GetAnimationTime(Symbol name, float& length);
    virtual void DebugPrint(const std::string& prefix, const std::string& indent);
    virtual bool AreChildrenAnimating();
    virtual bool AreDirectChildrenAnimating();
    virtual bool IsAnimatingNonLooping();
    virtual bool AreChildrenAnimatingNonLooping();
    virtual bool IsEnabled();
    virtual void SetEnabled(bool enabled);
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void EvaluateLayout(bool full);
    virtual bool IsGroup() const;
    virtual void CalculateChildLayouts();
    virtual void DumpStack(log::LogBuffer& log, int depth);
    // Called after every change of the box.
    virtual void OnEvaluateLayout();
    virtual void TranslateChildLayouts(float dx, float dy);
    virtual void TranslateLayout(float dx, float dy);
    virtual bool ActivateClip(const layouts::ActivateClipLayoutEvent& event);
    virtual bool StopClip(const layouts::StopClipLayoutEvent& event);
    virtual bool AnimationTime(const layouts::SetAnimationTimeLayoutEvent& event);
    virtual bool BeginRender(SpriteGraphics& graphics);
    virtual void SetTransform(SpriteGraphics& graphics);
    virtual void EndRender(SpriteGraphics& graphics);
    virtual bool IsAnimationEnabled();
    virtual bool IsAnimationReversed();
    virtual void SetEnabledByAnimation(bool enabled);
    virtual void SetAnimatedPropertyValue(layouts::AnimationTrack::Target target, float value);
    virtual bool SendEventToDirectChildren(const Event& event);

    void SetColor(Color color) { m_Color = color; }
    Color GetColor() const { return m_Color; }
    void SetTranslation(float x, float y)
    {
        m_TranslationX = x;
        m_TranslationY = y;
    }
    void GetTranslation(float& x, float& y) const
    {
        x = m_TranslationX;
        y = m_TranslationY;
    }
    void SetScale(float x, float y)
    {
        m_ScaleX = x;
        m_ScaleY = y;
    }
    void GetScale(float& x, float& y) const
    {
        x = m_ScaleX;
        y = m_ScaleY;
    }
    // Radians.
    void SetRotation(float radians) { m_Rotation = radians; }
    float GetRotation() const { return m_Rotation; }
    void SetVisible(bool visible);
    bool GetVisible() const { return m_Visible; }
    bool GetMaskEnabled() const { return m_MaskEnabled; }

    // The box: left, top, right, bottom in the tree's layout space.
    void SetBox(float x, float y, float width, float height, bool propagate);
    void SetBoxPosition(float x, float y, bool propagate);
    void SetBoxSize(float width, float height, bool propagate);
    float GetLeft() const { return m_Left; }
    float GetTop() const { return m_Top; }
    float GetRight() const { return m_Right; }
    float GetBottom() const { return m_Bottom; }
    BaseRectangle<int> GetBounds() const;
    BaseRectangle<float> GetFloatBounds() const;
    void SetBounds(const BaseRectangle<int>& bounds);
    // Resolves `rect` against the parent's box, snapped to device pixels.
    void SetBounds(const layouts::Rectangle& rect, bool propagate);

    // Offers `event` to this node, then to each ancestor, until one consumes it.
    bool PostEvent(const Event& event);
    // Applies the current clip at the clip time; true when it set a layout edge.
    bool SampleClip(bool layoutOnly);
    CString GetPath() const;
    CString GetPathID() const;

    Symbol GetIdentifier() const { return m_Identifier; }
    void SetIdentifier(Symbol identifier) { m_Identifier = identifier; }
    const std::shared_ptr<layouts::LayoutEntity>& GetLayoutEntity() const { return m_Entity; }
    const std::shared_ptr<layouts::AnimationClip>& GetClip() const { return m_Clip; }
    float GetClipTime() const { return m_ClipTime; }
    Node* GetParent() const { return m_Parent; }
    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    // A flag may give the node work in its update (a layout to evaluate, a
    // request to its children), so setting one wakes it.
    void SetFlag(uint32_t flag, bool on)
    {
        if (on)
            m_Flags |= flag;
        else
            m_Flags &= ~flag;
        WakeUpdate();
    }

    // Resting: a node whose frame update would change nothing is left out of
    // the frames' updates until a change gives it work again. A group rests
    // when its own update is idle and all its children rest; its parent then
    // skips it at the cost of one test. A node that does not rest never has a
    // resting ancestor.
    bool IsUpdateResting() const { return m_UpdateResting; }
    // Whether a group's update may leave out all its children: each rests.
    bool AreChildrenResting() const { return m_ChildrenResting; }
    // Every change that could give the node work in its update calls this:
    // the node and its ancestors update on the next frame. A resting node's
    // base part rests too, so one test covers both.
    void WakeUpdate()
    {
        if (m_BaseUpdateResting)
            WakeUpdateAndAncestors();
    }

protected:
    friend class Group;

    // Composes the stack line "- <kind> 0x<address> (<entity name>)".
    void DumpLine(log::LogBuffer& log, int depth, const char* kind);
    // ReceiveEvent's and BroadcastEvent's delivery.
    bool DeliverInLocalCoordinates(const Event& event, bool intoSubtree);
    // Sets or clears one of the two disabling flags; the hooks hear of a
    // call that did not match the state before it.
    void ChangeEnabled(uint32_t disablingFlag, bool enabled);
    // The layout half of the update, for a visible node.
    void UpdateLayout();
    // Whether the node has a translation, rotation or scale to push.
    bool HasTransform() const;
    void PostClipSignal(int code);
    // The update's step of a playing clip, kept out of the update so that a
    // node without one passes through cheaply.
    [[gnu::noinline]] void AdvanceClip(const Timestep& timestep);
    // WakeUpdate without its first test: also right for a node that is awake
    // under a group that does not know it yet (one just adopted).
    void WakeUpdateAndAncestors();
    // Whether the node's update may rest at all: only a class that knows its
    // whole update says so, for itself and not its subclasses (which may do
    // more each frame). Asked once per node.
    virtual bool CanUpdateRest() const;
    // Whether a class that cannot rest as a whole calls its base update
    // only while IsBaseUpdateResting() is false, and none of its overrides
    // changes what the base update reads or does: the base part may then
    // rest on its own. Asked once per node, for a class that cannot rest.
    virtual bool CanBaseUpdateRest() const;
    uint8_t GetRestKind()
    {
        if (m_RestKind == RestUnknown)
            m_RestKind = CanUpdateRest() ? RestAllowed : (CanBaseUpdateRest() ? RestBaseOnly : RestNever);
        return m_RestKind;
    }
    // The node updates on the next frame, its base part too, though no
    // ancestor is told (its parent wakes it, or it has none).
    void KeepUpdateAwake()
    {
        m_UpdateResting = false;
        m_BaseUpdateResting = false;
    }
    // At the end of Node's update: whether that part of the update has work
    // left for the next frame (a clip playing, a layout waiting or sampled).
    bool HasOwnUpdateWork()
    {
        if (m_Visible && HasFlag(FlagLayoutSampled | FlagLayoutPending))
            return true;
        return m_Clip && m_Entity && !HasFlag(FlagClipFinished) && IsAnimationEnabled();
    }

    std::shared_ptr<layouts::LayoutEntity> m_Entity;
    std::shared_ptr<layouts::AnimationClip> m_Clip;
    float m_ClipTime = 0.0f;
    uint32_t m_Flags = FlagBoxExplicit;
    float m_ClipSpeed = 1.0f;
    Symbol m_Identifier;
    float m_TranslationX = 0.0f;
    float m_TranslationY = 0.0f;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Rotation = 0.0f;
    // Set and cleared by the parent group only; the group clears it when it
    // lets the node go or is destroyed, so it never dangles.
    Node* m_Parent = nullptr;
    Color m_Color = Color(255, 255, 255, 255);
    bool m_Visible = true;
    bool m_MaskEnabled = true;
    // Written by the node's update (and a group's for its children), cleared
    // by a wake.
    bool m_UpdateResting = false;
    bool m_ChildrenResting = false;
    // The node's and group's part of the update rests; true whenever
    // m_UpdateResting is.
    bool m_BaseUpdateResting = false;
    // The animation switch the children last read (a group's).
    bool m_ChildrenSawAnimationEnabled = true;
    enum RestKind : uint8_t { RestUnknown, RestNever, RestAllowed, RestBaseOnly };
    uint8_t m_RestKind = RestUnknown;
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_Right = 0.0f;
    float m_Bottom = 0.0f;
};

} // namespace qf::scene2d_new
