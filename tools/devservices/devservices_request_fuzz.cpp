// Fuzz target: bytes as one HTTP request, through the request parser and the
// dev services' router (with an answers folder that does not exist, so that
// nothing is written and every asset request ends in the refusal paths).
#include "DevServicesRouter.h"
#include "HttpRequestParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::DevServicesRouter s_Router("/nonexistent/devservices-answers");
    zt::HttpRequestParser parser;
    zt::HttpParseResult state = parser.Feed(reinterpret_cast<const char*>(data), size);
    // A control request may change the time answer; that is state the next
    // input sees, as the running server would.
    for (int i = 0; i < 4 && state == zt::HttpParseResult::Complete; ++i) {
        zt::HttpAnswer answer = s_Router.Route(parser.GetRequest());
        if (answer.m_Status < 100 || answer.m_Status > 599)
            std::abort();
        state = parser.Next();
    }
    return 0;
}
