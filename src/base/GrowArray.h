#pragma once
// The lists of the program: an array of small records or pointers that starts with room for
// 20 entries and grows by 20. Inserting and removing shift the later entries, so the order
// stays; a lookup finds the first equal entry. It owns no pointee unless its entries do.

#include <cstddef>
#include <vector>

template <typename T>
class CGrowArray {
public:
    static constexpr std::size_t kStep = 20;

    CGrowArray() { items_.reserve(kStep); }

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

    void Add(const T& item) { InsertAt(Count(), item); }
    void InsertAt(int index, const T& item) {
        if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kStep);
        items_.insert(items_.begin() + index, item);
    }
    void RemoveAt(int index) { items_.erase(items_.begin() + index); }
    template <typename U>  // anything an entry compares equal with
    int IndexOf(const U& item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return static_cast<int>(i);
        return -1;
    }
    bool Remove(const T& item) {  // the first equal entry
        const int at = IndexOf(item);
        if (at >= 0) RemoveAt(at);
        return at >= 0;
    }
    void Clear() { items_.clear(); }
    std::size_t Capacity() const { return items_.capacity(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};
