// The content lint's rules, each reading the published files through the
// engine's own readers: the database loader, the texture pack reader, the
// layout cache and the string tables.
#include "ContentLint.h"

#include "ContractFiles.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/strings/StringTable.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace zt::content {

namespace {

namespace fs = std::filesystem;
using qf::scene2d_new::layouts::BaseLayoutEntity;
using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::SubLayoutEntity;
using qf::scene2d_new::layouts::TextEntity;

constexpr const char* kLintLocationsPath = "data/locations.sb";
constexpr const char* kLintHousesPath = "data/houses.sb";
constexpr const char* kLintTweaksPath = "data/tweaks.sb";
constexpr const char* kLintLayoutsPath = "layouts/layouts.sb";
constexpr const char* kLintCommonPackPath = "texturepacks_ui/common.m3g";
constexpr const char* kLintStringsFolder = "strings";
constexpr const char* kLintLoadingLocation = "LOCATION_BRIARCOMBE";
constexpr const char* kLintEmptyLot = "HOUSE_EMPTY_LOT";
// The file that a developer's build reads its start-up arguments from; the
// game reads it in every build, so a shipped copy would act on players.
constexpr const char* kLintDeveloperFile = "arguments.ini";
// The folders whose packs the interface draws from.
constexpr const char* kLintPackFolders[] = {"texturepacks_ui", "texturepacks_thumbnails"};

// Every tuning key that the game reads, from the game's own table.
constexpr const char* kLintTweakKeys[] = {
#define ZT_TWEAK(type, key, label) #key,
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
};
// The tuning values the game divides by: zero would divide by zero.
constexpr const char* kLintTweakDivisors[] = {"MAX_HAUNTED_CAP", "HAUNTED_LIGHT_FLICKER_FREQ"};

class LintRun {
public:
    LintRun(std::string publishedDir, std::string contractsDir)
        : m_Published(std::move(publishedDir)), m_Contracts(std::move(contractsDir))
    {
    }

    std::vector<LintFailure> Run()
    {
        MountPublished("");
        CheckFiles();
        CheckLoadingStrings();
        CheckEmptyLot();
        CheckTweaks();
        CheckPacks();
        CheckDeveloperFiles();
        CheckLayouts();
        CheckLanguages();
        return std::move(m_Failures);
    }

private:
    void Fail(const std::string& file, const char* rule, const std::string& message)
    {
        m_Failures.push_back(LintFailure{file, rule, message});
    }

    bool IsPublished(const std::string& relative) const
    {
        std::error_code error;
        return fs::is_regular_file(fs::path(m_Published) / relative, error);
    }

    // The published tree at "/published", with a language's strings over it
    // when `language` is not empty, as the game mounts them.
    void MountPublished(const std::string& language)
    {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto files = std::make_shared<qf::PosixFileSystem>();
        vfs->Clear();
        vfs->Mount(files, qf::CString(m_Published.c_str()), "/published");
        if (!language.empty()) {
            const std::string strings = m_Published + "/" + kLintStringsFolder + "/" + language;
            vfs->Mount(files, qf::CString(strings.c_str()), "/published");
        }
    }

    // A published database, or null (with a failure under `rule`) when it
    // is missing or does not load.
    std::unique_ptr<qf::serialization::Database> OpenDatabase(const std::string& relative, const char* rule)
    {
        if (!IsPublished(relative)) {
            Fail(relative, rule, "not published");
            return nullptr;
        }
        auto database = std::make_unique<qf::serialization::Database>(qf::CString(("/published/" + relative).c_str()));
        if (!database->IsValid()) {
            Fail(relative, rule, "does not load as a database");
            return nullptr;
        }
        return database;
    }

    void CheckFiles()
    {
        std::vector<FilesContractRow> rows;
        std::string error;
        if (!ReadFilesContract(m_Contracts + "/files.txt", rows, error)) {
            Fail("files.txt", kRuleContract, error);
            return;
        }
        for (const FilesContractRow& row : rows) {
            const std::string prefix = "/published/";
            if (row.m_Path.rfind(prefix, 0) != 0) {
                Fail("files.txt", kRuleContract, "line " + std::to_string(row.m_Line) + ": \"" + row.m_Path +
                                                      "\" is not below /published/");
                continue;
            }
            const std::string relative = row.m_Path.substr(prefix.size());
            if (!IsPublished(relative))
                Fail(relative, kRulePublishedFile, "listed in files.txt but not published");
        }
    }

