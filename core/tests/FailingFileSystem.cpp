// The failing file system: a count of calls and their log under a lock
// (streams may be used on other threads) and output streams that consult it
// before each call.
#include "FailingFileSystem.h"

#include <csignal>
#include <mutex>
#include <set>

namespace zt {

using Operation = FailingFileSystem::Operation;

// Every wrapped call that can be made to fail passes through ShouldFail before the real file
// system sees it, so one place decides on failing, logging and killing. The file system and each
// stream it hands out hold this object by shared pointer, so counts go on across streams and
// threads. Each public method takes the mutex itself and none calls another, which matters because
// std::mutex is not recursive.
class FailingFileSystem::Plan {
public:
    // Counts the call, logs it when it changes the disk, kills the process
    // when the kill plan says so, and answers whether it is the one to fail.
    bool ShouldFail(Operation operation, const qf::CString& path, bool logged = true)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Leaving out four kinds means that only opens, syncs and renames fail on a broken path; a
        // stream opened earlier can still write, flush and close. Returning here, ahead of
        // everything below, keeps such calls out of the counts, the log, the kill plan and
        // HasFailed.
        if (operation != Operation::Delete && operation != Operation::Write && operation != Operation::Flush &&
            operation != Operation::Close && m_Broken.count(std::string(path.c_str())) != 0)
            return true;
        const int index = int(operation);
        if (logged) {
            // Each kind is the bit at its enum position: Write and Sync together give 2 + 8 = 10.
            // Only logged calls get here, so opens for reading never advance the kill count. With
            // a target of 0 nothing matches, since the count is at least 1 after the increment.
            if (m_KillKinds & (1u << index)) {
                ++m_KillCount;
                if (m_KillCount == m_KillTarget)
                    std::raise(SIGKILL);
            }
            // Logged before the verdict is reached, so a call that is about to fail stands in the
            // log as well.
            m_Log.push_back(Call{operation, std::string(path.c_str())});
        }
        ++m_Counts[index];
        const bool counted = operation != Operation::Delete;
        if (counted)
            ++m_Total;
        // Both counters already include this call, so targets start at 1. With FailAnyCall(3) and
        // the calls open, write, delete, write, the total runs 1, 2, 2, 3 and the second write
        // fails; the delete neither advances the total nor matches it.
        const bool fail = m_Target > 0 && !m_Failed &&
                          (m_AnyOperation ? counted && m_Total == m_Target
                                          : (index == int(m_Operation) && m_Counts[index] == m_Target));
        if (fail)
            m_Failed = true;
        return fail;
    }

    // A new failure plan also wipes the counts, the log and the kill plan, so a test that wants
    // both plans must set the kill after the failure. Broken paths stay broken here.
    void Set(bool anyOperation, Operation operation, int nth)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_AnyOperation = anyOperation;
        m_Operation = operation;
        m_Target = nth;
        m_Failed = false;
        m_Total = 0;
        for (int& count : m_Counts)
            count = 0;
        m_Log.clear();
        m_KillKinds = 0;
        m_KillTarget = 0;
        m_KillCount = 0;
    }

    void Break(const qf::CString& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Paths are compared as exact text, so another spelling of the same file does not match.
        m_Broken.insert(std::string(path.c_str()));
    }

    void Mend()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Broken.clear();
    }

    // Restarts only the kill count; the failure plan, the call counts and the log carry on.
    void SetKill(std::initializer_list<Operation> kinds, int nth)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_KillKinds = 0;
        for (Operation kind : kinds)
            m_KillKinds |= 1u << int(kind);
        m_KillTarget = nth;
        m_KillCount = 0;
    }

    bool HasFailed() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Failed;
    }

    int Count(Operation operation) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Counts[int(operation)];
    }

    int Total() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Total;
    }

    int KillCount() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_KillCount;
    }

    std::vector<Call> Log() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Log;
    }

    void ClearLog()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Log.clear();
    }

