// The save's crash test: a child program saves in a loop and is killed, at
// every call of one save that changes the disk and then at random moments of
// saves of a large town; whatever the moment, the next start lists the save
// with no more lost than the save that was interrupted, and the folder holds
// nothing set aside and no more files than one write in progress leaves.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// No single read of the child takes longer than this, whatever the machine.
constexpr std::chrono::seconds kSaveKillReadDeadline(90);

// One started child with its standard output on a pipe.
class SaveKillChild {
public:
    explicit SaveKillChild(const std::vector<std::string>& arguments)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::fflush(nullptr);
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            static std::string program = ZT_SAVE_KILL_CHILD;
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_Fd = fds[0];
    }
    ~SaveKillChild()
    {
        if (m_Pid > 0 && !m_Reaped) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Fd >= 0)
            close(m_Fd);
    }
    SaveKillChild(const SaveKillChild&) = delete;
    SaveKillChild& operator=(const SaveKillChild&) = delete;

    bool IsRunning() const { return m_Pid > 0 && m_Fd >= 0; }

    // The next whole line; nullopt at the end of the output or at the deadline.
    std::optional<std::string> ReadLine()
    {
        const Clock::time_point deadline = Clock::now() + kSaveKillReadDeadline;
        for (;;) {
            const size_t end = m_Buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_Buffer.substr(0, end);
                m_Buffer.erase(0, end + 1);
                m_Lines.push_back(line);
                return line;
            }
            if (m_Eof)
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                m_TimedOut = true;
                return std::nullopt;
            }
            pollfd readable{m_Fd, POLLIN, 0};
            if (poll(&readable, 1, int(left.count())) <= 0)
                continue;
            char chunk[512];
            const ssize_t count = read(m_Fd, chunk, sizeof chunk);
            if (count <= 0)
                m_Eof = true;
            else
                m_Buffer.append(chunk, size_t(count));
        }
    }

    // Every line up to the end of the output.
    void ReadToEnd()
    {
        while (ReadLine()) {
        }
    }

    void Kill() { kill(m_Pid, SIGKILL); }

    // The exit status, once the output has ended.
    int Wait()
    {
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Reaped = true;
        return status;
    }

    bool TimedOut() const { return m_TimedOut; }
    const std::vector<std::string>& GetLines() const { return m_Lines; }

private:
    pid_t m_Pid = -1;
    int m_Fd = -1;
    bool m_Eof = false;
    bool m_Reaped = false;
    bool m_TimedOut = false;
    std::string m_Buffer;
    std::vector<std::string> m_Lines;
};

// The value after `word` in a line "word value ...", if the line starts so.
std::optional<long> SaveKillValue(const std::string& line, const char* word, int position = 1)
{
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first != word)
        return std::nullopt;
    long value = 0;
    for (int index = 0; index < position; ++index)
        if (!(fields >> value))
            return std::nullopt;
    return value;
}

// The numbered files of one folder of the save file: generations, and the
// names of anything set aside.
struct SaveKillFolder {
    std::set<std::string> m_Content;
    std::set<std::string> m_Markers;
    std::vector<std::string> m_SetAside;
};

SaveKillFolder ListSaveKillFolder(const std::string& root)
{
    SaveKillFolder folder;
    const std::string base = root + "/savegames/savegame.ssf/";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(base + "content", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".invalid") != std::string::npos)
            folder.m_SetAside.push_back(name);
        else
            folder.m_Content.insert(name);
    }
    for (const auto& entry : std::filesystem::directory_iterator(base + "success", ignored))
        folder.m_Markers.insert(entry.path().filename().string());
    return folder;
}

// One phase's state and its checks; a failing check keeps the folder in the
// build tree and names the phase and its round.
class SaveKillPhase {
public:
    SaveKillPhase(const char* name, bool large) : m_Name(name), m_Large(large), m_Root(zt::MakeTempDir(name)) {}

