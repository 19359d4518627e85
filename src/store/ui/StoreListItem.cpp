// The shop list item's special nodes and its setters.
#include "store/ui/StoreListItem.h"

#include "qf/scene2dnew/TextNode.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "ui/StringHelper.h"

namespace qf::app {

void SetNodeText(const std::shared_ptr<scene2d_new::Node>& node, const String& text)
{
    // A null node fails both casts and is left alone, so callers may pass a label the layout
    // doesn't have.
    if (auto* box = dynamic_cast<TextBox*>(node.get()))
        box->SetText(text);
    else if (auto* plain = dynamic_cast<scene2d_new::Text*>(node.get()))
        plain->SetText(text);
}

StoreListItem::StoreListItem(const Symbol& identifier,
                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

StoreListItem::~StoreListItem() = default;

bool StoreListItem::OnEvent(const Event& event)
{
    return UIListItem::OnEvent(event);
}

void StoreListItem::OnEvaluateLayout()
{
    // The base evaluates the layout first, so the icon is placed against the result and not
    // against the previous layout.
    UIListItem::OnEvaluateLayout();
    m_Thumbnail.UpdateIconPosition();
}

// Recording comes first and the base attaches the child last, so a label is already hidden when it
// joins the item. Children with other identifiers, and null, go straight to the base. When an
// identifier comes twice the later node is the one recorded, except for the time label.
void StoreListItem::AppendChild(const NodePtr& child)
{
    if (child) {
        const Symbol id(child->GetIdentifier());
        if (id == Symbol(BASE_REWARD)) {
            m_BaseReward = child;
            child->SetVisible(false);
        } else if (id == Symbol(COST_LIFEPOINTS)) {
            // A cost node that is no text box is neither recorded nor hidden; it stays as the
            // layout shows it. The inventory label further down is hidden whatever its kind.
            m_CostLifestylePoints = std::dynamic_pointer_cast<TextBox>(child);
            if (m_CostLifestylePoints)
                child->SetVisible(false);
        } else if (id == Symbol(COST_ZEBCOINS)) {
            m_CostZebcoins = std::dynamic_pointer_cast<TextBox>(child);
            if (m_CostZebcoins)
                child->SetVisible(false);
        } else if (id == Symbol(ITEMREGION)) {
            m_Thumbnail.SetFrame(child);
        } else if (id == Symbol(INVENTORY)) {
            m_Inventory = std::dynamic_pointer_cast<TextBox>(child);
            child->SetVisible(false);
        } else if (id == Symbol(LOCKED)) {
            m_Locked = std::dynamic_pointer_cast<TextBox>(child);
            // Without a text box the label cannot say the level; it still hides.
            if (!m_Locked)
                child->SetVisible(false);
            // Besides hiding the label just recorded, this enables the item, so a lock has to be
            // set after the children are attached.
            SetLocked(false, 0);
        } else if (id == Symbol(REMOVE)) {
            m_Remove = std::dynamic_pointer_cast<UIButton>(child);
            if (!m_Remove)
                child->SetVisible(false);
            // The empty handler makes this only hide the button; no click is bound yet.
            SetRemove(false, ButtonMethod(), Symbol());
        } else if (id == Symbol(TIME) || id == Symbol(TIME2)) {
            // The first one attached is the label; another is only hidden.
            if (!m_Time)
                m_Time = child;
            child->SetVisible(false);
        } else if (id == Symbol(XP)) {
            m_XP = std::dynamic_pointer_cast<TextBox>(child);
            child->SetVisible(false);
        }
    }
    UIListItem::AppendChild(child);
}

void StoreListItem::SetLocked(bool locked, int level)
{
    // The label is optional but the lock isn't: without one the item still stops taking presses.
    // The level is read only when locking, which is why unlocking can pass 0.
    if (m_Locked) {
        m_Locked->SetVisible(locked);
        if (locked)
            m_Locked->SetNumber(level, Symbol(STRING_LEVEL_NUM));
    }
    SetEnabled(!locked);
}

void StoreListItem::SetRemove(bool visible, const ButtonMethod& handler, const Symbol& sound)
{
    if (!m_Remove)
        return;
    m_Remove->SetVisible(visible);
    // An empty handler keeps the click that was bound before, so the button can be hidden and
    // shown again without binding it anew.
    if (handler)
        SetMethodForButton(m_Remove, handler, sound);
}

void StoreListItem::SetXP(int xp)
{
    // Zero and below return before any node is touched, so they don't clear: after SetXP(50),
    // SetXP(0) still shows 50.
    if (xp <= 0)
        return;
    if (m_XP) {
        m_XP->SetNumber(xp, Symbol(STRING_NUMBER_FORMAT));
        m_XP->SetVisible(true);
    }
    // XP and time share this frame. Either one shows it, even when the layout lacks the label
    // itself.
    if (m_BaseReward)
        m_BaseReward->SetVisible(true);
}

void StoreListItem::SetTime(int seconds)
{
    if (seconds <= 0)
        return;
    if (m_Time) {
        // The time label is kept as a plain node because it may be a text box or simple text;
        // SetNodeText picks the right one.
        SetNodeText(m_Time, StringHelper::GetInstance().TimerStringShort(seconds));
        m_Time->SetVisible(true);
    }
    if (m_BaseReward)
        m_BaseReward->SetVisible(true);
}

void StoreListItem::SetCost(const Price& price)
{
    price.DisplayOn(*this, -1);
}

void StoreListItem::SetIcon(const std::shared_ptr<TextureImage>& image)
{
    m_Thumbnail.SetIcon(this, image, nullptr);
}

void StoreListItem::ScaleThumbnailToFit(bool scale)
{
    if (scale)
        m_Thumbnail.ScaleThumbnailToFit(true);
}

} // namespace qf::app
