// Asset paths, the asset server and external assets.
#include "qf/prism/Asset.h"

#include "qf/prism/PrismLog.h"
#include "qf/prism/PrismTypes.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Type.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace qf::prism {

namespace {

// Resolves asset paths to nodes of one tree and loads the assets they name from object databases.
// AssetServer::Get returns a node's living asset, or else opens the database at the node's file
// part, finds the object by its "#" part, deserializes it and records the result on the node. A
// stored ExternalAsset leads instead to ExternalAssetDeserializer, which resolves a second path
// and may call Get again. The tree and the scene-file loader are shared statics: Init must run
// before a path can resolve, and Shutdown deletes the nodes, so node pointers must not be kept
// across it.
reflect::Type* MakeIAssetType()
{
    auto* type = new reflect::Type("IAsset", reflect::Object::GetStaticType(), &Constructor_IAsset);
    type->AddRef();
    return type;
}

// Differs from the IAsset type by its deserializer, which returns the asset that the stored path
// names in place of a new ExternalAsset.
reflect::Type* MakeExternalAssetType()
{
    auto* type =
        new reflect::Type("ExternalAsset", reflect::Object::GetStaticType(), &Constructor_ExternalAsset);
    type->AddRef();
    type->SetDeserializer(&ExternalAssetDeserializer);
    return type;
}

// constinit guarantees that both slots are set up at compile time, before any dynamic initialiser
// runs, so start-up code in another source file can already use them.
constinit reflect::internal::StaticTypeSlot s_IAssetType(&MakeIAssetType);
constinit reflect::internal::StaticTypeSlot s_ExternalAssetType(&MakeExternalAssetType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_IAsset(&InitType_IAsset, &ShutdownType_IAsset);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_ExternalAsset(&InitType_ExternalAsset,
                                                                             &ShutdownType_ExternalAsset);

// A null tree also means "not initialised"; IsInit and GetPath test just this pointer.
AssetPathTree* s_Tree = nullptr;
// Independent of the tree: Shutdown leaves an installed loader in place.
ExternalAssetLoader s_ExternalAssetLoader = nullptr;

bool IsFileName(const CString& name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '@');
}

// Tests the last four characters, taking the letters in either case: in "/assets/room.M3G", 16
// characters long, the ending starts at index 12. A path with a "#" part after the extension does
// not match.
bool EndsWithSceneFileExtension(const char* path)
{
    const size_t length = std::strlen(path);
    // A shorter text would put the pointer below before its start.
    if (length < 4)
        return false;
    const char* ending = path + length - 4;
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127
    // where char is signed.
    return ending[0] == '.' && std::tolower(static_cast<unsigned char>(ending[1])) == 'm' &&
           ending[2] == '3' && std::tolower(static_cast<unsigned char>(ending[3])) == 'g';
}

} // namespace

// --- IAsset ---------------------------------------------------------------------

IAsset::~IAsset() = default;

const reflect::Type* IAsset::GetType() const
{
    return GetStaticType();
}

const reflect::Type* IAsset::GetStaticType()
{
    return s_IAssetType.Get();
}

Ref<reflect::Object> Constructor_IAsset(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new IAsset());
}

void InitType_IAsset()
{
    s_IAssetType.Init();
}

void ShutdownType_IAsset()
{
    s_IAssetType.Shutdown();
}

// --- AssetPath ------------------------------------------------------------------

AssetPath::AssetPath(AssetPath* parent, const char* name, size_t length) : m_Parent(parent), m_Name(name, length)
{
}

AssetPath::~AssetPath()
{
    for (AssetPath* child = m_FirstChild; child != nullptr;) {
        // The link has to be read before the delete, which destroys the node holding it. Each
        // child deletes its own children in turn.
        AssetPath* next = child->m_Next;
        delete child;
        child = next;
    }
}

void AssetPath::SetAsset(IAsset* asset)
{
    m_Asset.Reset(asset);
    if (asset != nullptr)
        asset->m_Path = this;
}

// From "#tiles" in "/data/house.sb#roof#tiles" the walk passes "#roof" and stops at "/house.sb". A
// path such as "#alone" has no file name, so the walk ends at the root, whose path is empty.
const AssetPath* AssetPath::GetVFSPath() const
{
    const AssetPath* node = this;
    while (node->m_Parent != nullptr && !IsFileName(node->m_Name))
        node = node->m_Parent;
    return node;
}

CString AssetPath::GetPath() const
{
    if (m_Parent == nullptr)
        return m_Name;
    CString path = m_Parent->GetPath();
    path.append(m_Name);
    return path;
}

// Ancestors add their parts first, so "/a#x#y" gives "#x#y"; names starting with "/" or "@" add
// nothing.
CString AssetPath::GetObjectPath() const
{
    CString path = m_Parent != nullptr ? m_Parent->GetObjectPath() : CString();
    if (!m_Name.empty() && m_Name[0] == '#')
        path.append(m_Name);
    return path;
}

// Searches the children in order and appends a new one at the end. Nodes are not removed while
// their parent lives, so equal paths keep yielding the same pointer. Asking for a path that names
// nothing still leaves a node behind.
AssetPath* AssetPath::GetChild(const char* name)
{
    const size_t length = std::strlen(name);
    for (AssetPath* child = m_FirstChild; child != nullptr; child = child->m_Next) {
        if (child->m_Name.size() == length && std::memcmp(child->m_Name.data(), name, length) == 0)
            return child;
    }
    auto* child = new AssetPath(this, name, length);
    // The new node must be linked to the old last child before m_LastChild moves on.
    child->m_Previous = m_LastChild;
    if (m_LastChild != nullptr)
        m_LastChild->m_Next = child;
    else
        m_FirstChild = child;
    m_LastChild = child;
    return child;
}

