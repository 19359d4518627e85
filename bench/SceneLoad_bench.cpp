// How long a gzip-wrapped scene file of a few megabytes takes to load through
// the scene loader's file entry, against the least work such a load must do:
// reading the same file, inflating it into memory and copying the inflated
// bytes once (as the loader copies them into its objects). Prints the ratio
// load time / gunzip-and-copy time at the end. The same scene with its
// meshes stored as triangle strips, which the loader turns into triangle
// lists, is timed and compared the same way.
#include "SceneGraphWriter.h"

#include "microedition/m3g/Animation.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/Symbol.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using midp::ReferenceCountedPointer;
using Bytes = std::vector<uint8_t>;

// Six meshes on a 200 x 200 vertex grid (float positions, byte normals,
// 16-bit texture coordinates, 16-bit triangle indices), 48 bones animated
// by bulk keyframe sequences of 1,000 keyframes (float quaternions and
// 16-bit translations), and one 256 x 256 RGBA texture image.
constexpr int kMeshCount = 6;
// The grid size is bounded by the 16-bit values made from it. Vertex indices fit up to 256 x 256,
// but texture coordinates step by 163 and must stay within 32767, so 202 is the largest size that
// works: 201 * 163 = 32763.
constexpr int kGridSize = 200;
constexpr int kBoneCount = 48;
constexpr int kKeyframeCount = 1000;
// In the sequences' time units; 1,000 keyframes at this spacing make a loop of 33,000.
constexpr int kKeyframeSpacing = 33;
constexpr int kImageSize = 256;

// WriteSceneFile fills this in. The baseline sizes its read buffer from the file size and its
// output buffer from the content size, so both must describe the file at the path.
struct SceneFile {
    std::string m_Path;
    size_t m_FileSize = 0;
    // The inflated content's size, from the file's size prefix.
    uint32_t m_ContentSize = 0;
};

// Both scenes are written by main before any benchmark runs and are only read after that.
SceneFile g_Scene;
// The same scene with every mesh stored as strips, one per grid row.
SceneFile g_StripScene;

// Chooses the index buffer alone; vertices, texture and animation are the same for both.
enum class Primitives { kTriangleList, kStrips };

