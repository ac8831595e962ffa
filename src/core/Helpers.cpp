/*
 * Small helpers over words, count arrays and tab-separated lines; the log-factorial keeps one
 * lazily built table for the whole process.
 */
#include "Helpers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/LogFunctions.h"

CString Reverse(CString word) {
    const int m = word.GetLength();
    CString result(word);
    for (int i = 0; i < m; ++i) {
        // Writes complements from the back of a same-length copy, so "ACG" becomes "CGT".
        result.SetAt(m - 1 - i, base::kComplement[static_cast<unsigned char>(word[i])]);
    }
    return result;
}

int WordCode(CString word) {
    int code = 0;
    // Each letter is one base-4 digit: "CG" gives 1 * 4 + 2 = 6, and letters other than C, G, T
    // count as A.
    for (int j = 0; j < word.GetLength(); ++j) code = code * 4 + base::Code(word[j]);
    return code;
}

int Sum(const int* values, int n) {
    int total = 0;
    for (int i = 0; i < n; ++i) total += values[i];
    return total;
}

double logGamma(int n) {
    // Built on the first call with std::log and kept, so every caller shares the remembered
    // values.
    static LogFactorials table([](double x) { return std::log(x); });
    return table(n);
}

int Minimum(const int* values, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (values[i] < values[best]) best = i;
    }
    return best;
}

int Maximum(const double* values, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (values[i] > values[best]) best = i;
    }
    return best;
}

CString ReadData(CString line, int skip, int n, double* out) {
    const int length = line.GetLength();
    int pos = -1;
    // With skip 0 the loop does not run and pos stays -1, which leaves before empty.
    for (int i = 0; i < skip; ++i) pos = line.Find("\t", pos + 1);
    CString before("");
    if (pos > 0) before = line.Left(pos);
    for (int i = 0; i < n; ++i) {
        if (pos >= length) {  // the line has no field left
            out[i] = 0.0;
            continue;
        }
        int next = line.Find("\t", pos + 1);
        if (next < 0) next = length;
        // An empty field between two tabs reads as 0.0 without calling atof.
        const int count = next - pos - 1;
        out[i] = count > 0 ? std::atof(line.Mid(pos + 1, count).CStr()) : 0.0;
        pos = next;
    }
    return before;
}

int CountFields(const CString& line) {
    int fields = 1;
    for (int i = 0; i < line.GetLength(); ++i) {
        if (line[i] == '\t') ++fields;
    }
    return fields;
}

bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    char buffer[4096];
    // Joins 4096-byte pieces until one ends in a line feed; a last line without one still counts
    // as read.
    while (std::fgets(buffer, sizeof buffer, file)) {
        line += buffer;
        if (line.back() == '\n') return true;
    }
    return !line.empty();
}
