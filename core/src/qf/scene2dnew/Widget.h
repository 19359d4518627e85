// The group that every instanced layout and sub-layout becomes: it adds an
// optional event handler, three special children that change how its whole
// subtree draws (a clip rectangle, a mask sprite, a colour gradient) and a
// simple on/off transition state whose clips subclasses play.
#pragma once

#include "qf/Symbol.h"
#include "qf/scene2dnew/Group.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Gradient;
class Sprite;
}

namespace qf::scene2d_new::layouts {

class Widget : public Group {
public:
    using EventHandler = std::function<bool(const Event&)>;

    enum TransitionState : int {
        TransitionStateOff = 0,
        TransitionStateOn = 1,
        // Off was asked for while on; the off clip is still to play.
        TransitionStateOffRequested = 5,
    };

    Widget();
    explicit Widget(const std::shared_ptr<LayoutEntity>& entity);
    ~Widget() override;

    // The handler sees the event first; the node's own handling follows
    // only when there is none or it declined.
    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    void DumpStack(log::LogBuffer& log, int depth) override;
    bool BeginRender(SpriteGraphics& graphics) override;
    void EndRender(SpriteGraphics& graphics) override;
    // Children named "_clip" and "_mask", and gradient nodes, also become the
    // widget's special children.
    void AppendChild(const NodePtr& child) override;
    // The clip node and the mask stop being special when removed; the
    // gradient stays in force.
    void RemoveChild(const NodePtr& child) override;

    virtual void SetEventHandler(EventHandler handler);
    virtual void SetClip(const NodePtr& clip);
    // Also keeps the sprite out of the ordinary drawing pass.
    virtual void SetMask(const std::shared_ptr<Sprite>& mask);
    virtual void SetGradient(const std::shared_ptr<Gradient>& gradient);
    virtual void Init();
    // `requestOff` asks a widget that is on to record the pending off state.
    virtual void TransitionOff(Symbol clip, bool requestOff, bool immediate);
    virtual void TransitionOn(Symbol clip, bool immediate);
    virtual void SetTransitionLocked(bool locked);
    virtual void OnStartedTransitionOff();
    virtual void OnStartedTransitionOn();
    virtual void OnFinishedTransitionOff();
    virtual void OnFinishedTransitionOn();

    const NodePtr& GetClipNode() const { return m_ClipNode; }
    const std::shared_ptr<Sprite>& GetMask() const { return m_Mask; }
    const std::shared_ptr<Gradient>& GetGradient() const { return m_Gradient; }
    int GetTransitionState() const { return m_TransitionState; }
    // True after TransitionOn, false after TransitionOff.
    bool GetTransitionDirection() const { return m_TransitionDirection; }
    bool IsTransitionLocked() const { return m_TransitionLocked; }
    Symbol GetTransitionOnClip() const { return m_TransitionOnClip; }
    Symbol GetTransitionOffClip() const { return m_TransitionOffClip; }

protected:
    // Its update is the group's.
    bool CanUpdateRest() const override;

    EventHandler m_EventHandler;
    NodePtr m_ClipNode;
    std::shared_ptr<Sprite> m_Mask;
    std::shared_ptr<Gradient> m_Gradient;
    int m_TransitionState = TransitionStateOff;
    bool m_TransitionDirection = false;
    bool m_TransitionLocked = false;
    bool m_FirstTransitionPending = true;
    bool m_AppearancePushed = false;
    Symbol m_TransitionOnClip;
    Symbol m_TransitionOffClip;

private:
    // The first transition of any kind starts from an invisible widget.
    void HideBeforeFirstTransition();
    // Calls `function` on every direct child that is a widget, in order.
    void ForEachChildWidget(const std::function<void(Widget&)>& function);
};

} // namespace qf::scene2d_new::layouts
