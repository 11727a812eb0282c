// Making the pages of a large block resident ahead of their first use, on a thread of its own.
// The kernel clears every fresh page on the first write to it; for a model of millions of
// faces that clearing is a quarter of the building thread's work. The warmer takes it over:
// while a list fills one 2 MiB step of a block, the next step is populated beside it.
#pragma once

#include <cstddef>

namespace pv {

/// Asks for the `bytes` at `from` (inside a block from BigAllocate) to be made resident soon,
/// on the warmer's thread; returns at once. The contents do not change: populating only
/// saves the first write its page fault. Does nothing where the kernel cannot populate
/// ahead or no thread can be started.
void WarmPages(void* from, std::size_t bytes) noexcept;

/// Drops every request inside the `bytes` at `block` and waits until the warmer is no longer
/// populating any of them: call before the block is given back to the kernel.
void ForgetPages(void* block, std::size_t bytes) noexcept;

} // namespace pv
