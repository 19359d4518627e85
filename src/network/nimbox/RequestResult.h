// The cloud save service's result codes of a sub-request, with their texts,
// and the decimal form in which numeric ids travel as strings.
#pragma once

#include <cstdint>
#include <string>

namespace qf::app::nimbox {

enum RequestResult : int32_t {
    RequestResult_NotExecuted = -2,
    RequestResult_InProgress = -1,
    RequestResult_Success = 0,
    RequestResult_Failure = 1,
    RequestResult_NotUnderstood = 2,
    RequestResult_InvalidToken = 3,
    RequestResult_NeedsAuthentication = 4,
    RequestResult_NeedsTrustedAuthentication = 5,
};

const char* RequestResult_ToCString(int32_t result);
std::string LongLongToCString(int64_t value);

} // namespace qf::app::nimbox