// A repeatable hash of a few integers, for noise that compresses no better
// than real content does.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c)
{
    // Unsigned arithmetic wraps, so the result is the same on every run. The constants added to b
    // and c keep small values such as 0 from cancelling their terms. The shifts below fold high
    // bits into the low ones, which are the bits that Noise and the texture's grain use.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

float Noise(uint32_t a, uint32_t b, uint32_t c)
{
    // Maps the low 16 bits to -0.5 for 0 up to 0.5 for 65535.
    return static_cast<float>(Hash(a, b, c) & 0xFFFF) / 65535.0f - 0.5f;
}

float Height(int mesh, float x, float z)
{
    // A smooth surface within 1.1 of zero (0.8 + 0.3). The mesh number shifts the first wave's
    // phase, so the meshes differ in shape.
    return std::sin(x * 1.7f + static_cast<float>(mesh)) * std::cos(z * 1.3f) * 0.8f + std::sin(x * z * 0.21f) * 0.3f;
}

// Row j of the grid as one strip: j*n, (j+1)*n, j*n+1, (j+1)*n+1, ..., which
// makes the same triangles, wound the same way, as the list below.
m3g::IndexBuffer* NewGridStrips()
{
    constexpr int n = kGridSize;
    // For n = 200 this is 199 strips of 400 indices, 79,600 in all, where the list form needs
    // 237,606 for the same 79,202 triangles.
    midp::array<unsigned short> indices((n - 1) * n * 2);
    midp::array<int> lengths(n - 1);
    int k = 0;
    for (int j = 0; j + 1 < n; ++j) {
        // Runs over all n columns, one more than the list's loop over quads, because each column
        // adds a pair of indices and a quad needs two pairs. 400 indices give 398 triangles, or
        // 199 quads.
        for (int i = 0; i < n; ++i) {
            indices[k++] = static_cast<unsigned short>(j * n + i);
            indices[k++] = static_cast<unsigned short>((j + 1) * n + i);
        }
        lengths[j] = n * 2;
    }
    auto* strips = new m3g::TriangleStripArray();
    strips->SetIndices(indices, false);
    strips->SetStripLengths(lengths);
    return strips;
}

m3g::Mesh* NewGridMesh(int mesh, m3g::Appearance* appearance, Primitives primitives)
{
    constexpr int n = kGridSize;
    constexpr int vertices = n * n;
    std::vector<float> positions(vertices * 3);
    std::vector<signed char> normals(vertices * 3);
    midp::array<short> texCoords(vertices * 2);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Vertices lie row by row. Both index builders use this same j * n + i numbering, so a
            // change here must be made there too.
            const int v = j * n + i;
            // Centres the grid on the origin: columns 0 to 199 run from -5.0 to 4.95 in steps of
            // 0.05.
            const float x = static_cast<float>(i - n / 2) * 0.05f;
            const float z = static_cast<float>(j - n / 2) * 0.05f;
            const float y = Height(mesh, x, z) + Noise(mesh, i, j) * 0.01f;
            // Adding n to one argument gives x and z noise of their own, apart from the height's.
            // The shift is at most 0.001, far below the 0.05 spacing, so neighbouring vertices
            // cannot change places.
            positions[v * 3 + 0] = x + Noise(mesh, i, j + n) * 0.002f;
            positions[v * 3 + 1] = y;
            positions[v * 3 + 2] = z + Noise(mesh, i + n, j) * 0.002f;
            // The slope is a central difference of the smooth height over 0.1, with the noise left
            // out.
            const float dx = (Height(mesh, x + 0.05f, z) - Height(mesh, x - 0.05f, z)) / 0.1f;
            const float dz = (Height(mesh, x, z + 0.05f) - Height(mesh, x, z - 0.05f)) / 0.1f;
            // The normal is (-dx, 1, -dz) scaled to unit length. The 1 keeps the length from being
            // zero, and the factor 127 keeps each component within a signed byte; flat ground
            // gives (0, 127, 0).
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            normals[v * 3 + 0] = static_cast<signed char>(std::lround(-dx / length * 127.0f));
            normals[v * 3 + 1] = static_cast<signed char>(std::lround(1.0f / length * 127.0f));
            normals[v * 3 + 2] = static_cast<signed char>(std::lround(-dz / length * 127.0f));
            // With the scale of 1/32768 given to SetTexCoords, the last column's 199 * 163 = 32437
            // becomes about 0.99, so the texture spans the grid once.
            texCoords[v * 2 + 0] = static_cast<short>(i * 163);
            texCoords[v * 2 + 1] = static_cast<short>(j * 163);
        }
    }
    auto* buffer = new m3g::VertexBuffer();
    const float bias[3] = {0.0f, 0.0f, 0.0f};
    auto* positionArray = new m3g::VertexArray(vertices, 3, m3g::VertexArray::FLOAT);
    positionArray->Set(0, vertices, positions.data());
    buffer->SetPositions(positionArray, 1.0f, bias);
    auto* normalArray = new m3g::VertexArray(vertices, 3, m3g::VertexArray::BYTE);
    normalArray->Set(0, vertices, normals.data());
    buffer->SetNormals(normalArray);
    auto* texCoordArray = new m3g::VertexArray(vertices, 2, m3g::VertexArray::SHORT);
    texCoordArray->Set(0, vertices, texCoords);
    buffer->SetTexCoords(0, texCoordArray, 1.0f / 32768.0f, bias);

    constexpr int triangles = (n - 1) * (n - 1) * 2;
    midp::array<unsigned short> indices(triangles * 3);
    int k = 0;
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const auto corner = static_cast<unsigned short>(j * n + i);
            // Two triangles share the diagonal from corner + 1 to corner + n. For corner 0 and n =
            // 200 they are (0, 200, 1) and (1, 200, 201), the same two that a strip starting 0,
            // 200, 1, 201 gives once its second triangle is turned round.
            const unsigned short quad[6] = {corner, static_cast<unsigned short>(corner + n),
                                            static_cast<unsigned short>(corner + 1), static_cast<unsigned short>(corner + 1),
                                            static_cast<unsigned short>(corner + n),
                                            static_cast<unsigned short>(corner + n + 1)};
            for (unsigned short index : quad)
                indices[k++] = index;
        }
    }
    auto* mesh3d = new m3g::Mesh();
    mesh3d->SetName(("terrain-" + std::to_string(mesh)).c_str());
    mesh3d->SetVertexBuffer(buffer);
    m3g::IndexBuffer* buffer3d = primitives == Primitives::kStrips
                                     ? NewGridStrips()
                                     : new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, triangles, indices, true);
    mesh3d->AddSubmesh(new m3g::Submesh(buffer3d, appearance));
    // A mesh is about 10 units wide, so a step of 12 keeps neighbours apart.
    mesh3d->SetTranslation(static_cast<float>(mesh) * 12.0f, 0.0f, 0.0f);
    return mesh3d;
}

