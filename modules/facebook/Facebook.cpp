// The social network module's start and its start-up facts.
#include "facebook/Facebook.h"

#include <mutex>

namespace qf::facebook {

namespace {

// Written at start-up or by a test, read by the run-loop thread.
std::mutex s_FacebookMutex;
int32_t s_Environment = -1;
bool s_StartedFromFacebook = false;
String s_StartupContext;
String s_StartupContextExtra;

} // namespace

void Init(int32_t environment)
{
    std::lock_guard<std::mutex> hold(s_FacebookMutex);
    s_Environment = environment;
}

int32_t GetEnvironment()
{
    std::lock_guard<std::mutex> hold(s_FacebookMutex);
    return s_Environment;
}

bool StartedFromFacebook()
{
    std::lock_guard<std::mutex> hold(s_FacebookMutex);
    return s_StartedFromFacebook;
}

String GetStartupContext()
{
    std::lock_guard<std::mutex> hold(s_FacebookMutex);
    return s_StartupContext;
}

String GetStartupContextExtra()
{
    std::lock_guard<std::mutex> hold(s_FacebookMutex);
    return s_StartupContextExtra;
}

void SetStartup(bool startedFromFacebook, const String& context, const String& extra)
{
    std::lock_guard<std::mutex> hold(s_FacebookMutex);
    s_StartedFromFacebook = startedFromFacebook;
    s_StartupContext = context;
    s_StartupContextExtra = extra;
}

} // namespace qf::facebook
