// zdevservices: the project's own stand-in for the game's back-end and asset
// host, on 127.0.0.1 only. It prints "listening on 127.0.0.1:PORT" first, logs
// requests on stderr, and ends on SIGTERM, SIGINT or when the watched process
// is gone.
#include "DevIdentityService.h"
#include "DevServicesRouter.h"
#include "HttpService.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#ifndef ZT_DEVSERVICES_ANSWERS
#define ZT_DEVSERVICES_ANSWERS "content/server"
#endif

namespace {

struct DevServicesOptions {
    long m_Port = 0;
    bool m_PortFallback = false;
    long m_WatchPid = 0;
    std::string m_Answers = ZT_DEVSERVICES_ANSWERS;
    long long m_TimeOffsetMs = 0;
    zt::TimeAnswer m_TimeAnswer = zt::TimeAnswer::Ok;
    zt::BackendAnswer m_BackendAnswer = zt::BackendAnswer::Ok;
    zt::PanelPageAnswer m_PanelPageAnswer = zt::PanelPageAnswer::Ok;
    std::string m_Country = "US";
};

int DevServicesUsage(const std::string& problem)
{
    std::fprintf(stderr,
                 "zdevservices: %s\n"
                 "usage: zdevservices [--port N] [--port-fallback] [--watch-pid PID] [--answers DIR]\n"
                 "                    [--time-offset-ms N] [--time-answer ok|no-number|status-500|close]\n"
                 "                    [--backend-answer ok|401-once|status-500|close|wrong-checksum|bulk-status-1|\n"
                 "                                      status-403]\n"
                 "                    [--moregames-page ok|http-error|fail|offline] [--country XX]\n",
                 problem.c_str());
    return 2;
}

bool DevServicesNumber(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return *text && end && *end == '\0' && errno == 0 && value >= low && value <= high;
}

bool DevServicesProcessGone(long pid)
{
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    // An ended process that its parent has not reaped yet still answers, as
    // a zombie; its parent may itself be waiting for this server to end.
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!stat)
        return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // "pid (name) S ...": the name may hold spaces and parentheses, the state
    // follows the last ')'.
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    return end && end[1] == ' ' && end[2] == 'Z';
}

} // namespace

int main(int argc, char** argv)
{
    DevServicesOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        long long number = 0;
        if (option == "--port-fallback") {
            options.m_PortFallback = true;
        } else if (option == "--port" && hasValue) {
            if (!DevServicesNumber(argv[++i], 0, 65535, number))
                return DevServicesUsage("--port takes 0 to 65535");
            options.m_Port = static_cast<long>(number);
        } else if (option == "--watch-pid" && hasValue) {
            if (!DevServicesNumber(argv[++i], 1, 4194304, number))
                return DevServicesUsage("--watch-pid takes a process id");
            options.m_WatchPid = static_cast<long>(number);
        } else if (option == "--answers" && hasValue) {
            options.m_Answers = argv[++i];
        } else if (option == "--time-offset-ms" && hasValue) {
            if (!DevServicesNumber(argv[++i], -(1LL << 50), 1LL << 50, number))
                return DevServicesUsage("--time-offset-ms takes a whole number of milliseconds");
            options.m_TimeOffsetMs = number;
        } else if (option == "--time-answer" && hasValue) {
            if (!zt::ParseTimeAnswer(argv[++i], options.m_TimeAnswer))
                return DevServicesUsage("--time-answer takes ok, no-number, status-500 or close");
        } else if (option == "--backend-answer" && hasValue) {
            if (!zt::ParseBackendAnswer(argv[++i], options.m_BackendAnswer))
                return DevServicesUsage("--backend-answer takes ok, 401-once, status-500, close, wrong-checksum, "
                                        "bulk-status-1 or status-403");
        } else if (option == "--country" && hasValue) {
            options.m_Country = argv[++i];
            if (options.m_Country.size() != 2 || !std::isalpha(static_cast<unsigned char>(options.m_Country[0])) ||
                !std::isalpha(static_cast<unsigned char>(options.m_Country[1])))
                return DevServicesUsage("--country takes a country's two letters");
        } else if (option == "--moregames-page" && hasValue) {
            if (!zt::ParsePanelPageAnswer(argv[++i], options.m_PanelPageAnswer))
                return DevServicesUsage("--moregames-page takes ok, http-error, fail or offline");
        } else {
            return DevServicesUsage("unknown or incomplete option " + option);
        }
    }

    // The signals are taken by the main thread's wait below; every server
    // thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zt::DevServicesRouter router(options.m_Answers);
    router.SetTimeAnswer(options.m_TimeAnswer, options.m_TimeOffsetMs);
    router.SetBackendAnswer(options.m_BackendAnswer);
    router.SetPanelPageAnswer(options.m_PanelPageAnswer);
    router.SetIpCountry(options.m_Country);
    zt::HttpService service;
    service.SetBodyLimit(&zt::DevServicesRouter::BodyLimit);
    auto handler = [&router](const zt::HttpRequest& request) { return router.Route(request); };
    // Requests name passwords and tokens in their queries: the log never shows them.
    auto logger = [](const std::string& line) {
        std::fprintf(stderr, "zdevservices: %s\n", zt::MaskIdentitySecrets(line).c_str());
    };
    std::string error;
    bool started = service.Start(static_cast<uint16_t>(options.m_Port), handler, error, logger);
    if (!started && options.m_PortFallback && options.m_Port != 0) {
        std::fprintf(stderr, "zdevservices: %s; taking a free port instead\n", error.c_str());
        started = service.Start(0, handler, error, logger);
    }
    if (!started) {
        std::fprintf(stderr, "zdevservices: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(service.GetPort()));
    std::fflush(stdout);

    for (;;) {
        timespec second {1, 0};
        int taken = sigtimedwait(&signals, nullptr, &second);
        if (taken == SIGTERM || taken == SIGINT)
            break;
        if (options.m_WatchPid != 0 && DevServicesProcessGone(options.m_WatchPid)) {
            std::fprintf(stderr, "zdevservices: process %ld is gone; stopping\n", options.m_WatchPid);
            break;
        }
    }
    service.Stop();
    return 0;
}
