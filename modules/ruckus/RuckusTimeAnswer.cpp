// The time answer read through the client's XML access.
#include "ruckus/RuckusTimeAnswer.h"

#include "ruckus/XMLNode.h"

namespace qf::ruckus {

bool ReadTimeAnswer(const XMLNode& document, uint64_t& milliseconds)
{
    unsigned long long value = 0;
    if (!document["Time"]["epochMilliseconds"].GetValue(&value))
        return false;
    milliseconds = value;
    return true;
}

bool ReadTimeAnswer(const char* bytes, size_t length, uint64_t& milliseconds)
{
    XMLDocument document;
    return document.Parse(bytes, length) && ReadTimeAnswer(document.GetNode(), milliseconds);
}

} // namespace qf::ruckus
