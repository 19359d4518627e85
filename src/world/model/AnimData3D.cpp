// Animation data read from the older chunked object format.
#include "world/model/AnimData3D.h"

#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/UnloadableFileReport.h"
#include "qf/VFS.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"

#include <mutex>
#include <utility>

namespace qf::app {

using serialization_old::DeserializationEngine;
using serialization_old::Deserializer;

std::unordered_map<std::string, std::shared_ptr<AnimData3D>, AnimData3D::NameHash> AnimData3D::s_CachedDataMap;

namespace {

// Guards the cache: the person-model loader's worker reads a person's data
// while the game thread reads other files'.
std::mutex& AnimDataCacheLock()
{
    static std::mutex lock;
    return lock;
}

std::string NarrowString(const Deserializer& object, const wchar_t* field)
{
    const CString text = StringToCString(object.GetString(field));
    return std::string(text.c_str(), text.size());
}

} // namespace

size_t AnimData3D::NameHash::operator()(const std::string& name) const
{
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash *= 16777619u;
        hash ^= uint8_t(c);
    }
    return hash;
}

const AnimData3D::AnimChannel& AnimData3D::GetDefaultChannel()
{
    static const AnimChannel s_Default = [] {
        AnimChannel channel;
        channel.m_StartFrame = 1;
        channel.m_EndFrame = 100;
        channel.m_Loop = true;
        channel.m_BlendTime = 50;
        channel.m_BlendSnap = true;
        return channel;
    }();
    return s_Default;
}

bool AnimData3D::Load(const std::string& path)
{
    *this = AnimData3D();
    const CString file(path.c_str());
    const std::shared_ptr<IFFChunk> form = IFFCodec::Load(file);
    if (!form) {
        // A model without clips has no file beside it; one that is there
        // and does not read is damaged.
        VFS* vfs = VFS::GetVFS();
        IFileSystem::FileInfo info;
        if (vfs && vfs->GetFileInfo(file, info) && !info.m_IsDirectory)
            ReportUnloadableFile(log::warn, "animation file", *vfs, file,
                                 info.m_Size == 0 ? "the file is empty" : "not a chunk file, or damaged or cut short");
        return false;
    }
    const std::shared_ptr<DeserializationEngine> engine = DeserializationEngine::Create(form);
    const vnstl::vector<Deserializer> models =
        engine ? engine->GetRoot().GetStructArrayWithType(L"Children", L"model") : vnstl::vector<Deserializer>();
    // Without a model the file says nothing this data could hold: it counts
    // as unreadable. Every object of the model reads the file, so the line
    // is written once per file.
    if (models.empty()) {
        if (VFS* vfs = VFS::GetVFS())
            ReportUnloadableFile(log::warn, "animation file", *vfs, file,
                                 engine ? "it holds no model" : "not animation data");
        return false;
    }
    const Deserializer& model = models.front();
    m_FPS = model.GetFloat(L"fps");
    m_Blended = model.GetBoolean(L"blended");
    for (const Deserializer& exclude : model.GetStructArrayWithType(L"Children", L"exclude"))
        m_BlendExcludes.push_back(std::make_shared<BlendExclude>(BlendExclude{NarrowString(exclude, L"id")}));
    for (const Deserializer& source : model.GetStructArrayWithType(L"Children", L"channel")) {
        auto channel = std::make_shared<AnimChannel>();
        const std::string name = RenameAnimID(NarrowString(source, L"id"));
        channel->m_StartFrame = source.GetUnsignedInt(L"startframe");
        channel->m_EndFrame = source.GetUnsignedInt(L"endframe");
        channel->m_Loop = source.GetBoolean(L"loop");
        channel->m_BlendTime = source.GetUnsignedShort(L"blendTime");
        channel->m_BlendSnap = source.GetBoolean(L"blendSnap");
        channel->m_UseOffset = source.GetBoolean(L"useOffset", false);
        for (const Deserializer& trigger : source.GetStructArrayWithType(L"Children", L"trigger"))
            channel->m_Triggers.push_back(std::make_shared<AnimTrigger>(
                AnimTrigger{NarrowString(trigger, L"id"), trigger.GetUnsignedShort(L"atframe")}));
        for (const Deserializer& window : source.GetStructArrayWithType(L"Children", L"window"))
            channel->m_Windows.push_back(std::make_shared<AnimWindow>(
                AnimWindow{NarrowString(window, L"id"), window.GetUnsignedShort(L"startframe"),
                           window.GetUnsignedShort(L"endframe")}));
        // A later channel of the same name replaces the earlier one.
        m_Channels[Symbol(name.c_str())] = std::move(channel);
    }
    return true;
}

std::shared_ptr<AnimData3D> AnimData3D::GetAnimData3D(const std::string& fileName)
{
    {
        std::lock_guard<std::mutex> guard(AnimDataCacheLock());
        const auto found = s_CachedDataMap.find(fileName);
        if (found != s_CachedDataMap.end())
            return found->second;
    }
    // Read outside the lock, so that a thread asking for a file already
    // kept never waits for another's read. A file that fails is kept as
    // empty data too, so it is tried once.
    auto data = std::make_shared<AnimData3D>();
    data->Load(fileName);
    std::lock_guard<std::mutex> guard(AnimDataCacheLock());
    // Two threads that read the same file at once keep the first one's data.
    return s_CachedDataMap.emplace(fileName, std::move(data)).first->second;
}

void AnimData3D::ClearCache()
{
    std::lock_guard<std::mutex> guard(AnimDataCacheLock());
    s_CachedDataMap.clear();
}

const AnimData3D::AnimChannel& AnimData3D::GetChannel(const Symbol& name) const
{
    const auto found = m_Channels.find(name);
    return found != m_Channels.end() && found->second ? *found->second : GetDefaultChannel();
}

bool AnimData3D::GetChannelIsValid(const Symbol& name) const
{
    return !m_Channels.empty() && m_Channels.count(name) != 0;
}

std::string AnimData3D::RenameAnimID(const std::string& id)
{
    static const char* const s_Prefixes[] = {"ANIM3D_ZEB_MALE_", "ANIM3D_ZEB_FEMALE_", "ANIM3D_"};
    for (const char* prefix : s_Prefixes) {
        const std::string text(prefix);
        if (id.compare(0, text.size(), text) == 0)
            return "ANIM_" + id.substr(text.size());
    }
    return id;
}

} // namespace qf::app
