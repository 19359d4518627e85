// The dispatcher's walk. Records are removed by marking them while a walk
// runs, so a handler that dispatches an event itself cannot pull the record
// the outer walk stands on out from under it.
#include "zorb/EventDispatcher.h"

#include "qf/Future.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qf::zorb {

EventDispatcher::EventDispatcher()
    : m_RequestIds(kBlock, -1)
    , m_EventIds(kBlock, -1)
    , m_KeyFlags(kBlock, kRemoved)
{
}

EventDispatcher::~EventDispatcher() = default;

bool EventDispatcher::IsGeneralErrorEvent(int eventId)
{
    // Server error, unknown error, server unavailable, general error, social
    // server error.
    return eventId == 37 || eventId == 38 || eventId == 57 || eventId == 66 || eventId == 67;
}

bool EventDispatcher::IsProgressEvent(int eventId)
{
    // Token registration, catalogue, download, purchase and restore begun.
    return eventId == 3 || eventId == 6 || eventId == 11 || eventId == 15 || eventId == 19;
}

void EventDispatcher::AddEventHandler(int eventId, int requestId, Handler handler, FutureBase* future)
{
    AddEventHandlerInternal(eventId, requestId, std::move(handler), future, false);
}

void EventDispatcher::AddErrorEventHandler(int eventId, int requestId, Handler handler, FutureBase* future)
{
    AddEventHandlerInternal(eventId, requestId, std::move(handler), future, true);
}

void EventDispatcher::AddEventHandlerInternal(int eventId, int requestId, Handler handler, FutureBase* future,
                                              bool errorHandler)
{
    // Built before the lock: taking the reference needs no lock of ours.
    auto record = std::make_unique<Record>(Record {std::move(handler), Ref<FutureBase>(future)});
    std::lock_guard<std::mutex> lock(m_Lock);
    const size_t index = m_Records.size();
    // The padding grows first, so that a failed append leaves the arrays as
    // they were but for padding.
    if (m_RequestIds.size() < index + 1 + kBlock) {
        m_RequestIds.resize(index + 1 + kBlock, -1);
        m_EventIds.resize(index + 1 + kBlock, -1);
        m_KeyFlags.resize(index + 1 + kBlock, kRemoved);
    }
    m_Records.push_back(std::move(record));
    m_RequestIds[index] = requestId;
    m_EventIds[index] = eventId;
    m_KeyFlags[index] = errorHandler ? kErrorHandler : 0;
}

namespace {

#if defined(__SSE2__)
// Four keys a step: each lane all ones where its key may be concerned, the
// lanes' top bits gathered into the mask. The error handlers' test only for
// the general error events, so that the common event reads no flags.
template <bool kHearsErrors>
uint64_t MarkKeys(const int32_t* requests, const int32_t* events, const int32_t* flags, size_t count, int eventId,
                  int requestId, int32_t errorBit)
{
    const __m128i request = _mm_set1_epi32(requestId);
    const __m128i event = _mm_set1_epi32(eventId);
    const __m128i every = _mm_set1_epi32(-1);
    uint64_t marks = 0;
    for (size_t step = 0; step < count; step += 4) {
        const __m128i requestLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(requests + step));
        const __m128i eventLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(events + step));
        __m128i hears = _mm_or_si128(_mm_cmpeq_epi32(eventLanes, event), _mm_cmpeq_epi32(eventLanes, every));
        if constexpr (kHearsErrors) {
            const __m128i flagLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + step));
            const __m128i noError = _mm_cmpeq_epi32(_mm_and_si128(flagLanes, _mm_set1_epi32(errorBit)),
                                                    _mm_setzero_si128());
            hears = _mm_or_si128(hears, _mm_andnot_si128(noError, every));
        }
        const __m128i concerned = _mm_or_si128(_mm_cmpeq_epi32(requestLanes, request),
                                               _mm_and_si128(_mm_cmpeq_epi32(requestLanes, every), hears));
        marks |= uint64_t(uint32_t(_mm_movemask_ps(_mm_castsi128_ps(concerned)))) << step;
    }
    return marks;
}
#endif

} // namespace

