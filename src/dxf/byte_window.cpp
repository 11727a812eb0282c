#include "byte_window.h"

#include <algorithm>
#include <cstring>

namespace pv {

TByteWindow::TByteWindow(ByteSource& source, TReadProgress* progress)
    : source_(&source), progress_(progress) {
    if (const auto whole = source_->InMemory()) {
        Data = whole->data();
        End = whole->size();
        Done = true;
        if (progress_ != nullptr) progress_->Bytes.fetch_add(End, std::memory_order_relaxed);
        return;
    }
    // A small file gets a buffer of its own size (plus one byte, to see the end at once), and
    // a source of unknown size a small one that grows as long lines need: reading a small
    // text costs no large allocation.
    const std::uint64_t size = source_->SizeHint();
    Capacity = size == 0 ? kFirstBuffer
                         : static_cast<std::size_t>(std::clamp<std::uint64_t>(
                               size + 1, std::uint64_t{4096}, kBufferLimit));
    buffer_ = std::make_unique_for_overwrite<char[]>(Capacity);
    writable_ = buffer_.get();
    Data = writable_;
}

bool TByteWindow::Ensure(std::size_t n) {
    while (End - Pos < n && !Done) {
        if (End - Pos == Capacity && Capacity < kBufferLimit) Grow();
        Compact();
        Refill();
    }
    return End - Pos >= n;
}

void TByteWindow::Compact() {
    if (writable_ == nullptr || Pos == 0) return;
    const std::size_t keep = End - Pos;
    if (keep > 0) std::memmove(writable_, writable_ + Pos, keep);
    Consumed += Pos;
    Pos = 0;
    End = keep;
}

void TByteWindow::Refill() {
    if (Done || End == Capacity) return;
    if (progress_ != nullptr) progress_->CheckCancel();
    const std::size_t n = source_->Read(writable_ + End, Capacity - End);
    if (n == 0) {
        Done = true;
        return;
    }
    End += n;
    if (progress_ != nullptr) progress_->Bytes.fetch_add(n, std::memory_order_relaxed);
}

void TByteWindow::Grow() {
    const std::size_t capacity = std::min(Capacity * 2, kBufferLimit);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), writable_ + Pos, End - Pos);
    Consumed += Pos;
    End -= Pos;
    Pos = 0;
    buffer_ = std::move(bigger);
    writable_ = buffer_.get();
    Data = writable_;
    Capacity = capacity;
}

} // namespace pv
