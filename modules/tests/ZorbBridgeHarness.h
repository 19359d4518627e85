// A started game bridge for tests: this thread is the main thread on a clock
// the test moves, the property list is the test's own, and the core's answers
// (which arrive on later turns of the main thread) are waited for by turns,
// never by wall time. Also small fixtures of the store's packs: a PNG and a
// zip archive built in memory.
#pragma once

#include "zorb/ZORBDelegate.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/Preferences.h"
#include "zorb/core/Value.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbWire.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "TestSupport.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zt {

// The handlers the bridge's social side registers for good at its start.
inline constexpr size_t kBridgeListeningHandlers = 8;

class ZorbBridgeHarness {
public:
    explicit ZorbBridgeHarness(const std::string& properties = "CFBundleVersion=1.0.0\nServerEnvironment=dev\n")
    {
        m_Root = MakeTempDir("zorb-bridge");
        WriteFile(m_Root + "/properties.txt", properties);
        qf::PlatformSettings::Get().m_PropertyListPath = (m_Root + "/properties.txt").c_str();
        m_Platform = qf::Platform::GetPlatform();
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        queue.SetClock([this] { return m_Now; });
        // The bridge's own behaviours need no services: its core answers
        // every request "unavailable" through the default wire instead of
        // the request engine the bridge would install (which its own tests
        // run against the services it talks to).
        zorb::SetZorbWire(&m_Wire);
        // Nor do they start the identity module, whose automatic log-in
        // would queue requests of its own among theirs.
        zorb::SetZorbSocial(&m_Social);
        qf::zorb::Init();
    }
    ~ZorbBridgeHarness()
    {
        qf::zorb::Shutdown();
        qf::MainThreadQueue::Get().Pump();
        qf::MainThreadQueue::Get().SetClock({});
        zorb::SetZorbWire(nullptr);
        zorb::SetZorbSocial(nullptr);
    }
    ZorbBridgeHarness(const ZorbBridgeHarness&) = delete;
    ZorbBridgeHarness& operator=(const ZorbBridgeHarness&) = delete;

    // One turn: the clock moves on, the main thread runs what became due,
    // the game thread flushes its queue.
    void Turn()
    {
        m_Now += 0.2;
        qf::MainThreadQueue::Get().Pump();
        if (qf::GameThreadFutureQueue* game = qf::zorb::GetGameThreadFutureQueue())
            game->Flush();
    }
    // Turns until `done` holds; false when it still does not after many.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int turn = 0; turn < 200; ++turn) {
            if (done())
                return true;
            Turn();
        }
        return done();
    }

    zorb::DefaultZorbWire m_Wire;
    zorb::DefaultZorbSocial m_Social;
    std::string m_Root;
    qf::Platform* m_Platform = nullptr;
    double m_Now = 1000;
};

// Every SDK event the bridge's listeners hear while it lives, with its data.
struct RecordingZorbEvents : qf::zorb::ZORBDelegate {
    RecordingZorbEvents() { qf::zorb::AddDelegate(this); }
    ~RecordingZorbEvents() override { qf::zorb::RemoveDelegate(this); }
    void OnZORBEvent(int32_t event, int32_t, void* data) override
    {
        m_Events.emplace_back(event, data ? *static_cast<const zorb::Value*>(data) : zorb::Value());
    }
    std::vector<std::pair<int, zorb::Value>> m_Events;
};

// A PNG of `width` x `height` pixels of one colour.
inline std::vector<uint8_t> MakePNG(int width, int height, uint32_t rgba = 0xff8040ffu)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(rgba >> 24);
        pixels[i + 1] = uint8_t(rgba >> 16);
        pixels[i + 2] = uint8_t(rgba >> 8);
        pixels[i + 3] = uint8_t(rgba);
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

// A zip archive of stored (uncompressed) entries, in order.
inline std::vector<uint8_t> MakeStoredZip(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> directory;
    auto put16 = [](std::vector<uint8_t>& to, uint32_t v) {
        to.push_back(uint8_t(v));
        to.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&put16](std::vector<uint8_t>& to, uint32_t v) {
        put16(to, v & 0xffff);
        put16(to, v >> 16);
    };
    for (const auto& [name, data] : entries) {
        const uint32_t crc = uint32_t(crc32(0, data.data(), uInt(data.size())));
        const uint32_t offset = uint32_t(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, uint32_t(data.size()));
        put32(out, uint32_t(data.size()));
        put16(out, uint32_t(name.size()));
        put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, uint32_t(data.size()));
        put32(directory, uint32_t(data.size()));
        put16(directory, uint32_t(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const uint32_t directoryOffset = uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace zt
