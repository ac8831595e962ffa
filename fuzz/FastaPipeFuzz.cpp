// Fuzz target: the FASTA reader through a pipe, the path that cannot seek or
// read twice (standard input, a FIFO, process substitution). The first byte
// sets the sizes of the writes (down to one byte, so the gzip magic and a
// byte-order mark arrive split) and, with its high bit, has the rest
// gzip-compressed first; the rest is the input. The rule: read through the
// pipe, the bytes give exactly what the same file gives, the error included.

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "FuzzInput.h"
#include "io/FastaFile.h"

namespace {

std::string Compressed(const std::uint8_t* data, std::size_t size) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string packed(deflateBound(&stream, size) + 32, '\0');
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    fuzzinput::Require(deflate(&stream, Z_FINISH) == Z_STREAM_END, "deflate finishes");
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned control = data[0];
    const std::string bytes = control & 0x80
                                  ? Compressed(data + 1, size - 1)
                                  : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t step = (control & 0x0f) + 1;  // writes of 1, 1 + step, 1 + 2 step, ...

    io::FastaRecords fromFile;
    std::string fileError;
    const bool fileOk = io::ReadFastaFile(
        fuzzinput::AsFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        &fromFile, &fileError);

    int fds[2];
    if (pipe(fds) != 0) std::abort();
    std::thread writer([&] {
        std::size_t at = 0;
        for (std::size_t piece = 1; at < bytes.size(); piece += step) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            if (write(fds[1], bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
            at += n;
        }
        close(fds[1]);
    });
    io::FastaRecords fromPipe;
    std::string pipeError;
    const bool pipeOk =
        io::ReadFastaFile("/dev/fd/" + std::to_string(fds[0]), &fromPipe, &pipeError);
    char sink[4096];
    while (read(fds[0], sink, sizeof sink) > 0) {
    }
    writer.join();
    close(fds[0]);

    fuzzinput::Require(pipeOk == fileOk, "a pipe succeeds or fails as the file does");
    fuzzinput::Require(pipeError == fileError, "a pipe fails with the file's reason");
    fuzzinput::Require(fileOk || (!fileError.empty() && fileError.find('\n') == std::string::npos),
                       "a failure has a one-line reason");
    fuzzinput::Require(fromPipe.names == fromFile.names, "a pipe gives the file's names");
    fuzzinput::Require(fromPipe.seqs == fromFile.seqs, "a pipe gives the file's sequences");
    fuzzinput::Require(fromPipe.strayLetters == fromFile.strayLetters, "the same stray letters");
    fuzzinput::Require(fromPipe.checksum == fromFile.checksum, "the checksum of the same bytes");
    return 0;
}