    ~SaveKillPhase()
    {
        if (testing::Test::HasFailure() && !m_Kept) {
            // Outside the test's own root, which goes when the test ends.
            std::string kept = ZT_SAVE_KILL_KEEP_DIR;
            kept += "/save_kill_failed_";
            kept += m_Name;
            std::error_code ignored;
            std::filesystem::remove_all(kept, ignored);
            std::filesystem::copy(m_Root, kept, std::filesystem::copy_options::recursive, ignored);
            std::printf("%s: failed at %s; the folder is kept in %s\n", m_Name.c_str(), m_Round.c_str(),
                        kept.c_str());
            m_Kept = true;
        }
    }

    std::vector<std::string> Arguments(std::initializer_list<std::string> more) const
    {
        std::vector<std::string> arguments = {"--root", m_Root};
        if (m_Large)
            arguments.push_back("--large");
        arguments.insert(arguments.end(), more);
        return arguments;
    }

    void SetRound(const std::string& round) { m_Round = round; }
    const std::string& GetRound() const { return m_Round; }

    // The first child: a new game, saved once, as the committed save every
    // later child starts from.
    void CommitFirstSave()
    {
        SaveKillChild child(Arguments({"--saves", "1"}));
        ASSERT_TRUE(child.IsRunning());
        child.ReadToEnd();
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::vector<std::string>& lines = child.GetLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "new game");
        const std::optional<long> counter = SaveKillValue(lines[1], "loaded", 1);
        const std::optional<long> money = SaveKillValue(lines[1], "loaded", 2);
        const std::optional<long> saved = SaveKillValue(lines[2], "saved");
        ASSERT_TRUE(counter && money && saved);
        ASSERT_EQ(*saved, *counter + 1);
        // Every save adds one to both.
        m_MoneyMinusCounter = *money - *counter;
        m_Saved = *saved;
    }

    // Reads a child's "loaded" line: a save was listed, holding the last
    // completed save or the one that was interrupted.
    void ExpectLoaded(SaveKillChild& child)
    {
        std::optional<std::string> line = child.ReadLine();
        ASSERT_TRUE(line) << (child.TimedOut() ? "no line before the deadline" : "no output");
        ASSERT_NE(*line, "new game") << "the save was lost";
        const std::optional<long> counter = SaveKillValue(*line, "loaded", 1);
        const std::optional<long> money = SaveKillValue(*line, "loaded", 2);
        ASSERT_TRUE(counter && money) << *line;
        EXPECT_GE(*counter, m_Saved);
        EXPECT_LE(*counter, m_Saved + 1);
        EXPECT_EQ(*money - *counter, m_MoneyMinusCounter);
        m_Saved = *counter;
    }

    // Takes the "saved" lines of a child's output that followed its loaded line.
    void NoteSaves(const SaveKillChild& child)
    {
        for (const std::string& line : child.GetLines())
            if (const std::optional<long> saved = SaveKillValue(line, "saved"))
                m_Saved = *saved;
    }

    // The folder as a kill left it: nothing set aside, the new marker at most
    // beside the retained two, at most one content file without its marker.
    void ExpectKilledFolder() const
    {
        const SaveKillFolder folder = ListSaveKillFolder(m_Root);
        EXPECT_TRUE(folder.m_SetAside.empty()) << "set aside: " << folder.m_SetAside.front();
        EXPECT_LE(folder.m_Markers.size(), 3u);
        int unmarked = 0;
        for (const std::string& name : folder.m_Content)
            unmarked += folder.m_Markers.count(name) ? 0 : 1;
        EXPECT_LE(unmarked, 1);
    }

    // The last child lists the save without saving; the folder then holds
    // only the retained generations, each with its marker.
    void Finish()
    {
        SetRound("the last start");
        SaveKillChild child(Arguments({"--no-save"}));
        ASSERT_TRUE(child.IsRunning());
        ExpectLoaded(child);
        child.ReadToEnd();
        const int status = child.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const SaveKillFolder folder = ListSaveKillFolder(m_Root);
        EXPECT_TRUE(folder.m_SetAside.empty()) << "set aside: " << folder.m_SetAside.front();
        EXPECT_EQ(folder.m_Content, folder.m_Markers);
        EXPECT_GE(folder.m_Markers.size(), 1u);
        EXPECT_LE(folder.m_Markers.size(), 2u);
    }