uint64_t EventDispatcher::MarkBlock(size_t first, size_t count, int eventId, int requestId, bool generalError) const
{
    const int32_t* requests = m_RequestIds.data() + first;
    const int32_t* events = m_EventIds.data() + first;
    const int32_t* flags = m_KeyFlags.data() + first;
    uint64_t marks = 0;
#if defined(__SSE2__)
    // Whole steps of four may read into the padding; those bits are cleared.
    marks = generalError ? MarkKeys<true>(requests, events, flags, count, eventId, requestId, kErrorHandler)
                         : MarkKeys<false>(requests, events, flags, count, eventId, requestId, kErrorHandler);
    if (count < kBlock)
        marks &= (uint64_t(1) << count) - 1;
#else
    for (size_t i = 0; i < count; ++i) {
        const bool hears = events[i] == eventId || events[i] == -1 || ((flags[i] & kErrorHandler) != 0 && generalError);
        if (requests[i] == requestId || (requests[i] == -1 && hears))
            marks |= uint64_t(1) << i;
    }
#endif
    return marks;
}

void EventDispatcher::OnEvent(int eventId, int requestId, void* data)
{
    const bool generalError = IsGeneralErrorEvent(eventId);
    const bool endsRequest = requestId != -1 && !IsProgressEvent(eventId);
    // What removed records held goes once no walk runs and after the lock:
    // a handler still running may use its record's future, and the last
    // reference may run a destructor that registers again.
    std::vector<std::unique_ptr<Record>> unlinked;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Walks;
        // Block by block; the count is read again after each block, so the
        // records handlers appended are marked in a block of their own.
        size_t first = 0;
        while (first < m_Records.size()) {
            const size_t end = std::min(first + kBlock, m_Records.size());
            // One bit a key that may be concerned, the lowest the block's
            // first.
            for (uint64_t marks = MarkBlock(first, end - first, eventId, requestId, generalError); marks != 0;
                 marks &= marks - 1) {
                const size_t index = first + size_t(__builtin_ctzll(marks));
                // Removed by a handler of this walk, or of a nested one,
                // since the block was marked, or before this walk.
                if ((m_KeyFlags[index] & kRemoved) != 0)
                    continue;
                const bool ownRequest = m_RequestIds[index] == requestId;
                const bool hears = m_EventIds[index] == eventId || m_EventIds[index] == -1 ||
                                   ((m_KeyFlags[index] & kErrorHandler) != 0 && generalError);
                if (hears)
                    RunHandler(index, eventId, requestId, data);
                if (ownRequest && endsRequest) {
                    m_KeyFlags[index] |= kRemoved;
                    m_HasRemoved = true;
                }
            }
            first = end;
        }
        if (--m_Walks == 0 && m_HasRemoved)
            DropRemovedRecords(unlinked);
    }
}

void EventDispatcher::DropRemovedRecords(std::vector<std::unique_ptr<Record>>& unlinked)
{
    size_t kept = 0;
    for (size_t index = 0; index < m_Records.size(); ++index) {
        if ((m_KeyFlags[index] & kRemoved) != 0) {
            unlinked.push_back(std::move(m_Records[index]));
            continue;
        }
        m_RequestIds[kept] = m_RequestIds[index];
        m_EventIds[kept] = m_EventIds[index];
        m_KeyFlags[kept] = m_KeyFlags[index];
        if (kept != index)
            m_Records[kept] = std::move(m_Records[index]);
        ++kept;
    }
    m_Records.resize(kept);
    // The padding after the kept keys concerns nothing again.
    m_RequestIds.resize(kept);
    m_EventIds.resize(kept);
    m_KeyFlags.resize(kept);
    m_RequestIds.resize(kept + kBlock, -1);
    m_EventIds.resize(kept + kBlock, -1);
    m_KeyFlags.resize(kept + kBlock, kRemoved);
    m_HasRemoved = false;
}

void EventDispatcher::RunHandler(size_t index, int eventId, int requestId, void* data)
{
    // Run in place: records do not move while a walk runs (appends leave the
    // stored ones where they are, and removed ones stay until no walk runs),
    // so neither the handler nor the future can go during the call.
    Record& record = *m_Records[index];
    if (!record.m_Handler)
        return;
    // Handlers run outside the lock: they post to the main thread's queue,
    // which flushes at once there and may register again, so holding the
    // lock would order it against the queue's own.
    // Taken again on the way out whatever the handler does, so that the
    // walk's guard always lets go of a held lock.
    struct Relock {
        std::mutex& m_Mutex;
        ~Relock() { m_Mutex.lock(); }
    } relock {m_Lock};
    m_Lock.unlock();
    record.m_Handler(eventId, requestId, record.m_Future.get(), data);
}

size_t EventDispatcher::GetHandlerCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t count = 0;
    for (size_t index = 0; index < m_Records.size(); ++index)
        count += (m_KeyFlags[index] & kRemoved) != 0 ? 0 : 1;
    return count;
}

const char* GetEventName(int /*eventId*/)
{
    return "Event";
}

} // namespace qf::zorb
