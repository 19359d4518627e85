// One slot of thread-specific storage: each thread reads back only the
// pointer it stored itself.
#pragma once

namespace qf {

struct ThreadSpecificImpl;

class ThreadSpecific {
public:
    ThreadSpecific();
    // Values that threads stored are not freed.
    ~ThreadSpecific();
    ThreadSpecific(const ThreadSpecific&) = delete;
    ThreadSpecific& operator=(const ThreadSpecific&) = delete;

    // Stores the calling thread's value. Does nothing when the system had no
    // slot left for this object.
    void Set(void* value);
    // The calling thread's value; null on a thread that never stored one.
    void* Get() const;

private:
    ThreadSpecificImpl* m_Impl;
};

} // namespace qf