m3g::Appearance* NewTexturedAppearance()
{
    std::vector<unsigned char> pixels(kImageSize * kImageSize * 4);
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            unsigned char* pixel = &pixels[(y * kImageSize + x) * 4];
            // Grain of 0 to 31, the same for the three colours of a pixel. The sums wrap at 256
            // when cast to a byte: x = 250 with grain 10 stores 4.
            const uint32_t grain = Hash(x, y, 7) & 0x1F;
            pixel[0] = static_cast<unsigned char>(x + grain);
            pixel[1] = static_cast<unsigned char>(y + grain);
            pixel[2] = static_cast<unsigned char>((x ^ y) + grain);
            pixel[3] = 255;
        }
    }
    auto* image = new m3g::Image2D();
    image->SetName("ground");
    image->Set(m3g::Image2D::RGBA, kImageSize, kImageSize);
    image->Commit(pixels.data(), false);
    auto* appearance = new m3g::Appearance();
    appearance->SetName("ground-look");
    appearance->SetTexture(0, new m3g::Texture2D(image));
    return appearance;
}

// A looping sequence of bulk keyframes: even bones turn (float unit
// quaternions), odd bones move (16-bit values).
m3g::KeyframeSequence* NewBoneSequence(int bone, zm3g::KeyframeData& data)
{
    // The component count, encoding, interpolation and the property animated in MakeSceneFile all
    // follow from whether the bone number is even, so they must be changed together.
    const bool turns = bone % 2 == 0;
    const int components = turns ? 4 : 3;
    // The same keyframes go into both the sequence and `data`, which the writer is given later.
    // `data` must come in empty, because times and values are appended to it.
    data.m_Bulk = true;
    data.m_Encoding = turns ? 0 : 2;
    auto* sequence = new m3g::KeyframeSequence(
        kKeyframeCount, components, turns ? m3g::KeyframeSequence::SLERP : m3g::KeyframeSequence::LINEAR);
    for (int k = 0; k < kKeyframeCount; ++k) {
        const float phase = static_cast<float>(k) * 0.05f + static_cast<float>(bone);
        float value[4];
        if (turns) {
            // A turn by twice `half` about the fixed axis (0.6, 0.8, 0). As 0.36 + 0.64 = 1, the
            // squares of the four values sum to 1 and the quaternion keeps unit length without
            // being normalised.
            const float half = 0.5f * (std::sin(phase) + Noise(bone, k, 1) * 0.05f);
            value[0] = std::sin(half) * 0.6f;
            value[1] = std::sin(half) * 0.8f;
            value[2] = 0.0f;
            value[3] = std::cos(half);
        } else {
            // A moving bone leaves value[3] unset; the insert below copies just `components`
            // floats, so it never reaches `data`.
            value[0] = std::sin(phase) * 0.25f + Noise(bone, k, 2) * 0.01f;
            value[1] = std::cos(phase * 0.5f) * 0.5f;
            value[2] = Noise(bone, k, 3) * 0.02f;
        }
        const int time = k * kKeyframeSpacing;
        sequence->SetKeyframe(k, time, value);
        data.m_Times.push_back(time);
        data.m_Values.insert(data.m_Values.end(), value, value + components);
    }
    sequence->SetRepeatMode(m3g::KeyframeSequence::LOOP);
    // The last keyframe is at 999 * 33 = 32,967, so the duration of 33,000 leaves one more spacing
    // in which the loop goes back to the first.
    sequence->SetDuration(kKeyframeCount * kKeyframeSpacing);
    // The range includes both ends, hence the last index and not the count.
    sequence->SetValidRange(0, kKeyframeCount - 1);
    return sequence;
}

