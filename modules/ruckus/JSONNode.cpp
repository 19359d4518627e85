// JSON answers through RapidJSON, kept out of the header.
#include "ruckus/JSONNode.h"

#include <rapidjson/document.h>

namespace qf::ruckus {

// Keeps a RapidJSON document behind untyped pointers. Parse fills it, GetNode hands out its root,
// and lookups and reads cast the pointer back and check the type first, so a wrong name or type
// gives an empty node or false. Nodes point into the document, so another Parse leaves earlier
// ones dangling.
struct JSONDocument::Impl {
    rapidjson::Document m_Document;
    bool m_Parsed = false;
};

namespace {
const rapidjson::Value* JsonValue(const void* value)
{
    return static_cast<const rapidjson::Value*>(value);
}
} // namespace

JSONNode JSONNode::operator[](const char* name) const
{
    const rapidjson::Value* value = JsonValue(m_Value);
    if (!value || !name || !value->IsObject())
        return JSONNode();
    auto member = value->FindMember(name);
    return member == value->MemberEnd() ? JSONNode() : JSONNode(&member->value);
}

bool JSONNode::GetValue(std::string* out) const
{
    const rapidjson::Value* value = JsonValue(m_Value);
    if (!value || !value->IsString())
        return false;
    // The length is passed because a JSON string may hold an escaped zero byte, at which a plain C
    // string would end.
    out->assign(value->GetString(), value->GetStringLength());
    return true;
}

bool JSONNode::GetValue(int64_t* out) const
{
    const rapidjson::Value* value = JsonValue(m_Value);
    if (!value || !value->IsInt64())
        return false;
    *out = value->GetInt64();
    return true;
}

JSONDocument::JSONDocument() : m_Impl(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
JSONDocument::~JSONDocument() = default;

bool JSONDocument::Parse(const char* bytes, size_t length)
{
    m_Impl->m_Document.Parse(bytes, length);
    m_Impl->m_Parsed = !m_Impl->m_Document.HasParseError();
    return m_Impl->m_Parsed;
}

JSONNode JSONDocument::GetNode() const
{
    return m_Impl->m_Parsed ? JSONNode(&m_Impl->m_Document) : JSONNode();
}

} // namespace qf::ruckus
