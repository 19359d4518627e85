// One entry of the circular context menu: its button by type, its
// decorations, its tree of levels and its place between collapsed and open.
#include "contextmenus/ui/ContextMenuItem.h"

#include "qf/math/Color.h"
#include "qf/scene2dnew/Group.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <utility>

namespace qf::app {

// GetLabelText returns this by reference, so it has to outlive the call.
const String ContextMenuItem::s_NoText;

namespace {

// Names are matched by the address of the text, not its characters, so pass string literals. The
// returned reference holds until a new name is added, when the vector may move its entries.
const Symbol& SymbolOf(const char* text)
{
    // Node and clip names are looked up often; intern them once.
    static thread_local std::vector<std::pair<const char*, Symbol>> s_Cache;
    for (const auto& entry : s_Cache)
        if (entry.first == text)
            return entry.second;
    s_Cache.emplace_back(text, Symbol(text));
    return s_Cache.back().second;
}

void SetStateClips(UIButton& button, const Symbol& clip)
{
    button.SetStateAnimation(UIButton::ButtonStateIdle, clip.GetSymbol());
    button.SetStateAnimation(UIButton::ButtonStateNotInside, clip.GetSymbol());
}

} // namespace

ContextMenuItem::ContextMenuItem() = default;

ContextMenuItem::ContextMenuItem(ContextMenuItemType type, ContextMenuItemMode mode, const String& text)
{
    SetType(type, mode, text);
}

ContextMenuItem::~ContextMenuItem() = default;

// Swaps the button but keeps the position, children and stored clip; the new button shows these
// only once InterpolatePosition or SetSpecialAttentionState runs again.
void ContextMenuItem::SetType(ContextMenuItemType type, ContextMenuItemMode mode, const String& text)
{
    m_Type = type;
    m_Text = text;
    // Read before m_Button is replaced, since the old group cannot be reached afterwards. Without
    // an earlier button it stays null and the new button is left unattached.
    scene2d_new::Group* parent = nullptr;
    if (m_Button && m_Button->GetParent())
        parent = dynamic_cast<scene2d_new::Group*>(m_Button->GetParent());
    if (parent)
        parent->RemoveChild(m_Button);
    // A new button carries none of the old one's handlers.
    m_Handler = nullptr;

    switch (type) {
    case ContextMenuItemType::Button:
        m_Button = UILayoutFactory::CreateLayoutOfType<UIButton>(CString("widget_button_context"));
        // These follow the creation because they also hide the nodes of the new button.
        SetXP(0);
        SetTime(0);
        SetMotive(Symbol());
        break;
    case ContextMenuItemType::Title:
        m_Button = UILayoutFactory::CreateLayoutOfType<UIButton>(CString("context_title2"));
        break;
    case ContextMenuItemType::Locked:
        m_Button = UILayoutFactory::CreateLayoutOfType<UIButton>(CString("widget_button_context_locked"));
        SetXP(0);
        SetTime(0);
        break;
    }
    if (!m_Button)
        return;
    m_Button->SetStringValue("TITLE", text);
    if (type == ContextMenuItemType::Button)
        SetStateClips(*m_Button, mode == ContextMenuItemMode::Attention ? SymbolOf("ATTENTION") : SymbolOf("IDLE"));
    if (parent)
        parent->AppendChild(m_Button);
}

void ContextMenuItem::Lock(int level)
{
    // The type goes first, because SetLevel writes on the new button. An entry of 600 seconds
    // drops to time 0 here, so the next sort puts it behind entries that still have a time.
    SetType(ContextMenuItemType::Locked, ContextMenuItemMode::Idle, m_Text);
    SetLevel(level);
}

void ContextMenuItem::SetLevel(int level)
{
    m_LockLevel = level;
    if (!m_Button)
        return;
    const String text =
        level > 0 ? StringHelper::GetInstance().IntToString(level, SymbolOf("STRING_CONTEXTMENU_LEVEL")) : String();
    m_Button->SetStringValue("LOCKED_TEXT", text);
}

void ContextMenuItem::SetXP(int xp)
{
    m_XP = xp;
    if (!m_Button || !m_Button->GetNode(CString("XP")) || !m_Button->GetNode(CString("XP_ICON")))
        return;
    // At 25 the number is written and the nodes appear; at 0 or below they are hidden and keep
    // their old text.
    const bool shown = xp >= 1;
    if (shown)
        m_Button->SetStringValue("XP", StringHelper::GetInstance().IntToString(xp, SymbolOf("STRING_NUMBER_FORMAT")));
    for (const char* node : {"XP", "XP_ICON", "XP_BASE"})
        m_Button->SetNodeVisibility(node, shown);
}

// The time is also the sort key, stored even without a button; the entry moves only when its
// parent's SortChildren runs again.
void ContextMenuItem::SetTime(int seconds)
{
    m_Time = seconds;
    if (!m_Button || !m_Button->GetNode(CString("TIME")))
        return;
    if (seconds >= 1)
        m_Button->SetStringValue("TIME", StringHelper::GetInstance().TimerStringComplete(seconds));
    m_Button->SetNodeVisibility("TIME", seconds >= 1);
}

// Call this before SetColour: a motive outside the table clears the colour at the end, while one
// inside it leaves the earlier colour.
void ContextMenuItem::SetMotive(const Symbol& motive)
{
    m_Motive = motive;
    if (!m_Button)
        return;
    if (const auto motives =
            std::dynamic_pointer_cast<scene2d_new::Group>(m_Button->GetNodeFromSymbol(SymbolOf("MOTIVES")))) {
        for (const scene2d_new::NodePtr& child : motives->GetChildren())
            child->SetVisible(LayoutWidget::IsNodeCorrectSymbolID(motive, child));
    }
    m_Button->SetNodeVisibility("MOTIVE_BACKING", !motive.IsEmpty());
    // A motive outside the game's table has no colour of its own.
    const int value = int(motive);
    if (value == 0 || value >= Symbol::kFirstIdentityValue)
        SetColour(Symbol());
}

void ContextMenuItem::SetColour(const Symbol& colour)
{
    m_Colour = colour;
    if (!m_Button)
        return;
    for (const char* node : {"IDLE_GREEN", "IDLE_PINK", "IDLE_RED"})
        m_Button->SetNodeVisibility(SymbolOf(node), colour == SymbolOf(node));
}

// Sets the same clips and enabled flag as SetRechargedState, so the later call wins: any clip but
// DISABLED enables the button again.
void ContextMenuItem::SetSpecialAttentionState(const Symbol& clip)
{
    m_SpecialAttentionState = clip;
    if (m_Type != ContextMenuItemType::Button || !m_Button)
        return;
    SetStateClips(*m_Button, clip);
    m_Button->SetEnabled(clip != SymbolOf("DISABLED"));
}

void ContextMenuItem::SetRechargedState(bool recharged)
{
    // The recursion comes before the type check, so buttons below a title or a locked entry change
    // too.
    for (const ItemPtr& child : m_Children)
        child->SetRechargedState(recharged);
    if (m_Type != ContextMenuItemType::Button || !m_Button)
        return;
    SetStateClips(*m_Button, recharged ? SymbolOf("IDLE") : SymbolOf("DISABLED"));
    m_Button->SetEnabled(recharged);
}

void ContextMenuItem::AddChild(const ItemPtr& child)
{
    m_Children.push_back(child);
    // A plain pointer back avoids an ownership cycle, as the parent already shares ownership of
    // the child.
    child->m_Parent = this;
}

void ContextMenuItem::AddChildFront(const ItemPtr& child)
{
    m_Children.insert(m_Children.begin(), child);
    child->m_Parent = this;
}

void ContextMenuItem::AddChildren(const std::vector<ItemPtr>& children)
{
    for (const ItemPtr& child : children)
        AddChild(child);
}

void ContextMenuItem::RemoveChild(const ItemPtr& child)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found != m_Children.end())
        m_Children.erase(found);
}

