// The render framework's queues and render thread: the record layout and
// growth of a queue, recording only while a renderer exists, a frame run on
// the calling thread, and resource commands recorded from several threads
// while the render thread runs frames.
#include "qf/prism/Renderer.h"

#include "platform/opengles/GLES.h"
#include "qf/prism/RenderBackend.h"
#include "qf/prism/RenderCommandQueue.h"
#include "qf/prism/RenderThread.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using qf::prism::RenderCommandQueue;
using qf::prism::Renderer;

std::vector<int> g_Ran;

void RecordFirstWord(void* payload)
{
    g_Ran.push_back(Renderer::ReadPayload<int>(payload));
}

void RecordPayloadAddress(void* payload)
{
    g_Ran.push_back(static_cast<int>(reinterpret_cast<uintptr_t>(payload) & 0x7FFFFFFF));
}

uint32_t ReadWord(const uint8_t* bytes)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

TEST(PrismRenderCommandQueue, RecordsHeaderAndPaddedPayloadBackToBack)
{
    struct Case {
        size_t m_Payload;
        uint32_t m_Stored;
    };
    const Case cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {16, 16}, {17, 20}};
    for (const Case& row : cases) {
        RenderCommandQueue queue(256);
        uint8_t* first = static_cast<uint8_t*>(queue.Reserve(row.m_Payload, &RecordFirstWord));
        uint8_t* second = static_cast<uint8_t*>(queue.Reserve(4, &RecordFirstWord));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, queue.GetStart() + RenderCommandQueue::kHeaderSize) << row.m_Payload;
        EXPECT_EQ(ReadWord(queue.GetStart()), row.m_Stored) << row.m_Payload;
        // The next record starts header + stored size after this one.
        EXPECT_EQ(second - first, ptrdiff_t(RenderCommandQueue::kHeaderSize + row.m_Stored)) << row.m_Payload;
        EXPECT_EQ(queue.GetCount(), 2);
        EXPECT_EQ(queue.GetUsedBytes(), int32_t(2 * RenderCommandQueue::kHeaderSize + row.m_Stored + 4));
    }
    RenderCommandQueue queue(64);
    EXPECT_EQ(queue.Reserve(4, nullptr), nullptr);
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(PrismRenderCommandQueue, GrowsByTheLargerOfAThirdAndTenTimesTheNeedKeepingRecords)
{
    RenderCommandQueue full(100);
    for (int i = 0; i < 8; ++i)
        *static_cast<int*>(full.Reserve(4, &RecordFirstWord)) = i;
    ASSERT_EQ(full.GetCapacity(), 100);
    ASSERT_EQ(full.GetUsedBytes(), 96);
    // A 16-byte payload needs 24 bytes: max(130, 100 + 240).
    int* last = static_cast<int*>(full.Reserve(16, &RecordFirstWord));
    *last = 99;
    EXPECT_EQ(full.GetCapacity(), 340);
    g_Ran.clear();
    EXPECT_EQ(full.Execute(), 9);
    EXPECT_EQ(g_Ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 99}));
    // Emptied, with the grown block kept.
    EXPECT_EQ(full.GetCount(), 0);
    EXPECT_EQ(full.GetUsedBytes(), 0);
    EXPECT_EQ(full.GetCapacity(), 340);

    // A zero-byte payload's function receives the address just past its header.
    RenderCommandQueue empty(64);
    const void* payload = empty.Reserve(0, &RecordPayloadAddress);
    g_Ran.clear();
    EXPECT_EQ(empty.Execute(), 1);
    EXPECT_EQ(g_Ran, std::vector<int>{int(reinterpret_cast<uintptr_t>(payload) & 0x7FFFFFFF)});
    EXPECT_EQ(empty.Execute(), 0);
}

