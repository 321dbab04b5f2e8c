#pragma once

// How the C library's allocator of this process hands memory back to the system.
namespace qg::platform {

// Keeps large blocks in mappings of their own, returned to the system when freed. By default the allocator
// raises that size each time such a block is freed, after which the web engine's large short-lived buffers
// come from the heap and leave it fragmented: several MiB that a plain web view does not keep. Call first in
// main, before any thread starts.
void keepLargeBlocksApart();

}  // namespace qg::platform
