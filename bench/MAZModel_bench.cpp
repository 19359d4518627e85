// Zeb model assembly over the adult female of the assembly's test support:
// CreateModel (a duplicate of the base model, dressed by the record) timed
// against duplicating the same file's node through the object cache alone,
// and ModifyModel for one torso colour change against setting that colour's
// texture on the same submeshes directly.
#include "world/model/MAZModelAssembly.h"
#include "world/model/MAZModelTestSupport.h"
#include "world/model/MeshUtil.h"
#include "world/model/ModelTestSupport.h"

#include "BenchSupport.h"

#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "symbols/ZebSymbol.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::MAZDescription;

// The file both the factory's model and the plain duplicate start from; the two textures are the
// torso colours that the direct loop alternates between.
const char* const kModelFile = "/published/models/adult_female.m3g";
const char* const kBlueTexture = "/published/textures_maz/tee_blue.png";
const char* const kWhiteTexture = "/published/textures_maz/tee_white.png";

// The databases and files, written once into the run's folder.
struct AssemblyBench {
    // The order matters: the folder has to exist before Mount points at it, the files have to be
    // shipped before ApplyDatabaseUpdate reads one of them by its "/published" path, and the
    // application gets its factory pointer before any model is asked for. A failure to ship does
    // not stop the set-up; it is kept in m_Ready, which BM_MAZCreateModel checks.
    AssemblyBench()
    {
        std::filesystem::create_directories(m_Root + "/data");
        Mount();
        m_Application.m_Factory = &m_Factory;
        qf::app::MAZModelAssembly::Install(m_Factory);
        m_Ready = m_Files.ShipAdultFemale();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }

    // The run's folder as "/published", alone: the program's other
    // benchmarks mount the published set there.
    void Mount() const
    {
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()), "/published");
    }

    // Declaration order is initialisation order here: m_Application and m_Files are given m_Cache,
    // and m_Files also m_Factory, so those come first. On destruction the order reverses and the
    // users go before what they refer to.
    std::string m_Root = zt::bench::MakeRunFolder() + "/published";
    qf::app::test::TreeCache m_Cache;
    qf::app::test::CacheApplication m_Application{&m_Cache};
    qf::app::MAZModelFactory m_Factory;
    qf::app::test::MAZModelFiles m_Files{m_Cache, m_Factory};
    bool m_Ready = false;
};

AssemblyBench& Bench()
{
    static AssemblyBench s_Bench;
    // The file system is shared by the whole process, so the mount is renewed on each call, not
    // just when the static is built. A benchmark that ran in between may have replaced
    // "/published".
    s_Bench.Mount();
    return s_Bench;
}

void BM_MAZCreateModel(benchmark::State& state)
{
    AssemblyBench& bench = Bench();
    const MAZDescription record = qf::app::test::MAZModelFiles::AdultFemale();
    // One model is built before the timing starts, which shows that the record assembles and keeps
    // the cost of a first build out of the loop.
    midp::ReferenceCountedPointer<m3g::Node> warm(bench.m_Factory.CreateModel(record, false));
    if (!bench.m_Ready || !warm) {
        state.SkipWithError("the adult female did not assemble");
        return;
    }
    for (auto _ : state) {
        // The pointer goes out of scope at the end of each pass, so releasing the node is timed
        // along with making it. The baseline below does the same.
        midp::ReferenceCountedPointer<m3g::Node> node(bench.m_Factory.CreateModel(record, false));
        benchmark::DoNotOptimize(node.get());
    }
}
BENCHMARK(BM_MAZCreateModel);

void BM_MAZDuplicateBaseNode(benchmark::State& state)
{
    AssemblyBench& bench = Bench();
    for (auto _ : state) {
        // The cache is asked again in each pass because the look-up is part of the cost being
        // compared. An empty answer gives a null node instead of a call to front() on an empty
        // vector.
        const qf::m3g::Object3DVector objects = bench.m_Cache.GetObjects(kModelFile);
        midp::ReferenceCountedPointer<m3g::Node> node(
            objects.empty() ? nullptr : m3g::m3g_cast<m3g::Node>(objects.front()->Duplicate()));
        benchmark::DoNotOptimize(node.get());
    }
}
BENCHMARK(BM_MAZDuplicateBaseNode);

void BM_MAZModifyModelOneColour(benchmark::State& state)
{
    AssemblyBench& bench = Bench();
    // Two records that differ in the torso colour alone, so switching between them asks for
    // exactly one change.
    MAZDescription records[2] = {qf::app::test::MAZModelFiles::AdultFemale(),
                                 qf::app::test::MAZModelFiles::AdultFemale()};
    records[1].m_TorsoColor = qf::app::Symbol("torso_white");
    midp::ReferenceCountedPointer<m3g::Node> node(bench.m_Factory.CreateModel(records[0], false));
    if (!node) {
        state.SkipWithError("the adult female did not assemble");
        return;
    }
    // Starts at 0 to match the model, which was built from records[0]. The first pass flips it to
    // 1, the next back to 0, so no pass asks for the colour already set.
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        bench.m_Factory.ModifyModel(node.get(), records[which], false);
    }
}
BENCHMARK(BM_MAZModifyModelOneColour);

// The torso submeshes of the model, found once; the colour's texture made
// from the cached image and set on unit 2 of each.
void BM_MAZSetTorsoTextureDirectly(benchmark::State& state)
{
    AssemblyBench& bench = Bench();
    midp::ReferenceCountedPointer<m3g::Node> node(
        bench.m_Factory.CreateModel(qf::app::test::MAZModelFiles::AdultFemale(), false));
    if (!node) {
        state.SkipWithError("the adult female did not assemble");
        return;
    }
    // Plain pointers into the tree that node holds; node has to outlive the loop that uses them.
    std::vector<m3g::Submesh*> torso;
    const int torsoID = int(qf::app::Symbol("USERID_SM_TORSO_TEE"));
    qf::app::MeshUtil::ForEachMesh(node.get(), [&](m3g::Mesh& mesh) {
        for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
            if (mesh.GetSubmesh(i) && mesh.GetSubmesh(i)->GetUserID() == torsoID)
                torso.push_back(mesh.GetSubmesh(i));
        }
    });
    const char* const paths[2] = {kBlueTexture, kWhiteTexture};
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        // Finding the image and making the texture stay inside the loop, as a colour change needs
        // both. Only the search for the submeshes is left out.
        const qf::m3g::Object3DVector objects = bench.m_Cache.GetObjects(paths[which]);
        auto* image = objects.empty() ? nullptr : m3g::m3g_cast<m3g::Image2D>(objects.front().get());
        midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image));
        for (m3g::Submesh* submesh : torso)
            m3g::m3g_cast<m3g::Appearance>(submesh->GetAppearance())->SetTexture(2, texture.get());
    }
}
BENCHMARK(BM_MAZSetTorsoTextureDirectly);

// The benchmarks are named by strings, which have to match the function names registered above.
// With a limit of 1.5, a duplicate of 20 microseconds allows CreateModel 30.
const zt::bench::RegisterRatio s_CreateRatio("CreateModel / duplicate with the object cache", "BM_MAZCreateModel",
                                             "BM_MAZDuplicateBaseNode", zt::bench::AtMost(1.5));
const zt::bench::RegisterRatio s_ModifyRatio("ModifyModel one colour / set the texture directly",
                                             "BM_MAZModifyModelOneColour", "BM_MAZSetTorsoTextureDirectly",
                                             zt::bench::AtMost(2.0));

} // namespace
