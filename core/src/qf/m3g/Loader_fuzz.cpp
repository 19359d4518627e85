// Feeds arbitrary bytes to the scene file loader, then exercises what it
// returns: every clip of every node is applied and committed, the tracks are
// animated, and each root is duplicated and released again.
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Object3D.h"
#include "qf/MemoryInputStream.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Every object the roots hold, each once, up to a bound.
std::vector<m3g::Object3D*> Collect(const qf::m3g::Object3DVector& roots)
{
    // A worklist: `found` grows while it is walked, hence the index instead of iterators. `seen`
    // keeps shared objects and cycles from being queued twice.
    std::vector<m3g::Object3D*> found;
    std::unordered_set<m3g::Object3D*> seen;
    for (const auto& root : roots) {
        if (root && seen.insert(root.get()).second)
            found.push_back(root.get());
    }
    midp::array<m3g::Object3D*> references;
    // The bound is tested before each object, so the last one expanded may take the list past
    // 20000.
    for (size_t i = 0; i < found.size() && found.size() < 20000; ++i) {
        midp::array<m3g::Object3D*> none;
        // The first call, with an empty array, only gives the count; the second fills an array of
        // that size.
        const int count = found[i]->GetReferences(none);
        if (count <= 0)
            continue;
        references = midp::array<m3g::Object3D*>(count);
        found[i]->GetReferences(references);
        for (int k = 0; k < count; ++k) {
            if (references[k] && seen.insert(references[k]).second)
                found.push_back(references[k]);
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs above 1048576 bytes are ignored, which also keeps the cast to 32 bits below exact.
    if (size > (1u << 20))
        return 0;
    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots;
    {
        // The loader is gone before its objects are used, while the cache outlives them.
        qf::m3g::Loader loader(cache);
        roots = loader.Load(std::make_unique<qf::MemoryInputStream>(data, static_cast<uint32_t>(size)), "", true);
    }
    for (m3g::Object3D* object : Collect(roots)) {
        m3g::Node* node = m3g::m3g_cast<m3g::Node>(object);
        if (!node || !node->GetAnimationGroup() || !node->GetAnimationGroup()->GetAnimationMap())
            continue;
        // The names are copied first, so the map is not being iterated while clips are applied.
        std::vector<qf::Symbol> clips;
        for (const auto& entry : *node->GetAnimationGroup()->GetAnimationMap())
            clips.push_back(entry.first);
        vnstl::vector<int> hints;
        for (const qf::Symbol& clip : clips) {
            for (float time : {0.0f, 7.5f, 1000.0f}) {
                // Three times, each with and without the hints, whose contents carry over from
                // clip to clip; one commit then follows the six calls.
                node->ApplyAnimation(clip, time, 0.5f, &hints);
                node->ApplyAnimation(clip, time, 0.5f);
            }
            node->CommitAnimation();
        }
    }
    for (const auto& root : roots) {
        root->Animate(0);
        root->Animate(250);
        // The pointer holds the duplicate, which is released at the end of each pass while the
        // original root lives on.
        midp::ReferenceCountedPointer<m3g::Object3D> copy(root->Duplicate());
        if (copy)
            copy->Animate(10);
    }
    return 0;
}
