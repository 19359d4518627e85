// Computes the checksums of an image's sections on a second thread while the
// image's bytes are still arriving (as a compressed image inflates), so that
// the long serial checksum overlaps the decompression.
#pragma once

#include "qf/vnstl.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qf::serialization::internal {

class SectionChecksummer {
public:
    SectionChecksummer() = default;
    SectionChecksummer(const SectionChecksummer&) = delete;
    SectionChecksummer& operator=(const SectionChecksummer&) = delete;
    // Stops and waits for the thread.
    ~SectionChecksummer();

    // Starts following the image at `image`, whose bytes arrive in order and
    // never move (after abandoning an image followed before); false when no
    // thread could be started.
    bool Start(const uint8_t* image);
    // Bytes [0, available) of the image are final.
    void Publish(uint64_t available);
    // No more bytes will arrive.
    void Finish();
    // Stops the thread and forgets what it computed (the bytes are moving).
    void Abandon();
    // Leaves the sections whose data starts at `offset` or later to the
    // caller, except those the thread has begun already; returns the offset
    // from which the caller computes them.
    uint64_t Limit(uint64_t offset);
    // Started and not abandoned: its results will be found.
    bool IsFollowing() const { return m_Following; }

    // Waits for the thread; then the checksum computed for the section whose
    // data starts at `offset` and is `length` bytes long. False when the
    // thread did not compute that section.
    bool Find(uint64_t offset, uint32_t length, uint32_t& checksum);

private:
    struct Result {
        uint64_t m_Offset;
        uint32_t m_Length;
        uint32_t m_Checksum;
    };

    void Run();
    // Waits until more than `position` bytes are final or no more will come;
    // returns the number of final bytes.
    uint64_t WaitBeyond(uint64_t position);
    bool IsBeyondLimit(uint64_t offset);
    void Join();

    const uint8_t* m_Image = nullptr;
    std::thread m_Thread;
    std::mutex m_Lock;
    std::condition_variable m_Arrived;
    uint64_t m_Available = 0;
    bool m_Finished = false;
    bool m_Abandoned = false;
    bool m_Following = false;
    uint64_t m_Limit = UINT64_MAX;
    // Data offset of the last section the thread began.
    uint64_t m_Begun = 0;
    vnstl::vector<Result> m_Results;
};

} // namespace qf::serialization::internal
