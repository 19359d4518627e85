// The time request's answer handler.
#include "ruckus/RuckusRequestGetTime.h"

#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusTimeAnswer.h"
#include "ruckus/XMLNode.h"

namespace qf::ruckus {

// Asks for the back-end's time and notes when the answer was read, so that a late reader can allow
// for its age. The answer comes in as a node through SetDocument, or as bytes in the transfer
// buffer, which Settle parses and hands to the same SetDocument. The age uses the steady clock, so
// setting the device's clock does not change it.
RuckusRequestGetTime::RuckusRequestGetTime() : RuckusRequest<RuckusRequestGetTime>(0) {}

void RuckusRequestGetTime::CreateRequest(RequestBuilder& builder)
{
    builder.SetURI("/time");
}

bool RuckusRequestGetTime::SetDocument(const XMLNode& node)
{
    if (!ReadTimeAnswer(node, m_EpochMilliseconds))
        return false;
    m_ReadAt = std::chrono::steady_clock::now();
    m_HasReadAt = true;
    return true;
}

void RuckusRequestGetTime::Settle(bool succeeded, long /*httpStatus*/, std::string /*failure*/)
{
    // A finished request keeps its first result; a later Settle changes nothing.
    if (IsDone())
        return;
    if (succeeded) {
        XMLDocument document;
        // A transfer that succeeded still ends as failed when its body is not XML or holds no
        // time.
        succeeded = document.Parse(reinterpret_cast<const char*>(m_Answer.GetData()), m_Answer.GetSize())
                    && SetDocument(document.GetNode());
    }
    FinishWithoutTransfer(succeeded ? ResultSuccess : ResultFailed);
}

int64_t RuckusRequestGetTime::GetAnswerAgeMilliseconds() const
{
    if (!m_HasReadAt)
        return 0;
    const auto age = std::chrono::steady_clock::now() - m_ReadAt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(age).count();
}

} // namespace qf::ruckus
