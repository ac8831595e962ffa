// Byte sizes as users write them and as messages show them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Sizes.h"

TEST(Sizes, AsUsersWriteThem) {
    struct Case {
        const char* text;
        long long bytes;  // 0: refused
    };
    const std::vector<Case> cases = {
        {"1048576", 1048576},
        {"512K", 512LL << 10},
        {"512kb", 512LL << 10},
        {"64M", 64LL << 20},
        {"2G", 2LL << 30},
        {"2GB", 2LL << 30},
        {"1t", 1LL << 40},
        {"100B", 100},
        {"0", 0},
        {"", 0},
        {"G", 0},
        {"-1G", 0},
        {"1.5G", 0},
        {"2 G", 0},
        {"2GiB", 0},
        {"9999999999999T", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 means a parse that reports success without writing a value would fail the
        // comparison below.
        long long bytes = -1;
        const bool ok = ParseSize(c.text, &bytes);
        // Success must match exactly the positive expectations, so "0" is refused just like the
        // malformed and overflowing texts.
        EXPECT_EQ(ok, c.bytes > 0) << c.text;
        if (c.bytes > 0) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

TEST(Sizes, AsMessagesShowThem) {
    EXPECT_EQ(FormatSize(900), "900 bytes");
    // 3 << 29 is 1610612736 bytes, one and a half times 1 << 30, so one decimal place shows.
    EXPECT_EQ(FormatSize(3LL << 29), "1.5 GB");
}
