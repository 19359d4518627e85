// The clock values the save keeps: the server time offset and its pending
// increment, the week the game started in, the time of the last save and
// the game's absolute time.
#pragma once

#include <cstdint>

namespace qf::serialization {
class Object;
} // namespace qf::serialization

namespace qf::app {

class SaveGame;

class SaveGameClock {
public:
    // Reads and writes the root and "player_data" of `save`'s database.
    explicit SaveGameClock(SaveGame& save) : m_Save(save) {}
    SaveGameClock(const SaveGameClock&) = delete;
    SaveGameClock& operator=(const SaveGameClock&) = delete;

    // Root "server_skip" and "server_skip_increment", 0 when absent.
    int GetServerTimeOffset() const;
    int GetServerTimeOffsetIncrement() const;
    void AdjustServerTimeOffsetIncrement(int delta);
    // Adds the increment to the offset and clears it.
    void ApplyServerTimeOffsetIncrement();
    // Root "origin_time": the local start of the week the game began in.
    void SetOriginTime(int64_t time);
    int64_t GetOriginTime() const;
    void SetupOriginTime();
    // Root "realtime".
    void SetLastSaveTime(int64_t time);
    int64_t GetLastSaveTime() const;
    // "player_data"."timeAbsolute".
    int GetGameTimeAbsolute() const;
    void SetGameTimeAbsolute(int time);

private:
    serialization::Object Root() const;

    SaveGame& m_Save;
};

} // namespace qf::app