AssetPathTree::AssetPathTree() : AssetPath(nullptr, "", 0)
{
}

AssetPathTree::~AssetPathTree() = default;

// Walks down one component at a time, so "/a#x#y" visits "/a", "#x" and "#y". An empty text
// returns the root itself. Each component takes at least one character, so "//a" splits into "/"
// and "/a" and the loop still advances.
AssetPath* AssetPathTree::GetPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    AssetPath* node = this;
    const char* rest = path;
    while (*rest != '\0') {
        // A component runs up to the next "/" or "#" after its own first
        // character; "@" only marks a component as a file.
        const char* end = rest + 1;
        while (*end != '\0' && *end != '/' && *end != '#')
            ++end;
        const CString name(rest, size_t(end - rest));
        node = node->GetChild(name.c_str());
        rest = end;
    }
    return node;
}

// --- AssetServer ----------------------------------------------------------------

void AssetServer::Init()
{
    // Databases name the framework's types before anything else asks for them.
    InitPrismTypes();
    // A repeated Init keeps the present tree and with it the nodes already handed out.
    if (s_Tree == nullptr)
        s_Tree = new AssetPathTree;
}

void AssetServer::Shutdown()
{
    delete s_Tree;
    // Clearing the pointer makes GetPath answer null from here on and lets a later Init build a
    // new tree.
    s_Tree = nullptr;
}

bool AssetServer::IsInit()
{
    return s_Tree != nullptr;
}

AssetPath* AssetServer::GetPath(const char* path)
{
    return s_Tree != nullptr ? s_Tree->GetPath(path) : nullptr;
}

// The text goes to FindObject with its "#" signs, as in "#a#b" for "/assets/images.sb#a#b".
serialization::Object AssetServer::LoadObject(AssetPath& path, serialization::Database& database)
{
    CString objectPath = path.GetObjectPath();
    if (objectPath.empty())
        objectPath = "#default";
    serialization::Object found = database.GetRoot().FindObject(objectPath.c_str());
    return found.IsValid() ? found : serialization::Object();
}

// Failures are not remembered: the node keeps no asset, so the next call tries the file again. A
// missing database is logged, a missing object is not.
Ref<IAsset> AssetServer::Get(AssetPath& path)
{
    if (IAsset* loaded = path.GetAsset())
        return Ref<IAsset>(loaded);
    const CString file = path.GetVFSPath()->GetPath();
    auto database = std::make_shared<serialization::Database>(file);
    if (!database->IsValid()) {
        trace.GetStream() << "No asset database at " << file.c_str() << "\n";
        return nullptr;
    }
    const serialization::Object stored = LoadObject(path, *database);
    if (!stored.IsValid())
        return nullptr;
    const Ref<reflect::Object> object = reflect::Deserialize(database, stored);
    // An object of another class, or none, turns into a null asset here.
    Ref<IAsset> asset(dynamic_cast<IAsset*>(object.get()));
    // When the object was reached through an ExternalAsset, the target's node may hold the asset
    // already. This node then refers to it too, and the asset's own path becomes this one, being
    // set last.
    path.SetAsset(asset.get());
    return asset;
}

void SetExternalAssetLoader(ExternalAssetLoader loader)
{
    s_ExternalAssetLoader = loader;
}

ExternalAssetLoader GetExternalAssetLoader()
{
    return s_ExternalAssetLoader;
}

// --- ExternalAsset --------------------------------------------------------------

const reflect::Type* ExternalAsset::GetType() const
{
    return GetStaticType();
}

const reflect::Type* ExternalAsset::GetStaticType()
{
    return s_ExternalAssetType.Get();
}

Ref<reflect::Object> Constructor_ExternalAsset(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new ExternalAsset());
}

// Resolves the stored path in order of cost: an asset still alive, then the installed loader for a
// scene file, then another database load through AssetServer::Get.
Ref<reflect::Object> ExternalAssetDeserializer(reflect::DeserializationContext&, const serialization::Object& stored)
{
    const char* path = stored.Get("path", "");
    // An empty path must stop here, since GetPath would answer it with the root node.
    if (path == nullptr || *path == '\0')
        return nullptr;
    AssetPath* node = AssetServer::GetPath(path);
    if (node == nullptr)
        return nullptr;
    if (IAsset* loaded = node->GetAsset())
        return Ref<reflect::Object>(loaded);
    if (EndsWithSceneFileExtension(path)) {
        Ref<IAsset> image = s_ExternalAssetLoader != nullptr ? s_ExternalAssetLoader(path) : Ref<IAsset>();
        if (s_ExternalAssetLoader == nullptr)
            info.GetStream() << "No scene-file loader for the external asset " << path << "\n";
        node->SetAsset(image.get());
        return Ref<reflect::Object>(image.get());
    }
    // A file that names itself would be read again without end; the
    // server's single loading thread keeps the chain of open paths.
    static thread_local int s_Depth = 0;
    // Depths 0 to 15 may load and depth 16 is refused. For an object naming itself, the node has
    // no asset until Get finishes, so each Get reads the file again: 17 opens in all, after which
    // null passes back up through every level.
    if (s_Depth >= 16) {
        info.GetStream() << "External assets nest too deeply at " << path << "\n";
        return nullptr;
    }
    ++s_Depth;
    Ref<IAsset> asset = AssetServer::Get(*node);
    // Must pair with the increment; a return between the two would use up the limit for later
    // loads.
    --s_Depth;
    return Ref<reflect::Object>(asset.get());
}

void InitType_ExternalAsset()
{
    s_ExternalAssetType.Init();
}

void ShutdownType_ExternalAsset()
{
    s_ExternalAssetType.Shutdown();
}

} // namespace qf::prism
