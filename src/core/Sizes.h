// Byte sizes as users write them and as messages show them.
#pragma once

#include <string>

// A size with an optional unit, K, M, G or T (powers of 1024, a trailing B
// allowed, any case), e.g. "512M", "2G", "1048576". False for anything else,
// zero, or a value beyond 2^62 bytes.
bool ParseSize(const std::string& text, long long* bytes);

// "1.5 GB", "640.0 MB", "12.0 KB", "900 bytes".
std::string FormatSize(long long bytes);
