// zdb: makes and reads the project's object databases. "dump" prints an image
// as JSON, "build" makes an image from that JSON, and "check" says whether an
// image is valid and, when it is not, what its fault is, down to the stored
// values that name nothing.
#include "DatabaseBuilder.h"
#include "DatabaseDumper.h"
#include "ImageChecker.h"
#include "ValueChecker.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Database.h"
#include "platform/posix/PosixFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using qf::serialization::Database;

constexpr int kFailure = 1;
constexpr int kUsage = 2;
// Values that name nothing, listed one a line before the count of them all.
constexpr size_t kMaxListedValues = 100;

const char kUsageText[] =
    "usage: zdb dump FILE                     print a database as JSON\n"
    "       zdb build SOURCE.json OUT [--compress]\n"
    "                                         make a database from that JSON (--compress: \"ZBIN\")\n"
    "       zdb check FILE                    exit 0 for a valid database whose values all name\n"
    "                                         something, else say what is wrong\n";

int Usage()
{
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int Error(const std::string& message)
{
    std::fprintf(stderr, "zdb: %s\n", message.c_str());
    return kFailure;
}

// The whole file; false with a reason when it cannot be read or is larger
// than any image can be.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    bool failed = false;
    for (;;) {
        const size_t read = std::fread(buffer, 1, sizeof(buffer), file);
        bytes.insert(bytes.end(), buffer, buffer + read);
        if (bytes.size() > size_t(INT32_MAX)) {
            error = std::string(path) + " is larger than 2 GiB";
            failed = true;
            break;
        }
        if (read < sizeof(buffer)) {
            if (std::ferror(file)) {
                error = std::string("cannot read ") + path + ": " + std::strerror(errno);
                failed = true;
            }
            break;
        }
    }
    std::fclose(file);
    return !failed;
}

// The loader's verdict, and the named fault when it refuses the image.
bool LoadImage(const std::vector<uint8_t>& bytes, Database& database, std::string& fault)
{
    qf::MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
    if (database.Load(stream))
        return true;
    fault = zdb::ImageChecker::FindFault(bytes.data(), bytes.size());
    if (fault.empty())
        fault = "the database loader refuses it";
    return false;
}

int Dump(const char* path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error))
        return Error(error);
    Database database;
    if (!LoadImage(bytes, database, error))
        return Error(std::string(path) + ": not a valid database: " + error);
    std::string json;
    if (!zdb::DatabaseDumper::Dump(database, json, error))
        return Error(std::string(path) + ": " + error);
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0)
        return Error(std::string("cannot write the dump: ") + std::strerror(errno));
    return 0;
}

int Build(const char* source, const char* target, bool compress)
{
    std::vector<uint8_t> text;
    std::string error;
    if (!ReadWholeFile(source, text, error))
        return Error(error);
    Database database;
    if (!zdb::DatabaseBuilder::Build(reinterpret_cast<const char*>(text.data()), text.size(), database, error))
        return Error(std::string(source) + ": " + error);

    // The image must load before it replaces anything on disk.
    qf::MemoryBuffer image;
    qf::MemoryBufferStream stream(image);
    if (!database.Save(stream) || stream.HadError())
        return Error(std::string(source) + ": the database cannot be written out");
    std::vector<uint8_t> bytes(image.GetData(), image.GetData() + image.GetSize());
    Database loaded;
    if (!LoadImage(bytes, loaded, error))
        return Error(std::string(source) + ": the built database does not load: " + error);

    // Written beside the target and renamed over it only once it is whole,
    // so that a failed build never leaves a damaged or half-written file.
    // The machine's own file system is used directly: a content tool has no
    // use for the engine's platform object and its folders.
    qf::PosixFileSystem files;
    const qf::CString path(target);
    const qf::CString temporary = path + ".tmp";
    Database::Options options;
    options.compressed = compress;
    bool saved = false;
    if (std::unique_ptr<qf::IOutputStream> output = files.OpenOutputStream(temporary)) {
        saved = database.Save(*output, options);
        output->Flush();
        output->Close();
        saved = saved && !output->HadError();
    }
    if (!saved || !files.Rename(temporary, path)) {
        files.DeleteFile(temporary);
        return Error(std::string("cannot write ") + target);
    }
    return 0;
}

int Check(const char* path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error))
        return Error(error);
    Database database;
    if (!LoadImage(bytes, database, error)) {
        std::printf("%s: %s\n", path, error.c_str());
        return kFailure;
    }
    // The loader accepts values that name nothing (every accessor checks
    // them); an author still wants to hear of them.
    size_t total = 0;
    const std::vector<std::string> faults = zdb::ValueChecker::FindDanglingValues(database, kMaxListedValues, total);
    if (total > 0) {
        for (const std::string& fault : faults)
            std::printf("%s: %s\n", path, fault.c_str());
        std::printf("%s: %zu stored value%s name%s nothing%s\n", path, total, total == 1 ? "" : "s",
                    total == 1 ? "s" : "", total > faults.size() ? " (the first are listed)" : "");
        return kFailure;
    }
    std::printf("%s: ok\n", path);
    return 0;
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "check" && argc == 3)
        return Check(argv[2]);
    if (command == "build" && (argc == 4 || argc == 5)) {
        const bool compress = argc == 5 && std::strcmp(argv[4], "--compress") == 0;
        if (argc == 5 && !compress)
            return Usage();
        return Build(argv[2], argv[3], compress);
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Error("out of memory");
    }
}
