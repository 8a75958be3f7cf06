// Fuzzes the shared content of two files: the input becomes two byte strings, aligned with tiny
// pages and an anchor spacing the input chooses. The runs must be in the order of both strings,
// none shorter than SharedRunLength, every byte equal, adding up to the shared count; on strings
// short enough, the count must not pass the best alignment a brute-force search finds.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare/alignment.h"
#include "../native/support/best_alignment.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "alignment_fuzz: %s\n", what);
    std::abort();
}

int64_t readString(void* context, uint64_t offset, uint8_t* into, uint32_t count) {
    const std::string& bytes = *static_cast<const std::string*>(context);
    uint64_t taken = std::min<uint64_t>(count, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, taken);
    return int64_t(taken);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint32_t gap = 1u << input.ConsumeIntegralInRange<uint32_t>(0, 6);
    const uint32_t page = input.ConsumeIntegralInRange<uint32_t>(SharedRunLength, 200);
    std::string a = input.ConsumeRandomLengthString(4096);
    std::string b = input.ConsumeRemainingBytesAsString();
    ByteSource sourceA = {readString, &a, a.size()}, sourceB = {readString, &b, b.size()};
    Alignment found = alignSources(sourceA, sourceB, {gap, page, 1 << 20}, nullptr);
    if (found.end != AlignmentEnd::Aligned) fail("an alignment in memory did not end aligned");
    uint64_t endA = 0, endB = 0, bytes = 0;
    for (uint32_t place = 0; place < found.count; ++place) {
        const SharedRun& run = found.runs[place];
        if (run.positionA < endA || run.positionB < endB) fail("a run is out of order");
        if (run.length < SharedRunLength) fail("a run is too short");
        if (run.positionA + run.length > a.size() || run.positionB + run.length > b.size())
            fail("a run passes the end");
        if (a.compare(run.positionA, run.length, b, run.positionB, run.length) != 0)
            fail("a run's bytes differ");
        endA = run.positionA + run.length, endB = run.positionB + run.length;
        bytes += run.length;
    }
    if (bytes != found.shared) fail("the shared count is not the runs' bytes");
    if (a.size() * b.size() <= 160000 && found.shared > bestAlignment(a, b))
        fail("more is shared than the best alignment holds");
    releaseAlignment(found);
    return 0;
}
