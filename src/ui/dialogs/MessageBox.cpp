// The standard message boxes' builders and their record of calls.
#include "ui/dialogs/MessageBox.h"

#include "UILayoutFactory.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <utility>

namespace qf::app {

namespace {

std::vector<MessageBox::Call>& MessageBoxCalls()
{
    static std::vector<MessageBox::Call> s_Calls;
    return s_Calls;
}

} // namespace

std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, Symbol body, Symbol sound)
{
    Call call;
    call.m_Kind = Kind::Message;
    call.m_Title = title;
    call.m_BodyID = body;
    call.m_Sound = sound;
    return Record(std::move(call), kOkLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, const String& body, Symbol sound)
{
    Call call;
    call.m_Kind = Kind::Message;
    call.m_Title = title;
    call.m_BodyText = body;
    call.m_Sound = sound;
    return Record(std::move(call), kOkLayout);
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
    return Record(std::move(call), kYesNoLayout);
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
    return Record(std::move(call), kYesNoLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateGoToWorkReminder(const std::shared_ptr<ZebRecord>& record)
{
    Call call;
    call.m_Kind = Kind::GoToWorkReminder;
    call.m_Person = record;
    call.m_Count = 1;
    return Record(std::move(call), kOkLayout);
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateGoToWorkReminder(const Career* career, int count)
{
    Call call;
    call.m_Kind = Kind::GoToWorkReminder;
    call.m_Career = career;
    call.m_Count = count;
    return Record(std::move(call), kOkLayout);
}

const std::vector<MessageBox::Call>& MessageBox::GetCalls()
{
    return MessageBoxCalls();
}

void MessageBox::ClearCalls()
{
    MessageBoxCalls().clear();
}

bool MessageBox::Answer(size_t index, bool yes)
{
    const std::vector<Call>& calls = MessageBoxCalls();
    if (index >= calls.size())
        return false;
    // A handler may ask for boxes of its own, which moves the record.
    const Handler handler = yes ? calls[index].m_Yes : calls[index].m_No;
    if (handler)
        handler(nullptr, 0);
    return true;
}

std::shared_ptr<MessageBoxDialog> MessageBox::Record(Call call, const char* layout)
{
    call.m_Dialog = UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(CString(layout));
    if (call.m_Dialog && !call.m_BodyText.empty()) {
        call.m_Dialog->SetStringID("TITLE", call.m_Title);
        call.m_Dialog->SetStringValue("PROMPT", call.m_BodyText);
    } else if (call.m_Dialog) {
        call.m_Dialog->SetTitleAndBodyID(call.m_Title, call.m_BodyID);
    }
    std::shared_ptr<MessageBoxDialog> dialog = call.m_Dialog;
    MessageBoxCalls().push_back(std::move(call));
    return dialog;
}

} // namespace qf::app
