// Reading the sound content's source and generating its audio files.
#include "SoundContent.h"

#include "JsonText.h"
#include "WriteWholeFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace zt::tools {

namespace {

// Turns a JSON description of sounds, categories, events and cues into synthesized audio files and
// one project file. ReadSoundContent parses and checks the text and fills a SoundContent;
// WriteSoundContent then has GenerateFrames compute each sound's mono samples, stores them through
// WriteAudio and writes the project file last. GenerateFrames does not repeat the reader's checks,
// so content built another way must keep the same limits. Noise is seeded from the file name and
// Ogg stream numbers are fixed, so unchanged input does not bring random differences into the
// output.
constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 22050;

// The value must be a JSON object, as FindMember requires. A member of the wrong type is treated
// like a missing one: both give the fallback, without an error.
std::string String(const rapidjson::Value& object, const char* key, const std::string& fallback = std::string())
{
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsString() ? found->value.GetString() : fallback;
}

double Number(const rapidjson::Value& object, const char* key, double fallback)
{
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsNumber() ? found->value.GetDouble() : fallback;
}

bool Bool(const rapidjson::Value& object, const char* key, bool fallback)
{
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsBool() ? found->value.GetBool() : fallback;
}

// The match is case-sensitive, and a bare ".ogg" with no name before it does not count.
bool IsOgg(const std::string& file)
{
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
}

// A small fixed generator, so the same source makes the same noise.
uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

bool MakeFolders(const std::string& path)
{
    // Only the parts before a slash are created, so the last part is taken as the file name:
    // "a/b/c.wav" makes "a", then "a/b". Searching from position 1 skips the leading slash of an
    // absolute path.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The Ogg pages' checksum: CRC-32 of polynomial 0x04C11DB7, unreflected,
// starting at 0, over the page with its checksum field zero.
uint32_t OggPageChecksum(const uint8_t* page, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes 22 to 25 hold the checksum itself; reading them as zero lets the caller leave the
        // old value in place.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The Vorbis writer numbers its stream from the clock, so the same sound
// would give other bytes at every build: every page gets one fixed stream
// number and its checksum again. False when the file is not whole pages.
bool FixOggStreamNumber(const std::string& path)
{
    // Update mode keeps the contents. The patch changes fixed-size fields only, so the length
    // stays the same and the file can be rewritten in place.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + read);
    constexpr uint32_t kStreamNumber = 0x5A454231u;
    size_t at = 0;
    bool whole = !bytes.empty();
    while (whole && at < bytes.size()) {
        uint8_t* page = bytes.data() + at;
        // The order matters: 27 header bytes must be there before page[26], the segment count, is
        // read, and the last test makes sure the segment table fits too.
        if (bytes.size() - at < 27 || std::memcmp(page, "OggS", 4) != 0 || bytes.size() - at < 27u + page[26]) {
            whole = false;
            break;
        }
        // A page is its header, its segment table and the segments' bytes. With two segments of
        // 255 and 10 bytes that is 27 + 2 + 265 = 294.
        size_t size = 27u + page[26];
        for (int segment = 0; segment < page[26]; ++segment)
            size += page[27 + segment];
        if (bytes.size() - at < size) {
            whole = false;
            break;
        }
        for (int i = 0; i < 4; ++i)
            page[14 + i] = uint8_t(kStreamNumber >> (8 * i));
        // This has to follow the new stream number, because the checksum covers it.
        const uint32_t crc = OggPageChecksum(page, size);
        for (int i = 0; i < 4; ++i)
            page[22 + i] = uint8_t(crc >> (8 * i));
        at += size;
    }
    // Nothing is written unless every page was whole. The seek is also what C requires between
    // reading and writing on one stream.
    const bool written = whole && std::fseek(file, 0, SEEK_SET) == 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even when the write failed, and so that a
    // failed final flush counts as failure.
    return std::fclose(file) == 0 && written;
}

bool WriteAudio(const std::string& path, const std::vector<short>& frames, int sampleRate)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 1;
    // The format comes from the final path, since the temporary name ends in ".tmp" and would
    // never look like Ogg.
    info.format = IsOgg(path) ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Beside the target, then renamed over it: never a half-written file.
    const std::string temporary = path + ".tmp";
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t written = sf_writef_short(file, frames.data(), sf_count_t(frames.size()));
    const bool closed = sf_close(file) == 0;
    // The file must be closed before its pages are patched, and patched before the rename. If any
    // step fails, the temporary file is removed and an existing target stays as it was.
    if (!closed || written != sf_count_t(frames.size()) || (IsOgg(path) && !FixOggStreamNumber(temporary)) ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

// Turns "UI_Button_Click" into "ui/button/click". The cast is needed because tolower is undefined
// for negative char values.
std::string EventPathOfSymbol(const std::string& symbol)
{
    std::string path = symbol;
    for (char& c : path)
        c = c == '_' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

// Sections are read in dependency order: events look up categories and sounds, and cues look up
// sounds. An absent section is skipped. On failure error says why and out is left untouched.
bool ReadSoundContent(const std::string& jsonText, SoundContent& out, std::string& error)
{
    rapidjson::Document document;
    JsonTextError parseError;
    if (!ParseJsonText(document, jsonText.data(), jsonText.size(), parseError)) {
        error = parseError.Describe();
        return false;
    }
    if (!document.IsObject()) {
        error = "the root is not an object";
        return false;
    }
    SoundContent content;
    content.m_Project.m_Name = String(document, "name", "sound");

    std::map<std::string, uint16_t> categories;
    if (document.HasMember("categories") && document["categories"].IsArray()) {
        for (const rapidjson::Value& category : document["categories"].GetArray()) {
            const std::string name = String(category, "name");
            if (name.empty() || categories.count(name)) {
                error = "category without a name or named twice: \"" + name + "\"";
                return false;
            }
            // The index is taken before the push, so the first category gets 0; events store this
            // index instead of the name.
            categories[name] = uint16_t(content.m_Project.m_Categories.size());
            content.m_Project.m_Categories.push_back({ name, float(Number(category, "volume", 1.0)) });
        }
    }

    std::set<std::string> files;
    if (document.HasMember("sounds") && document["sounds"].IsObject()) {
        for (auto& member : document["sounds"].GetObject()) {
            GeneratedSound sound;
            sound.m_File = member.name.GetString();
            const rapidjson::Value& recipe = member.value;
            sound.m_Kind = String(recipe, "kind");
            if (sound.m_Kind != "tone" && sound.m_Kind != "click" && sound.m_Kind != "noise" &&
                sound.m_Kind != "music") {
                error = sound.m_File + ": unknown kind \"" + sound.m_Kind + "\"";
                return false;
            }
            // Entries that are not numbers are dropped, so a list holding only strings ends up
            // empty and is refused below for tones and music.
            if (recipe.HasMember("pitches") && recipe["pitches"].IsArray()) {
                for (const rapidjson::Value& pitch : recipe["pitches"].GetArray()) {
                    if (pitch.IsNumber())
                        sound.m_Pitches.push_back(pitch.GetDouble());
                }
            }
            // Clamping happens while the value is still a double, so the conversion to int cannot
            // overflow. A value of 5 becomes 10 ms.
            sound.m_Milliseconds = int(std::clamp(Number(recipe, "ms", 200.0), 10.0, 30000.0));
            sound.m_Level = std::clamp(Number(recipe, "level", 0.5), 0.0, 1.0);
            sound.m_Fade = Bool(recipe, "fade", true);
            sound.m_Bpm = int(std::clamp(Number(recipe, "bpm", 120.0), 30.0, 300.0));
            // GenerateFrames divides by the number of pitches for a tone and takes a remainder by
            // it for music, so neither may have an empty list.
            if ((sound.m_Kind == "tone" || sound.m_Kind == "music") && sound.m_Pitches.empty()) {
                error = sound.m_File + ": a " + sound.m_Kind + " needs pitches";
                return false;
            }
            // The name must be recorded before the move below empties sound.
            files.insert(sound.m_File);
            content.m_Sounds.push_back(std::move(sound));
        }
    }

    std::set<std::string> paths;
    if (document.HasMember("events") && document["events"].IsArray()) {
        for (const rapidjson::Value& entry : document["events"].GetArray()) {
            qf::sound::kit::ProjectEvent event;
            const std::string symbol = String(entry, "symbol");
            // An explicit path wins; the symbol only supplies the default.
            event.m_Path = String(entry, "path", symbol.empty() ? std::string() : EventPathOfSymbol(symbol));
            // The insert both tests and records the path, so an event named by symbol also
            // collides with one that spells out the same path.
            if (event.m_Path.empty() || !paths.insert(event.m_Path).second) {
                error = "event without a path or named twice: \"" + event.m_Path + "\"";
                return false;
            }
            // The default "sfx" gets no special treatment: it must be declared among the
            // categories like any other.
            const std::string category = String(entry, "category", "sfx");
            if (!categories.count(category)) {
                error = event.m_Path + ": unknown category \"" + category + "\"";
                return false;
            }
            event.m_Category = categories[category];
            event.m_Volume = float(Number(entry, "volume", 1.0));
            event.m_Loop = Bool(entry, "loop", false);
            if (entry.HasMember("files") && entry["files"].IsArray()) {
                for (const rapidjson::Value& file : entry["files"].GetArray()) {
                    if (file.IsString())
                        event.m_Files.push_back(file.GetString());
                }
            }
            if (event.m_Files.empty()) {
                error = event.m_Path + ": no files";
                return false;
            }
            for (const std::string& file : event.m_Files) {
                if (!files.count(file)) {
                    error = event.m_Path + ": no sound makes \"" + file + "\"";
                    return false;
                }
            }
            content.m_Project.m_Events.push_back(std::move(event));
        }
    }

    if (document.HasMember("cues") && document["cues"].IsArray()) {
        for (const rapidjson::Value& entry : document["cues"].GetArray()) {
            // Cues loop unless told otherwise, while events do not.
            qf::sound::kit::ProjectCue cue { String(entry, "name"), String(entry, "file"), Bool(entry, "loop", true) };
            if (cue.m_Name.empty() || !files.count(cue.m_File)) {
                error = "cue \"" + cue.m_Name + "\": no name, or no sound makes \"" + cue.m_File + "\"";
                return false;
            }
            content.m_Project.m_Cues.push_back(std::move(cue));
        }
    }
    out = std::move(content);
    return true;
}

std::vector<short> GenerateFrames(const GeneratedSound& sound, int sampleRate)
{
    // The product is formed in 64 bits to keep it from overflowing; 200 ms at 22050 Hz gives 4410
    // frames. A length that rounds down to zero still returns one silent sample.
    const int frames = int(int64_t(sound.m_Milliseconds) * sampleRate / 1000);
    std::vector<short> out(size_t(std::max(frames, 1)), 0);
    uint32_t random = 0x2545f491u;
    for (char c : sound.m_File)
        random = random * 31u + uint8_t(c);
    const double level = sound.m_Level * 32000.0;
    // A short attack and, unless looping, a release, so nothing clicks.
    const int edge = std::min(frames / 4, sampleRate / 200);
    double filtered = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        double value = 0.0;
        if (sound.m_Kind == "tone") {
            // A tone's pitches are frequencies in Hz, all sounding together; dividing by their
            // number keeps the sum within -1 to 1. Music reads the same field as note numbers.
            for (double pitch : sound.m_Pitches)
                value += std::sin(2.0 * kPi * pitch * t);
            value /= double(sound.m_Pitches.size());
        } else if (sound.m_Kind == "click") {
            // The top 24 bits are scaled to the range from -1 up to, but not including, 1.
            const double noise = double(NextRandom(random) >> 8) / double(1 << 24) * 2.0 - 1.0;
            value = noise * std::exp(-t * 200.0);
        } else if (sound.m_Kind == "noise") {
            // White noise through a one-pole low-pass: a soft bed.
            const double noise = double(NextRandom(random) >> 8) / double(1 << 24) * 2.0 - 1.0;
            // filtered lives outside the loop because each sample builds on the one before. The
            // filter lowers the amplitude, hence the gain of 3; peaks beyond the range are caught
            // by the final clamp.
            filtered += 0.08 * (noise - filtered);
            value = filtered * 3.0;
        } else {
            // One note a beat, each with its own decay, over a low drone.
            const double beat = 60.0 / sound.m_Bpm;
            // The notes repeat when the list runs out: at 120 bpm a beat is 0.5 s, so t = 1.6 s is
            // beat 3, which with three pitches is the first note again.
            const size_t note = size_t(t / beat) % sound.m_Pitches.size();
            const double inBeat = std::fmod(t, beat);
            const double hz = 440.0 * std::pow(2.0, (sound.m_Pitches[note] - 69.0) / 12.0);
            // Note 69 is 440 Hz. Subtracting 81 instead puts the drone one octave below the first
            // note, so 69 gives 220 Hz.
            const double drone = 440.0 * std::pow(2.0, (sound.m_Pitches[0] - 81.0) / 12.0);
            value = 0.7 * std::sin(2.0 * kPi * hz * t) * std::exp(-inBeat * 3.0) + 0.3 * std::sin(2.0 * kPi * drone * t);
        }
        double envelope = 1.0;
        if (edge > 0 && i < edge)
            envelope = double(i) / edge;
        // The release depends on m_Fade alone; an event's loop flag is not seen here, so a sound
        // meant to loop has to set "fade" to false itself.
        if (sound.m_Fade && edge > 0 && i > frames - edge)
            envelope = std::min(envelope, double(frames - i) / edge);
        // Tones also sink steadily over their whole length, from full level to about 0.3, with
        // 0.65 at the middle.
        if (sound.m_Fade && sound.m_Kind == "tone")
            envelope *= 1.0 - 0.7 * double(i) / frames;
        // The clamp comes before the cast because converting an out-of-range double to short is
        // undefined.
        out[size_t(i)] = short(std::clamp(value * envelope * level, -32768.0, 32767.0));
    }
    return out;
}

bool WriteSoundContent(const SoundContent& content, const std::string& projectFile, std::string& error)
{
    // Sound files are placed relative to the project file's folder; without a slash the prefix is
    // empty and they go to the current directory.
    const size_t slash = projectFile.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : projectFile.substr(0, slash + 1);
    for (const GeneratedSound& sound : content.m_Sounds) {
        const std::string path = folder + sound.m_File;
        const int rate = sound.m_Kind == "music" ? kMusicRate : kEffectRate;
        // The same rate must go to both calls, or the sound would play at the wrong pitch and
        // length.
        if (!MakeFolders(path) || !WriteAudio(path, GenerateFrames(sound, rate), rate)) {
            error = "could not write " + path;
            return false;
        }
    }
    // The project file is written only after every sound succeeded. A failure earlier leaves it
    // alone, though sounds already finished stay replaced.
    if (!MakeFolders(projectFile) ||
        !WriteWholeFile(projectFile, qf::sound::kit::WriteProjectFile(content.m_Project))) {
        error = "could not write " + projectFile;
        return false;
    }
    return true;
}

} // namespace zt::tools
