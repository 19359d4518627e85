// The XML is read with the process's libxml2 (loaded on first use, as the
// back-end client's answers are): no network, no entities expanded, its
// error output silenced. The tree is walked without recursion.
#include "zorb/wire/IpLocationAnswer.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/wire/AnswerValues.h"

#include "netlibs/RuckusLibraries.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zorb {

namespace {

void IgnoreGenericError(void*, const char*, ...) {}
void IgnoreStructuredError(void*, xmlErrorPtr) {}

bool NamedElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The text under a node, its text and CDATA children joined.
std::string TextOf(const xmlNode* node)
{
    std::string text;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            text += reinterpret_cast<const char*>(child->content);
    }
    return text;
}

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string AttributeOf(const xmlNode* node, const char* name)
{
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (attribute->name && std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0)
            return TextOf(reinterpret_cast<const xmlNode*>(attribute));
    }
    return {};
}

// A result code of the generic kind, which callers hear as a server error.
bool IsGenericCode(const std::string& code)
{
    if (code.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(code.c_str(), &end, 10);
    return *end == '\0' && value <= -1 && value >= -9999;
}

} // namespace

IpLocationAnswer ReadIpLocationAnswer(std::string_view body)
{
    IpLocationAnswer answer;
    if (body.empty() || body.size() > size_t(INT_MAX))
        return answer;
    const qf::ruckus::RuckusXml* xml = qf::ruckus::RuckusXml::Get();
    if (!xml) {
        PRINT_LOG("The IP location answer cannot be read: no XML library");
        return answer;
    }
    static const bool s_ParserReady = (xml->m_InitParser(), true);
    (void)s_ParserReady;
    xml->m_SetGenericErrorFunc(nullptr, &IgnoreGenericError);
    xml->m_SetStructuredErrorFunc(nullptr, &IgnoreStructuredError);
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr document = xml->m_ReadMemory(body.data(), int(body.size()), "iplocation.xml", nullptr, options);
    if (!document)
        return answer;
    // Every element in document order, as "//error" and "//IPLocation" find
    // them.
    std::vector<const xmlNode*> pending;
    if (const xmlNode* root = xml->m_DocGetRootElement(document))
        pending.push_back(root);
    while (!pending.empty()) {
        const xmlNode* node = pending.back();
        pending.pop_back();
        if (NamedElement(node, "error")) {
            answer.m_HasError = true;
            answer.m_ErrorCode = AttributeOf(node, "code");
        } else if (NamedElement(node, "IPLocation")) {
            answer.m_Country.clear();
            for (const xmlNode* child = node->children; child; child = child->next) {
                if (NamedElement(child, "country"))
                    answer.m_Country = Trimmed(TextOf(child));
            }
        }
        // Children pushed last first, so that the first is walked next.
        std::vector<const xmlNode*> children;
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                children.push_back(child);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    xml->m_FreeDoc(document);
    return answer;
}

void IpLocationAnswered(std::string_view body, int requestId)
{
    const IpLocationAnswer answer = ReadIpLocationAnswer(body);
    if (answer.m_HasError) {
        SendChainFirst(IsGenericCode(answer.m_ErrorCode) ? Event_ServerError : 291, requestId,
                       Value::MakeText(answer.m_ErrorCode));
        return;
    }
    if (answer.m_Country.size() < 2 || answer.m_Country == "UNKNOWN") {
        SendChainFirst(291, requestId, Value::MakeText("-1011"));
        return;
    }
    mtxUserInfo().m_Country = answer.m_Country;
    SendChainFirst(290, requestId, Value::MakeText(answer.m_Country));
}

} // namespace zorb
