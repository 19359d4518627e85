// The standard message boxes' builders.
#include "ui/dialogs/MessageBox.h"

#include "toolkit/UILayoutFactory.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <utility>

namespace qf::app {

namespace {

MessageBox::Observer* s_MessageBoxObserver = nullptr;

} // namespace

std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, Symbol body, Symbol sound)
{
    Call call;
    call.m_Kind = Kind::Message;
    call.m_Title = title;
    call.m_BodyID = body;
    call.m_Sound = sound;
    return Build(std::move(call), kOkLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, const String& body, Symbol sound)
{
    Call call;
    call.m_Kind = Kind::Message;
    call.m_Title = title;
    call.m_BodyText = body;
    call.m_Sound = sound;
    return Build(std::move(call), kOkLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateConfirmation(const Symbol& title, const String& body, Handler yes,
                                                                 Symbol yesSound, Symbol noSound)
{
    Call call;
    call.m_Kind = Kind::Confirmation;
    call.m_Title = title;
    call.m_BodyText = body;
    call.m_Yes = std::move(yes);
    call.m_YesSound = yesSound;
    call.m_NoSound = noSound;
    return Build(std::move(call), kYesNoLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateYesNo(const Symbol& title, const String& body, Handler yes,
                                                          Handler no, Symbol yesSound, Symbol noSound)
{
    Call call;
    call.m_Kind = Kind::YesNo;
    call.m_Title = title;
    call.m_BodyText = body;
    call.m_Yes = std::move(yes);
    call.m_No = std::move(no);
    call.m_YesSound = yesSound;
    call.m_NoSound = noSound;
    return Build(std::move(call), kYesNoLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateGoToWorkReminder(const std::shared_ptr<ZebRecord>& record)
{
    Call call;
    call.m_Kind = Kind::GoToWorkReminder;
    call.m_Person = record;
    call.m_Count = 1;
    return Build(std::move(call), kOkLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateGoToWorkReminder(const Career* career, int count)
{
    Call call;
    call.m_Kind = Kind::GoToWorkReminder;
    call.m_Career = career;
    call.m_Count = count;
    return Build(std::move(call), kOkLayout);
}

void MessageBox::SetObserver(Observer* observer)
{
    s_MessageBoxObserver = observer;
}

std::shared_ptr<MessageBoxDialog> MessageBox::Build(Call call, const char* layout)
{
    call.m_Dialog = UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(CString(layout));
    if (call.m_Dialog && !call.m_BodyText.empty()) {
        call.m_Dialog->SetStringID("TITLE", call.m_Title);
        call.m_Dialog->SetStringValue("PROMPT", call.m_BodyText);
    } else if (call.m_Dialog) {
        call.m_Dialog->SetTitleAndBodyID(call.m_Title, call.m_BodyID);
    }
    if (s_MessageBoxObserver)
        s_MessageBoxObserver->OnMessageBox(call);
    return call.m_Dialog;
}

} // namespace qf::app
