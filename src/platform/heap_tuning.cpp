#include "platform/heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qg::platform {

namespace {

// The allocator's own starting value; fixing it stops the raise.
constexpr int kSeparateBlockBytes = 128 * 1024;

}  // namespace

void keepLargeBlocksApart() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kSeparateBlockBytes);
#endif
}

}  // namespace qg::platform
