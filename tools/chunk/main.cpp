// zchunk: writes chunk files from their JSON text forms. "iff" writes any
// chunk tree, "binx" a file of typed objects in the older chunked format;
// each file is read back before it replaces anything on disk.
#include "ChunkJson.h"
#include "WriteWholeFile.h"

#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/DeserializationEngine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Exit statuses: 1 when the work fails, 2 when the arguments are wrong.
constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: zchunk iff SOURCE.json OUT        write a chunk tree\n"
    "       zchunk binx SOURCE.json OUT       write typed objects in the older chunked format\n";

// Returns the failure status so that a caller can report and leave in one statement.
int Error(const std::string& message)
{
    std::fprintf(stderr, "zchunk: %s\n", message.c_str());
    return kFailure;
}


// The target is not touched until the source has been read, converted and read back, so a refusal
// leaves an existing file as it was.
int Run(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 4 || (std::strcmp(argv[1], "iff") != 0 && std::strcmp(argv[1], "binx") != 0)) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    const bool objects = std::strcmp(argv[1], "binx") == 0;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in)
        return Error(std::string("cannot open ") + argv[2] + ": " + std::strerror(errno));
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string error;
    std::vector<uint8_t> bytes;
    if (objects) {
        zchunk::BinxWriter writer;
        if (!zchunk::ChunkJson::ParseObjects(text.data(), text.size(), writer, error))
            return Error(std::string(argv[2]) + ": " + error);
        bytes = writer.Write();
    } else {
        zchunk::IFFNode top;
        if (!zchunk::ChunkJson::ParseTree(text.data(), text.size(), top, error) ||
            !zchunk::IFFWriter::Write(top, bytes, error))
            return Error(std::string(argv[2]) + ": " + error);
    }

    // The stream is given a pointer into bytes, which therefore stays alive and unchanged until
    // the checks are done.
    const std::shared_ptr<qf::IFFChunk> tree =
        qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(bytes.data(), uint32_t(bytes.size())));
    // A chunk tree only has to load; typed objects must also be accepted by the deserialization
    // engine, which the tree reader alone would not show.
    if (!tree || (objects && !qf::serialization_old::DeserializationEngine::Create(tree)))
        return Error(std::string(argv[2]) + ": the written file does not read back");
    if (!zt::tools::WriteWholeFile(argv[3], bytes))
        return Error(std::string("cannot write ") + argv[3]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Running out of memory at any step ends with a message and status 1 instead of terminating
    // the program.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Error("out of memory");
    }
}
