// The model shops' item panel.
#include "store/ui/ObjectSpecWidget.h"

#include "store/ui/StoreListItem.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "ui/StringHelper.h"

namespace qf::app {

// Keeps the value nodes as the layout attaches its children and lets Setup fill in those it found,
// so a Setup made before they are attached writes nothing to them.
ObjectSpecWidget::ObjectSpecWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ObjectSpecWidget::~ObjectSpecWidget() = default;

// The XP and TIME casts give null for a child that is not a TextBox, and Setup then skips that
// value. A later child with the same identifier replaces the earlier one.
void ObjectSpecWidget::AppendChild(const NodePtr& child)
{
    if (child) {
        const Symbol id(child->GetIdentifier());
        if (id == Symbol(TEXT_NAME))
            m_Name = child;
        else if (id == Symbol(XP))
            m_XP = std::dynamic_pointer_cast<TextBox>(child);
        else if (id == Symbol(TIME))
            m_Time = std::dynamic_pointer_cast<TextBox>(child);
    }
    LayoutWidget::AppendChild(child);
}

void ObjectSpecWidget::Setup(const Symbol& nameId, int xp, int seconds)
{
    const StringHelper& strings = StringHelper::GetInstance();
    if (m_Name)
        SetNodeText(m_Name, strings.GetLocalizedString(nameId));
    if (m_Time)
        m_Time->SetText(strings.TimerStringShort(seconds));
    if (m_XP)
        m_XP->SetNumber(xp, Symbol(STRING_NUMBER_FORMAT));
}

} // namespace qf::app
