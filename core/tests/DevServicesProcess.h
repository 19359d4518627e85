// Test support for tests that run the program: starts the dev services
// program on a free port, watching the test process, reads its address, and
// stops it by its process id when the test ends.
#pragma once

#include <cstdio>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zt {

class DevServicesProcess {
public:
    // `binary` is the zdevservices program; `extraArgs` are added after
    // "--port 0 --watch-pid <this process>".
    explicit DevServicesProcess(const std::string& binary, const std::vector<std::string>& extraArgs = {})
    {
        std::vector<std::string> args = {binary, "--port", "0", "--watch-pid", std::to_string(getpid())};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        m_FirstLine = Spawn(args, m_Pid);
        static const std::string kPrefix = "listening on ";
        if (m_FirstLine.compare(0, kPrefix.size(), kPrefix) == 0)
            m_Address = m_FirstLine.substr(kPrefix.size());
    }
    ~DevServicesProcess() { Stop(); }
    DevServicesProcess(const DevServicesProcess&) = delete;
    DevServicesProcess& operator=(const DevServicesProcess&) = delete;

    // "127.0.0.1:PORT"; empty when the program did not start.
    const std::string& GetAddress() const { return m_Address; }
    std::string GetBaseURL() const { return "http://" + m_Address; }
    uint16_t GetPort() const
    {
        size_t colon = m_Address.rfind(':');
        return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(m_Address.substr(colon + 1)));
    }
    pid_t GetPid() const { return m_Pid; }

    // Sends SIGTERM and waits; returns the exit status (-1 when not running).
    int Stop()
    {
        if (m_Pid <= 0)
            return -1;
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the program with `args` (argv[0] first), returns its first stdout
    // line (without the newline) and its pid; the caller waits for it.
    static std::string Spawn(const std::vector<std::string>& args, pid_t& pid)
    {
        int out[2];
        pid = -1;
        if (pipe(out) != 0)
            return {};
        // Built before the fork: the child of a threaded process must not allocate.
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            // The server outlives none of its descriptors' owners on
            // purpose: inherited ones (a death test's status pipe among
            // them) would keep their readers waiting for as long as it runs.
            if (close_range(3, ~0U, 0) != 0) {
                for (int fd = 3; fd < 1024; ++fd)
                    close(fd);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        return line;
    }

private:
    pid_t m_Pid = -1;
    std::string m_FirstLine;
    std::string m_Address;
};

} // namespace zt
