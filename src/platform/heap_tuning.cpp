#include "platform/heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qg::platform {

namespace {

// The allocator's own starting value; setting it stops the raise.
constexpr int kSeparateBlockBytes = 128 * 1024;

}  // namespace

void keepHeapCompact() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kSeparateBlockBytes);
    malloc_trim(0);
#endif
}

}  // namespace qg::platform
