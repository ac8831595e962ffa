/*
 * ParseSize reads a count and an optional unit into bytes, capped at 2^62; FormatSize divides by
 * 1024 until the number drops below 1024.
 */
#include "core/Sizes.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr long long kHugeSize = 1LL << 62;

}  // namespace

bool ParseSize(const std::string& text, long long* bytes) {
    std::size_t i = 0;
    unsigned long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Stops as soon as the digits alone reach 2^62.
        if (value >= static_cast<unsigned long long>(kHugeSize)) return false;
        ++i;
    }
    if (i == 0) return false;
    int shift = 0;
    if (i < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[i]))) {
            case 'K':
                shift = 10;
                ++i;
                break;
            case 'M':
                shift = 20;
                ++i;
                break;
            case 'G':
                shift = 30;
                ++i;
                break;
            case 'T':
                shift = 40;
                ++i;
                break;
            default:
                break;
        }
    }
    // An optional B may follow the unit or stand alone, so "100B" is 100 bytes.
    if (i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == 'B') ++i;
    if (i != text.size() || value == 0) return false;
    // Compares with the cap before shifting: for "2G", 2 is within 2^62 >> 30, then 2 << 30 =
    // 2147483648.
    if (value > (static_cast<unsigned long long>(kHugeSize) >> shift)) return false;
    *bytes = static_cast<long long>(value << shift);
    return true;
}

std::string FormatSize(long long bytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    // 1536 bytes gives 1.5 and stays in KB, so "1.5 KB".
    double v = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Stops at EB, the sixth unit, since a long long never exceeds 8 EB.
    while (v >= 1024.0 && unit < 5) {
        v /= 1024.0;
        ++unit;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.1f %s", v, kUnits[unit]);
    return text;
}
