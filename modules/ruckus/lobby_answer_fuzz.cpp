// Any bytes as a lobby answer, through the same reading as the worker's: the
// XML parse, the top-level "error" test and every lobby request's answer
// handler. Each must refuse or read, never crash, leak or hang, and an
// answer the token request refuses leaves the session's key as it was.
#include "ruckus/RuckusLobbyRequests.h"
#include "ruckus/RuckusRequestGetTime.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/XMLNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::ruckus::XMLDocument document;
    if (!document.Parse(reinterpret_cast<const char*>(data), size))
        return 0;
    const qf::ruckus::XMLNode root = document.GetNode();
    for (qf::ruckus::XMLNode element = root[nullptr]; !element.IsEmpty(); element = element.GetNextElement()) {
        std::string code;
        if (element.GetName() == "error")
            element.GetAttribute("code", &code);
    }
    static qf::ruckus::RuckusSession s_Session {qf::ruckus::RuckusSettings {}};
    s_Session.AuthenticateRuckus("1", "before");
    qf::Ref<qf::ruckus::RuckusRequestGetUserIndirect> lookup(new qf::ruckus::RuckusRequestGetUserIndirect("zorb", ""));
    qf::Ref<qf::ruckus::RuckusRequestPostUser> creation(new qf::ruckus::RuckusRequestPostUser(s_Session));
    qf::Ref<qf::ruckus::RuckusRequestGetToken> token(new qf::ruckus::RuckusRequestGetToken(s_Session));
    qf::Ref<qf::ruckus::RuckusRequestGetTime> time(new qf::ruckus::RuckusRequestGetTime());
    lookup->SetDocument(root);
    creation->SetDocument(root);
    time->SetDocument(root);
    s_Session.AuthenticateRuckus("1", "before");
    if (!token->SetDocument(root) && s_Session.GetCredentials().m_SessionKey != "before")
        __builtin_trap();
    return 0;
}
