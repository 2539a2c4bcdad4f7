#pragma once
// Shared libraries that the programs map on first use instead of at start: GStreamer (a video, a
// call, the media devices), GLib with GObject and GIO under it, libnotify (a desktop notice) and
// libportal (the file chooser).
//
// Decisions:
// - Resident memory: a bot at a table is a phone-sized process, and these libraries with what
//   they pull in (the GStreamer base libraries, orc, libdw, GIO's libmount and libselinux, ...)
//   were about 4 MB of its peak, mapped at start though a bot at a table never calls them. So the
//   programs do not link them; the first use loads them with dlopen. (The desktop program still
//   maps GLib and GObject at start: SDL2_ttf's HarfBuzz and SDL2_mixer's FluidSynth need them.)
// - What loads when: GStreamer (and GLib under it) at mediaInit(), which a video, a call and a
//   device probe call first; libnotify (and GLib) with the first notice shown; libportal (and
//   GLib) when the chooser first asks the portal. load() is called there and nowhere else.
// - The code that uses them is written against their headers as before. Every function it calls
//   has a forwarding definition (CARDGAME_FORWARD) beside its library's LazyLibrary: the same name
//   and the header's signature (a C function declared twice with two signatures does not
//   compile), hidden so that no library binds to it in place of the real one, calling the real
//   function that dlsym finds. A variadic function is defined on its va_list form
//   (g_object_set on g_object_set_valist), or its call uses a non-variadic counterpart. A call
//   to a function that has no forwarder does not link, so none is forgotten.
// - A forwarder never loads: before its library is loaded it does nothing and returns zero (NULL,
//   FALSE, 0), so a pump or a destructor that runs before the first use maps nothing.
// - A library that does not load: load() is false for the rest of the run, the reason is logged
//   once, and the caller reports what it reports when the media framework or the service is
//   missing. Nothing is ever unloaded: GLib's type system cannot be.
// - RTLD_GLOBAL, as if linked: GStreamer's plugins and GIO's modules find the same libraries.
// - Not a loadable module of the media code: that code calls back into the engine (log, sprites,
//   audio streams, HTTP), which the program would have to export; forwarders leave it as it was.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class LazyLibrary {
  public:
    // `sonames` open in this order, after everything in `needs` has loaded.
    LazyLibrary(std::string name, std::vector<std::string> sonames, std::vector<LazyLibrary*> needs = {});
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Loads once for the process (any thread); false when a library or a need did not load.
    bool load();
    bool loaded() const { return loaded_.load(std::memory_order_acquire); }
    const std::string& name() const { return name_; }

    // The function `symbol` of these libraries, found once and kept in `cache`; nullptr while not
    // loaded, or when the libraries lack it (said in the log once).
    void* resolve(const char* symbol, std::atomic<void*>& cache) const;

  private:
    std::string name_;
    std::vector<std::string> sonames_;
    std::vector<LazyLibrary*> needs_;
    std::vector<void*> handles_;
    std::once_flag once_;
    std::atomic<bool> loaded_{false};
};

namespace lazy {
// The result type of the function type F, for the forwarders' definitions.
template <class F>
struct Result;
template <class R, class... A>
struct Result<R (*)(A...)> {
    using Type = R;
};
}  // namespace lazy

}  // namespace engine

// A definition of a C function of a library's header in the program, seen by no library.
#define CARDGAME_FORWARDER extern "C" __attribute__((visibility("hidden")))

// Defines the C function `name` of the header in scope as a call through `library` (an expression
// naming a LazyLibrary&): CARDGAME_FORWARD(glibLibrary(), g_free, (gpointer mem), (mem))
#define CARDGAME_FORWARD(library, name, params, args)                                        \
    CARDGAME_FORWARDER engine::lazy::Result<decltype(&::name)>::Type name params {           \
        static std::atomic<void*> address{nullptr};                                          \
        auto* real = reinterpret_cast<decltype(&::name)>((library).resolve(#name, address)); \
        if (!real) return engine::lazy::Result<decltype(&::name)>::Type();                   \
        return real args;                                                                    \
    }
