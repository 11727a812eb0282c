// The ordered lists of the mesh model: owning lists that never move their items, the chain
// of the vertices that use a point, and a face's corners.
#pragma once

#include "base/errors.h"
#include "big_alloc.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pv {

/// Ordered list that owns its items and never moves them: references stay valid until the
/// list is cleared or destroyed. Items live in chunks that double in size (32, 32, 64, 128,
/// ... items), so indexing is O(1) and a large list costs few allocations.
template <class T> class TOwnedList {
public:
    TOwnedList() = default;
    TOwnedList(const TOwnedList&) = delete;
    TOwnedList& operator=(const TOwnedList&) = delete;
    ~TOwnedList() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return *Slot(i); }
    const T& operator[](std::size_t i) const { return *Slot(i); }

    template <class... A> T& emplace_back(A&&... a) {
        if (size_ == capacity_) {
            const std::size_t n = ChunkCapacity(chunks_.size());
            chunks_.push_back(static_cast<T*>(BigAllocate(n * sizeof(T))));
            capacity_ += n;
        }
        const std::size_t k = ChunkOf(size_);
        const std::size_t n = ChunkCapacity(k);
        T* slot = chunks_[k] + (size_ - ChunkStart(k));
        FillingAt(chunks_[k], n * sizeof(T), slot, sizeof(T));
        ::new (static_cast<void*>(slot)) T(std::forward<A>(a)...);
        ++size_;
        return *slot;
    }

    /// The place in the list of the item at `item`; size() when no item of the list is there.
    /// O(number of chunks), and the last chunks, which hold most items, are looked at first.
    std::size_t IndexOf(const T* item) const {
        const std::less<const T*> before;
        for (std::size_t k = chunks_.size(); k-- > 0;) {
            const T* first = chunks_[k];
            if (before(item, first) || !before(item, first + ChunkCapacity(k))) continue;
            const std::size_t i = ChunkStart(k) + static_cast<std::size_t>(item - first);
            return i < size_ ? i : size_;
        }
        return size_;
    }

    /// Destroys every item, in list order, and releases the memory.
    void clear() {
        for (std::size_t i = 0; i < size_; ++i)
            Slot(i)->~T();
        for (std::size_t k = 0; k < chunks_.size(); ++k)
            BigFree(chunks_[k], ChunkCapacity(k) * sizeof(T));
        chunks_.clear();
        size_ = capacity_ = 0;
    }

    template <class L, class V> struct Iter {
        L* list;
        std::size_t i;
        V& operator*() const { return (*list)[i]; }
        Iter& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const Iter& o) const { return i != o.i; }
    };
    Iter<TOwnedList, T> begin() { return {this, 0}; }
    Iter<TOwnedList, T> end() { return {this, size_}; }
    Iter<const TOwnedList, const T> begin() const { return {this, 0}; }
    Iter<const TOwnedList, const T> end() const { return {this, size_}; }

private:
    static constexpr std::size_t kFirst = 32;
    static std::size_t ChunkCapacity(std::size_t k) { return k == 0 ? kFirst : kFirst << (k - 1); }
    /// The list position of chunk k's first item.
    static std::size_t ChunkStart(std::size_t k) { return k == 0 ? 0 : kFirst << (k - 1); }
    static std::size_t ChunkOf(std::size_t i) {
        return static_cast<std::size_t>(std::bit_width(i / kFirst));
    }
    T* Slot(std::size_t i) const {
        if (i < kFirst) return chunks_[0] + i;
        const std::size_t k = ChunkOf(i);
        return chunks_[k] + (i - ChunkStart(k));
    }

    std::vector<T*> chunks_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// A list that does not own its items, chained in a ring through the items' own `NextUser`
/// member, in the order they were appended. It holds the last item and the count only.
template <class T> class TChainList {
public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    /// Walks the list: O(index). Throws ListIndexError outside 0..size()-1.
    T& operator[](std::size_t index) const {
        if (index >= count_) throw ListIndexError(static_cast<long long>(index));
        T* item = last_->NextUser;
        while (index-- > 0)
            item = item->NextUser;
        return *item;
    }
    void push_back(T& item) {
        if (last_ == nullptr) {
            item.NextUser = &item;
        } else {
            item.NextUser = last_->NextUser;
            last_->NextUser = &item;
        }
        last_ = &item;
        ++count_;
    }

    struct iterator {
        T* item;
        std::size_t left;
        T& operator*() const { return *item; }
        iterator& operator++() {
            item = item->NextUser;
            --left;
            return *this;
        }
        bool operator!=(const iterator& o) const { return left != o.left; }
    };
    iterator begin() const { return {count_ == 0 ? nullptr : last_->NextUser, count_}; }
    iterator end() const { return {nullptr, 0}; }

private:
    T* last_ = nullptr;
    std::uint32_t count_ = 0;
};

/// An owning list whose first `N` items live inside the list itself; further ones are
/// allocated one by one. Addresses never change while the list lives.
template <class T, std::size_t N> class TInlineList {
public:
    TInlineList() = default;
    TInlineList(const TInlineList&) = delete;
    TInlineList& operator=(const TInlineList&) = delete;
    ~TInlineList() {
        for (std::size_t i = 0; i < count_ && i < N; ++i)
            Inline()[i].~T();
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](std::size_t i) { return i < N ? Inline()[i] : *(*extra_)[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? Inline()[i] : *(*extra_)[i - N]; }
    /// Bounds-checked read; throws ListIndexError with the index.
    T& at(std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= count_) throw ListIndexError(index);
        return (*this)[static_cast<std::size_t>(index)];
    }
    template <class... A> T& emplace_back(A&&... args) {
        T* item;
        if (count_ < N) {
            item = ::new (static_cast<void*>(&Inline()[count_])) T(std::forward<A>(args)...);
        } else {
            if (!extra_) extra_ = std::make_unique<std::vector<std::unique_ptr<T>>>();
            extra_->push_back(std::make_unique<T>(std::forward<A>(args)...));
            item = extra_->back().get();
        }
        ++count_;
        return *item;
    }

private:
    T* Inline() { return std::launder(reinterpret_cast<T*>(storage_)); }
    const T* Inline() const { return std::launder(reinterpret_cast<const T*>(storage_)); }

    alignas(T) unsigned char storage_[N * sizeof(T)];
    std::unique_ptr<std::vector<std::unique_ptr<T>>> extra_; ///< items beyond the first N
    std::uint32_t count_ = 0; // last, so that an owner's small fields may share its padding
};

} // namespace pv