private:
    std::string m_Name;
    bool m_Large;
    std::string m_Root;
    std::string m_Round = "the first save";
    long m_MoneyMinusCounter = 0;
    long m_Saved = 0;
    bool m_Kept = false;
};

// Kills the first save of a child just before each call, in turn, that
// writes or syncs: inside the content, between content and marker, between
// marker and purge and inside the purge, until a save completes.
TEST(SaveKill, EveryStepOfASave)
{
    SaveKillPhase phase("save-kill-steps", false);
    ASSERT_NO_FATAL_FAILURE(phase.CommitFirstSave());
    int k = 1;
    for (;; ++k) {
        ASSERT_LT(k, 500) << "the save never completed";
        phase.SetRound("k = " + std::to_string(k));
        SaveKillChild child(phase.Arguments({"--kill-at", std::to_string(k)}));
        ASSERT_TRUE(child.IsRunning());
        ASSERT_NO_FATAL_FAILURE(phase.ExpectLoaded(child)) << phase.GetRound();
        child.ReadToEnd();
        ASSERT_FALSE(child.TimedOut()) << phase.GetRound();
        const int status = child.Wait();
        phase.NoteSaves(child);
        phase.ExpectKilledFolder();
        ASSERT_FALSE(testing::Test::HasFailure()) << phase.GetRound();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
            break;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << phase.GetRound() << " status " << status;
    }
    std::printf("every step: killed before each of the first %d calls of a save; call %d was past its end\n",
                k - 1, k);
    phase.Finish();
}

int SaveKillSetting(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// Kills saving children of a large town at random moments of a save.
TEST(SaveKill, RandomKillsOfALargeTown)
{
#if defined(ZT_SAVE_KILL_SANITIZED)
    const int defaultRounds = 15;
#else
    const int defaultRounds = 60;
#endif
    const int rounds = SaveKillSetting("ZT_SAVE_KILL_ROUNDS", defaultRounds);
    const unsigned seed = unsigned(SaveKillSetting("ZT_SAVE_KILL_SEED", int(std::random_device()() & 0x7FFFFFFF)));
    std::printf("random kills: %d rounds, seed %u (ZT_SAVE_KILL_SEED=%u repeats them)\n", rounds, seed, seed);
    std::mt19937 random(seed);

    SaveKillPhase phase("save-kill-random", true);
    ASSERT_NO_FATAL_FAILURE(phase.CommitFirstSave());
    for (int round = 0; round < rounds; ++round) {
        phase.SetRound("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        SaveKillChild child(phase.Arguments({}));
        ASSERT_TRUE(child.IsRunning());
        ASSERT_NO_FATAL_FAILURE(phase.ExpectLoaded(child)) << phase.GetRound();
        const Clock::time_point loaded = Clock::now();
        const std::optional<std::string> first = child.ReadLine();
        ASSERT_TRUE(first && first->rfind("saved ", 0) == 0) << phase.GetRound();
        const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - loaded);
        std::uniform_int_distribution<long> pick(0, 2 * saveTime.count());
        const std::chrono::microseconds delay(pick(random));
        // The kill's moment is the point of the test, not a wait for a condition.
        std::this_thread::sleep_for(delay);
        child.Kill();
        child.ReadToEnd();
        ASSERT_FALSE(child.TimedOut()) << phase.GetRound();
        child.Wait();
        phase.NoteSaves(child);
        phase.ExpectKilledFolder();
        ASSERT_FALSE(testing::Test::HasFailure()) << phase.GetRound();
        std::printf("round %d: save %ld us, killed %ld us after the first save; %zu saves reported\n", round,
                    long(saveTime.count()), long(delay.count()), child.GetLines().size() - 1);
    }
    phase.Finish();
}

} // namespace