    void CheckLoadingStrings()
    {
        auto database = OpenDatabase(kLintLocationsPath, kRuleLoadingStrings);
        if (!database)
            return;
        const qf::serialization::Array locations = database->GetRoot().GetArray("locations");
        for (int index = 0; index < locations.Size(); ++index) {
            const qf::serialization::Object location = locations.GetObject(index);
            if (std::string(location.GetSymbol("locationid").c_str()) != kLintLoadingLocation)
                continue;
            if (location.GetArray("loadingStrings").Size() < 1)
                Fail(kLintLocationsPath, kRuleLoadingStrings,
                     std::string(kLintLoadingLocation) + " has no loading string");
            return;
        }
        Fail(kLintLocationsPath, kRuleLoadingStrings, std::string(kLintLoadingLocation) + " is missing");
    }

    void CheckEmptyLot()
    {
        auto database = OpenDatabase(kLintHousesPath, kRuleEmptyLot);
        if (!database)
            return;
        const qf::serialization::Array houses = database->GetRoot().GetArray("houses");
        for (int index = 0; index < houses.Size(); ++index)
            if (std::string(houses.GetObject(index).GetSymbol("houseid").c_str()) == kLintEmptyLot)
                return;
        Fail(kLintHousesPath, kRuleEmptyLot, std::string(kLintEmptyLot) + " is missing");
    }

    void CheckTweaks()
    {
        auto database = OpenDatabase(kLintTweaksPath, kRuleTweakValue);
        if (!database)
            return;
        const qf::serialization::Object root = database->GetRoot();
        for (const char* key : kLintTweakKeys)
            if (!root.HasField(key))
                Fail(kLintTweaksPath, kRuleTweakValue, std::string("no value for ") + key);
        for (const char* key : kLintTweakDivisors)
            if (root.HasField(key) && root.Get<double>(key, 0.0) == 0.0)
                Fail(kLintTweaksPath, kRuleTweakDivisor, std::string(key) + " is 0 and the game divides by it");
    }

