// The thread walks the section headers as they arrive and feeds each
// section's data to a running checksum piece by piece.
#include "qf/serialization/SectionChecksummer.h"

#include "qf/serialization/Checksum.h"
#include "qf/serialization/DataAccess.h"

namespace qf::serialization::internal {

namespace {

// Checksums the sections of an image on a second thread while the image is still being filled.
// Publish raises the count of bytes that may be read, and Run waits for that count to cover each
// header and piece before touching them. The lock guards the counters and flags; the results have
// no lock, so Find joins the thread before reading them. Finish, or a limit the thread reaches,
// has to end the run, or that join keeps waiting.
constexpr uint64_t kFileHeaderSize = 8;
constexpr uint64_t kSectionHeaderSize = 12;
// The thread looks for a stop between pieces of at most this many bytes.
constexpr uint64_t kLongestPiece = 64 * 1024;

} // namespace

SectionChecksummer::~SectionChecksummer()
{
    Abandon();
}

bool SectionChecksummer::Start(const uint8_t* image)
{
    // An earlier thread must be joined before the unlocked resets below, and assigning over a
    // joinable std::thread would terminate the program.
    Abandon();
    m_Image = image;
    m_Available = 0;
    m_Finished = false;
    m_Abandoned = false;
    m_Limit = UINT64_MAX;
    m_Begun = 0;
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    m_Following = true;
    return true;
}

void SectionChecksummer::Publish(uint64_t available)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Available = available;
    }
    m_Arrived.notify_one();
}

void SectionChecksummer::Finish()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Finished = true;
    }
    m_Arrived.notify_one();
}

uint64_t SectionChecksummer::Limit(uint64_t offset)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // A section already begun is still completed: with 20 begun, a request for 12 becomes 21,
    // while one for 100 stays 100.
    m_Limit = offset > m_Begun ? offset : m_Begun + 1;
    return m_Limit;
}

bool SectionChecksummer::IsBeyondLimit(uint64_t offset)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Testing and recording under one lock means Limit either sees this section as begun or stops
    // it.
    if (offset >= m_Limit)
        return true;
    m_Begun = offset;
    return false;
}

void SectionChecksummer::Abandon()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Abandoned = true;
        m_Finished = true;
    }
    m_Arrived.notify_one();
    Join();
    m_Results.clear();
    m_Following = false;
}

void SectionChecksummer::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

bool SectionChecksummer::Find(uint64_t offset, uint32_t length, uint32_t& checksum)
{
    Join();
    for (const Result& result : m_Results) {
        if (result.m_Offset == offset && result.m_Length == length) {
            checksum = result.m_Checksum;
            return true;
        }
    }
    return false;
}

uint64_t SectionChecksummer::WaitBeyond(uint64_t position)
{
    std::unique_lock<std::mutex> hold(m_Lock);
    // The condition is tested before sleeping, so an earlier notification is not lost. After
    // Finish the count may still be too small, which callers check.
    m_Arrived.wait(hold, [&] { return m_Available > position || m_Finished; });
    return m_Abandoned ? 0 : m_Available;
}

void SectionChecksummer::Run()
{
    uint64_t position = kFileHeaderSize;
    for (;;) {
        // A whole section header.
        uint64_t available = WaitBeyond(position + kSectionHeaderSize - 1);
        if (available < position + kSectionHeaderSize)
            return;
        const uint32_t length = LoadValue<uint32_t>(m_Image + position + 4);
        const uint64_t start = position + kSectionHeaderSize;
        if (IsBeyondLimit(start))
            return;
        const uint64_t end = start + length;
        binary::Checksum checksum;
        for (uint64_t done = start; done < end;) {
            available = WaitBeyond(done);
            if (available <= done)
                return;
            uint64_t piece = (available < end ? available : end) - done;
            if (piece > kLongestPiece)
                piece = kLongestPiece;
            checksum.Add(m_Image + done, ptrdiff_t(piece));
            done += piece;
        }
        m_Results.push_back(Result{start, length, checksum.Get()});
        // Headers start on multiples of 4: 5 bytes of data at 20 end at 25, so the next header is
        // at 28.
        position = AlignUp(end, 4);
    }
}

} // namespace qf::serialization::internal
