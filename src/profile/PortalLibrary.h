#pragma once
// libportal, loaded when the file chooser first asks the desktop portal (engine/os/LazyLibrary.h);
// PortalLibrary.cpp holds the forwarders of the functions PicturePicker calls.
#include "engine/os/LazyLibrary.h"

engine::LazyLibrary& portalLibrary();
