/*
 * Reads the country, or the error, out of an XML body and tells the caller which it was. Reading
 * and acting are separate: ReadIpLocationAnswer touches no shared state, and IpLocationAnswered
 * alone writes the user info and sends the one event.
 */
#include "zorb/wire/IpLocationAnswer.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/XmlAnswer.h"

#include <cstdlib>
#include <vector>

namespace zorb {

namespace {

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // For "\n DE \n" the first kept index is 2 and the last 3, so two characters are copied.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A result code of the generic kind, which callers hear as a server error.
bool IsGenericCode(const std::string& code)
{
    if (code.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(code.c_str(), &end, 10);
    // The whole text must be a number: "-5" is generic, "-5x" and "-10006" are not.
    return *end == '\0' && value <= -1 && value >= -9999;
}

} // namespace

IpLocationAnswer ReadIpLocationAnswer(std::string_view body)
{
    IpLocationAnswer answer;
    const XmlAnswer xml(body);
    const std::vector<const xmlNode*> errors = xml.Nodes("error");
    if (!errors.empty()) {
        answer.m_HasError = true;
        answer.m_ErrorCode = XmlAnswer::AttributeOf(errors.back(), "code");
    }
    for (const xmlNode* location : xml.Nodes("IPLocation")) {
        // Cleared for each location, so a last one without a country leaves the result empty even
        // after an earlier "FR".
        answer.m_Country.clear();
        for (const xmlNode* child = location->children; child; child = child->next) {
            if (XmlAnswer::IsElement(child, "country"))
                answer.m_Country = Trimmed(XmlAnswer::TextOf(child));
        }
    }
    return answer;
}

void IpLocationAnswered(std::string_view body, int requestId)
{
    const IpLocationAnswer answer = ReadIpLocationAnswer(body);
    // Checked first: a country beside an error is not stored.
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
