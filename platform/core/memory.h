#pragma once

#include <cstddef>

namespace platform {

// Sets the C library's heap up for a program that builds one large document
// out of many small pieces (tens of thousands of keys): the heap grows in one
// big step whose pages the system may back with huge pages, large buffers come
// from the heap too, and memory freed when a document closes is kept for the
// next one instead of being handed back and faulted in again page by page.
// The step is address space: memory counts only once touched. Call once,
// first thing in main. Does nothing where the allocator is not the C
// library's own (a sanitizer build); without huge pages the pages stay small.
void prepareHeapForLargeDocuments();

// How far the heap grows in that first step.
inline constexpr std::size_t kDocumentHeapReserve = std::size_t(256) << 20;

} // namespace platform
