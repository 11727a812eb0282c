// Making the pages of a large block resident ahead of their first use, on a thread of its own.
// The kernel clears every fresh page on the first write to it; for a model of millions of
// faces that clearing is a quarter of the building thread's work. The warmer takes it over
// where a processor has time to spare: while a list fills one 2 MiB step of a block, the next
// step is populated beside it.
#pragma once

#include <cstddef>

namespace pv {

/// Asks for the `bytes` at `from` (inside a mapping of BigAllocate) to be made resident soon,
/// on the warmer's thread; returns at once. The contents do not change: populating only
/// saves the first write its page fault. Does nothing where the kernel cannot populate
/// ahead or no thread can be started.
void WarmPages(void* from, std::size_t bytes) noexcept;

/// Gives the `bytes` at `block` (a whole mapping) back to the kernel and drops every request
/// inside them. When the warmer is populating part of the block just then, it unmaps the
/// block itself once done: the caller does not wait, and no later mapping of the same room
/// is ever touched.
void UnmapPages(void* block, std::size_t bytes) noexcept;

} // namespace pv