TEST(PrismRenderer, RecordsNothingWithoutARendererAndRunsFramesInOrder)
{
    ASSERT_FALSE(Renderer::IsInit());
    EXPECT_EQ(Renderer::Submit(4, &RecordFirstWord), nullptr);
    EXPECT_FALSE(Renderer::SubmitResource(&RecordFirstWord, 7));
    EXPECT_EQ(Renderer::RunCommands(), 0u);

    ASSERT_TRUE(Renderer::Create());
    EXPECT_FALSE(Renderer::Create());
    EXPECT_EQ(Renderer::Submit(4, nullptr), nullptr);
    EXPECT_FALSE(Renderer::SubmitResource<int>(nullptr, 1));
    for (int value : {1, 2})
        *static_cast<int*>(Renderer::Submit(sizeof(int), &RecordFirstWord)) = value;
    // The resource payload is copied in: the caller's value may change after.
    int resource = 10;
    ASSERT_TRUE(Renderer::SubmitResource(&RecordFirstWord, resource));
    resource = 11;
    EXPECT_EQ(Renderer::GetResourceCommandCount(), 1u);
    g_Ran.clear();
    // Frame commands run before resource commands.
    EXPECT_EQ(Renderer::RunCommands(), 3u);
    EXPECT_EQ(g_Ran, (std::vector<int>{1, 2, 10}));
    EXPECT_EQ(Renderer::RunCommands(), 0u);

    // A frame: begin (the time uniform), the commands, end (both buffer
    // targets unbound the first time, then only one bound since).
    zt::FakeGLContext context;
    zt::GLRecorder gl;
    *static_cast<int*>(Renderer::Submit(sizeof(int), &RecordFirstWord)) = 3;
    g_Ran.clear();
    qf::prism::g_BindCount = 41;
    Renderer::PresentFrame();
    EXPECT_EQ(g_Ran, std::vector<int>{3});
    EXPECT_EQ(qf::prism::internal::GetSystemUniformStamp(qf::prism::SystemUniform::Time), 41u);
    EXPECT_EQ(gl.GetCalls(), (std::vector<std::string>{zt::GLCallText("glBindBuffer", GL_ARRAY_BUFFER, 0),
                                                        zt::GLCallText("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0)}));
    gl.ClearCalls();
    Renderer::PresentFrame();
    EXPECT_EQ(gl.CountCalls(), 0u);
    qf::prism::s_ElementLastBound = 9;
    Renderer::PresentFrame();
    EXPECT_EQ(gl.GetCalls(), std::vector<std::string>{zt::GLCallText("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0)});

    int count = -1;
    EXPECT_STREQ(Renderer::GetSystemUniformName(qf::prism::SystemUniform::Time), "g_Time");
    EXPECT_EQ(Renderer::GetSystemUniformType(qf::prism::SystemUniform::Model, count), qf::prism::ShaderType::Mat4);
    EXPECT_EQ(count, 1);

    // Destroying drops what waits, and recording is refused again.
    ASSERT_NE(Renderer::Submit(4, &RecordFirstWord), nullptr);
    Renderer::Destroy();
    EXPECT_FALSE(Renderer::IsInit());
    EXPECT_EQ(Renderer::Submit(4, &RecordFirstWord), nullptr);
}

// What one resource command carries: who recorded it, its number, and a
// check word that a torn or moved payload would not match.
struct Stamp {
    int32_t m_Thread;
    int32_t m_Index;
    uint32_t m_Check;
    uint8_t m_Filler[12];
};

std::atomic<int> g_StampsRan{0};
std::atomic<int> g_StampsBroken{0};
std::atomic<int32_t> g_CommandThread{-1};

uint32_t CheckOf(int32_t thread, int32_t index)
{
    return uint32_t(thread) * 2654435761u ^ uint32_t(index) * 40503u;
}

void CheckStamp(void* payload)
{
    const Stamp stamp = Renderer::ReadPayload<Stamp>(payload);
    bool intact = stamp.m_Check == CheckOf(stamp.m_Thread, stamp.m_Index);
    for (uint8_t byte : stamp.m_Filler)
        intact = intact && byte == uint8_t(stamp.m_Index);
    if (!intact)
        ++g_StampsBroken;
    g_CommandThread = qf::IThread::GetCurrentThreadID();
    ++g_StampsRan;
}

void MakeFakeContextCurrent(void* data)
{
    *static_cast<zt::FakeGLContext**>(data) = new zt::FakeGLContext;
}

void DropFakeContext(void* data)
{
    delete *static_cast<zt::FakeGLContext**>(data);
}

TEST(PrismRenderer, ResourceCommandsFromSeveralThreadsReachTheRenderThreadIntact)
{
    zt::GLRecorder gl;
    gl.SetRecording(false);
    ASSERT_TRUE(Renderer::Create());
    zt::FakeGLContext* renderContext = nullptr;
    ASSERT_TRUE(Renderer::StartRenderThread(&MakeFakeContextCurrent, &DropFakeContext, &renderContext));
    EXPECT_FALSE(Renderer::StartRenderThread(nullptr, nullptr, nullptr));
    g_StampsRan = 0;
    g_StampsBroken = 0;

    constexpr int kThreads = 3;
    constexpr int kPerThread = 3000;
    std::atomic<int> recordersDone{0};
    std::vector<std::thread> recorders;
    for (int t = 0; t < kThreads; ++t) {
        recorders.emplace_back([t, &recordersDone] {
            for (int i = 0; i < kPerThread; ++i) {
                Stamp stamp{t, i, CheckOf(t, i), {}};
                std::memset(stamp.m_Filler, uint8_t(i), sizeof(stamp.m_Filler));
                EXPECT_TRUE(Renderer::SubmitResource(&CheckStamp, stamp));
            }
            ++recordersDone;
        });
    }
    // The frame thread hands frames over while the recorders grow the queue.
    while (recordersDone.load() < kThreads)
        Renderer::PresentFrame();
    for (std::thread& recorder : recorders)
        recorder.join();
    Renderer::PresentFrame();
    Renderer::WaitForFrame();
    EXPECT_EQ(g_StampsRan.load(), kThreads * kPerThread);
    EXPECT_EQ(g_StampsBroken.load(), 0);
    EXPECT_EQ(g_CommandThread.load(), qf::prism::rendererState.GetThreadID());
    EXPECT_NE(g_CommandThread.load(), qf::IThread::GetCurrentThreadID());
    EXPECT_TRUE(Renderer::IsRenderThreadRunning());

    // Shutting down runs what was recorded last, then stops the thread.
    Stamp last{7, 7, CheckOf(7, 7), {}};
    std::memset(last.m_Filler, 7, sizeof(last.m_Filler));
    ASSERT_TRUE(Renderer::SubmitResource(&CheckStamp, last));
    Renderer::Destroy();
    EXPECT_EQ(g_StampsRan.load(), kThreads * kPerThread + 1);
    EXPECT_EQ(qf::prism::rendererState.GetMonitor().Get(), qf::prism::RenderThread::kIdle);
}

} // namespace
