// Any bytes as a content answer's JSON through every content parser (the
// registration fields, game info, games owned, logo messages and both
// feeds): wrong kinds, huge numbers, deep nesting and long lists end in
// records and a done event, never a crash.
#include "zorb/wire/ContentAnswerParsers.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ValueJson.h"

#include "qf/MainThreadQueue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qf::MainThreadQueue::Get().SetMainThread();
        return true;
    }();
    (void)started;
    zorb::Value answer;
    if (!zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), answer))
        return 0;
    zorb::FillOptionalRegistrationFields(answer, 7, 0);
    zorb::FillGetGameInfo(answer, 7, 0);
    zorb::FillGetGamesOwned(answer, 7, 0);
    zorb::FillLogoMessages(answer, 7, 0);
    zorb::FillFeedItems(answer, 7, 0, false);
    zorb::FillFeedItems(answer, 7, 0, true);
    zorb::ChainedRequestManager::destroyInstance();
    return 0;
}
