// The 2D node's state, layout, coordinates, event routing and clip playback.
#include "qf/scene2dnew/Node.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEvents.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <typeinfo>

namespace qf::scene2d_new {

namespace {

// Relies on the pointer event types being numbered without a gap from press to cancel. A new
// pointer type has to go between the two, or its coordinates won't be converted.
bool NodeIsPointerEvent(const Event& event)
{
    return event.m_Type >= EventPointerPress && event.m_Type <= EventPointerCancel;
}

// The content scale of the device, as a float: layout edges snap to its pixels.
float NodeContentScale()
{
    // Without a platform layouts snap to whole units. A scale of zero or less is replaced by 1 as
    // well, because SnapToPixelGrid divides by it.
    if (!Platform::IsInitialized())
        return 1.0f;
    Platform* platform = Platform::GetPlatform();
    int32_t scale = platform != nullptr ? platform->GetDefaultContentScale() : 1;
    return static_cast<float>(scale > 0 ? scale : 1);
}

// The nearest integer; a node scaled to nothing gives no finite position,
// which lands outside every box instead of in an undefined conversion.
int NodeSnapToInt(float value)
{
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Rounding towards zero would make the
    // pixels around the origin uneven.
    const float snapped = std::floor(value + 0.5f);
    // The limit is the largest float below the range's end of 2147483648. The comparison is
    // written negated so that a NaN, which fails every comparison, is caught here too.
    if (!(snapped > -2147483520.0f))
        return std::numeric_limits<int>::min();
    if (!(snapped < 2147483520.0f))
        return std::numeric_limits<int>::max();
    return static_cast<int>(snapped);
}

} // namespace

float SnapToPixelGrid(float value, float scale)
{
    // Rounds in device pixels and converts back. With scale 2 the value 10.3 becomes floor(21.1) /
    // 2 = 10.5, a whole device pixel. `scale` must not be zero.
    return std::floor(scale * value + 0.5f) * (1.0f / scale);
}

Node::Node() = default;

Node::Node(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : m_Entity(entity)
{
    // Without an entity there is no rectangle to resolve, so the box counts as explicit and layout
    // passes leave its edges to SetBox.
    if (!entity) {
        m_Flags = FlagBoxExplicit | FlagLayoutPending;
        return;
    }
    m_Flags = FlagLayoutPending;
    m_Identifier = entity->GetIdentifier();
    // Entities and clip tracks give angles in degrees; the node keeps radians, which
    // TransformCoordinate hands straight to the sine and cosine.
    m_Rotation = entity->GetRotation() * kDegreesToRadians;
    m_Color = entity->GetColor();
    m_Visible = entity->GetVisible();
    m_MaskEnabled = entity->GetMaskEnabled();
}

Node::~Node() = default;

// --- events ---------------------------------------------------------------------

bool Node::OnEvent(const Event& event)
{
    // The type number decides which class the event is cast to, so the two have to stay paired.
    // The three handlers return false even when they act, because a true would mark the event as
    // handled and could keep it from the sibling nodes.
    switch (event.m_Type) {
    case EventActivateClipLayout:
        return ActivateClip(static_cast<const layouts::ActivateClipLayoutEvent&>(event));
    case EventStopClipLayout:
        return StopClip(static_cast<const layouts::StopClipLayoutEvent&>(event));
    case EventSetAnimationTimeLayout:
        return AnimationTime(static_cast<const layouts::SetAnimationTimeLayoutEvent&>(event));
    default:
        return false;
    }
}

bool Node::SendEvent(const Event& event)
{
    // A plain node has no subtree, so sending into it amounts to handling the event itself.
    return OnEvent(event);
}

bool Node::SendEventToChildren(const Event& event)
{
    (void)event;
    return false;
}

bool Node::SendEventToDirectChildren(const Event& event)
{
    (void)event;
    return false;
}

bool Node::ReceiveEvent(const Event& event)
{
    // Offers the event to this node alone, whereas BroadcastEvent passes it on through SendEvent
    // and so into the subtree. Both expect pointer positions in the parent's coordinates.
    return DeliverInLocalCoordinates(event, false);
}

bool Node::BroadcastEvent(const Event& event)
{
    return DeliverInLocalCoordinates(event, true);
}

bool Node::DeliverInLocalCoordinates(const Event& event, bool intoSubtree)
{
    // Events without a position go through unchanged and reach hidden nodes too: a hidden node
    // still has to take clip and language events.
    if (!NodeIsPointerEvent(event))
        return intoSubtree ? SendEvent(event) : OnEvent(event);
    if (!m_Visible)
        return false;
    const PointerEvent& pointer = static_cast<const PointerEvent&>(event);
    // The position is converted in a copy. The caller may offer the same event to the next
    // sibling, which needs it in the parent's coordinates.
    PointerEvent local(pointer.m_Type, pointer.m_X, pointer.m_Y, pointer.m_Pointer);
    TransformCoordinate(local.m_X, local.m_Y);
    return intoSubtree ? SendEvent(local) : OnEvent(local);
}

bool Node::PostEvent(const Event& event)
{
    // Starts with the node itself and stops at the first handler that returns true. The event is
    // passed on as it is, without converting coordinates. The parent is read after the handler
    // returns, so the node has to outlive its own handler.
    for (Node* node = this; node != nullptr; node = node->m_Parent) {
        if (node->OnEvent(event))
            return true;
    }
    return false;
}

// --- tree queries, which a leaf answers empty ----------------------------------

void Node::ForEach(const std::function<void(const NodePtr&)>& function)
{
    (void)function;
}

void Node::ForEachNoCopy(const std::function<void(const NodePtr&)>& function)
{
    (void)function;
}

void Node::ForEachDeepNoCopy(const std::function<void(const NodePtr&)>& function)
{
    (void)function;
}

NodePtr Node::Find(const std::function<bool(const NodePtr&)>& predicate)
{
    (void)predicate;
    return {};
}

NodePtr Node::FindEntity(Symbol identifier)
{
    (void)identifier;
    return {};
}

NodePtr Node::FindEntity(const char* name)
{
    (void)name;
    return {};
}

NodePtr Node::GetEntity(Symbol identifier)
{
    (void)identifier;
    return {};
}

NodePtr Node::GetEntity(const char* name)
{
    (void)name;
    return {};
}

bool Node::IsGroup() const
{
    // OnUpdate casts a parent to Group on the strength of this answer, so an override may return
    // true only in a class derived from Group.
    return false;
}

bool Node::AreChildrenAnimating()
{
    return false;
}

bool Node::AreDirectChildrenAnimating()
{
    return false;
}

bool Node::AreChildrenAnimatingNonLooping()
{
    return false;
}

void Node::OnPrepare(SpriteGraphics& graphics)
{
    (void)graphics;
}

void Node::OnDraw(SpriteGraphics& graphics)
{
    (void)graphics;
}

// --- coordinates and hit tests ---------------------------------------------------

void Node::TransformCoordinate(float& x, float& y)
{
    // The point comes in relative to the parent's corner, while the boxes of parent and child
    // share one coordinate space, so the parent's corner is added before the node's is taken off.
    // With the parent at 100 and the node at 130, x = 50 becomes 50 + 100 - 130 = 20.
    const float parentLeft = m_Parent != nullptr ? m_Parent->m_Left : 0.0f;
    const float parentTop = m_Parent != nullptr ? m_Parent->m_Top : 0.0f;
    x = x + parentLeft - (m_TranslationX + m_Left);
    y = y + parentTop - (m_TranslationY + m_Top);
    // A node that is merely moved is done here, free of the rounding that the way through the
    // centre could add.
    if (m_Rotation == 0.0f && m_ScaleX == 1.0f && m_ScaleY == 1.0f)
        return;
    const float width = m_Right - m_Left;
    const float height = m_Bottom - m_Top;
    // Rotation and scale work about the centre of the box, so the point is taken relative to it.
    // They are undone one after the other: first the rotation, then the scale.
    float cx = x - width / 2.0f;
    float cy = y - height / 2.0f;
    if (m_Rotation != 0.0f) {
        const float c = std::cos(m_Rotation);
        const float s = std::sin(m_Rotation);
        // This is the rotation by the opposite angle. At 90 degrees the cosine is 0 and the sine
        // 1, so an offset of (0, 10) turns back into (10, 0).
        const float rx = cx * c + cy * s;
        const float ry = cy * c - cx * s;
        cx = rx;
        cy = ry;
    }
    // With a width of 100 and a scale of 2, x = 90 lies 40 right of the centre and becomes 40 / 2
    // + 50 = 70. A scale of 0 gives an infinity or a NaN, which the integer overload turns into an
    // extreme value outside the box.
    x = cx / m_ScaleX + width / 2.0f;
    y = cy / m_ScaleY + height / 2.0f;
}

void Node::TransformCoordinate(int& x, int& y)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    TransformCoordinate(fx, fy);
    x = NodeSnapToInt(fx);
    y = NodeSnapToInt(fy);
}

bool Node::HitTest(int x, int y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Takes local coordinates. The left and top edges belong to the box, the right and bottom ones
    // don't, so of two boxes that touch just one is hit, and an empty box can't be hit.
    return fx >= 0.0f && fx < m_Right - m_Left && fy >= 0.0f && fy < m_Bottom - m_Top;
}

bool Node::HitTestNonTransformed(int x, int y)
{
    // Takes the parent's coordinates. The parameters are copies, so converting them doesn't change
    // the caller's values.
    TransformCoordinate(x, y);
    return HitTest(x, y);
}

// --- layout -------------------------------------------------------------------------

const layouts::Rectangle& Node::GetLayoutRectangle() const
{
    // Needs an entity: EvaluateLayout and SampleClip check for one before they call this.
    return m_Entity->GetRect();
}

void Node::EvaluateLayout(bool full)
{
    // Without `full`, or without an entity to resolve, the node keeps its box and merely has its
    // contents and children laid out again.
    if (!full || !m_Entity) {
        OnEvaluateLayout();
        CalculateChildLayouts();
        return;
    }
    // A clip that animates edges takes precedence over the entity's rectangle. SampleClip has then
    // already set the bounds, and setting them again would undo the animated position. It returns
    // false when the clip moves no edge.
    if (m_Clip && SampleClip(true))
        return;
    SetBounds(GetLayoutRectangle(), true);
}

void Node::SetBounds(const layouts::Rectangle& rect, bool propagate)
{
    // An explicit box isn't resolved against the parent, so `rect` is ignored; the contents and
    // the children are still brought up to date.
    if (HasFlag(FlagBoxExplicit)) {
        OnEvaluateLayout();
        if (propagate)
            CalculateChildLayouts();
        return;
    }
    // The old box is kept to tell a mere move from a change of size further down.
    const float oldLeft = m_Left;
    const float oldTop = m_Top;
    const float oldWidth = m_Right - m_Left;
    const float oldHeight = m_Bottom - m_Top;
    // A root has no parent box to resolve against; callers give roots an
    // explicit box, and a root that has none resolves against an empty one.
    float parentLeft = 0.0f;
    float parentTop = 0.0f;
    float parentRight = 0.0f;
    float parentBottom = 0.0f;
    if (m_Parent != nullptr) {
        parentLeft = m_Parent->m_Left;
        parentTop = m_Parent->m_Top;
        parentRight = m_Parent->m_Right;
        parentBottom = m_Parent->m_Bottom;
    }
    const float scale = NodeContentScale();
    const float parentWidth = parentRight - parentLeft;
    const float parentHeight = parentBottom - parentTop;
    // An edge is its offset plus a share of the parent's size. With a parent from 100 to 300, an
    // offset of 10 and an anchor of 0.5 the edge lies at 100 + 10 + 100 = 210. The edges are
    // snapped one by one and not as position and size, so neighbours that share an edge meet
    // without a gap.
    m_Left = SnapToPixelGrid(parentLeft + rect.m_Left + parentWidth * rect.m_AnchorLeft, scale);
    m_Top = SnapToPixelGrid(parentTop + rect.m_Top + parentHeight * rect.m_AnchorTop, scale);
    m_Right = SnapToPixelGrid(parentLeft + rect.m_Right + parentWidth * rect.m_AnchorRight, scale);
    m_Bottom = SnapToPixelGrid(parentTop + rect.m_Bottom + parentHeight * rect.m_AnchorBottom, scale);
    WakeUpdate();
    OnEvaluateLayout();
    if (!propagate)
        return;
    // Children depend on the parent's size through their anchors. While the size stays the same,
    // shifting them gives the same layout for less work, and a box that didn't move leaves them
    // untouched. A new size means resolving them again.
    if (m_Right - m_Left == oldWidth && m_Bottom - m_Top == oldHeight) {
        const float dx = m_Left - oldLeft;
        const float dy = m_Top - oldTop;
        if (dx != 0.0f || dy != 0.0f)
            TranslateChildLayouts(dx, dy);
    } else {
        CalculateChildLayouts();
    }
}

// Takes the box as given: no anchors, no snapping and no OnEvaluateLayout. Unlike SetBox it
// doesn't mark the box as explicit, so a later layout pass may replace it.
void Node::SetBounds(const BaseRectangle<int>& bounds)
{
    m_Left = static_cast<float>(bounds.x);
    m_Top = static_cast<float>(bounds.y);
    m_Right = static_cast<float>(bounds.x + bounds.width);
    m_Bottom = static_cast<float>(bounds.y + bounds.height);
    WakeUpdate();
    CalculateChildLayouts();
}

void Node::TranslateLayout(float dx, float dy)
{
    // An explicit box doesn't follow its parent. Its children are resolved against it instead of
    // being shifted.
    if (HasFlag(FlagBoxExplicit)) {
        OnEvaluateLayout();
        CalculateChildLayouts();
        return;
    }
    // A node with neither an entity nor an explicit box keeps its own edges but still passes the
    // shift on to its children.
    if (m_Entity) {
        m_Left += dx;
        m_Right += dx;
        m_Top += dy;
        m_Bottom += dy;
        WakeUpdate();
    }
    TranslateChildLayouts(dx, dy);
    OnEvaluateLayout();
}

void Node::CalculateChildLayouts() {}

void Node::TranslateChildLayouts(float dx, float dy)
{
    (void)dx;
    (void)dy;
}

void Node::OnEvaluateLayout() {}

void Node::SetBox(float x, float y, float width, float height, bool propagate)
{
    m_Left = x;
    m_Top = y;
    m_Right = x + width;
    m_Bottom = y + height;
    // From here on the rectangle overload of SetBounds and TranslateLayout leave the edges alone,
    // so a layout pass can't overwrite what the caller chose.
    m_Flags |= FlagBoxExplicit;
    WakeUpdate();
    if (propagate)
        CalculateChildLayouts();
}

void Node::SetBoxPosition(float x, float y, bool propagate)
{
    // Goes through SetBox, so a node that was laid out by its entity gets an explicit box and
    // stops following its parent's size.
    SetBox(x, y, m_Right - m_Left, m_Bottom - m_Top, propagate);
}

void Node::SetBoxSize(float width, float height, bool propagate)
{
    SetBox(m_Left, m_Top, width, height, propagate);
}

BaseRectangle<int> Node::GetBounds() const
{
    // Position and size are cut towards zero separately, so the integer box can end short of the
    // real one: edges at 10.5 and 20.25 give x = 10 and a width of 9. GetFloatBounds keeps the
    // fractions.
    return BaseRectangle<int>{static_cast<int>(m_Left), static_cast<int>(m_Top), static_cast<int>(m_Right - m_Left),
                              static_cast<int>(m_Bottom - m_Top)};
}

BaseRectangle<float> Node::GetFloatBounds() const
{
    return BaseRectangle<float>{m_Left, m_Top, m_Right - m_Left, m_Bottom - m_Top};
}

// --- visibility and enabled state -----------------------------------------------

void Node::SetVisible(bool visible)
{
    // Hidden, the update defers clip samples and leaves the layout alone.
    if (visible != m_Visible)
        WakeUpdate();
    // Catches up on what was put off while hidden: the layout is marked for the next update, and a
    // clip that kept running is sampled now, so the node doesn't appear in the pose it had when it
    // was hidden.
    if (visible && !m_Visible) {
        m_Flags |= FlagLayoutPending;
        if (HasFlag(FlagClipSamplePending)) {
            SampleClip(false);
            m_Flags &= ~FlagClipSamplePending;
        }
    }
    m_Visible = visible;
}

bool Node::IsEnabled()
{
    // The caller and the animation each have a bit of their own, and either one is enough to
    // disable the node.
    return (m_Flags & (FlagDisabled | FlagDisabledByAnimation)) == 0;
}

void Node::SetEnabled(bool enabled)
{
    ChangeEnabled(FlagDisabled, enabled);
}

void Node::SetEnabledByAnimation(bool enabled)
{
    ChangeEnabled(FlagDisabledByAnimation, enabled);
}

void Node::ChangeEnabled(uint32_t disablingFlag, bool enabled)
{
    if (enabled == IsEnabled())
        return;
    SetFlag(disablingFlag, !enabled);
    WakeUpdate();
    // The hooks run after the flag has changed, so IsEnabled already gives the new answer inside
    // them.
    if (IsEnabled())
        OnEnable();
    else
        OnDisable();
}

void Node::OnEnable() {}

void Node::OnDisable() {}

// --- clips, sender side ------------------------------------------------------------

bool Node::SetAnimation(Symbol name, float time, bool reversed, float speed)
{
    // The node doesn't play the clip itself: its entity lists the clips of its children, and the
    // event starts them there. True means that the clip is known, not that a child took it up.
    if (!m_Entity || m_Entity->GetChildAnimationClip(name) == nullptr)
        return false;
    layouts::ActivateClipLayoutEvent event(name, time, reversed, speed, this);
    SendEventToDirectChildren(event);
    return true;
}

bool Node::SetAnimationReversed(Symbol name)
{
    float length = 0.0f;
    if (!GetAnimationTime(name, length))
        return false;
    // Starts at the end and plays towards 0 at normal speed.
    return SetAnimation(name, length, true, 1.0f);
}

bool Node::StopAnimation(Symbol name)
{
    if (!m_Entity || m_Entity->GetChildAnimationClip(name) == nullptr)
        return false;
    layouts::StopClipLayoutEvent event(name, this);
    SendEventToDirectChildren(event);
    return true;
}

void Node::SetAnimationTime(float time)
{
    if (!m_Entity)
        return;
    // Carries no clip name, so it moves whichever clip a child is playing. The time is passed on
    // without being limited to a clip's length.
    layouts::SetAnimationTimeLayoutEvent event(time, this);
    SendEventToDirectChildren(event);
}

bool Node::GetAnimationTime(Symbol name, float& length)
{
    if (!m_Entity)
        return false;
    const layouts::LayoutEntity::AnimationClipInfo* info = m_Entity->GetChildAnimationClip(name);
    if (info == nullptr)
        return false;
    // `length` is written on success alone; a caller's value survives a false.
    length = info->m_Length;
    return true;
}

// --- clips, receiver side ----------------------------------------------------------

bool Node::ActivateClip(const layouts::ActivateClipLayoutEvent& event)
{
    // Clip names are meant for the sender's direct children. The check on the sender keeps a node
    // deeper down from reacting, should the event be passed on to it.
    if (!m_Entity || m_Parent == nullptr || m_Parent != event.m_Sender)
        return false;
    std::shared_ptr<layouts::AnimationClip> clip = m_Entity->FindClip(event.m_Name);
    // A child without tracks for this clip carries on with the one it has.
    if (!clip)
        return false;
    m_Clip = std::move(clip);
    WakeUpdate();
    // A clip that ran out leaves this flag behind, and OnUpdate would not advance the new one
    // while it is set.
    m_Flags &= ~FlagClipFinished;
    m_ClipTime = event.m_StartTime;
    m_ClipSpeed = event.m_Speed;
    SetFlag(FlagClipReversed, event.m_Reversed);
    // Applies the first pose at once instead of at the next update. The signal comes last, so a
    // handler finds the clip in place and may start another without having it overwritten here.
    SampleClip(false);
    PostClipSignal(layouts::ClipSignalLayoutEvent::CodeStarted);
    return false;
}

bool Node::StopClip(const layouts::StopClipLayoutEvent& event)
{
    // A request to stop another clip than the one playing is ignored, so a late stop can't end its
    // successor.
    if (!m_Entity || m_Parent == nullptr || m_Parent != event.m_Sender || !m_Clip ||
        m_Clip->GetName() != event.m_Name)
        return false;
    // A hidden node has put its sample off. It has to be taken before the clip goes, or the node
    // would later appear in an outdated pose.
    if (HasFlag(FlagClipSamplePending)) {
        SampleClip(false);
        m_Flags &= ~FlagClipSamplePending;
    }
    // The properties keep their last sampled values, and no signal is posted.
    m_Clip.reset();
    WakeUpdate();
    return false;
}

bool Node::AnimationTime(const layouts::SetAnimationTimeLayoutEvent& event)
{
    if (m_Parent == nullptr || m_Parent != event.m_Sender || !m_Clip)
        return false;
    // The finished flag is left as it is: a clip that ran out shows the pose at the new time but
    // doesn't start to play again.
    m_ClipTime = event.m_Time;
    WakeUpdate();
    SampleClip(false);
    return false;
}

void Node::PostClipSignal(int code)
{
    // A handler of an earlier signal may have removed the clip, in which case the signal goes out
    // with an empty name.
    Symbol name = m_Clip ? m_Clip->GetName() : Symbol();
    layouts::ClipSignalLayoutEvent signal(name, this, code);
    PostEvent(signal);
}

bool Node::IsAnimationEnabled()
{
    if (m_Parent == nullptr)
        return true;
    // The flag is a copy of the parent's answer taken in OnUpdate, so a change further up reaches
    // this node with its next update. A node without a parent counts as enabled.
    return HasFlag(FlagParentAnimationEnabled);
}

bool Node::IsAnimationReversed()
{
    return HasFlag(FlagClipReversed);
}

bool Node::IsAnimatingNonLooping()
{
    // The two excluded modes repeat without end, so code that waits for animations to finish must
    // not count them.
    return m_Clip && !HasFlag(FlagClipFinished) && IsAnimationEnabled() &&
           m_Clip->GetRepeatMode() != layouts::AnimationClip::RepeatLoop &&
           m_Clip->GetRepeatMode() != layouts::AnimationClip::RepeatPingPong;
}

void Node::SetAnimatedPropertyValue(layouts::AnimationTrack::Target target, float value)
{
    (void)target;
    (void)value;
}

bool Node::SampleClip(bool layoutOnly)
{
    // The return value tells whether the bounds were set here. On false EvaluateLayout resolves
    // the entity's rectangle itself.
    if (!m_Clip || m_Clip->GetTracks().empty() || !m_Entity)
        return false;
    using Target = layouts::AnimationTrack::Target;
    // Starts from the entity's rectangle, so an edge without a track keeps its authored value
    // while the others are animated.
    layouts::Rectangle rect = GetLayoutRectangle();
    bool layoutWritten = false;
    for (const std::unique_ptr<layouts::AnimationTrack>& track : m_Clip->GetTracks()) {
        const Target target = track->GetTarget();
        // Relies on the eight edge and anchor targets being numbered in one run from left to
        // bottom anchor. With `layoutOnly` the other tracks are skipped, so a layout pass doesn't
        // touch colours, transforms or the enabled state.
        const bool isLayoutEdge = target >= Target::TargetLeft && target <= Target::TargetAnchorBottom;
        if (layoutOnly && !isLayoutEdge)
            continue;
        if (target == Target::TargetNone)
            continue;
        const float value = track->Sample(m_ClipTime);
        switch (target) {
        case Target::TargetLeft: rect.m_Left = value; break;
        case Target::TargetTop: rect.m_Top = value; break;
        case Target::TargetRight: rect.m_Right = value; break;
        case Target::TargetBottom: rect.m_Bottom = value; break;
        case Target::TargetAnchorLeft: rect.m_AnchorLeft = value; break;
        case Target::TargetAnchorTop: rect.m_AnchorTop = value; break;
        case Target::TargetAnchorRight: rect.m_AnchorRight = value; break;
        case Target::TargetAnchorBottom: rect.m_AnchorBottom = value; break;
        case Target::TargetColorAlpha: m_Color.m_A = ColorChannelFromFraction(value); break;
        case Target::TargetColorRed: m_Color.m_R = ColorChannelFromFraction(value); break;
        case Target::TargetColorGreen: m_Color.m_G = ColorChannelFromFraction(value); break;
        case Target::TargetColorBlue: m_Color.m_B = ColorChannelFromFraction(value); break;
        case Target::TargetRotation: m_Rotation = value * kDegreesToRadians; break;
        case Target::TargetTranslationX: m_TranslationX = value; break;
        case Target::TargetTranslationY: m_TranslationY = value; break;
        case Target::TargetScaleX: m_ScaleX = value; break;
        case Target::TargetScaleY: m_ScaleY = value; break;
        // Tracks hold numbers, so this one is read as a switch: above 0.5 is on, 0.5 itself is
        // off. It uses the animation's own bit and leaves the caller's alone.
        case Target::TargetInteractable: SetEnabledByAnimation(value > 0.5f); break;
        // Targets that a plain node doesn't know go to the derived class; the base method ignores
        // them.
        default: SetAnimatedPropertyValue(target, value); break;
        }
        layoutWritten = layoutWritten || isLayoutEdge;
    }
    if (!layoutWritten)
        return false;
    // Done after the loop, so the children are laid out once with the finished rectangle and not
    // once per animated edge.
    SetBounds(rect, true);
    // The next update skips the layout pass once and clears the mark.
    m_Flags |= FlagLayoutSampled;
    WakeUpdate();
    return true;
}

// --- the frame update ----------------------------------------------------------------

void Node::OnUpdate(const Timestep& timestep)
{
    // Has to come before the clip is advanced, because IsAnimationEnabled reads this copy.
    if (m_Parent != nullptr) {
        if (m_Parent->IsAnimationEnabled())
            m_Flags |= FlagParentAnimationEnabled;
        else
            m_Flags &= ~FlagParentAnimationEnabled;
    }

    // A finished clip stays attached without advancing, so a later layout pass still takes its
    // edges from the final pose.
    if (m_Entity && m_Clip && IsAnimationEnabled() && !HasFlag(FlagClipFinished))
        AdvanceClip(timestep);

    // A hidden node skips its layout and keeps the pending flag, so the work is done once it is
    // visible again.
    if (m_Visible) {
        // When the clip has just set the bounds, resolving them again would be wasted work.
        if (!HasFlag(FlagLayoutSampled)) {
            const bool parentReevaluates = m_Parent != nullptr && m_Parent->HasFlag(FlagChildrenReevaluate);
            if (HasFlag(FlagLayoutPending) || parentReevaluates) {
                EvaluateLayout(true);
                // Layout hooks run inside the call and may hide the node; the flag then stays for
                // when it is shown again.
                if (m_Visible)
                    m_Flags &= ~FlagLayoutPending;
            } else if (m_Parent != nullptr && m_Parent->HasFlag(FlagChildrenTranslate) && m_Parent->IsGroup()) {
                // IsGroup was checked just above, which makes the cast valid. The parent kept its
                // size and merely moved its contents, so the pending offset is enough.
                const Group* group = static_cast<const Group*>(m_Parent);
                TranslateLayout(group->GetPendingOffsetX(), group->GetPendingOffsetY());
            }
        }
        m_Flags &= ~FlagLayoutSampled;
    }
    // Decided last, and it overwrites wakes that came during this update, so HasOwnUpdateWork has
    // to report work that is still left. RestAllowed lets the whole update rest; other kinds
    // except RestNever let just the base part do so.
    const uint8_t restKind = GetRestKind();
    m_BaseUpdateResting = restKind != RestNever && !HasOwnUpdateWork();
    m_UpdateResting = restKind == RestAllowed && m_BaseUpdateResting;
}

void Node::AdvanceClip(const Timestep& timestep)
{
    // Keep the clip alive through the signals, whose handlers may replace it.
    std::shared_ptr<layouts::AnimationClip> clip = m_Clip;
    const int repeat = clip->GetRepeatMode();
    const float length = clip->GetLength();
    // Milliseconds become seconds of clip time, scaled by the speed.
    float delta = static_cast<float>(timestep.GetMilliseconds()) * 0.001f * m_ClipSpeed;
    // Reduces a long step to less than one length, so that a single correction below brings a
    // repeating clip back into range. With a length of 2 a step of 5 becomes 1. The test for a
    // positive length keeps fmod from dividing by zero.
    if (delta > length && length > 0.0f)
        delta = static_cast<float>(std::fmod(static_cast<double>(delta), static_cast<double>(length)));
    const float previous = m_ClipTime;
    bool finished = false;
    if (HasFlag(FlagClipReversed)) {
        m_ClipTime -= delta;
        if (m_ClipTime < 0.0f) {
            if (repeat == layouts::AnimationClip::RepeatPingPong) {
                // Mirrors the overshoot at the start: -0.3 becomes 0.3, now playing forwards.
                m_ClipTime = -m_ClipTime;
                m_Flags &= ~FlagClipReversed;
                PostClipSignal(layouts::ClipSignalLayoutEvent::CodeTurnedForward);
            } else if (repeat == layouts::AnimationClip::RepeatLoop) {
                // Carries the overshoot over to the end: with a length of 2, -0.3 becomes 1.7.
                m_ClipTime += length;
                PostClipSignal(layouts::ClipSignalLayoutEvent::CodeLooped);
            } else {
                m_ClipTime = 0.0f;
                finished = true;
            }
        }
    } else {
        m_ClipTime += delta;
        if (m_ClipTime > length) {
            if (repeat == layouts::AnimationClip::RepeatPingPong) {
                // Mirrors the overshoot at the end: with a length of 2, 2.3 becomes 1.7, now
                // playing backwards. Clamping instead would lose 0.3 seconds at each turn.
                m_ClipTime = length + (length - m_ClipTime);
                m_Flags |= FlagClipReversed;
                PostClipSignal(layouts::ClipSignalLayoutEvent::CodeTurnedBack);
            } else if (repeat == layouts::AnimationClip::RepeatLoop) {
                m_ClipTime -= length;
                PostClipSignal(layouts::ClipSignalLayoutEvent::CodeLooped);
            } else {
                m_ClipTime = length;
                finished = true;
            }
            // A clip without length ends here whatever its mode; otherwise it would post a turn or
            // loop signal with each update.
            if (length == 0.0f)
                finished = true;
        }
    }
    // A hidden node keeps its time running but leaves the pose to SetVisible or StopClip, which
    // take the pending sample.
    if (m_Visible)
        SampleClip(false);
    else
        m_Flags |= FlagClipSamplePending;
    // Uses the local clip, as a handler may have replaced `m_Clip` by now. The time and the
    // direction passed are those after a wrap or a turn.
    clip->CheckEvents(previous, m_ClipTime, this, IsAnimationReversed());
    if (finished) {
        // The flags are settled before the signal goes out. A handler that starts the clip again
        // clears the finished mark, and setting it afterwards would freeze the new run.
        m_Flags |= FlagClipFinished;
        m_Flags &= ~FlagClipReversed;
        PostClipSignal(layouts::ClipSignalLayoutEvent::CodeFinished);
    }
}

bool Node::CanUpdateRest() const
{
    // True for a plain Node and nothing derived from it. A derived class may do work of its own in
    // its update, so it has to opt in by overriding this.
    return typeid(*this) == typeid(Node);
}

bool Node::CanBaseUpdateRest() const
{
    return false;
}

void Node::WakeUpdateAndAncestors()
{
    // The node wakes first, then the chain above it, because a resting ancestor would not walk
    // down to it.
    m_UpdateResting = false;
    m_BaseUpdateResting = false;
    for (Node* parent = m_Parent; parent != nullptr; parent = parent->m_Parent) {
        // An awake group that walks its children already reaches this one,
        // and so do its ancestors.
        if (!parent->m_UpdateResting && !parent->m_ChildrenResting)
            break;
        // A group's base part rests only while its children do: clearing
        // their mark ends that too.
        parent->m_UpdateResting = false;
        parent->m_ChildrenResting = false;
    }
}

// --- paths and debugging -----------------------------------------------------------

CString Node::GetPathID() const
{
    // An empty symbol would leave a gap between two slashes in a path, so it gets a visible
    // placeholder.
    if (m_Identifier == Symbol())
        return CString("[NoID]");
    return m_Identifier.ToCString();
}

CString Node::GetPath() const
{
    // Recurses up to the root first, so the identifiers come out from the root downwards, each
    // with a slash in front: "/root/panel/button".
    CString path = m_Parent != nullptr ? m_Parent->GetPath() : CString();
    path += "/";
    path += GetPathID();
    return path;
}

void Node::DebugPrint(const std::string& prefix, const std::string& indent)
{
    // Debug output is compiled out of this build: the line is composed so
    // that a debugging build only has to print it.
    std::string line = prefix + indent + GetPathID().c_str();
    (void)line;
}

void Node::DumpStack(log::LogBuffer& log, int depth)
{
    DumpLine(log, depth, "Node");
}

void Node::DumpLine(log::LogBuffer& log, int depth, const char* kind)
{
    // snprintf cuts a longer line to 159 characters and ends it with a zero. The empty string
    // padded to `depth` makes the indentation, and the address shows its low 32 bits, enough to
    // tell nodes apart in a dump.
    char line[160];
    std::snprintf(line, sizeof line, "%*s- %s 0x%08x (%s)", depth, "", kind,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                  m_Entity ? m_Entity->GetIdentifier().c_str() : "non-layout");
    log(line);
}

bool Node::HasTransform() const
{
    // Compares exactly with the neutral values 0 and 1: a transform counts as soon as a value
    // differs at all, even when an animation has merely come close to neutral.
    return m_TranslationX != 0.0f || m_TranslationY != 0.0f || m_Rotation != 0.0f || m_ScaleX != 1.0f ||
           m_ScaleY != 1.0f;
}

} // namespace qf::scene2d_new