private:
    // Mutable so that the const getters can lock it too.
    mutable std::mutex m_Mutex;
    bool m_AnyOperation = false;
    Operation m_Operation = Operation::Open;
    // 0: no failure planned.
    int m_Target = 0;
    bool m_Failed = false;
    int m_Counts[kOperationCount] = {};
    int m_Total = 0;
    std::vector<Call> m_Log;
    // One bit per operation; 0: no kill planned.
    unsigned m_KillKinds = 0;
    int m_KillTarget = 0;
    int m_KillCount = 0;
    std::set<std::string> m_Broken;
};

namespace {

// Stands in front of one real output stream and asks the plan before each write, flush and close.
// Its own error flag is never cleared, so one planned failure shows in HadError for the rest of
// the stream's life.
class FailingOutputStream : public qf::IOutputStream {
public:
    FailingOutputStream(std::unique_ptr<qf::IOutputStream> real, std::shared_ptr<FailingFileSystem::Plan> plan,
                        const qf::CString& path)
        : m_Real(std::move(real)), m_Plan(std::move(plan)), m_Path(path)
    {
    }

    int Write(const void* bytes, int count) override
    {
        if (!m_Plan->ShouldFail(Operation::Write, m_Path))
            return m_Real->Write(bytes, count);
        // A short write, as when the disk fills up midway.
        m_Error = true;
        // Integer halving: 5 bytes become 2, and a single byte becomes 0, in which case the real
        // stream is not called at all.
        const int half = count > 0 ? count / 2 : 0;
        return half > 0 ? m_Real->Write(bytes, half) : 0;
    }

    void Flush() override
    {
        if (m_Plan->ShouldFail(Operation::Flush, m_Path)) {
            m_Error = true;
            return;
        }
        m_Real->Flush();
    }

    void Close() override
    {
        // A repeated close returns before the plan is asked, so it is neither counted nor logged.
        if (m_Real->IsClosed())
            return;
        // Asked before the real close, so a kill planned for this call strikes while the file is
        // still open.
        const bool fail = m_Plan->ShouldFail(Operation::Close, m_Path);
        m_Real->Close();
        m_Error = m_Error || fail;
    }

    bool IsClosed() const override { return m_Real->IsClosed(); }
    int GetPosition() const override { return m_Real->GetPosition(); }
    void SetPosition(int offset, SeekOffset mode) override { m_Real->SetPosition(offset, mode); }
    bool HadError() const override { return m_Error || m_Real->HadError(); }

private:
    std::unique_ptr<qf::IOutputStream> m_Real;
    std::shared_ptr<FailingFileSystem::Plan> m_Plan;
    qf::CString m_Path;
    bool m_Error = false;
};

} // namespace

FailingFileSystem::FailingFileSystem(std::shared_ptr<qf::IFileSystem> real)
    : m_Real(std::move(real)), m_Plan(std::make_shared<Plan>())
{
}

FailingFileSystem::~FailingFileSystem() = default;

void FailingFileSystem::FailCall(Operation operation, int nth)
{
    m_Plan->Set(false, operation, nth);
}

void FailingFileSystem::FailAnyCall(int nth)
{
    // The operation passed here is only a filler: with the first argument true, ShouldFail does
    // not compare it.
    m_Plan->Set(true, Operation::Open, nth);
}

void FailingFileSystem::Reset()
{
    // A target of 0 means that no call fails. Mend is needed as well because Set leaves the broken
    // paths alone.
    m_Plan->Set(false, Operation::Open, 0);
    m_Plan->Mend();
}

void FailingFileSystem::BreakPath(const qf::CString& path)
{
    m_Plan->Break(path);
}

bool FailingFileSystem::HasFailed() const
{
    return m_Plan->HasFailed();
}

int FailingFileSystem::GetCallCount(Operation operation) const
{
    return m_Plan->Count(operation);
}

int FailingFileSystem::GetCallCount() const
{
    return m_Plan->Total();
}

std::vector<FailingFileSystem::Call> FailingFileSystem::GetCallLog() const
{
    return m_Plan->Log();
}

void FailingFileSystem::ClearCallLog()
{
    m_Plan->ClearLog();
}

void FailingFileSystem::KillBeforeCall(std::initializer_list<Operation> kinds, int nth)
{
    m_Plan->SetKill(kinds, nth);
}