// Two titles or two equal times give false both ways, as std::stable_sort needs. A time of 60, a
// title and a time of 30 sort as title, 60, 30.
bool ContextMenuItem::ContextMenuItemSorter(const ItemPtr& a, const ItemPtr& b)
{
    if (a->m_Type == ContextMenuItemType::Title)
        return b->m_Type != ContextMenuItemType::Title;
    return b->m_Type != ContextMenuItemType::Title && a->m_Time > b->m_Time;
}

void ContextMenuItem::SortChildren()
{
    // Ties keep the order in which they were added, whatever the count.
    std::stable_sort(m_Children.begin(), m_Children.end(), &ContextMenuItemSorter);
}

void ContextMenuItem::InterpolatePosition(float sx, float sy) const
{
    if (!m_Button)
        return;
    // With a start of 100, an offset of 40 and sx 0.5, x is 120.
    m_Button->SetBoxPosition(m_Start[0] + m_Offset[0] * sx, m_Start[1] + m_Offset[1] * sy, true);
    m_Button->SetScale(sx, sy);
    Color colour = m_Button->GetColor();
    // Half open on both axes gives 127 and fully open 255; an overshoot to 1.5 on both gives 382,
    // which is capped so that it does not wrap in the byte.
    colour.m_A = static_cast<uint8_t>(std::min(255, int((sx + sy) * 127.5f)));
    m_Button->SetColor(colour);
}

void ContextMenuItem::Choose() const
{
    // A handler from SetHandler runs only for an entry without a button; otherwise the button's
    // own click decides.
    if (m_Button) {
        m_Button->OnClick();
        return;
    }
    if (m_Handler)
        m_Handler(nullptr, 0xFFFFFFFFu);
}

} // namespace qf::app
