#pragma once
// A client of the local server on the test world's engine, run in real time.
#include <chrono>
#include <functional>
#include <thread>

#include "DevServer.h"
#include "app/Client.h"
#include "support/TestWorld.h"

// Runs frames in real time until the condition holds or the seconds have passed.
inline bool runUntil(TestWorld& world, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        world.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return done();
}

// The shipped build settings pointed at the server (configuration, socket, pictures, probe, identity).
inline ClientOptions optionsFor(const DevServer& server) {
    ClientOptions o;
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    server.address().applyTo(o.build);
    o.build.isDirect = false;
    return o;
}
