// Size limits of a run: the memory estimate, and
// the checks that stop a run that cannot fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Sizes.h"
#include "limits/RunMemory.h"

TEST(RunMemory, EstimateGrowsWithInputAndMotifs) {
    limits::RunShape shape;
    shape.totalLength = 2000000;
    shape.seqCount = 1000;
    shape.maxLength = 2000;
    shape.motifCount = 3;
    const long long base = limits::EstimateRunBytes(shape);
    // a run of this shape was measured at 113.5 MiB peak (K = 3, two threads)
    EXPECT_GT(base, 113LL << 20);
    // 144 MiB keeps the estimate within about 27 % above the 113.5 MiB measured peak.
    EXPECT_LT(base, 144LL << 20);
    shape.motifCount = 6;
    EXPECT_GT(limits::EstimateRunBytes(shape), base);
    const long long oneThread = limits::EstimateRunBytes(shape);
    shape.threads = 8;
    EXPECT_GT(limits::EstimateRunBytes(shape), oneThread);
    shape.totalLength = 1LL << 31;
    // 2^31 letters times 2^40 motifs is about 2^71, beyond long long, so a positive result shows
    // the estimate does not wrap.
    shape.motifCount = 1LL << 40;
    EXPECT_GT(limits::EstimateRunBytes(shape), 0) << "no overflow";
}

// --fast holds two bytes of letter codes per letter more, and an exponent
// per prefix value of a block; it keeps no likelihood rows, which small
// inputs keep without it.
TEST(RunMemory, EstimateCountsTheFastKernel) {
    limits::RunShape shape;
    shape.totalLength = 2000000;
    shape.seqCount = 1000;
    shape.maxLength = 2000;
    shape.motifCount = 3;
    const long long faithful = limits::EstimateRunBytes(shape);
    shape.fast = true;
    // The fast kernel adds exactly 2 bytes per letter plus 4 bytes for each of 2^18 prefix values:
    // 4000000 + 1048576 = 5048576 bytes.
    EXPECT_EQ(limits::EstimateRunBytes(shape) - faithful, 2 * 2000000 + 4 * (1 << 18));
    shape.totalLength = shape.maxLength = 50000;  // small enough for the kept rows
    const long long fast = limits::EstimateRunBytes(shape);
    shape.fast = false;
    // At 50000 letters the faithful estimate includes likelihood rows that the fast one drops, so
    // the fast estimate must be lower despite its extra bytes.
    EXPECT_LT(fast, limits::EstimateRunBytes(shape));
}

TEST(RunMemory, ChecksNameTheLimitAndBothFigures) {
    limits::RunShape shape;
    shape.totalLength = 10000000;
    shape.seqCount = 10;
    shape.maxLength = 1000000;
    shape.motifCount = 3;
    std::string message;
    // A limit of 0 is not read as zero bytes: the same shape that fails at 1 MB passes here.
    EXPECT_TRUE(limits::CheckRunFits(shape, 0, &message)) << message;
    EXPECT_FALSE(limits::CheckRunFits(shape, 1 << 20, &message));
    // The message gives the estimate through FormatSize and formats 1 << 20 as "1.0 MB".
    EXPECT_EQ(message, "Not enough memory for this run: it needs about " +
                           FormatSize(limits::EstimateRunBytes(shape)) +
                           ", 1.0 MB available (--max-memory)");

    shape.maxLength = 400000000;
    shape.totalLength = 400000000;
    // 400000000 × (2·3 + 1) = 2800000000 exceeds 2147483648, so the index check fails even without
    // a memory limit.
    EXPECT_FALSE(limits::CheckRunFits(shape, 0, &message));
    EXPECT_EQ(message.rfind("Input too large for this tool: the longest sequence (400000000 "
                            "letters) times 2K + 1 (K = 3) must stay below 2147483648",
                            0),
              0u)
        << message;
    shape.maxLength = 10;
    shape.motifCount = 2000000000;
    // With a sequence of only 10 letters, 2K + 1 = 4000000001 is itself too large for an int, so
    // the check must still fail.
    EXPECT_FALSE(limits::CheckRunFits(shape, 0, &message));
}

TEST(RunMemory, AvailableMemoryHonoursTheUserCap) {
    // With 0 the limit comes from the system under a source other than "--max-memory"; a nonzero
    // cap comes back unchanged, naming the option.
    const limits::MemoryLimit system = limits::AvailableMemory(0);
    EXPECT_GT(system.bytes, 0);
    EXPECT_NE(system.source, "--max-memory");
    const limits::MemoryLimit capped = limits::AvailableMemory(4096);
    EXPECT_EQ(capped.bytes, 4096);
    EXPECT_EQ(capped.source, "--max-memory");
}

TEST(RunMemory, TheReadStopsWhenTheInputAloneCannotFit) {
    struct Case {
        const char* what;
        long long letters, longest, available;
        bool fits, inputCause;
        std::string message;  // its start
    };
    // 2^50 bytes is large enough that memory never decides the case it is used in.
    const long long ample = 1LL << 50;
    // 306783378 × 7 = 2147483646 is the largest multiple of 7 below 2^31. At 1 MB even the run
    // without its input cannot fit, so the input is not blamed.
    const std::vector<Case> cases = {
        {"a small input", 100000, 100000, 64LL << 20, true, true, ""},
        {"letters beyond the memory", 10000000, 10000000, 64LL << 20, false, true,
         "more letters (10000000 in 1 sequence) than a run with K = 3 fits in the memory this "
         "process may use (64.0 MB, --max-memory)"},
        {"a run too large without input", 10000000, 10000000, 1LL << 20, false, false,
         "Not enough memory for this run: it needs more than "},
        {"a sequence beyond the int index", 400000000, 400000000, ample, false, true,
         "a sequence of more than 306783378 letters: the longest sequence times 2K + 1 (K = 3) "
         "must stay below 2147483648"},
    };
    for (const Case& c : cases) {
        limits::RunShape shape;
        shape.motifCount = 3;
        shape.totalLength = c.letters;
        shape.maxLength = c.longest;
        shape.seqCount = 1;
        // The limit is passed in directly rather than read from the system, so every case gives
        // the same result on any machine.
        const limits::MemoryLimit available{c.available, "--max-memory"};
        std::string message;
        bool inputCause = false;
        EXPECT_EQ(limits::CheckInputSoFar(shape, available, &message, &inputCause), c.fits)
            << c.what;
        // The cause flag and the message are checked only for cases that do not fit.
        if (c.fits) continue;
        EXPECT_EQ(inputCause, c.inputCause) << c.what;
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.what << ": " << message;
    }
}