Bytes MakeSceneFile(Primitives primitives)
{
    ReferenceCountedPointer<m3g::Group> root = new m3g::Group();
    root->SetName("landscape");
    // One appearance is shared by every mesh, so the scene holds a single texture image.
    m3g::Appearance* appearance = NewTexturedAppearance();
    for (int mesh = 0; mesh < kMeshCount; ++mesh)
        root->AddChild(NewGridMesh(mesh, appearance, primitives));

    zm3g::GraphOptions options;
    // Both options are needed: WriteSceneFile stops without the size prefix, and GunzipAndCopy
    // skips that prefix and expects a gzip stream after it.
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;
    zm3g::SceneGraphWriter writer(options);
    root->ReserveAnimationTargets(kBoneCount);
    for (int bone = 0; bone < kBoneCount; ++bone) {
        // Bones hang directly under the root beside the meshes, so the root has 6 + 48 = 54
        // children, the count that LoadOnce is checked against.
        auto* node = new m3g::Group();
        node->SetName(("J_" + std::to_string(bone)).c_str());
        root->AddChild(node);
        zm3g::KeyframeData data;
        m3g::KeyframeSequence* sequence = NewBoneSequence(bone, data);
        writer.SetKeyframes(sequence, data);
        // The property must suit the sequence NewBoneSequence made: orientation takes its four
        // components, translation its three.
        root->AddAnimationTarget(node, bone % 2 == 0 ? m3g::ORIENTATION : m3g::TRANSLATION, sequence, 0);
    }
    auto clips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    m3g::Animation walk;
    walk.m_Flags = 1;
    walk.m_Start = 0;
    // The two clips split the timeline in half: walk covers 0 to 16,500 and run starts at 16,500
    // with the same length. Run is a copy, so it keeps walk's flags too.
    walk.m_Duration = kKeyframeCount * kKeyframeSpacing / 2;
    m3g::Animation run = walk;
    run.m_Start = walk.m_Duration;
    (*clips)[qf::Symbol("walk")] = walk;
    (*clips)[qf::Symbol("run")] = run;
    root->SetAnimationMap(clips);

    if (!writer.AddRoot(root.get())) {
        std::fprintf(stderr, "the benchmark's scene cannot be written: %s\n", writer.GetError().c_str());
        std::exit(1);
    }
    return writer.Write();
}

void WriteSceneFile(const std::string& path, Primitives primitives, SceneFile& scene)
{
    const Bytes bytes = MakeSceneFile(primitives);
    // The size prefix: 0x1F 0x8C, then the inflated size (little-endian).
    if (bytes.size() < 8 || bytes[0] != 0x1F || bytes[1] != 0x8C) {
        std::fprintf(stderr, "the benchmark's scene file has no size prefix\n");
        std::exit(1);
    }
    // Copied with memcpy because offset 2 is not aligned for a 32-bit read. The bytes are taken in
    // the host's order, so the host must be little-endian like the file.
    std::memcpy(&scene.m_ContentSize, bytes.data() + 2, 4);
    scene.m_FileSize = bytes.size();
    scene.m_Path = path;
    std::FILE* file = std::fopen(scene.m_Path.c_str(), "wb");
    // Closing counts as part of the write, since buffered bytes may reach the file only then.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", scene.m_Path.c_str());
        std::exit(1);
    }
}

// The loader's own check that the file holds what was written: one root
// with every mesh and bone under it.
size_t LoadOnce(qf::m3g::ObjectCache& cache, const SceneFile& scene)
{
    // The loader is made anew for each load, while the cache belongs to the caller. The roots are
    // let go on return, so releasing them is part of the time measured.
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load(qf::CString("@") + scene.m_Path.c_str(), false);
    // Anything but a single root, or a root that is not a group, is reported as 0 children, which
    // can never equal the expected count.
    if (roots.size() != 1)
        return 0;
    auto* group = m3g::m3g_cast<m3g::Group>(roots[0].get());
    return group ? static_cast<size_t>(group->GetChildCount()) : 0;
}

