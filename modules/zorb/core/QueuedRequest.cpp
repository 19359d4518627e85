// A queued record's typed fields, read once when it is queued and written
// with the dictionary by every edit.
#include "zorb/core/QueuedRequest.h"

#include "zorb/core/CoreRoutines.h"

namespace zorb {

// Url() returns a reference, so a record without an address needs a text that outlives the call.
const std::string QueuedRequest::s_NoUrl;

QueuedRequest::QueuedRequest(Value record) : m_Record(std::make_unique<Value>(std::move(record)))
{
    ReadTypedFields();
}

// The typed fields are read again and not copied, because the other entry's address and body
// pointers lead into its own dictionary.
QueuedRequest::QueuedRequest(const QueuedRequest& other) : m_Record(std::make_unique<Value>(other.Record()))
{
    ReadTypedFields();
}

QueuedRequest& QueuedRequest::operator=(const QueuedRequest& other)
{
    if (this != &other) {
        m_Record = std::make_unique<Value>(other.Record());
        ReadTypedFields();
    }
    return *this;
}

Value QueuedRequest::TakeRecord()
{
    Value record = std::move(*m_Record);
    *m_Record = Value();
    // Reading the now empty record clears the address and body pointers, which would otherwise
    // still refer to entries that left with the record.
    ReadTypedFields();
    return record;
}

void QueuedRequest::SetPriority(int priority)
{
    m_Record->SetText("requestPriority", std::to_string(priority));
    m_Priority = priority;
}

void QueuedRequest::SetUrl(std::string url)
{
    // Overwriting the existing entry keeps m_Url valid; only a record without one gets a new entry
    // and a fresh lookup.
    if (m_Url) {
        *m_Url = Value::MakeText(std::move(url));
        return;
    }
    m_Record->SetText("url", std::move(url));
    m_Url = m_Record->Find("url");
}

void QueuedRequest::SetBody(Value body)
{
    if (m_Body) {
        *m_Body = std::move(body);
        return;
    }
    m_Record->Set("postData", std::move(body));
    m_Body = m_Record->Find("postData");
}

void QueuedRequest::ReadTypedFields()
{
    m_RequestId = IntOf(m_Record->Find("requestId"));
    m_State = IntOf(m_Record->Find("currState"));
    m_ModuleId = IntOf(m_Record->Find("moduleId"));
    const Value* priority = m_Record->Find("requestPriority");
    // A missing priority must differ from 0; kNoPriority is one below the lowest 32-bit int.
    m_Priority = priority ? IntOf(priority) : kNoPriority;
    m_Url = m_Record->Find("url");
    m_Body = m_Record->Find("postData");
}

} // namespace zorb
