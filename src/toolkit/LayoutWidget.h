// The base of the game's widgets: the engine's layout widget plus finding
// descendants by name (optionally typed), localised texts, button wiring with
// a click sound, custom properties of the layout entity, the game's event
// policy (hidden widgets, pointer blocking, sound cues, a one-shot handler
// for the end of a clip) and removal at a safe moment.
#pragma once

#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/scene2dnew/Widget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class ClipEventLayoutEvent;
class ClipSignalLayoutEvent;
}

namespace qf::app {

class PointerBlockEvent;
class UIButton;

// What a screen wires to a button: called with the button and the pointer
// identifier of the moment.
using ButtonMethod = std::function<void(const UIButton*, uint32_t)>;

class LayoutWidget : public scene2d_new::layouts::Widget {
public:
    using NodePtr = scene2d_new::NodePtr;
    using AnimEndHandler = std::function<void()>;

    // Events that reach a widget that is hidden or fully transparent.
    static bool IsDeliveredWhenHidden(int32_t eventType);

    LayoutWidget();
    explicit LayoutWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LayoutWidget() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    bool SendEvent(const Event& event) override;
    bool BroadcastEvent(const Event& event) override;
    // A child named PLACEHOLDER is dropped; every other child is appended.
    void AppendChild(const NodePtr& child) override;

    // Runs the armed handler once when a direct child signals its clip.
    // Always false, so the engine's handling follows.
    virtual bool OnAnimationEndEvent(const scene2d_new::layouts::ClipSignalLayoutEvent& event);
    // Re-arranges the content after it changed; nothing here.
    virtual void Repack();
    // An interface sound, without a position.
    virtual void PlaySound(const Symbol& sound);

    // Lookup predicates: the node's name is the name's (or symbol's) symbol.
    static bool IsNodeCorrectStringID(const CString& name, const NodePtr& node);
    static bool IsNodeCorrectSymbolID(const Symbol& symbol, const NodePtr& node);
    // The same, and the node is a T.
    template <class T>
    static bool IsNodeCorrectStringIDAndType(const CString& name, const NodePtr& node);
    template <class T>
    static bool IsNodeCorrectSymbolIDAndType(const Symbol& symbol, const NodePtr& node);

    // The first descendant (depth first, child order) of that name; empty
    // when there is none. The widget itself is never a match.
    NodePtr GetNode(const CString& name);
    NodePtr GetNodeFromSymbol(const Symbol& symbol);
    // The same search inside `node`; an empty node finds nothing.
    static NodePtr FindNodeInNodeFromSymbol(const Symbol& symbol, const NodePtr& node);

    // The first descendant of that name that is a T. The creating forms make
    // an empty T of that name, appended to this widget, when there is none.
    template <class T>
    std::shared_ptr<T> GetCastNode(const CString& name);
    template <class T>
    std::shared_ptr<T> GetCastNodeNoCreate(const CString& name);
    template <class T>
    std::shared_ptr<T> GetCastNodeFromSymbol(const Symbol& symbol);
    template <class T>
    std::shared_ptr<T> GetCastNodeFromSymbolNoCreate(const Symbol& symbol);

    // The text node's text from a string identifier; the empty identifier
    // hides the text node instead. No text node: nothing happens.
    void SetStringID(const Symbol& node, const Symbol& stringID);
    void SetStringID(const CString& node, const Symbol& stringID);
    void SetStringID(const char* node, const Symbol& stringID);
    // Sets the text itself. The symbol form creates the text node when
    // there is none; the others then do nothing.
    void SetStringValue(const Symbol& node, const String& text);
    void SetStringValue(const CString& node, const String& text);
    void SetStringValue(const char* node, const String& text);
    // The first direct text child of the named descendant widget takes the
    // identifier's text.
    void SetLayoutWidgetString(const Symbol& widget, const Symbol& stringID);

    void SetNodeVisibility(const Symbol& node, bool visible);
    void SetNodeVisibility(const CString& node, bool visible);
    void SetNodeVisibility(const char* node, bool visible);
    void SetNodeEnabled(const Symbol& node, bool enabled);

