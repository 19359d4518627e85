// Builds native reflected objects from the stored objects of one database:
// one native object per stored object, plain fields copied through bound
// struct layouts and references followed through the object graph.
#pragma once

#include "qf/RefCounted.h"
#include "qf/reflect/Object.h"
#include "qf/serialization/Object.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace qf::serialization {
class BoundStructLayout;
class Database;
} // namespace qf::serialization

namespace qf::reflect {

class Type;
struct Value;

class DeserializationContext {
public:
    // Reference chains deeper than this make the deserialization fail
    // instead of exhausting the stack.
    static constexpr int kMaxDepth = 512;

    DeserializationContext(std::shared_ptr<serialization::Database> database, void* userData);
    ~DeserializationContext();
    DeserializationContext(const DeserializationContext&) = delete;
    DeserializationContext& operator=(const DeserializationContext&) = delete;

    // The native object of a stored object, built on the first request; null
    // for an invalid handle, a stored struct without registered type, or an
    // object that failed (which stays failed for every later request).
    Ref<Object> GetObject(const serialization::Object& stored);
    // The type's layout bound to the database's struct named by the type's
    // serialization name; null (nothing kept) when there is no such struct.
    serialization::BoundStructLayout* GetBoundStructLayout(const Type* type);
    // Fills the native data of `value` from the stored object; false when the
    // type has no binding or a field could not be filled.
    bool Deserialize(const Type* type, const serialization::Object& stored, Value* value);
    // Fills the members that the bound layout does not (references, lists of
    // references, narrow strings) of native data of `type`, its base types'
    // first; false when the handle is dead or a reference or list of
    // references is missing.
    bool DeserializeReferenceFields(const Type* type, const serialization::Object& stored, void* native);
    // OnDeserialized of every object built.
    void InvokeOnDeserialized();
    // For a result that is thrown away: drops the references among the
    // objects this context made (not those of deserializers), so that cycles
    // among them cannot keep them alive.
    void DiscardObjects();

    const std::shared_ptr<serialization::Database>& GetDatabase() const { return m_Database; }
    void* GetUserData() const { return m_UserData; }
    // A reference chain went deeper than kMaxDepth.
    bool IsDepthExceeded() const { return m_DepthExceeded; }

private:
    struct HandleHash {
        size_t operator()(const serialization::Object& handle) const;
    };

    // Releases the hold of a failed object on others and of others on it.
    void DiscardFailedObject(const Type* type, Object* failed);

    std::shared_ptr<serialization::Database> m_Database;
    std::unordered_map<const Type*, std::unique_ptr<serialization::BoundStructLayout>> m_Layouts;
    std::unordered_map<serialization::Object, Ref<Object>, HandleHash> m_Objects;
    // The objects of m_Objects that this context made and filled itself.
    std::unordered_set<const Object*> m_Made;
    void* m_UserData;
    int m_Depth;
    bool m_DepthExceeded;
};

// The native object of a stored object and of everything it references, with
// OnDeserialized called on each once all are built; null on failure.
Ref<Object> Deserialize(const std::shared_ptr<serialization::Database>& database,
                        const serialization::Object& stored, void* userData = nullptr);

} // namespace qf::reflect
