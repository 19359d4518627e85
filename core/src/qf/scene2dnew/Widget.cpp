// Widgets: special children, their part of drawing, the event handler and
// the transition state passed on to child widgets.
#include "qf/scene2dnew/Widget.h"

#include "qf/LogBuffer.h"
#include "qf/scene2dnew/Gradient.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <cstdio>
#include <typeinfo>
#include <vector>

namespace qf::scene2d_new::layouts {

Widget::Widget() = default;

Widget::Widget(const std::shared_ptr<LayoutEntity>& entity)
    : Group(entity)
{
}

Widget::~Widget() = default;

// --- special children -------------------------------------------------------------

void Widget::AppendChild(const NodePtr& child)
{
    static const Symbol s_ClipName("_clip");
    static const Symbol s_MaskName("_mask");
    if (child) {
        // The name is tested before the type, so a Gradient called "_clip" becomes the clip and
        // not the gradient. A "_mask" child that is no Sprite casts to null and leaves the widget
        // without a mask.
        if (child->GetIdentifier() == s_ClipName)
            SetClip(child);
        else if (child->GetIdentifier() == s_MaskName)
            SetMask(std::dynamic_pointer_cast<Sprite>(child));
        else if (auto gradient = std::dynamic_pointer_cast<Gradient>(child))
            SetGradient(gradient);
    }
    Group::AppendChild(child);
}

// The clip and mask are matched by pointer, not by name, and given up with the child; otherwise
// BeginRender would go on using a node that has left the group.
void Widget::RemoveChild(const NodePtr& child)
{
    if (child && child == m_ClipNode)
        m_ClipNode.reset();
    if (child && child == m_Mask)
        m_Mask.reset();
    Group::RemoveChild(child);
}

void Widget::SetClip(const NodePtr& clip)
{
    m_ClipNode = clip;
}

void Widget::SetMask(const std::shared_ptr<Sprite>& mask)
{
    m_Mask = mask;
    // The mask takes part through SetAsMask in BeginRender; the flag keeps it from also being
    // drawn as a plain child. Passing null removes the mask.
    if (m_Mask)
        m_Mask->SetFlag(FlagRenderSuppressed, true);
}

void Widget::SetGradient(const std::shared_ptr<Gradient>& gradient)
{
    m_Gradient = gradient;
}

// --- events and updates --------------------------------------------------------------

void Widget::SetEventHandler(EventHandler handler)
{
    m_EventHandler = std::move(handler);
}

bool Widget::OnEvent(const Event& event)
{
    // The handler sees the event before the group does and swallows it by returning true. Setting
    // an empty handler switches this off.
    if (m_EventHandler && m_EventHandler(event))
        return true;
    return Group::OnEvent(event);
}

void Widget::OnUpdate(const Timestep& timestep)
{
    Group::OnUpdate(timestep);
}

bool Widget::CanUpdateRest() const
{
    // The exact type is compared because a derived class may do work of its own in OnUpdate, which
    // resting would skip. A subclass has to override this to rest.
    return typeid(*this) == typeid(Widget);
}

void Widget::Init()
{
}

// --- drawing -------------------------------------------------------------------------------

bool Widget::BeginRender(SpriteGraphics& graphics)
{
    if (!Node::BeginRender(graphics))
        return false;
    const bool maskShown = m_Mask && m_Mask->GetVisible();
    // The appearance is saved either to set this widget's visible mask or to clear an inherited
    // one when masks are disabled here. With masks enabled and no visible mask of its own, the
    // widget keeps the inherited one and pushes nothing.
    if (maskShown || (!m_MaskEnabled && graphics.IsMaskSet())) {
        graphics.PushAppearance();
        // EndRender goes by this flag, since the mask's visibility and IsMaskSet may give another
        // answer by then.
        m_AppearancePushed = true;
    }
    if (m_ClipNode) {
        graphics.PushClip();
        const Vectormath::Aos::Matrix4& transform = graphics.GetTransform();
        // The node's box is shifted by the translation of the current transform: left 10 and right
        // 60 under a shift of 100 give x 110 and width 50. The clip node's visibility is not
        // consulted, unlike the mask's.
        const BaseRectangle<float> clip{m_ClipNode->GetLeft() + transform.getCol3().getX(),
                                        m_ClipNode->GetTop() + transform.getCol3().getY(),
                                        m_ClipNode->GetRight() - m_ClipNode->GetLeft(),
                                        m_ClipNode->GetBottom() - m_ClipNode->GetTop()};
        if (!graphics.IntersectClip(clip)) {
            // Nothing of the subtree can show: leave the renderer as found.
            graphics.PopClip();
            if (m_AppearancePushed) {
                graphics.PopAppearance();
                m_AppearancePushed = false;
            }
            Node::EndRender(graphics);
            return false;
        }
    }
    if (maskShown)
        m_Mask->SetAsMask(graphics);
    else if (!m_MaskEnabled && m_AppearancePushed)
        graphics.ClearMask();
    if (m_Gradient) {
        graphics.PushGradient();
        // A render-suppressed gradient node pushes nothing and sets nothing;
        // the copy above keeps EndRender's pop balanced.
        if (m_Gradient->BeginRender(graphics)) {
            graphics.SetGradient(m_Gradient->GetColor(), m_Gradient->GetLeft(), m_Gradient->GetTop(),
                                 m_Gradient->GetSecondColor(), m_Gradient->GetRight(), m_Gradient->GetBottom());
            m_Gradient->EndRender(graphics);
        }
    }
    return true;
}

void Widget::EndRender(SpriteGraphics& graphics)
{
    // Pops mirror the pushes in reverse: gradient, clip, appearance, then the node. The first two
    // are decided by the members again, so the gradient and clip must not be set or removed
    // between BeginRender and EndRender.
    if (m_Gradient)
        graphics.PopGradient();
    if (m_ClipNode)
        graphics.PopClip();
    if (m_AppearancePushed) {
        graphics.PopAppearance();
        m_AppearancePushed = false;
    }
    Node::EndRender(graphics);
}

void Widget::DumpStack(log::LogBuffer& log, int depth)
{
    const char* identifier = "non-layout";
    const char* widgetClass = "(non-layout)";
    const char* layoutName = "(non-layout)";
    if (m_Entity) {
        identifier = m_Entity->GetIdentifier().c_str();
        if (const auto* layout = dynamic_cast<const SubLayoutEntity*>(m_Entity.get())) {
            widgetClass = layout->m_WidgetClass.c_str();
            layoutName = layout->m_LayoutName.c_str();
        }
    }
    char line[320];
    std::snprintf(line, sizeof line, "%*s- Widget 0x%08x (%s, type: %s, layout: %s) [(%f, %f)-(%f, %f)]", depth, "",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), identifier, widgetClass, layoutName,
                  m_Left, m_Top, m_Right, m_Bottom);
    log(line);
    DumpChildStack(log, depth);
}

