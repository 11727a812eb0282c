#include "line_reader.h"

#include <algorithm>
#include <cstring>

namespace pv {

TLineReader::TLineReader(ByteSource& source, TReadProgress* progress)
    : source_(source), progress_(progress) {
    if (const auto whole = source_.InMemory()) {
        data_ = whole->data();
        end_ = whole->size();
        done_ = true;
        if (progress_ != nullptr) progress_->Bytes.fetch_add(end_, std::memory_order_relaxed);
        return;
    }
    // A small file gets a buffer of its own size (plus one byte, to see the end at once), and
    // a source of unknown size a small one that grows as long lines need: reading a small
    // text costs no large allocation.
    const std::uint64_t size = source_.SizeHint();
    capacity_ = size == 0 ? kFirstBuffer
                          : static_cast<std::size_t>(std::clamp<std::uint64_t>(
                                size + 1, std::uint64_t{4096}, kBufferLimit));
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    writable_ = buffer_.get();
    data_ = writable_;
}

void TLineReader::Compact() {
    if (writable_ == nullptr || pos_ == 0) return;
    const std::size_t keep = end_ - pos_;
    if (keep > 0) std::memmove(writable_, writable_ + pos_, keep);
    consumed_ += pos_;
    pos_ = 0;
    end_ = keep;
}

void TLineReader::Refill() {
    if (done_ || end_ == capacity_) return;
    if (progress_ != nullptr) progress_->CheckCancel();
    const std::size_t n = source_.Read(writable_ + end_, capacity_ - end_);
    if (n == 0) {
        done_ = true;
        return;
    }
    end_ += n;
    if (progress_ != nullptr) progress_->Bytes.fetch_add(n, std::memory_order_relaxed);
}

void TLineReader::Grow() {
    const std::size_t capacity = std::min(capacity_ * 2, kBufferLimit);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), writable_ + pos_, end_ - pos_);
    consumed_ += pos_;
    end_ -= pos_;
    pos_ = 0;
    buffer_ = std::move(bigger);
    writable_ = buffer_.get();
    data_ = writable_;
    capacity_ = capacity;
}

bool TLineReader::LineIs(std::string_view word) {
    std::size_t length = 0;
    bool same = true;
    ReadPieces([&](std::string_view piece) {
        if (same && length + piece.size() <= word.size())
            same = word.compare(length, piece.size(), piece) == 0;
        else
            same = false;
        length += piece.size();
    });
    return same && length == word.size();
}

} // namespace pv