int FailingFileSystem::GetKillCallCount() const
{
    return m_Plan->KillCount();
}

std::unique_ptr<qf::IOutputStream> FailingFileSystem::Wrap(std::unique_ptr<qf::IOutputStream> stream,
                                                           const qf::CString& path)
{
    // A null from the real file system is passed on as null, so a genuine open failure looks the
    // same to the caller but does not set HasFailed.
    if (!stream)
        return nullptr;
    return std::make_unique<FailingOutputStream>(std::move(stream), m_Plan, path);
}

std::unique_ptr<qf::IInputStream> FailingFileSystem::OpenInputStream(const qf::CString& path)
{
    // The false keeps this open out of the log and the kill plan, while it still counts as an Open
    // and can be the one to fail.
    if (m_Plan->ShouldFail(Operation::Open, path, false))
        return nullptr;
    return m_Real->OpenInputStream(path);
}

std::unique_ptr<qf::IOutputStream> FailingFileSystem::OpenOutputStream(const qf::CString& path)
{
    // The plan is asked first, so a refused open never reaches the real file system and an
    // existing file keeps its contents.
    if (m_Plan->ShouldFail(Operation::Open, path))
        return nullptr;
    return Wrap(m_Real->OpenOutputStream(path), path);
}

std::unique_ptr<qf::IOutputStream> FailingFileSystem::OpenOutputStreamAppend(const qf::CString& path)
{
    if (m_Plan->ShouldFail(Operation::Open, path))
        return nullptr;
    return Wrap(m_Real->OpenOutputStreamAppend(path), path);
}

std::unique_ptr<qf::IOutputStream> FailingFileSystem::OpenOwnerOnlyOutputStream(const qf::CString& path)
{
    if (m_Plan->ShouldFail(Operation::Open, path))
        return nullptr;
    return Wrap(m_Real->OpenOwnerOnlyOutputStream(path), path);
}

std::unique_ptr<qf::IOutputStream> FailingFileSystem::OpenOutputStreamReserved(const qf::CString& path)
{
    if (m_Plan->ShouldFail(Operation::Open, path))
        return nullptr;
    return Wrap(m_Real->OpenOutputStreamReserved(path), path);
}

qf::Ref<qf::MemoryMap> FailingFileSystem::OpenMemoryMap(const qf::CString& path)
{
    if (m_Plan->ShouldFail(Operation::Open, path, false))
        return nullptr;
    return m_Real->OpenMemoryMap(path);
}

void FailingFileSystem::ForEach(const qf::CString& path, const ForEachFunction& function)
{
    // Listing, like GetFileInfo below, bypasses the plan: it is not counted and works on broken
    // paths too.
    m_Real->ForEach(path, function);
}

bool FailingFileSystem::GetFileInfo(const qf::CString& path, FileInfo& info)
{
    return m_Real->GetFileInfo(path, info);
}

void FailingFileSystem::DeleteFile(const qf::CString& path)
{
    if (m_Plan->ShouldFail(Operation::Delete, path))
        return;
    m_Real->DeleteFile(path);
}

bool FailingFileSystem::Rename(const qf::CString& from, const qf::CString& to)
{
    // The order and the short circuit matter: if the sync fails, the rename is neither counted nor
    // logged. With FailAnyCall(2) set just before, the sync is call 1 and passes, and the rename
    // is call 2 and fails. Both are checked against the source path, so breaking only the
    // destination does not stop a rename.
    if (m_Plan->ShouldFail(Operation::Sync, from) || m_Plan->ShouldFail(Operation::Rename, from))
        return false;
    return m_Real->Rename(from, to);
}

void FailingFileSystem::SkipSyncs(bool skip)
{
    // Kept outside the plan and its mutex, hence the atomic flag.
    m_SkipSyncs = skip;
}

bool FailingFileSystem::Sync(const qf::CString& path)
{
    if (m_Plan->ShouldFail(Operation::Sync, path))
        return false;
    return m_SkipSyncs || m_Real->Sync(path);
}

} // namespace zt
