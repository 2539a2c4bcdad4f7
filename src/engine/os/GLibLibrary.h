#pragma once
// GLib, GObject and GIO, loaded on first use (engine/os/LazyLibrary.h): one LazyLibrary for the
// media code, the notices and the file chooser alike, with the forwarders (GLibLibrary.cpp) of
// every GLib function any of them calls.
#include "engine/os/LazyLibrary.h"

namespace engine {

LazyLibrary& glibLibrary();

}  // namespace engine
