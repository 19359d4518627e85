// The base of every game screen layer: a 2D scene layer whose root is a
// layer root widget, which builds named layouts into it (asking the layer's
// own hook before the layout factory's table), finds nodes and sets texts on
// the whole screen, wires buttons, feeds a gesture processor and lets only
// the first pointer press and move.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/String.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf {
class PointerMoveEvent;
class PointerPressEvent;
}

namespace qf::app {

class GestureProcessor;
class LayoutLayerRoot;
class UIButton;

class LayoutLayer : public scene2d_new::Scene2DLayer {
public:
    using NodePtr = scene2d_new::NodePtr;
    using EntityPtr = std::shared_ptr<scene2d_new::layouts::LayoutEntity>;
    using WidgetPtr = std::shared_ptr<scene2d_new::layouts::Widget>;

    explicit LayoutLayer(const char* name);
    ~LayoutLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    // Hiding also takes the native fields of the screen's text entries away:
    // a hidden layer is neither updated nor drawn, so they would stay.
    void SetVisible(bool visible) override;
    // The layer's own widget for an entity of its layouts; empty leaves the
    // entity to the layout factory's table.
    virtual WidgetPtr OverrideEntity(const EntityPtr& entity);

    // A new tree of the layout at the layer's size, not added anywhere.
    // Afterwards the layout cache holds the application factory's function.
    WidgetPtr CreateLayoutChild(const CString& name);
    // The layer's hook, then the application factory's table.
    WidgetPtr InternalOverrideEntity(const EntityPtr& entity);
    // Builds the layout and appends it to the root.
    WidgetPtr AddLayoutChild(const CString& name);
    void AddLayoutChild(const NodePtr& node);
    // Detaches the node now; it is released after the root's next update.
    void RemoveLayoutChild(const NodePtr& node);
    // The same for everything on the screen.
    void ClearScene();
    // Tints the whole screen.
    void SetTintColor(Color color);

    static bool IsNodeCorrectID(const CString& name, const NodePtr& node);
    template <class T>
    static bool IsNodeCorrectIdAndType(const CString& name, const NodePtr& node);
    // The first node of that name under the root, or empty.
    NodePtr GetNode(const CString& name);
    // The first node of that name under `group` (or the root) that is a T;
    // never creates one.
    template <class T>
    std::shared_ptr<T> GetCastNode(const NodePtr& group, const CString& name);
    template <class T>
    std::shared_ptr<T> GetCastNode(const CString& name);

    // Sets the text of the text node a "/"-separated path names; each group
    // of the path is looked for on the whole screen.
    void SetStringValue(const CString& path, const String& text);
    // The identifier's localised text, set as SetStringValue does.
    void SetStringID(const CString& path, const Symbol& stringID);

    // This layer's click handlers on the button become `method`, plus one
    // that plays `sound` unless that is the empty symbol.
    void SetMethodForButton(const std::shared_ptr<UIButton>& button, const ButtonMethod& method, const Symbol& sound);
    void SetMethodForButton(const CString& name, const ButtonMethod& method, const Symbol& sound);

    // Clicks the topmost shown and enabled back button of the screen; false
    // when it shows none.
    bool PressBackButton();

    // Every pointer but the first.
    static bool IsInvalidPointerPress(const PointerPressEvent& press);
    static bool IsInvalidPointerMove(const PointerMoveEvent& move);

    const std::shared_ptr<LayoutLayerRoot>& GetLayoutRoot() const { return m_Root; }
    const std::shared_ptr<GestureProcessor>& GetGestureProcessor() const { return m_GestureProcessor; }

protected:
    std::shared_ptr<LayoutLayerRoot> m_Root;
    std::shared_ptr<GestureProcessor> m_GestureProcessor;
};

template <class T>
bool LayoutLayer::IsNodeCorrectIdAndType(const CString& name, const NodePtr& node)
{
    return IsNodeCorrectID(name, node) && std::dynamic_pointer_cast<T>(node) != nullptr;
}

template <class T>
std::shared_ptr<T> LayoutLayer::GetCastNode(const NodePtr& group, const CString& name)
{
    NodePtr found = group->Find([&name](const NodePtr& node) { return IsNodeCorrectIdAndType<T>(name, node); });
    return std::dynamic_pointer_cast<T>(found);
}

template <class T>
std::shared_ptr<T> LayoutLayer::GetCastNode(const CString& name)
{
    return GetCastNode<T>(GetRoot(), name);
}

} // namespace qf::app
