// One line of the developer menu: a button with a label, an optional entry
// behind it and the entry's annotation at its right. Tapping it sends a
// DebugMenuItemClickEvent up the tree, which the menu screen answers.
#pragma once

#include "qf/Event.h"
#include "qf/String.h"
#include "qf/scene2dnew/Button.h"

#include <memory>

namespace qf {
namespace debug {

class IAction;

// A menu line was tapped: its name (the entry's path, or the screen's own
// "__close" and "__back") and its entry, null for a folder.
class DebugMenuItemClickEvent : public BaseEvent<EventDebugMenuItemClick, _DebugMenuItemClickEventName> {
public:
    DebugMenuItemClickEvent(const CString& name, std::shared_ptr<IAction> action)
        : m_Name(name), m_Action(std::move(action))
    {
    }

    CString m_Name;
    std::shared_ptr<IAction> m_Action;
};

class DebugMenuItem : public scene2d_new::layouts::Button {
public:
    enum LabelLayout : int {
        LabelLeft = 0,
        // Written bottom to top along the line, for the tall back line.
        LabelVertical = 1,
        LabelCentred = 2,
    };

    static const Color kBackgroundColour;
    static const Color kTextColour;
    static const Color kPressedBackgroundColour;
    static const Color kPressedTextColour;
    // What a line without an entry (a folder) shows at its right.
    static const String& GetDefaultAnnotation();

    DebugMenuItem(const CString& name, const CString& label);
    DebugMenuItem(const CString& name, const CString& label, std::shared_ptr<IAction> action);
    ~DebugMenuItem() override;

    void OnDraw(SpriteGraphics& graphics) override;
    void OnClick() override;
    // The label's width in the menu font with room at both ends, plus the
    // annotation's.
    virtual int GetMinWidth() const;

    // The entry's annotation, or the folder pointer for a line without one.
    String GetAnnotation() const;

    const CString& GetName() const { return m_Name; }
    const CString& GetLabel() const { return m_Label; }
    void SetLabel(const CString& label) { m_Label = label; }
    int GetLabelLayout() const { return m_LabelLayout; }
    void SetLabelLayout(int layout) { m_LabelLayout = layout; }
    const std::shared_ptr<IAction>& GetAction() const { return m_Action; }

private:
    CString m_Name;
    CString m_Label;
    int m_LabelLayout = LabelLeft;
    std::shared_ptr<IAction> m_Action;
};

} // namespace debug
} // namespace qf
