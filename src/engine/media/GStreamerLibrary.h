#pragma once
// GStreamer with its app, SDP and WebRTC libraries, loaded on first use (engine/os/LazyLibrary.h)
// by mediaInit(); GStreamerLibrary.cpp holds the forwarders of every GStreamer function the media
// code calls.
#include "engine/os/LazyLibrary.h"

namespace engine {

LazyLibrary& gstreamerLibrary();

}  // namespace engine