    // Replaces this widget's click handlers on the button by `method` and,
    // for a sound other than the empty symbol, a second one that plays it.
    void SetMethodForButton(const std::shared_ptr<UIButton>& button, const ButtonMethod& method, const Symbol& sound);
    void SetMethodForButton(const CString& name, const ButtonMethod& method, const Symbol& sound);
    void SetMethodForButton(const char* name, const ButtonMethod& method, const Symbol& sound);
    void SetMethodForButton(const Symbol& name, const ButtonMethod& method, const Symbol& sound);
    void SetMethodForButtonWithSymbol(const Symbol& name, const ButtonMethod& method, const Symbol& sound);

    // Binds `content` and the two arrows (found by name) to the scrolling
    // area of that name, when there is one.
    void AssignWidgetToScroller(const CString& scroller, const NodePtr& content, const CString& rightArrow,
                                const CString& leftArrow);

    // A custom property of the layout entity; the default when the key is
    // absent or the widget has no entity.
    CString GetCustomPropertyString(const CString& key, const CString& defaultValue) const;
    // The property as a symbol; an absent or empty value gives the default.
    Symbol GetCustomPropertySymbol(const CString& key, const Symbol& defaultValue) const;

    // Takes the widget from its parent, when it has one.
    static void Orphan(const std::shared_ptr<LayoutWidget>& widget);
    // Detaches the widget now through the screen's root, which releases it
    // after its next update, never inside the caller's stack.
    void RemoveSafely();

    // Arms `handler` for the end of `clip`, replacing an armed one.
    void SetAnimEndHandler(const qf::Symbol& clip, AnimEndHandler handler);
    void ClearAnimEndHandler();

    void SetBlocking(bool blocking) { m_IsBlocking = blocking; }
    bool IsBlocking() const { return m_IsBlocking; }
    qf::Symbol GetAnimEndClip() const { return m_AnimEndClip; }

protected:
    // A blocking widget hit by a press hands it to itself and its children
    // and consumes it.
    virtual bool OnPointerPressedWhenBlockingEvent(const Event& event);
    // A blocking widget hit by a block probe consumes it.
    virtual bool OnPointerBlockedWhenBlockingEvent(const PointerBlockEvent& event);
    // "PLAY_SOUND" plays its parameter's sound and is consumed.
    virtual bool OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event);
    // Its update is the widget's.
    bool CanUpdateRest() const override;

    bool m_IsBlocking : 1;
    qf::Symbol m_AnimEndClip;
    AnimEndHandler m_AnimEndHandler;

private:
    // Whether a pointer position (in the widget's own coordinates, rounded
    // to whole units) lies in the widget.
    bool HitsPoint(float x, float y);
};

template <class T>
bool LayoutWidget::IsNodeCorrectStringIDAndType(const CString& name, const NodePtr& node)
{
    return IsNodeCorrectStringID(name, node) && std::dynamic_pointer_cast<T>(node) != nullptr;
}

template <class T>
bool LayoutWidget::IsNodeCorrectSymbolIDAndType(const Symbol& symbol, const NodePtr& node)
{
    return IsNodeCorrectSymbolID(symbol, node) && std::dynamic_pointer_cast<T>(node) != nullptr;
}

template <class T>
std::shared_ptr<T> LayoutWidget::GetCastNodeNoCreate(const CString& name)
{
    NodePtr found = Find([&name](const NodePtr& node) { return IsNodeCorrectStringIDAndType<T>(name, node); });
    return std::dynamic_pointer_cast<T>(found);
}

template <class T>
std::shared_ptr<T> LayoutWidget::GetCastNode(const CString& name)
{
    if (std::shared_ptr<T> found = GetCastNodeNoCreate<T>(name))
        return found;
    return GetOrCreateEntity<T>(qf::Symbol(name));
}

template <class T>
std::shared_ptr<T> LayoutWidget::GetCastNodeFromSymbolNoCreate(const Symbol& symbol)
{
    NodePtr found =
        Find([&symbol](const NodePtr& node) { return IsNodeCorrectSymbolIDAndType<T>(symbol, node); });
    return std::dynamic_pointer_cast<T>(found);
}

template <class T>
std::shared_ptr<T> LayoutWidget::GetCastNodeFromSymbol(const Symbol& symbol)
{
    if (std::shared_ptr<T> found = GetCastNodeFromSymbolNoCreate<T>(symbol))
        return found;
    return GetOrCreateEntity<T>(symbol.GetSymbol());
}

} // namespace qf::app
