// Meshes: submesh management, the mesh colour, draw information, animation,
// references and duplication.
#include "microedition/m3g/Mesh.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Object3DFinder.h"

#include <algorithm>
#include <climits>
#include <new>

namespace m3g {

namespace {

// Scales a 0-to-1 channel to a byte, truncates it and moves it to its place in the packed colour.
// For example 0.5 gives 127.5, then 127, and with a shift of 16 it becomes 0x7F0000. The mask
// confines the result to its own eight bits, so that no channel spills into its neighbour when
// GetColor joins them.
uint32_t ToChannel(float value, int shift)
{
    return (static_cast<uint32_t>(static_cast<int>(value * 255.0f)) & 0xFFu) << shift;
}

} // namespace

Mesh::Mesh() : m_UseWorldSpaceTransform(false)
{
}

// Delegating to the default constructor first gives SetSubmeshCount an empty list to grow from.
Mesh::Mesh(int submeshCount, int) : Mesh()
{
    SetSubmeshCount(submeshCount);
}

Mesh::Mesh(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance) : Mesh()
{
    m_VertexBuffer = vertexBuffer;
    // If the allocation fails, the counted pointer is null and AddSubmesh stores an empty entry,
    // so the mesh still has an index 0 but draws nothing for it.
    AddSubmesh(midp::ReferenceCountedPointer<Submesh>(new (std::nothrow) Submesh(indexBuffer, appearance)));
}

Mesh::Mesh(VertexBuffer* vertexBuffer, midp::array<Submesh*>& submeshes) : Mesh()
{
    m_VertexBuffer = vertexBuffer;
    // Null elements are added as well, so each submesh keeps the index it has in the array.
    for (int i = 0; i < submeshes.Length(); ++i)
        AddSubmesh(submeshes[i]);
}

Mesh::~Mesh()
{
    // This must run while the list still holds its references. Submeshes that others keep alive
    // outlast the mesh and would otherwise point at freed memory.
    for (const midp::ReferenceCountedPointer<Submesh>& submesh : m_Submeshes)
        Release(submesh);
}

Object3D* Mesh::NewInstance() const
{
    return new (std::nothrow) Mesh();
}

int Mesh::GetM3GUniqueClassID() const
{
    return 14;
}

int Mesh::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Mesh::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

Group* Mesh::AsGroup()
{
    return nullptr;
}

Mesh* Mesh::AsMesh()
{
    return this;
}

SkinnedMesh* Mesh::AsSkinnedMesh()
{
    return nullptr;
}

const Group* Mesh::AsGroup() const
{
    return nullptr;
}

const Mesh* Mesh::AsMesh() const
{
    return this;
}

const SkinnedMesh* Mesh::AsSkinnedMesh() const
{
    return nullptr;
}

bool Mesh::GetUseWorldSpaceTransform() const
{
    return m_UseWorldSpaceTransform;
}

void Mesh::SetUseWorldSpaceTransform(bool use)
{
    m_UseWorldSpaceTransform = use;
}

// A submesh has a single parent link, and this overwrites it without telling the previous parent.
// One that sits in two meshes therefore names whichever adopted it last.
void Mesh::Adopt(Submesh* submesh)
{
    if (submesh)
        submesh->SetParentMesh(this);
}

// The link is cleared only when it names this mesh. A submesh that another mesh has since adopted
// keeps its newer parent.
void Mesh::Release(Submesh* submesh)
{
    if (submesh && submesh->GetParentMesh() == this)
        submesh->SetParentMesh(nullptr);
}

Submesh* Mesh::GetSubmesh(int index) const
{
    if (index < 0 || index >= GetSubmeshCount())
        return nullptr;
    return m_Submeshes[static_cast<size_t>(index)];
}

void Mesh::SetSubmeshCount(int count)
{
    // Negative counts become 0 before the conversion to unsigned; a -1 converted directly would be
    // an enormous size and the growing loop would run until memory gave out.
    const size_t size = static_cast<size_t>(std::max(0, count));
    while (m_Submeshes.size() > size) {
        NoteBindingEdit();
        // Unlinking comes before the pop, because the pop may drop the last reference and destroy
        // the submesh.
        Release(m_Submeshes.back());
        m_Submeshes.pop_back();
    }
    while (m_Submeshes.size() < size) {
        // When memory runs out the growth stops early and nothing is reported. The list is then
        // shorter than requested, so a caller that depends on the size has to read
        // GetSubmeshCount.
        Submesh* submesh = new (std::nothrow) Submesh();
        if (!submesh)
            return;
        AddSubmesh(submesh);
    }
}

void Mesh::SetSubmesh(int index, const midp::ReferenceCountedPointer<Submesh>& submesh)
{
    if (index < 0 || index >= GetSubmeshCount())
        return;
    midp::ReferenceCountedPointer<Submesh>& entry = m_Submeshes[static_cast<size_t>(index)];
    // Storing the submesh that is already there is not an edit: nothing is noted and its parent
    // link stays as it is.
    if (entry == submesh.get())
        return;
    NoteBindingEdit();
    // The old submesh is unlinked while the entry still holds it, since the assignment below may
    // destroy it.
    Release(entry);
    entry = submesh;
    Adopt(submesh);
}

void Mesh::AddSubmesh(const midp::ReferenceCountedPointer<Submesh>& submesh)
{
    NoteBindingEdit();
    m_Submeshes.push_back(submesh);
    Adopt(submesh);
}

void Mesh::RemoveSubmesh(const midp::ReferenceCountedPointer<Submesh>& submesh)
{
    // Held here while the entries go, so the parent link is cleared on a live object.
    midp::ReferenceCountedPointer<Submesh> hold = submesh;
    // The remaining entries move forward in order, so submeshes behind a removed one get lower
    // indices. If nothing matched, the result equals end() and no edit is noted. A null argument
    // matches the empty entries and removes those.
    const auto removed = std::remove(m_Submeshes.begin(), m_Submeshes.end(), submesh);
    if (removed == m_Submeshes.end())
        return;
    NoteBindingEdit();
    m_Submeshes.erase(removed, m_Submeshes.end());
    if (hold)
        hold->SetParentMesh(nullptr);
}

void Mesh::SetIndexBuffer(int index, IndexBuffer* indexBuffer)
{
    if (Submesh* submesh = GetSubmesh(index))
        submesh->SetIndexBuffer(indexBuffer);
}

void Mesh::SetAppearanceBase(int index, AppearanceBase* appearance)
{
    if (Submesh* submesh = GetSubmesh(index))
        submesh->SetAppearance(appearance);
}

void Mesh::SetAppearance(int index, Appearance* appearance)
{
    SetAppearanceBase(index, appearance);
}

IndexBuffer* Mesh::GetIndexBuffer(int index) const
{
    const Submesh* submesh = GetSubmesh(index);
    return submesh ? submesh->GetIndexBuffer(0) : nullptr;
}

AppearanceBase* Mesh::GetAppearance(int index) const
{
    const Submesh* submesh = GetSubmesh(index);
    return submesh ? submesh->GetAppearance() : nullptr;
}

void Mesh::SetColor(uint32_t argb)
{
    m_Extensions.m_Red = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    m_Extensions.m_Green = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    m_Extensions.m_Blue = static_cast<float>(argb & 0xFF) / 255.0f;
    m_Extensions.m_Alpha = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

uint32_t Mesh::GetColor() const
{
    return ToChannel(m_Extensions.m_Alpha, 24) | ToChannel(m_Extensions.m_Red, 16) |
           ToChannel(m_Extensions.m_Green, 8) | ToChannel(m_Extensions.m_Blue, 0);
}

int Mesh::GetDrawCount(int) const
{
    // Hidden and empty entries are counted too. A caller loops over this many indices and lets
    // GetDrawInformation reject those with nothing to draw.
    return GetSubmeshCount();
}

bool Mesh::GetDrawInformation(int index, IndexBuffer*& indexBuffer, AppearanceBase*& appearance, Submesh*& submesh,
                              int level) const
{
    Submesh* entry = GetSubmesh(index);
    if (!entry || !entry->IsVisible())
        return false;
    // These two outputs are written before the completeness test, while the submesh is written
    // only on success. After a false result the caller must not rely on any of the three.
    appearance = entry->GetAppearance();
    indexBuffer = entry->GetIndexBuffer(level);
    if (!appearance || !indexBuffer)
        return false;
    submesh = entry;
    return true;
}

void Mesh::UpdateAnimationProperty(int property, const float* values, int count)
{
    Node::UpdateAnimationProperty(property, values, count);
    // The colour is overwritten at once, unlike Node's alpha, which is summed and applied in
    // PostAnimate. With several colour samples in one frame, the last one wins for the channels it
    // carries.
    if (property != COLOR || !values)
        return;
    // Channels the sample lacks keep their values.
    float* const channels[] = {&m_Extensions.m_Red, &m_Extensions.m_Green, &m_Extensions.m_Blue,
                               &m_Extensions.m_Alpha};
    for (int i = 0; i < count && i < 4; ++i)
        *channels[i] = values[i];
}

int Mesh::GetAnimationPropertyComponentCount(int property) const
{
    if (property == COLOR)
        return 4;
    return Node::GetAnimationPropertyComponentCount(property);
}

void Mesh::PostAnimate(int time)
{
    Node::PostAnimate(time);
    // The submeshes are committed even when the node is hidden; hiding makes Node drop only its
    // own pending movement.
    for (const midp::ReferenceCountedPointer<Submesh>& submesh : m_Submeshes) {
        if (submesh)
            submesh->PostAnimate(time);
    }
}

int Mesh::AnimateReferences(int time) const
{
    if (!IsAnimationEnabled())
        return 0;
    // The result is the smallest value returned by any track or submesh, for example 25 from 40
    // and 25. INT_MAX is the neutral start and comes back unchanged when there is nothing to
    // animate.
    int smallest = INT_MAX;
    for (int i = GetAnimationTrackCount() - 1; i >= 0; --i) {
        if (Object3D* track = GetAnimationTrack(i))
            smallest = std::min(smallest, track->Animate(time));
    }
    for (const midp::ReferenceCountedPointer<Submesh>& submesh : m_Submeshes) {
        if (submesh)
            smallest = std::min(smallest, submesh->Animate(time));
    }
    return smallest;
}

void Mesh::FindReferences(Object3DFinder& finder) const
{
    Node::FindReferences(finder);
    // The vertex buffer is searched before the submeshes, the reverse of the order in
    // GetReferences. With equal user IDs this decides which object is found.
    finder.Search(m_VertexBuffer);
    for (const midp::ReferenceCountedPointer<Submesh>& submesh : m_Submeshes)
        finder.Search(submesh);
}

int Mesh::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Node::GetReferences(references);
    // Counting continues past the end of the array, so a caller can pass an empty one to learn the
    // size and then call again with enough room.
    auto add = [&references, &count](Object3D* object) {
        if (count < references.Length())
            references[count] = object;
        ++count;
    };
    for (const midp::ReferenceCountedPointer<Submesh>& submesh : m_Submeshes) {
        if (submesh)
            add(submesh);
    }
    add(m_VertexBuffer);
    return count;
}

void Mesh::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Node::DuplicateTo(copy, context);
    // The cast is unchecked: the copy must be a Mesh or a class derived from it.
    Mesh* target = static_cast<Mesh*>(copy);
    // The list has to reach its full size first, because SetSubmesh ignores indices outside it.
    // The default submeshes made here are placeholders that the loop replaces with duplicates.
    target->SetSubmeshCount(GetSubmeshCount());
    target->m_UseWorldSpaceTransform = m_UseWorldSpaceTransform;
    target->m_VertexBuffer = m_VertexBuffer;
    for (int i = 0; i < GetSubmeshCount(); ++i) {
        Submesh* source = m_Submeshes[static_cast<size_t>(i)];
        if (!source)
            continue;
        // A submesh reached twice in one context is copied once; the last
        // mesh to take it becomes its parent.
        if (Object3D* duplicate = source->Duplicate(&context))
            target->SetSubmesh(i, static_cast<Submesh*>(duplicate));
    }
}

} // namespace m3g
