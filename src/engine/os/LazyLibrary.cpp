/*
 * Opens a group of shared libraries once and looks up their functions by name. load() first loads
 * the groups this one needs, then its own files in order, and raises the loaded flag only when all
 * of them are open. resolve() checks that flag before it walks the handles, so it never reads the
 * list while load() is still filling it.
 */
#include "engine/os/LazyLibrary.h"

#include <dlfcn.h>

#include "engine/io/Log.h"

namespace engine {

namespace {
// What a forwarder's cache holds when the libraries lack its function, so it is looked for once.
char missing;
}  // namespace

LazyLibrary::LazyLibrary(std::string name, std::vector<std::string> sonames, std::vector<LazyLibrary*> needs)
    : name_(std::move(name)), sonames_(std::move(sonames)), needs_(std::move(needs)) {}

bool LazyLibrary::load() {
    std::call_once(once_, [this] {
        for (LazyLibrary* need : needs_) {
            if (!need->load()) {
                log().warn(name_ + " cannot load: " + need->name() + " did not");
                return;
            }
        }
        for (const std::string& soname : sonames_) {
            void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_GLOBAL);
            if (!handle) {
                const char* why = dlerror();
                log().warn(name_ + " cannot load: " + (why ? why : soname));
                return;
            }
            handles_.push_back(handle);
        }
        // The release store pairs with the acquire in loaded(): a thread that sees true also sees
        // the full handles_, which load() does not change afterwards.
        loaded_.store(true, std::memory_order_release);
    });
    return loaded();
}

void* LazyLibrary::resolve(const char* symbol, std::atomic<void*>& cache) const {
    void* address = cache.load(std::memory_order_acquire);
    if (!address) {
        if (!loaded()) return nullptr;
        for (void* handle : handles_)
            if ((address = dlsym(handle, symbol))) break;
        if (!address) {
            log().warn(name_ + " has no " + symbol);
            address = &missing;
        }
        cache.store(address, std::memory_order_release);
    }
    return address == &missing ? nullptr : address;
}

}  // namespace engine
