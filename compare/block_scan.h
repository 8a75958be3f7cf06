// The block scan behind the two-file comparison, shared with everything else that looks for
// runs of differing bytes (the byte view's next and previous run).
#pragma once

#include <cstdint>

// The first place from `at` where the two blocks differ, or `count` when they agree to the end.
uint32_t firstDifference(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count);
// The first place from `at` where the two blocks agree, or `count` when they differ to the end.
uint32_t firstAgreement(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count);