// --- transitions ---------------------------------------------------------------------------

void Widget::HideBeforeFirstTransition()
{
    // Takes effect once, on the first transition in either direction. An immediate TransitionOn
    // shows the widget again right afterwards, so it has to run before that.
    if (!m_FirstTransitionPending)
        return;
    SetVisible(false);
    m_FirstTransitionPending = false;
}

void Widget::ForEachChildWidget(const std::function<void(Widget&)>& function)
{
    // A copy: the children's hooks may change this widget's child list.
    const std::vector<NodePtr> children = GetChildren();
    // The copied pointers also keep a child alive if a hook removes it. Nodes that are not widgets
    // are passed over, along with widgets beneath them.
    for (const NodePtr& child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child.get()))
            function(*widget);
    }
}

// With a clip and no immediate flag the clip is just recorded, and the state and the finishing
// hook are left alone. Without a clip, a widget already on finishes at once; in another state it
// gets no clip and no hook call.
void Widget::TransitionOn(Symbol clip, bool immediate)
{
    HideBeforeFirstTransition();
    m_TransitionDirection = true;
    if (immediate) {
        SetVisible(true);
        m_TransitionState = TransitionStateOn;
        m_TransitionOnClip = Symbol();
        SetEnabled(true);
        OnFinishedTransitionOn();
    } else if (clip != Symbol()) {
        m_TransitionOnClip = clip;
    } else if (m_TransitionState == TransitionStateOn) {
        m_TransitionOnClip = Symbol();
        SetEnabled(true);
        OnFinishedTransitionOn();
    }
    ForEachChildWidget([&](Widget& child) { child.TransitionOn(clip, immediate); });
}

void Widget::TransitionOff(Symbol clip, bool requestOff, bool immediate)
{
    HideBeforeFirstTransition();
    m_TransitionDirection = false;
    if (immediate) {
        SetVisible(false);
        m_TransitionState = TransitionStateOff;
        m_TransitionOffClip = Symbol();
        OnFinishedTransitionOff();
    } else {
        // The clip is stored first and dropped again if the widget is already off, as nothing is
        // left to play out. A widget that is on needs requestOff to change state; without it the
        // clip is kept and the state stays.
        if (clip != Symbol())
            m_TransitionOffClip = clip;
        if (m_TransitionState == TransitionStateOn && requestOff) {
            m_TransitionState = TransitionStateOffRequested;
        } else if (m_TransitionState == TransitionStateOff) {
            m_TransitionOffClip = Symbol();
            OnFinishedTransitionOff();
        }
    }
    ForEachChildWidget([&](Widget& child) { child.TransitionOff(clip, requestOff, immediate); });
}

void Widget::SetTransitionLocked(bool locked)
{
    // An unchanged value is not passed down, so a child whose lock was set on its own keeps it
    // until this widget's value changes.
    if (locked == m_TransitionLocked)
        return;
    m_TransitionLocked = locked;
    ForEachChildWidget([&](Widget& child) { child.SetTransitionLocked(locked); });
}

void Widget::OnStartedTransitionOff()
{
}

void Widget::OnStartedTransitionOn()
{
}

// When TransitionOff calls this, the state is already off but the child widgets have not been told
// yet.
void Widget::OnFinishedTransitionOff()
{
}

// When TransitionOn calls this, the state is on and the widget enabled, but the child widgets have
// not been told yet.
void Widget::OnFinishedTransitionOn()
{
}

} // namespace qf::scene2d_new::layouts
