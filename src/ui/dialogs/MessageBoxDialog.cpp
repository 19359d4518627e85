// The message box widget's title and body, and its game-layer restriction.
#include "ui/dialogs/MessageBoxDialog.h"

#include "ui/StringHelper.h"

namespace qf::app {

MessageBoxDialog::MessageBoxDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

MessageBoxDialog::~MessageBoxDialog() = default;

void MessageBoxDialog::SetTitleAndBodyID(const Symbol& title, const Symbol& body)
{
    m_TitleID = title;
    m_BodyID = body;
    const String text = StringHelper::GetInstance().GetLocalizedString(body);
    SetStringID("TITLE", title);
    SetStringValue("PROMPT", text);
}

void MessageBoxDialog::SetToGameLayerOnly()
{
    m_GameLayerOnly = true;
}

} // namespace qf::app
