// The crash-safe save file: scan, purge, writes that put the content on
// stable storage before its marker, and reads of the newest complete
// generation, all under the file's recursive lock.
#include "savegame/generic/SafeSaveFile.h"

#include "qf/Log.h"
#include "qf/Path.h"
#include "qf/VFS.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/generic/DeleteExpiredFilesTask.h"
#include "savegame/generic/MarkInvalidContentFilesForEachHandler.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <set>

namespace qf::app::generic {

namespace {

constexpr const char kSafeSaveMenu[] = "Game/Saves/Safe Save Testing";
constexpr const char kKeepAllFilesEntry[] = "Game/Saves/Safe Save Testing/Keep All Files";
constexpr const char kSavegamesKeptEntry[] = "Game/Saves/Safe Save Testing/Savegames kept";
constexpr const char kSetAsideSuffix[] = ".invalid";

CString SafeSaveNumberText(int32_t number)
{
    return CString(std::to_string(number).c_str());
}

} // namespace

SafeSaveFile::SafeSaveFile(const CString& folderPath)
    : m_FolderPath(folderPath),
      m_ContentFolder(Path::Join(folderPath, "content")),
      m_ContentNamePattern(Path::Join(m_ContentFolder, "{0}")),
      m_SuccessFolder(Path::Join(folderPath, "success")),
      m_SuccessNamePattern(Path::Join(m_SuccessFolder, "{0}"))
{
    debug::DebugMenu::Add(kKeepAllFilesEntry, &m_KeepAllFiles);
    debug::DebugMenu::Add(kSavegamesKeptEntry, &m_GenerationsRetained, 1, kGenerationsRetainedMax);
    ValidateGenerations();
}

SafeSaveFile::~SafeSaveFile()
{
    debug::DebugMenu::Remove(kSafeSaveMenu);
}

int32_t SafeSaveFile::ParseGeneration(const CString& name)
{
    // "0" or a digit other than 0 followed by digits: one name per number,
    // so that a name the scan counts is the name the purge deletes.
    if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1))
        return -1;
    int64_t value = 0;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= kMaxGeneration ? int32_t(value) : -1;
}

int32_t SafeSaveFile::ParseSetAside(const CString& name)
{
    const size_t suffixLength = sizeof(kSetAsideSuffix) - 1;
    if (name.size() <= suffixLength || name.compare(name.size() - suffixLength, suffixLength, kSetAsideSuffix) != 0)
        return -1;
    return ParseGeneration(name.substr(0, name.size() - suffixLength));
}

CString SafeSaveFile::SetAsideName(int32_t generation)
{
    return SafeSaveNumberText(generation) + kSetAsideSuffix;
}

void SafeSaveFile::SendInvalidSaveTelemetry()
{
    zorb::LogTelemetry(kInvalidSaveEvent, 15, L"Savefile invalid", 0, L"");
}

CString SafeSaveFile::GetContentPath(int32_t generation) const
{
    return Path::Join(m_ContentFolder, SafeSaveNumberText(generation));
}

CString SafeSaveFile::GetSuccessPath(int32_t generation) const
{
    return Path::Join(m_SuccessFolder, SafeSaveNumberText(generation));
}

bool SafeSaveFile::HasOpenStream() const
{
    ScopedThreadLock lock(m_Lock);
    return m_OpenReader || m_OpenWriter;
}

int32_t SafeSaveFile::GetCurrentGeneration() const
{
    ScopedThreadLock lock(m_Lock);
    return m_CurrentGeneration;
}

int32_t SafeSaveFile::GetNextGeneration() const
{
    ScopedThreadLock lock(m_Lock);
    return m_NextGeneration;
}

void SafeSaveFile::SetKeepAllFiles(bool keep)
{
    ScopedThreadLock lock(m_Lock);
    m_KeepAllFiles = keep;
}

void SafeSaveFile::SetGenerationsRetained(int32_t count)
{
    ScopedThreadLock lock(m_Lock);
    m_GenerationsRetained = std::clamp(count, 1, kGenerationsRetainedMax);
}

void SafeSaveFile::ValidateGenerations()
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    ScopedThreadLock lock(m_Lock);
    MarkInvalidContentFilesForEachHandler handler(*this);
    vfs->ForEach(m_ContentFolder, [&handler](const CString& name) { handler(name); });
    handler.MarkInvalid();
}

