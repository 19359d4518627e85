// The crash-safe save file: a folder of numbered generations, each a content
// file that only counts once an empty marker of the same number exists, so a
// crash or a failed write at any moment leaves the previous generation readable.
#pragma once

#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/String.h"
#include "qf/ThreadLock.h"

#include <cstdint>
#include <memory>
#include <set>

namespace qf::app::generic {

class SafeSaveFile {
public:
    class InputStream;
    class OutputStream;

    // The highest generation number: the one after it still fits in 32 bits.
    static constexpr int32_t kMaxGeneration = 2147483646;
    // The event sent when a marked generation does not load.
    static constexpr int32_t kInvalidSaveEvent = 90001;
    static constexpr int32_t kGenerationsRetainedDefault = 2;
    static constexpr int32_t kGenerationsRetainedMax = 200;
    // How many set-aside content files ("N.invalid") are kept, the highest.
    static constexpr int kSetAsideFilesKept = 2;
    // The largest content file read: the 8-byte header and 512 MiB of object
    // data, the most an object database image holds. A larger file cannot be
    // a save and is refused by its size, before a byte of it is read.
    static constexpr int32_t kMaxContentSize = 8 + (int32_t(1) << 29);

    // Builds the paths below `folderPath` (a virtual path), registers the
    // developer settings and sets aside every marked generation that does not
    // load as a save.
    explicit SafeSaveFile(const CString& folderPath);
    virtual ~SafeSaveFile();
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // A stream for the next generation, or null when a stream of this file is
    // open, the numbers are used up or the content file cannot be made. The
    // calling thread holds the file's lock until the stream is closed (or
    // destroyed), which completes the generation unless it had an error.
    std::unique_ptr<OutputStream> StartWrite();
    // A stream over the newest complete generation that was not skipped, or
    // null when there is none, it cannot be opened or is too large (see
    // GetReadFailure), or a stream of this file is open. The calling thread
    // holds the file's lock until the stream is destroyed.
    std::unique_ptr<InputStream> StartRead();
    // Why the last StartRead gave no stream for an existing generation; null
    // when it gave one, or when there was nothing to read.
    const char* GetReadFailure() const;
    // Completes the open writer's generation: content and marker on stable
    // storage, in that order, then the purge. False (and the writer's error
    // set) when nothing was completed. Called by the writer only.
    bool FinishWrite();
    // The scan: numbers from the folders, then the purge.
    void CheckVersions();
    // Moves content file `generation` aside to "N.invalid" and then deletes
    // its marker, so that reading falls back to the previous generation and
    // nothing of it is lost; the log names the generation and `reason` (what
    // is wrong with it, "does not load"). False when the content could not be
    // moved: the generation is then skipped by this file object's reads
    // (logged so). Either way, no purge of this object deletes it or any
    // generation below it, so the one a reader falls back on stays.
    bool SetAsideGeneration(int32_t generation, const char* reason);

    // Whether a stream of this file is open (on this thread: another thread
    // waits for it to be closed). A null StartRead while none is open means
    // the newest generation could not be opened.
    bool HasOpenStream() const;
    int32_t GetCurrentGeneration() const;
    int32_t GetNextGeneration() const;
    const CString& GetFolderPath() const { return m_FolderPath; }
    const CString& GetContentFolder() const { return m_ContentFolder; }
    const CString& GetSuccessFolder() const { return m_SuccessFolder; }
    CString GetContentPath(int32_t generation) const;
    CString GetSuccessPath(int32_t generation) const;

    // The developer settings (also in the debug menu).
    void SetKeepAllFiles(bool keep);
    // Clamped to 1 .. kGenerationsRetainedMax.
    void SetGenerationsRetained(int32_t count);

    // The number a generation file name stands for: only a whole decimal
    // text without sign or leading zeros, from 0 to kMaxGeneration; else -1.
    static int32_t ParseGeneration(const CString& name);
    // The number of a set-aside name "N.invalid", else -1.
    static int32_t ParseSetAside(const CString& name);
    static CString SetAsideName(int32_t generation);

    // Logs the event of a marked generation that does not load.
    static void SendInvalidSaveTelemetry();

private:
    // Folders that did not exist when the write started: their entries in
    // the folders holding them must reach the disk too.
    enum NewFolder : unsigned { kFolderIsNew = 1, kContentFolderIsNew = 2, kSuccessFolderIsNew = 4 };

    void ValidateGenerations();
    // Unmarked content when no generation is complete: nothing shows it to
    // be older than a complete save, so it is set aside rather than purged.
    void SetAsideUnprovenContent(const std::set<int32_t>& content);
    // The rename and marker delete of SetAsideGeneration, nothing logged.
    bool MoveAside(int32_t generation);
    // Deletes marker `generation` and forgets its name.
    void DeleteMarker(int32_t generation);
    void Purge();
    bool CommitGeneration(int32_t generation);
    void ReleaseReader();

    CString m_FolderPath;
    CString m_ContentFolder;
    CString m_ContentNamePattern;
    CString m_SuccessFolder;
    CString m_SuccessNamePattern;
    int32_t m_CurrentGeneration = -1;
    int32_t m_NextGeneration = -1;
    bool m_KeepAllFiles = false;
    int32_t m_GenerationsRetained = kGenerationsRetainedDefault;
    InputStream* m_OpenReader = nullptr;
    OutputStream* m_OpenWriter = nullptr;
    unsigned m_NewFolders = 0;
    // Generations that failed to load and could not be set aside: never read
    // again by this object.
    std::set<int32_t> m_Skipped;
    // The highest generation that failed to load (set aside or skipped) in
    // this object's life: no purge deletes it or any generation below it.
    int32_t m_FailedThrough = -1;
    const char* m_ReadFailure = nullptr;
    // A file takes the last number: logged once, numbering goes on below it.
    bool m_LastNumberLogged = false;
    // The names in the content and success folders as the last scan found
    // them, kept up to date with this object's own renames, deletes and new
    // generations: the purge after a write works from them, so one save
    // scans each folder once.
    vnstl::vector<CString> m_ContentNames;
    vnstl::vector<CString> m_SuccessNames;
    mutable ThreadLock m_Lock;
};

class SafeSaveFile::InputStream : public IInputStream {
public:
    InputStream(std::unique_ptr<IInputStream> inner, SafeSaveFile& file);
    // Frees the file for the next stream.
    ~InputStream() override;

    // The size when the stream was opened; the file never reads beyond it.
    int GetSize() const override;
    int Read(void* buffer, int count) override;
    using IInputStream::Read;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;

private:
    std::unique_ptr<IInputStream> m_Inner;
    SafeSaveFile& m_File;
    int32_t m_Size;
};

class SafeSaveFile::OutputStream : public IOutputStream {
public:
    OutputStream(std::unique_ptr<IOutputStream> inner, SafeSaveFile& file);
    // A stream neither closed nor in error completes its generation here.
    ~OutputStream() override;

    int Write(const void* bytes, int count) override;
    void Flush() override;
    // Closes the content file and completes the generation; HadError tells
    // whether it was completed.
    void Close() override;
    bool IsClosed() const override;
    int GetPosition() const override;
    // From the end means from the highest position written.
    void SetPosition(int offset, SeekOffset mode) override;
    bool HadError() const override;
    void MarkError();

private:
    friend class SafeSaveFile;

    std::unique_ptr<IOutputStream> m_Inner;
    SafeSaveFile& m_File;
    int32_t m_HighestPosition = 0;
    bool m_Error = false;
};

} // namespace qf::app::generic
