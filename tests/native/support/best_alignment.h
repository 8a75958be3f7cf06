// The brute-force reference of the shared content, for the tests and the fuzz target: the most
// bytes any alignment of runs of SharedRunLength bytes or more, in the order of both strings,
// holds. Quadratic memory and cubic time: for strings of a few hundred bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "compare/alignment.h"

inline uint64_t bestAlignment(const std::string& a, const std::string& b) {
    const size_t n = a.size(), m = b.size(), width = m + 1;
    std::vector<uint32_t> same((n + 1) * width, 0); // the bytes equal from (i, j) on
    std::vector<uint64_t> best((n + 1) * width, 0); // the best alignment of a[i..] and b[j..]
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            if (a[i] == b[j]) same[i * width + j] = same[(i + 1) * width + j + 1] + 1;
    for (size_t i = n + 1; i-- > 0;)
        for (size_t j = m + 1; j-- > 0;) {
            uint64_t value = std::max(i < n ? best[(i + 1) * width + j] : 0,
                                      j < m ? best[i * width + j + 1] : 0);
            for (uint32_t k = SharedRunLength; i < n && j < m && k <= same[i * width + j]; ++k)
                value = std::max(value, k + best[(i + k) * width + j + k]);
            best[i * width + j] = value;
        }
    return best[0];
}