bool SafeSaveFile::MoveAside(int32_t generation)
{
    VFS& vfs = *VFS::GetVFS();
    // Content first: a marker left without content marks nothing, while a
    // marker deleted first would let the next purge delete the content.
    const CString name = SafeSaveNumberText(generation);
    const CString setAside = SetAsideName(generation);
    if (!vfs.Rename(Path::Join(m_ContentFolder, name), Path::Join(m_ContentFolder, setAside)))
        return false;
    // The set-aside name may be there already (a rename replaces it).
    m_ContentNames.erase(std::remove_if(m_ContentNames.begin(), m_ContentNames.end(),
                                        [&](const CString& listed) { return listed == name || listed == setAside; }),
                         m_ContentNames.end());
    m_ContentNames.push_back(setAside);
    DeleteMarker(generation);
    if (generation == m_CurrentGeneration)
        m_CurrentGeneration = -1;
    return true;
}

void SafeSaveFile::DeleteMarker(int32_t generation)
{
    const CString name = SafeSaveNumberText(generation);
    VFS::GetVFS()->DeleteFile(Path::Join(m_SuccessFolder, name));
    m_SuccessNames.erase(std::remove(m_SuccessNames.begin(), m_SuccessNames.end(), name), m_SuccessNames.end());
}

bool SafeSaveFile::SetAsideGeneration(int32_t generation, const char* reason)
{
    if (!VFS::GetVFS() || generation < 0)
        return false;
    ScopedThreadLock lock(m_Lock);
    // What a reader falls back on stays for the rest of this run, whatever
    // becomes of this one. Not for the last number: every generation lies
    // below it, and none would ever be purged again.
    if (generation < kMaxGeneration)
        m_FailedThrough = std::max(m_FailedThrough, generation);
    if (MoveAside(generation)) {
        log::warn.GetStream() << "SafeSaveFile: generation " << generation << " " << reason << "; it is set aside as "
                              << Path::Join(m_ContentFolder, SetAsideName(generation)).c_str() << "\n";
        return true;
    }
    // It stays where it is, unread: the older generations are read instead,
    // and kept, since this one may hold the newer game.
    m_Skipped.insert(generation);
    if (generation == m_CurrentGeneration)
        m_CurrentGeneration = -1;
    log::warn.GetStream() << "SafeSaveFile: generation " << generation << " " << reason
                          << "; it cannot be set aside, so it is skipped and kept with every older generation\n";
    return false;
}

void SafeSaveFile::CheckVersions()
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    ScopedThreadLock lock(m_Lock);
    // Every number ever used, so that no number is written twice; the last
    // number is left out, since nothing can follow it.
    int32_t highest = -1;
    bool lastNumberTaken = false;
    const auto count = [&highest, &lastNumberTaken](int32_t generation) {
        if (generation == kMaxGeneration)
            lastNumberTaken = true;
        else
            highest = std::max(highest, generation);
    };
    // The one scan of each folder; the purges below and after a write work
    // from these names.
    m_ContentNames.clear();
    m_SuccessNames.clear();
    vfs->ForEach(m_ContentFolder, [this](const CString& name) { m_ContentNames.push_back(name); });
    vfs->ForEach(m_SuccessFolder, [this](const CString& name) { m_SuccessNames.push_back(name); });
    std::set<int32_t> content;
    for (const CString& name : m_ContentNames) {
        const int32_t generation = ParseGeneration(name);
        if (generation >= 0)
            content.insert(generation);
        count(generation);
        count(ParseSetAside(name));
    }
    int32_t current = -1;
    for (const CString& name : m_SuccessNames) {
        const int32_t generation = ParseGeneration(name);
        count(generation);
        if (generation > current && content.count(generation) != 0 && m_Skipped.count(generation) == 0)
            current = generation;
    }
    // At most kMaxGeneration, since the last number is left out above.
    m_NextGeneration = highest + 1;
    m_CurrentGeneration = current;
    if (lastNumberTaken && !m_LastNumberLogged) {
        // Damage or a planted file: it must not stop every later save.
        m_LastNumberLogged = true;
        log::warn.GetStream() << "SafeSaveFile: a file in " << m_FolderPath.c_str() << " takes the last number "
                              << kMaxGeneration << "; later saves are numbered from " << m_NextGeneration << "\n";
    }
    if (m_KeepAllFiles)
        return;
    if (current < 0)
        SetAsideUnprovenContent(content);
    Purge();
}

void SafeSaveFile::SetAsideUnprovenContent(const std::set<int32_t>& content)
{
    for (const int32_t generation : content)
        if (m_Skipped.count(generation) == 0)
            SetAsideGeneration(generation, "has no success marker, and no complete generation shows it to be older");
}

void SafeSaveFile::Purge()
{
    int32_t min = -1;
    int32_t max = -1;
    if (m_CurrentGeneration >= 0) {
        max = m_CurrentGeneration;
        min = m_GenerationsRetained < 1 ? m_CurrentGeneration
                                        : std::max(0, m_CurrentGeneration - (m_GenerationsRetained - 1));
    }
    DeleteExpiredFilesTask task(min, max, m_FailedThrough, m_ContentFolder, m_SuccessFolder, m_ContentNames,
                                m_SuccessNames);
}

