#pragma once
// libnotify, loaded with the first notice shown (engine/os/LazyLibrary.h); NotifyLibrary.cpp holds
// the forwarders of the functions DesktopNotifier calls.
#include "engine/os/LazyLibrary.h"

engine::LazyLibrary& notifyLibrary();