    void CheckPacks()
    {
        for (const char* folder : kLintPackFolders) {
            std::error_code error;
            const fs::path root = fs::path(m_Published) / folder;
            if (!fs::is_directory(root, error))
                continue;
            std::vector<std::string> packs;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error))
                if (entry.is_regular_file() && entry.path().extension() == ".m3g")
                    packs.push_back(fs::relative(entry.path(), m_Published).generic_string());
            std::sort(packs.begin(), packs.end());
            for (const std::string& pack : packs) {
                const std::shared_ptr<qf::TexturePack> loaded =
                    qf::TexturePack::Load(qf::CString(("/published/" + pack).c_str()));
                if (!loaded || !loaded->IsValid())
                    Fail(pack, kRulePackImages, "holds no image");
            }
        }
        if (!IsPublished(kLintCommonPackPath)) {
            Fail(kLintCommonPackPath, kRuleGlyphs, "not published");
            return;
        }
        const std::shared_ptr<qf::TexturePack> common =
            qf::TexturePack::Load(qf::CString((std::string("/published/") + kLintCommonPackPath).c_str()));
        if (!common || !common->GetImage(qf::TexturePack::kGlyphsImageName, qf::TexturePack::kImageWarningsQuiet))
            Fail(kLintCommonPackPath, kRuleGlyphs, std::string("has no image \"") +
                                                       qf::TexturePack::kGlyphsImageName + "\"");
    }

    void CheckDeveloperFiles()
    {
        std::error_code error;
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Published, error))
            if (entry.path().filename() == kLintDeveloperFile)
                found.push_back(fs::relative(entry.path(), m_Published).generic_string());
        std::sort(found.begin(), found.end());
        for (const std::string& file : found)
            Fail(file, kRuleDeveloperFile, "a developer's start-up file must not be published");
    }

    // `entity` and every entity below it, depth first.
    template <class Visit>
    static void WalkEntities(const std::shared_ptr<LayoutEntity>& entity, const Visit& visit)
    {
        visit(*entity);
        if (entity->GetType() != BaseLayoutEntity::EntityLayoutRoot &&
            entity->GetType() != BaseLayoutEntity::EntitySubLayout)
            return;
        for (const std::shared_ptr<LayoutEntity>& child : static_cast<SubLayoutEntity&>(*entity).GetChildren())
            WalkEntities(child, visit);
    }

    // The first entity named `name` below `entity` (not `entity` itself).
    static std::shared_ptr<LayoutEntity> FindEntity(const std::shared_ptr<LayoutEntity>& entity, const std::string& name)
    {
        if (entity->GetType() != BaseLayoutEntity::EntityLayoutRoot &&
            entity->GetType() != BaseLayoutEntity::EntitySubLayout)
            return nullptr;
        for (const std::shared_ptr<LayoutEntity>& child : static_cast<SubLayoutEntity&>(*entity).GetChildren()) {
            if (name == child->GetIdentifier().c_str())
                return child;
            if (std::shared_ptr<LayoutEntity> found = FindEntity(child, name))
                return found;
        }
        return nullptr;
    }

    static bool IsKind(const LayoutEntity& entity, const std::string& kind)
    {
        if (kind == "text")
            return entity.GetType() == BaseLayoutEntity::EntityText;
        if (kind == "group")
            return true;
        return (entity.GetType() == BaseLayoutEntity::EntitySubLayout ||
                entity.GetType() == BaseLayoutEntity::EntityLayoutRoot) &&
               kind == static_cast<const SubLayoutEntity&>(entity).m_WidgetClass.c_str();
    }

    void CheckLayouts()
    {
        std::set<std::string> widgetClasses;
        std::string error;
        if (!ReadWidgetClasses(m_Contracts + "/widget_classes.txt", widgetClasses, error))
            Fail("widget_classes.txt", kRuleContract, error);
        std::vector<LayoutContract> contracts;
        if (!ReadLayoutsContract(m_Contracts + "/layouts.json", contracts, error))
            Fail("layouts.json", kRuleContract, error);

        auto database = OpenDatabase(kLintLayoutsPath, kRuleContractLayout);
        if (!database)
            return;
        std::vector<std::string> names;
        const qf::serialization::Array layouts = database->GetRoot().GetArray("Layouts");
        for (int index = 0; index < layouts.Size(); ++index) {
            const char* name = layouts.GetObject(index).Get("name", "");
            names.push_back(name != nullptr ? name : "");
        }
        LayoutCache cache;
        cache.LoadLayouts(qf::CString((std::string("/published/") + kLintLayoutsPath).c_str()), false);
        for (const std::string& name : names) {
            const std::shared_ptr<SubLayoutEntity> root = cache.GetLayoutData(qf::CString(name.c_str()));
            if (!root)
                continue;
            WalkEntities(root, [&](const LayoutEntity& entity) {
                if (entity.GetType() == BaseLayoutEntity::EntityText) {
                    const qf::Symbol id = static_cast<const TextEntity&>(entity).m_StringID;
                    if (id.c_str()[0] != '\0')
                        m_LayoutStrings[id.c_str()].insert(name);
                }
                if (entity.GetType() != BaseLayoutEntity::EntityLayoutRoot &&
                    entity.GetType() != BaseLayoutEntity::EntitySubLayout)
                    return;
                const std::string widgetClass = static_cast<const SubLayoutEntity&>(entity).m_WidgetClass.c_str();
                if (!widgetClass.empty() && widgetClass != "Button" && !widgetClasses.count(widgetClass))
                    Fail(kLintLayoutsPath, kRuleWidgetClass,
                         "layout \"" + name + "\" names the unknown widget class \"" + widgetClass + "\"");
            });
        }
        for (const LayoutContract& contract : contracts)
            CheckContractLayout(cache, contract);
    }

    void CheckContractLayout(LayoutCache& cache, const LayoutContract& contract)
    {
        const std::shared_ptr<SubLayoutEntity> root = cache.GetLayoutData(qf::CString(contract.m_Name.c_str()));
        if (!root) {
            Fail(kLintLayoutsPath, kRuleContractLayout, "layout \"" + contract.m_Name + "\" is missing");
            return;
        }
        for (const LayoutContract::Node& node : contract.m_Nodes) {
            std::shared_ptr<LayoutEntity> entity = root;
            size_t start = 0;
            while (entity && start <= node.m_Path.size()) {
                const size_t end = std::min(node.m_Path.find('/', start), node.m_Path.size());
                entity = FindEntity(entity, node.m_Path.substr(start, end - start));
                start = end + 1;
            }
            if (!entity)
                Fail(kLintLayoutsPath, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\" has no node " + node.m_Path);
            else if (!IsKind(*entity, node.m_Kind))
                Fail(kLintLayoutsPath, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\": node " + node.m_Path + " is not " + node.m_Kind);
        }
        for (const std::string& clip : contract.m_Clips) {
            const std::vector<LayoutEntity::AnimationClipInfo>& clips = root->GetChildClips();
            if (std::none_of(clips.begin(), clips.end(), [&](const LayoutEntity::AnimationClipInfo& info) {
                    return clip == info.m_Name.c_str();
                }))
                Fail(kLintLayoutsPath, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\" has no clip " + clip);
        }
    }

    void CheckLanguages()
    {
        std::map<std::string, int> placeholders;
        std::string error;
        if (!ReadStringsContract(m_Contracts + "/strings.json", placeholders, error))
            Fail("strings.json", kRuleContract, error);
        std::error_code fsError;
        const fs::path stringsRoot = fs::path(m_Published) / kLintStringsFolder;
        std::vector<std::string> languages;
        for (const fs::directory_entry& entry : fs::directory_iterator(stringsRoot, fsError))
            if (entry.is_directory())
                languages.push_back(entry.path().filename().string());
        std::sort(languages.begin(), languages.end());
        if (languages.empty())
            Fail(kLintStringsFolder, kRulePlaceholders, "no language folder is published");
        for (const std::string& language : languages)
            CheckLanguage(language, placeholders);
        MountPublished("");
    }

    void CheckLanguage(const std::string& language, const std::map<std::string, int>& placeholders)
    {
        MountPublished(language);
        const std::string folder = std::string(kLintStringsFolder) + "/" + language;
        std::vector<std::string> tables;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_Published) / folder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".sb")
                tables.push_back(entry.path().filename().string());
        std::sort(tables.begin(), tables.end());
        qf::StringTable strings;
        for (const std::string& table : tables)
            strings.AddDatabase(qf::CString(("/published/" + table).c_str()));
        for (const auto& [id, count] : placeholders) {
            qf::String text;
            if (!strings.GetStringIfExists(id.c_str(), text)) {
                Fail(folder, kRulePlaceholders, id + " is missing");
                continue;
            }
            const qf::CString narrow = qf::StringToCString(text);
            const int found = CountPlaceholders(std::string_view(narrow.data(), narrow.size()));
            if (found != count)
                Fail(folder, kRulePlaceholders,
                     id + " has " + std::to_string(found) + " placeholders, " + std::to_string(count) + " expected");
        }
        for (const auto& [id, layouts] : m_LayoutStrings) {
            qf::String text;
            if (!strings.GetStringIfExists(id.c_str(), text))
                Fail(folder, kRuleLayoutString, id + " is missing (named by layout \"" + *layouts.begin() + "\")");
        }
    }

    std::string m_Published;
    std::string m_Contracts;
    std::vector<LintFailure> m_Failures;
    // String ids that layouts name, each with the layouts naming it.
    std::map<std::string, std::set<std::string>> m_LayoutStrings;
};

} // namespace

int CountPlaceholders(std::string_view text)
{
    std::bitset<10> seen;
    for (size_t index = 0; index + 2 < text.size(); ++index) {
        if (text[index] != '{' || text[index + 1] < '0' || text[index + 1] > '9')
            continue;
        if (text[index + 2] == '}' || text[index + 2] == ':')
            seen.set(size_t(text[index + 1] - '0'));
    }
    return int(seen.count());
}

std::vector<LintFailure> LintPublishedTree(const std::string& publishedDir, const std::string& contractsDir)
{
    return LintRun(publishedDir, contractsDir).Run();
}

} // namespace zt::content