std::unique_ptr<SafeSaveFile::OutputStream> SafeSaveFile::StartWrite()
{
    VFS* vfs = VFS::GetVFS();
    m_Lock.Lock();
    if (!vfs || m_OpenReader || m_OpenWriter) {
        m_Lock.Unlock();
        return nullptr;
    }
    CheckVersions();
    if (m_NextGeneration > kMaxGeneration) {
        log::warn.GetStream() << "SafeSaveFile: no generation number is left after " << kMaxGeneration
                              << "; the save is refused\n";
        m_Lock.Unlock();
        return nullptr;
    }
    // A folder that the scan just above found names in (or that holds one
    // this object moved there) exists, and so does the folder holding it:
    // only the folders not shown so are asked for.
    const bool contentExists = !m_ContentNames.empty();
    const bool successExists = !m_SuccessNames.empty();
    m_NewFolders = 0;
    if (!contentExists && !successExists && !vfs->DirectoryExists(m_FolderPath))
        m_NewFolders |= kFolderIsNew;
    if (!contentExists && !vfs->DirectoryExists(m_ContentFolder))
        m_NewFolders |= kContentFolderIsNew;
    if (!successExists && !vfs->DirectoryExists(m_SuccessFolder))
        m_NewFolders |= kSuccessFolderIsNew;
    std::unique_ptr<IOutputStream> inner = vfs->OpenOutputStream(GetContentPath(m_NextGeneration));
    if (!inner) {
        m_Lock.Unlock();
        return nullptr;
    }
    auto writer = std::make_unique<OutputStream>(std::move(inner), *this);
    m_OpenWriter = writer.get();
    return writer;
}

bool SafeSaveFile::CommitGeneration(int32_t generation)
{
    VFS& vfs = *VFS::GetVFS();
    // The content and its name reach the disk before the marker exists, so
    // no crash can leave a marker over missing or partial content.
    if (!vfs.Sync(GetContentPath(generation)) || !vfs.Sync(m_ContentFolder))
        return false;
    if ((m_NewFolders & kContentFolderIsNew) && !vfs.Sync(m_FolderPath))
        return false;
    if ((m_NewFolders & kFolderIsNew) && !vfs.Sync(Path::Parent(m_FolderPath)))
        return false;
    const CString marker = GetSuccessPath(generation);
    std::unique_ptr<IOutputStream> stream = vfs.OpenOutputStream(marker);
    if (!stream)
        return false;
    stream->Close();
    bool marked = !stream->HadError() && vfs.Sync(m_SuccessFolder);
    if (marked && (m_NewFolders & kSuccessFolderIsNew))
        marked = vfs.Sync(m_FolderPath);
    if (!marked) {
        // A marker that may not be on the disk completes nothing.
        vfs.DeleteFile(marker);
        return false;
    }
    return true;
}

bool SafeSaveFile::FinishWrite()
{
    m_Lock.Lock();
    OutputStream* writer = m_OpenWriter;
    if (!writer) {
        m_Lock.Unlock();
        return false;
    }
    m_OpenWriter = nullptr;
    const int32_t previous = m_CurrentGeneration;
    const bool completed = !writer->HadError() && CommitGeneration(m_NextGeneration);
    if (completed) {
        const CString name = SafeSaveNumberText(m_NextGeneration);
        m_ContentNames.push_back(name);
        m_SuccessNames.push_back(name);
        m_CurrentGeneration = m_NextGeneration;
        ++m_NextGeneration;
        // Only a generation at the last number can be newer than the one
        // just written: it would be read in its place, so it goes aside, or
        // loses its marker when it cannot be moved.
        if (previous > m_CurrentGeneration) {
            const bool moved = MoveAside(previous);
            if (!moved)
                DeleteMarker(previous);
            log::warn.GetStream() << "SafeSaveFile: generation " << previous << " takes the last number, above the "
                                  << "save just written (" << m_CurrentGeneration << "); "
                                  << (moved ? "it is set aside" : "it cannot be set aside and loses its marker")
                                  << "\n";
        }
        if (!m_KeepAllFiles)
            Purge();
    } else {
        // The caller learns of it through HadError; the next scan removes
        // the unmarked content.
        writer->MarkError();
    }
    m_Lock.Unlock();
    m_Lock.Unlock();
    return completed;
}

