// A file system for tests that passes every call on to a real one, except one
// chosen call (an open, write, flush, sync, rename, close or delete) that it
// makes fail, so that a test can walk a writer through every point where a
// write to disk can go wrong. It also logs the calls that change the disk and
// can kill its own process just before one of them, as a power cut would.
#pragma once

#include "qf/IFileSystem.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zt {

class FailingFileSystem : public qf::IFileSystem {
public:
    // The calls that can be made to fail. A rename is a sync of the written
    // file followed by the rename itself, each counted on its own.
    enum class Operation { Open, Write, Flush, Sync, Rename, Close, Delete };
    static constexpr int kOperationCount = 7;

    // One logged call: its kind and the path it concerns (for a rename, the
    // file renamed; for stream calls, the stream's file).
    struct Call {
        Operation m_Operation;
        std::string m_Path;
        bool operator==(const Call& other) const
        {
            return m_Operation == other.m_Operation && m_Path == other.m_Path;
        }
    };

    // How a failed call behaves:
    // - Open: no stream or map is returned (nothing is created);
    // - Write: about half of the bytes reach the file and the stream reports
    //   the short count and an error from then on;
    // - Flush: nothing is flushed and the stream reports an error;
    // - Close: the file is closed all the same, and the stream reports an error;
    // - Sync, Rename: false, and the file stays where it was;
    // - Delete: the file stays (a delete reports nothing).
    explicit FailingFileSystem(std::shared_ptr<qf::IFileSystem> real);
    ~FailingFileSystem() override;

    // Fails the `nth` call (counting from 1, from now on) of `operation`.
    void FailCall(Operation operation, int nth);
    // Fails the `nth` call (counting from 1, from now on) of any of the
    // operations above but Delete, counted together in the order they happen.
    void FailAnyCall(int nth);
    // Every open (for reading too), sync and rename of `path` (a path of the
    // real file system) fails from now on, as for a file this process may
    // neither read nor move, beside whatever failure is planned. These calls
    // are not counted. Reset mends the path.
    void BreakPath(const qf::CString& path);
    // Counts from zero again, clears the call log, mends broken paths and
    // plans no failure and no kill.
    void Reset();

    // Whether the planned failure has happened.
    bool HasFailed() const;
    // Calls counted since the last plan or Reset (the total leaves out deletes).
    int GetCallCount(Operation operation) const;
    int GetCallCount() const;

    // The calls that change the disk since the last plan or Reset, in order:
    // output opens, writes, flushes, closes, syncs (a rename's own sync too),
    // renames and deletes. Opens for reading change nothing and are left out.
    std::vector<Call> GetCallLog() const;
    void ClearCallLog();

    // With `skip`, a sync that is not planned to fail answers true without
    // reaching the disk (for fuzzing, where no power is ever cut). It is
    // still counted and logged. Reset does not change it.
    void SkipSyncs(bool skip);

    // Raises SIGKILL in this process just before the `nth` call (counting
    // from 1, from now on) of any of `kinds`, as the log counts them.
    void KillBeforeCall(std::initializer_list<Operation> kinds, int nth);
    // Calls of the kill plan's kinds counted since it was set.
    int GetKillCallCount() const;

    std::unique_ptr<qf::IInputStream> OpenInputStream(const qf::CString& path) override;
    std::unique_ptr<qf::IOutputStream> OpenOutputStream(const qf::CString& path) override;
    std::unique_ptr<qf::IOutputStream> OpenOutputStreamAppend(const qf::CString& path) override;
    std::unique_ptr<qf::IOutputStream> OpenOutputStreamReserved(const qf::CString& path) override;
    std::unique_ptr<qf::IOutputStream> OpenOwnerOnlyOutputStream(const qf::CString& path) override;
    qf::Ref<qf::MemoryMap> OpenMemoryMap(const qf::CString& path) override;
    void ForEach(const qf::CString& path, const ForEachFunction& function) override;
    bool GetFileInfo(const qf::CString& path, FileInfo& info) override;
    void DeleteFile(const qf::CString& path) override;
    bool Rename(const qf::CString& from, const qf::CString& to) override;
    bool Sync(const qf::CString& path) override;

    // The counters, shared with the streams (which may outlive the file system).
    class Plan;

private:
    std::unique_ptr<qf::IOutputStream> Wrap(std::unique_ptr<qf::IOutputStream> stream, const qf::CString& path);

    std::shared_ptr<qf::IFileSystem> m_Real;
    std::shared_ptr<Plan> m_Plan;
    std::atomic<bool> m_SkipSyncs{false};
};

} // namespace zt
