// Fuzz target: the FASTA reader on gzip-compressed text. The fuzzer's bytes
// after the first are compressed; the first byte decides whether the
// compressed stream is cut short, and where.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "io/FastaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned cut = data[0];
    const std::uint8_t* text = data + 1;
    const std::size_t length = size - 1;

    z_stream stream{};
    // windowBits 15 + 16: a gzip header and trailer around the deflate data
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    std::vector<std::uint8_t> packed(deflateBound(&stream, length) + 32);
    stream.next_in = const_cast<Bytef*>(text);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const int done = deflate(&stream, Z_FINISH);
    const std::size_t packedSize = stream.total_out;
    deflateEnd(&stream);
    fuzzinput::Require(done == Z_STREAM_END, "deflate finishes");

    // cut < 128: the whole stream; otherwise keep a fraction of it
    const std::size_t kept = cut < 128 ? packedSize : packedSize * (cut - 128) / 128;
    io::FastaRecords read;
    std::string error;
    const bool ok = io::ReadFastaFile(fuzzinput::AsFile(packed.data(), kept), &read, &error);
    if (kept < packedSize) fuzzinput::Require(!ok, "a truncated stream is an error");
    if (!ok) fuzzinput::Require(!error.empty(), "a failure has a reason");
    return 0;
}
