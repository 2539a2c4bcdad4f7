#pragma once
// An entry point for a screen or service that another branch builds: calls the function it was
// given, or logs its name and does nothing while none was given.
#include <functional>
#include <string>
#include <utility>

#include "table/TableLog.h"

template <class Signature>
class TableHook;

template <class R, class... Args>
class TableHook<R(Args...)> {
  public:
    explicit TableHook(std::string name) : name_(std::move(name)) {}
    TableHook& operator=(std::function<R(Args...)> fn) {
        fn_ = std::move(fn);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    R operator()(Args... args) const {
        if (fn_) return fn_(std::forward<Args>(args)...);
        tableLog(name_ + ": not wired");
        if constexpr (!std::is_void_v<R>) return R{};
    }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::function<R(Args...)> fn_;
};
