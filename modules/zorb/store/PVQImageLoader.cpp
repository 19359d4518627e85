// One image at a time, so a page of many images never opens many
// connections; a file that keeps failing is given up rather than asked for
// for ever.
#include "zorb/store/PVQImageLoader.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"

#include "qf/IFileSystem.h"
#include "qf/IOutputStream.h"
#include "qf/Platform.h"
#include "qf/ReplaceFile.h"

#include <filesystem>

namespace zorb {

namespace {

// A file that failed this many times in a row before is dropped at its
// next failure (its fifth).
constexpr int kMaxRepeatedFailures = 2;

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Written whole (the engine's replacement keeps an older file until the new
// one is complete), so an image is never seen half-written.
bool WriteImage(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::error_code error;
    const bool made = std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    if (made)
        PRINT_LOG("PVQ: Images Directory created");
    const std::string path = folder + "/" + name;
    return qf::ReplaceFile(*qf::Platform::GetFileSystem(), qf::CString(path.c_str()), [&](qf::IOutputStream& output) {
        return output.Write(bytes.data(), int(bytes.size())) == int(bytes.size());
    });
}

} // namespace

PVQImageLoader::~PVQImageLoader()
{
    if (m_CacheTimer)
        qf::MainThreadQueue::Get().CancelTimer(m_CacheTimer);
}

void PVQImageLoader::addImage(const std::string& imageURL, const std::string& fileName)
{
    // The name becomes a path in Caches: only a plain file name may.
    if (!IsPlainFileName(fileName)) {
        PRINT_LOG("PVQ: image file name refused: " + fileName);
        return;
    }
    m_CachedImagesList[fileName] = imageURL;
    m_ImgLoadingFinished = false;
    if (m_CacheTimer)
        return;
    std::weak_ptr<PVQImageLoader> self = weak_from_this();
    m_CacheTimer = qf::MainThreadQueue::Get().AddTimer(kImageLoaderSeconds, true, [self] {
        if (std::shared_ptr<PVQImageLoader> loader = self.lock())
            loader->Run();
    });
}

void PVQImageLoader::Run()
{
    if (!m_RequestStarted) {
        if (!m_CachedImagesList.empty()) {
            m_PrevFileName = m_FileName;
            m_FileName = m_CachedImagesList.begin()->first;
            m_ImgURL = m_CachedImagesList.begin()->second;
            downloadImage();
        } else {
            m_ImgLoadingFinished = true;
        }
    }
    if (exitLoader && m_CacheTimer) {
        qf::MainThreadQueue::Get().CancelTimer(m_CacheTimer);
        m_CacheTimer = 0;
    }
}

void PVQImageLoader::downloadImage()
{
    m_RequestStarted = true;
    std::weak_ptr<PVQImageLoader> self = weak_from_this();
    SendPanelRequest(m_ImgURL, "GET", std::string(), kImageTimeoutSeconds, [self](const PanelAnswer& answer) {
        if (std::shared_ptr<PVQImageLoader> loader = self.lock())
            loader->Answered(answer);
    });
}

void PVQImageLoader::Answered(const PanelAnswer& answer)
{
    // Only an image is kept: an error page is a failure.
    if (answer.m_Completed && answer.m_Status == 200)
        connectionDidFinishLoading(answer.m_Body);
    else
        didFailWithError(answer.m_Completed ? "HTTP status " + std::to_string(answer.m_Status) : answer.m_Error);
}

void PVQImageLoader::connectionDidFinishLoading(const std::string& bytes)
{
    const std::string folder = GetPreferenceFolder(true) + "/images";
    PRINT_LOG("!!! [PVQ - PVQImageLoader::connectionDidFinishLoading] dir()=" + folder);
    if (!bytes.empty()) {
        if (WriteImage(folder, m_FileName, bytes))
            PRINT_LOG("PVQ: File Saved");
        else
            PRINT_LOG("PVQ: File not saved: " + m_FileName);
    }
    m_CachedImagesList.erase(m_FileName);
    m_FileName.clear();
    m_PrevFileName.clear();
    m_RequestStarted = false;
}

void PVQImageLoader::didFailWithError(const std::string& error)
{
    PRINT_LOG("PVQ: image download failed: " + m_FileName + " -- " + error);
    if (m_FileName == m_PrevFileName) {
        if (m_NoOfAttempts > kMaxRepeatedFailures)
            m_CachedImagesList.erase(m_FileName);
        ++m_NoOfAttempts;
    } else {
        m_NoOfAttempts = 0;
    }
    m_RequestStarted = false;
}

} // namespace zorb
