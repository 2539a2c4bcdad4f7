#pragma once
// One entry point into a screen or service that is built and wired elsewhere (the composition root
// assigns it). Calling an unwired hook logs its name once per hook and returns a default value.
//
// Decisions:
// - Every live hook is listed in one registry, so a test can build the whole client and name each
//   hook that nothing wired (`Hook<>::unwired()`), instead of finding dead buttons by hand.
// - The registry holds plain pointers; a hook removes itself when its owner destroys it. Hooks
//   are made and called on the main thread only.
#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/io/Log.h"

namespace engine {

class HookBase {
  public:
    explicit HookBase(std::string name) : name_(std::move(name)) { registry().push_back(this); }
    HookBase(const HookBase&) = delete;
    HookBase& operator=(const HookBase&) = delete;
    virtual ~HookBase() { std::erase(registry(), this); }

    const std::string& name() const { return name_; }
    virtual bool wired() const = 0;

    // The names of every live hook that has no function, in the order the hooks were made.
    static std::vector<std::string> unwired() {
        std::vector<std::string> names;
        for (const HookBase* h : registry())
            if (!h->wired()) names.push_back(h->name());
        return names;
    }

  protected:
    void reportUnwired() const {
        if (reported_) return;
        reported_ = true;
        log().info(name_ + ": not wired");
    }

  private:
    static std::vector<HookBase*>& registry() {
        static std::vector<HookBase*> hooks;
        return hooks;
    }
    std::string name_;
    mutable bool reported_ = false;
};

template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> final : public HookBase {
  public:
    explicit Hook(std::string name) : HookBase(std::move(name)) {}
    Hook& operator=(std::function<R(Args...)> fn) {
        fn_ = std::move(fn);
        return *this;
    }
    bool wired() const override { return static_cast<bool>(fn_); }
    explicit operator bool() const { return wired(); }

    R operator()(Args... args) const {
        if (fn_) return fn_(std::forward<Args>(args)...);
        reportUnwired();
        if constexpr (!std::is_void_v<R>) return R{};
    }

  private:
    std::function<R(Args...)> fn_;
};

}  // namespace engine
