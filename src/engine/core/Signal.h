#pragma once
// A list of callbacks; connecting hands back an id for disconnecting.
// NOTE: a callback may connect or disconnect others while the signal is being raised; new ones
// wait for the next raise, removed ones are skipped.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
  public:
    using Id = std::uint64_t;

    Id connect(std::function<void(Args...)> fn) {
        slots_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void disconnect(Id id) {
        for (auto& s : slots_)
            if (s.id == id) s.fn = nullptr;
        if (depth_ == 0) compact();
    }
    void disconnectAll() {
        for (auto& s : slots_) s.fn = nullptr;
        if (depth_ == 0) compact();
    }
    void operator()(Args... args) {
        ++depth_;
        const std::size_t n = slots_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i < slots_.size() && slots_[i].fn) {
                auto fn = slots_[i].fn;  // a copy: the slot may be disconnected inside
                fn(args...);
            }
        }
        if (--depth_ == 0) compact();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& s : slots_) n += s.fn ? 1 : 0;
        return n;
    }

  private:
    struct Slot {
        Id id;
        std::function<void(Args...)> fn;
    };
    void compact() {
        std::erase_if(slots_, [](const Slot& s) { return !s.fn; });
    }
    std::vector<Slot> slots_;
    Id lastId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
