// One record of the request controller's queue: the dictionary the request
// builder made, with what the queue's own work reads of it at every tick
// (its id, state, module, priority and address) kept typed beside it. Every
// write goes through here, so the two never disagree, and the tick sorts and
// matches plain numbers instead of reading texts out of the dictionary.
#pragma once

#include "zorb/core/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace zorb {

class QueuedRequest {
public:
    // Below every priority a record can carry.
    static constexpr long kNoPriority = -2147483649L;

    explicit QueuedRequest(Value record);
    QueuedRequest(const QueuedRequest& other);
    QueuedRequest& operator=(const QueuedRequest& other);
    QueuedRequest(QueuedRequest&&) noexcept = default;
    QueuedRequest& operator=(QueuedRequest&&) noexcept = default;

    const Value& Record() const { return *m_Record; }
    // The record leaves the queue (to the wire); the entry is empty after.
    Value TakeRecord();

    int RequestId() const { return m_RequestId; }
    int State() const { return m_State; }
    int ModuleId() const { return m_ModuleId; }
    // The "requestPriority" number, `kNoPriority` without one.
    long Priority() const { return m_Priority; }
    // The "url" text (empty when there is none or it is not a text).
    const std::string& Url() const { return m_Url ? m_Url->AsText() : s_NoUrl; }
    // The "postData" entry, null without one.
    const Value* Body() const { return m_Body; }

    void SetPriority(int priority);
    void SetUrl(std::string url);
    // Edits the "url" text where it stands; false, with nothing done, when
    // the record has no text address.
    template <class Edit>
    bool EditUrl(Edit edit)
    {
        std::string* url = m_Url ? m_Url->EditText() : nullptr;
        if (!url)
            return false;
        edit(*url);
        return true;
    }
    void SetBody(Value body);
    // Any other edit of the dictionary: the typed fields are read again after.
    template <class Edit>
    void EditRecord(Edit edit)
    {
        edit(*m_Record);
        ReadTypedFields();
    }

    // Reads of the dictionary.
    const Value* Find(std::string_view key) const { return m_Record->Find(key); }
    const std::string& TextOf(std::string_view key) const { return m_Record->TextOf(key); }

private:
    void ReadTypedFields();

    static const std::string s_NoUrl;

    // Behind a pointer so that the queue's sorts and removals move a few
    // words, not whole dictionaries, and so that the entries below, which
    // point into it (a dictionary's entries stay where they are until
    // removed), stay valid when the record moves.
    std::unique_ptr<Value> m_Record;
    Value* m_Url = nullptr;
    Value* m_Body = nullptr;
    int m_RequestId = 0;
    int m_State = 0;
    int m_ModuleId = 0;
    long m_Priority = kNoPriority;
};

} // namespace zorb