std::unique_ptr<SafeSaveFile::InputStream> SafeSaveFile::StartRead()
{
    VFS* vfs = VFS::GetVFS();
    m_Lock.Lock();
    m_ReadFailure = nullptr;
    if (!vfs || m_OpenReader || m_OpenWriter) {
        m_Lock.Unlock();
        return nullptr;
    }
    CheckVersions();
    if (m_CurrentGeneration < 0) {
        m_Lock.Unlock();
        return nullptr;
    }
    const CString path = GetContentPath(m_CurrentGeneration);
    // By its size first: the reader would read a file of any size whole.
    IFileSystem::FileInfo info;
    if (vfs->GetFileInfo(path, info) && info.m_Size > kMaxContentSize) {
        m_ReadFailure = "is larger than any save can be";
        m_Lock.Unlock();
        return nullptr;
    }
    std::unique_ptr<IInputStream> inner = vfs->OpenInputStream(path);
    if (!inner || inner->GetSize() < 0 || inner->GetSize() > kMaxContentSize) {
        m_ReadFailure = inner ? "is larger than any save can be" : "cannot be opened for reading";
        m_Lock.Unlock();
        return nullptr;
    }
    auto reader = std::make_unique<InputStream>(std::move(inner), *this);
    m_OpenReader = reader.get();
    return reader;
}

const char* SafeSaveFile::GetReadFailure() const
{
    ScopedThreadLock lock(m_Lock);
    return m_ReadFailure;
}

void SafeSaveFile::ReleaseReader()
{
    m_Lock.Lock();
    m_OpenReader = nullptr;
    m_Lock.Unlock();
    m_Lock.Unlock();
}

// ---- InputStream -------------------------------------------------------------

SafeSaveFile::InputStream::InputStream(std::unique_ptr<IInputStream> inner, SafeSaveFile& file)
    : m_Inner(std::move(inner)), m_File(file), m_Size(m_Inner->GetSize())
{
}

SafeSaveFile::InputStream::~InputStream()
{
    m_File.ReleaseReader();
}

int SafeSaveFile::InputStream::GetSize() const
{
    return m_Size;
}

int SafeSaveFile::InputStream::Read(void* buffer, int count)
{
    const int available = m_Size - m_Inner->GetPosition();
    const int wanted = std::min(count, available);
    if (wanted <= 0)
        return 0;
    return m_Inner->Read(buffer, wanted);
}

int SafeSaveFile::InputStream::GetPosition() const
{
    return m_Inner->GetPosition();
}

void SafeSaveFile::InputStream::SetPosition(int offset, SeekOffset mode)
{
    switch (mode) {
    case SeekStart:
    case SeekCurrent:
        m_Inner->SetPosition(offset, mode);
        break;
    case SeekEnd:
        // The end is the size taken at opening, whatever the file grew to
        // (the inner stream may not see its file grow either).
        m_Inner->SetPosition(offset + m_Size, SeekStart);
        break;
    }
}

// ---- OutputStream ------------------------------------------------------------

SafeSaveFile::OutputStream::OutputStream(std::unique_ptr<IOutputStream> inner, SafeSaveFile& file)
    : m_Inner(std::move(inner)), m_File(file)
{
}

SafeSaveFile::OutputStream::~OutputStream()
{
    // A writer dropped without Close still completes its generation unless
    // it had an error: callers that fail mark the error before dropping it.
    // (Called here, Close is this class's own.)
    Close();
}

int SafeSaveFile::OutputStream::Write(const void* bytes, int count)
{
    const int before = m_Inner->GetPosition();
    const int written = m_Inner->Write(bytes, count);
    m_HighestPosition = std::max(m_HighestPosition, before + written);
    return written;
}

void SafeSaveFile::OutputStream::Flush()
{
    m_Inner->Flush();
}

void SafeSaveFile::OutputStream::Close()
{
    if (m_Inner->IsClosed())
        return;
    m_Inner->Close();
    m_File.FinishWrite();
}

bool SafeSaveFile::OutputStream::IsClosed() const
{
    return m_Inner->IsClosed();
}

int SafeSaveFile::OutputStream::GetPosition() const
{
    return m_Inner->GetPosition();
}

void SafeSaveFile::OutputStream::SetPosition(int offset, SeekOffset mode)
{
    switch (mode) {
    case SeekStart:
    case SeekCurrent:
        m_Inner->SetPosition(offset, mode);
        break;
    case SeekEnd:
        m_Inner->SetPosition(m_HighestPosition, SeekStart);
        m_Inner->SetPosition(offset, SeekCurrent);
        break;
    }
}

bool SafeSaveFile::OutputStream::HadError() const
{
    return m_Error || m_Inner->HadError();
}

void SafeSaveFile::OutputStream::MarkError()
{
    m_Error = true;
}

} // namespace qf::app::generic