void SetFigures(benchmark::State& state, const SceneFile& scene)
{
    // Both sides count inflated bytes, not the file's, so their throughputs can be compared
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.m_ContentSize));
    // Time per megabyte of inflated content.
    state.counters["per_MB"] =
        benchmark::Counter(static_cast<double>(scene.m_ContentSize) / (1 << 20),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void LoadScene(benchmark::State& state, const SceneFile& scene)
{
    // One cache serves the whole run of iterations, so making and destroying it is not timed.
    qf::m3g::ObjectCache cache;
    for (auto _ : state) {
        const size_t children = LoadOnce(cache, scene);
        if (children != kMeshCount + kBoneCount)
            state.SkipWithError("the scene file does not load");
        benchmark::DoNotOptimize(children);
    }
    SetFigures(state, scene);
}

// Reads the file, inflates its gzip stream with zlib into a buffer of the
// size its prefix gives, and copies the inflated bytes once.
void GunzipAndCopy(benchmark::State& state, const SceneFile& scene)
{
    for (auto _ : state) {
        std::FILE* file = std::fopen(scene.m_Path.c_str(), "rb");
        // The buffers are allocated inside the loop so that their cost is part of the baseline.
        // Plain new[] leaves the bytes unset, so no time goes into clearing them.
        std::unique_ptr<uint8_t[]> compressed(new uint8_t[scene.m_FileSize]);
        // A file that cannot be opened counts as 0 bytes read. Inflate then gets no input, does
        // not reach the stream's end, and the benchmark is reported as failed.
        const size_t read = file ? std::fread(compressed.get(), 1, scene.m_FileSize, file) : 0;
        if (file)
            std::fclose(file);
        std::unique_ptr<uint8_t[]> content(new uint8_t[scene.m_ContentSize]);
        z_stream stream{};
        // 31 is 15 + 16: zlib's largest window, with a gzip header and trailer expected instead of
        // zlib's own.
        inflateInit2(&stream, 31);
        // The gzip stream starts after the 6-byte prefix, two marker bytes and four of size. The
        // test on the next line keeps a shorter read from wrapping round to a huge unsigned
        // length.
        stream.next_in = compressed.get() + 6;
        stream.avail_in = read > 6 ? uInt(read - 6) : 0;
        stream.next_out = content.get();
        stream.avail_out = uInt(scene.m_ContentSize);
        // One call is enough because the output buffer has the full inflated size. A size too
        // small, cut-off input or a wrong checksum gives a result other than Z_STREAM_END.
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
            state.SkipWithError("the scene file does not inflate");
        std::unique_ptr<uint8_t[]> copy(new uint8_t[scene.m_ContentSize]);
        std::memcpy(copy.get(), content.get(), scene.m_ContentSize);
        // Nothing reads the copy, so without this and the memory clobber the compiler could drop
        // the memcpy and make the baseline too fast.
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    SetFigures(state, scene);
}

void BM_LoadScene(benchmark::State& state)
{
    LoadScene(state, g_Scene);
}

void BM_GunzipAndCopy(benchmark::State& state)
{
    GunzipAndCopy(state, g_Scene);
}

void BM_LoadStripScene(benchmark::State& state)
{
    LoadScene(state, g_StripScene);
}

// The strip scene has a baseline of its own because its file holds different index data; each load
// is thus set against inflating the very same bytes.
void BM_GunzipAndCopyStripScene(benchmark::State& state)
{
    GunzipAndCopy(state, g_StripScene);
}

// Wall-clock time is used because CPU time would leave out the waits for the file.
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GunzipAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadStripScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GunzipAndCopyStripScene)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The library takes its own flags out of argv first, and what is left is rejected before the
    // folder is made, so a mistyped flag leaves nothing on disk.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The platform's folders (which the "@" path brings up) and the scene
    // file live in a folder of this run, removed at the end.
    const std::string folder = zt::bench::MakeRunFolder();
    if (folder.empty())
        return 1;
    WriteSceneFile(folder + "/landscape.m3g", Primitives::kTriangleList, g_Scene);
    WriteSceneFile(folder + "/landscape-strips.m3g", Primitives::kStrips, g_StripScene);
    // From here on a failure sets the status instead of returning, so that the shutdown and the
    // folder's removal below are still reached.
    int status = 0;
    {
        // Both files are loaded once before anything is timed. The inner block ends this cache's
        // life before the benchmarks make their own.
        qf::m3g::ObjectCache cache;
        if (LoadOnce(cache, g_Scene) != kMeshCount + kBoneCount ||
            LoadOnce(cache, g_StripScene) != kMeshCount + kBoneCount) {
            std::fprintf(stderr, "the scene file does not load back\n");
            status = 1;
        }
    }
    if (status == 0) {
        std::printf("scene file: %zu bytes, %u bytes inflated\n", g_Scene.m_FileSize, g_Scene.m_ContentSize);
        zt::bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The reporter finds the times by these names, so they must match the registered functions
        // exactly.
        reporter.PrintRatio({"scene load / gunzip and copy time", "BM_LoadScene", "BM_GunzipAndCopy", zt::bench::ReportedOnly("a scene loads as a lot opens, not every frame")});
        reporter.PrintRatio({"strip scene load / gunzip and copy time", "BM_LoadStripScene",
                             "BM_GunzipAndCopyStripScene", zt::bench::ReportedOnly("a scene loads as a lot opens, not every frame")});
    }
    benchmark::Shutdown();

    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // change the exit status.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
