// The base of the render framework's loadable assets and the tree of asset
// paths ("/dir/file.sb#object#sub") that names each asset by file and object,
// with the server that loads an asset by path from an object database.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/reflect/Object.h"

namespace qf::serialization {
class Database;
class Object;
} // namespace qf::serialization

namespace qf::prism {

class AssetPath;

class IAsset : public reflect::Object {
public:
    IAsset() = default;
    ~IAsset() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    // The node naming the asset; null when it was not loaded by path.
    AssetPath* GetPath() const { return m_Path; }

private:
    friend class AssetPath;
    AssetPath* m_Path = nullptr;
};

Ref<reflect::Object> Constructor_IAsset(reflect::DeserializationContext* context);
void InitType_IAsset();
void ShutdownType_IAsset();

// One component of an asset path, with its leading separator ("/dir",
// "#object"; "@name" marks a component that names a file too).
class AssetPath {
public:
    AssetPath(const AssetPath&) = delete;
    AssetPath& operator=(const AssetPath&) = delete;

    // Points the node at `asset` (or at nothing) without keeping it alive;
    // the asset learns its path.
    void SetAsset(IAsset* asset);
    IAsset* GetAsset() const { return m_Asset.Get(); }

    // The node that names the file: this one or the nearest ancestor whose
    // name begins with "/" or "@"; the root when there is none.
    const AssetPath* GetVFSPath() const;
    // Every name from the root down to this node.
    CString GetPath() const;
    // Only the "#" names from the root down.
    CString GetObjectPath() const;
    // The child of exactly that name, made when missing.
    AssetPath* GetChild(const char* name);

    const CString& GetName() const { return m_Name; }
    AssetPath* GetParent() const { return m_Parent; }

protected:
    AssetPath(AssetPath* parent, const char* name, size_t length);
    ~AssetPath();

private:
    AssetPath* m_Next = nullptr;
    AssetPath* m_Previous = nullptr;
    AssetPath* m_Parent;
    CString m_Name;
    WeakRef<IAsset> m_Asset;
    AssetPath* m_FirstChild = nullptr;
    AssetPath* m_LastChild = nullptr;
};

// The root of a tree of asset paths; owns every node below it. Its own name
// is empty, so paths read back as they were given.
class AssetPathTree : public AssetPath {
public:
    AssetPathTree();
    ~AssetPathTree();

    // The node of a whole path text, made with its missing ancestors.
    AssetPath* GetPath(const char* path);
    using AssetPath::GetPath;
};

// Loads assets by path from object databases, sharing each loaded asset
// while anything holds it. One thread loads assets.
class AssetServer {
public:
    // Makes the framework's types and the path tree; Shutdown drops the
    // tree. Resolving paths needs it.
    static void Init();
    static void Shutdown();
    static bool IsInit();

    // The tree's node for a path text; null before Init or for a null text.
    static AssetPath* GetPath(const char* path);
    // The asset the path names: the one loaded already while it lives, else
    // read from the path's file; null when the file, the object or an asset
    // of it is missing.
    static Ref<IAsset> Get(AssetPath& path);
    // The object the path names in `database` ("#default" for a path without
    // a "#" component); an empty handle when it is missing or dead.
    static serialization::Object LoadObject(AssetPath& path, serialization::Database& database);
};

// Loads the framework image of a scene-graph file's first object; installed
// by whoever can read scene files (the game application, or a test).
using ExternalAssetLoader = Ref<IAsset> (*)(const char* path);
void SetExternalAssetLoader(ExternalAssetLoader loader);
ExternalAssetLoader GetExternalAssetLoader();

// A database object that stands for an asset kept elsewhere: reading it
// yields the asset its "path" names, never an ExternalAsset.
class ExternalAsset : public reflect::Object {
public:
    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
};

Ref<reflect::Object> Constructor_ExternalAsset(reflect::DeserializationContext* context);
Ref<reflect::Object> ExternalAssetDeserializer(reflect::DeserializationContext& context,
                                               const serialization::Object& stored);
void InitType_ExternalAsset();
void ShutdownType_ExternalAsset();

} // namespace qf::prism
