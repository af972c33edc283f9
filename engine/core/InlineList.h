#pragma once
// A list whose first N entries live inside its owner. A component that reads
// a short list of handles every frame (an enemy's three targets) then finds
// them in its own memory, beside the fields the same frame reads, instead of
// in a block of its own somewhere on the heap: a frame over thousands of such
// components reads one place per component instead of two. A list longer
// than N keeps all its entries in a heap vector, so any length works.
//
// The list is its count and N entries, nothing more (aligned as an entry):
// a spilled list keeps its vector's address in the bytes the entries would
// use. For entries that are cheap to copy (handles, numbers). The interface
// is the part of std::vector the game uses; a scene file gives it as an
// array, like a vector (Fields.h).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace ish {

template <typename E, std::size_t N>
class InlineList {
    static_assert(std::is_trivially_copyable_v<E>, "an inline list holds entries cheap to copy");
    static_assert(N * sizeof(E) >= sizeof(std::vector<E>*), "the entries' bytes hold the spilled vector's address");

public:
    using value_type = E;
    using iterator = E*;
    using const_iterator = const E*;

    InlineList() = default;
    InlineList(std::initializer_list<E> items) { assign(items.begin(), items.end()); }
    // Implicit, as a vector is given where a list is kept.
    InlineList(const std::vector<E>& items) { assign(items.begin(), items.end()); }
    InlineList(const InlineList& other) { assign(other.begin(), other.end()); }
    InlineList(InlineList&& other) noexcept { take(other); }
    ~InlineList() { drop_spill(); }
    InlineList& operator=(const InlineList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    InlineList& operator=(InlineList&& other) noexcept {
        if (this != &other) {
            drop_spill();
            take(other);
        }
        return *this;
    }
    InlineList& operator=(const std::vector<E>& items) {
        assign(items.begin(), items.end());
        return *this;
    }
    InlineList& operator=(std::initializer_list<E> items) {
        assign(items.begin(), items.end());
        return *this;
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] E* data() { return size_ <= N ? held_.data() : spill()->data(); }
    [[nodiscard]] const E* data() const { return size_ <= N ? held_.data() : spill()->data(); }
    E& operator[](std::size_t i) { return data()[i]; }
    const E& operator[](std::size_t i) const { return data()[i]; }
    E* begin() { return data(); }
    E* end() { return data() + size_; }
    [[nodiscard]] const E* begin() const { return data(); }
    [[nodiscard]] const E* end() const { return data() + size_; }

    void clear() {
        drop_spill();
        size_ = 0;
    }
    // New entries are value-initialised (empty handles).
    void resize(std::size_t n) {
        if (size_ > N) {
            std::vector<E>* v = spill();
            if (n > N) {
                v->resize(n);
            } else {
                std::copy(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(n), held_.begin());
                delete v;
            }
        } else if (n > N) {
            auto* v = new std::vector<E>(held_.begin(), held_.begin() + size_);
            v->resize(n);
            set_spill(v);
        } else {
            for (std::size_t i = size_; i < n; ++i) held_[i] = E{};
        }
        size_ = static_cast<uint32_t>(n);
    }
    void push_back(const E& e) {
        if (size_ < N) {
            held_[size_] = e;
        } else if (size_ == N) {
            auto* v = new std::vector<E>(held_.begin(), held_.end());
            v->push_back(e);
            set_spill(v);
        } else {
            spill()->push_back(e);
        }
        ++size_;
    }
    template <typename... A>
    E& emplace_back(A&&... args) {
        push_back(E(std::forward<A>(args)...));
        return data()[size_ - 1];
    }

    friend bool operator==(const InlineList& a, const InlineList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    [[nodiscard]] std::vector<E>* spill() const {
        std::vector<E>* v = nullptr;
        std::memcpy(&v, static_cast<const void*>(held_.data()), sizeof v);
        return v;
    }
    void set_spill(std::vector<E>* v) { std::memcpy(static_cast<void*>(held_.data()), &v, sizeof v); }
    void drop_spill() {
        if (size_ > N) delete spill();
        size_ = 0;
    }
    template <typename It>
    void assign(It first, It last) {
        const auto n = static_cast<std::size_t>(last - first);
        if (n > N && size_ > N) {
            spill()->assign(first, last);
        } else {
            drop_spill();
            if (n > N) {
                set_spill(new std::vector<E>(first, last));
            } else {
                std::copy(first, last, held_.begin());
            }
        }
        size_ = static_cast<uint32_t>(n);
    }
    // Takes the entries (or the vector) of `other`, which is left empty;
    // this list holds nothing of its own.
    void take(InlineList& other) {
        held_ = other.held_;
        size_ = std::exchange(other.size_, 0);
    }

    uint32_t size_ = 0;
    std::array<E, N> held_{};  // the entries, or the spilled vector's address
};

}  // namespace ish
