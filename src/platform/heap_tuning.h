#pragma once

// How the C library's allocator of this process hands memory back to the system.
namespace qg::platform {

// Gives the system back the free pages inside the allocator's heaps, and from then on keeps large blocks in
// mappings of their own, returned when freed. While start-up runs the allocator raises its threshold for such
// mappings each time one is freed, and the web engine's large short-lived buffers then leave several MiB of
// free pages in the heap that it keeps. Costs a few milliseconds: for a moment when nothing waits, such as
// the end of start-up (from the start, the fixed threshold makes start-up measurably slower).
void keepHeapCompact();

}  // namespace qg::platform
