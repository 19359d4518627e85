// The scene renderer's base: what every renderer offers the application,
// whatever it draws with. Renderers are counted and held through
// boost::intrusive_ptr.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace m3g {

class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Debugging limits on the draw calls of a frame: draw at most `count`
    // calls (-1: no limit), and skip the first `count` calls.
    void SetDebugDrawCallCount(int32_t count) { m_DebugDrawCallCount = count; }
    int32_t GetDebugDrawCallCount() const { return m_DebugDrawCallCount; }
    void SetDebugSkipDrawCallCount(int32_t count) { m_DebugSkipDrawCallCount = count; }
    int32_t GetDebugSkipDrawCallCount() const { return m_DebugSkipDrawCallCount; }

    // How many intrusive pointers hold the renderer.
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }

protected:
    Renderer();

private:
    friend void intrusive_ptr_add_ref(const Renderer* renderer);
    friend void intrusive_ptr_release(const Renderer* renderer);

    mutable std::atomic<int32_t> m_ReferenceCount{0};
    int32_t m_DebugDrawCallCount = -1;
    int32_t m_DebugSkipDrawCallCount = 0;
};

// The counting of boost::intrusive_ptr; the last release deletes the renderer.
void intrusive_ptr_add_ref(const Renderer* renderer);
void intrusive_ptr_release(const Renderer* renderer);

} // namespace m3g
