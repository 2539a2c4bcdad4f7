#pragma once
// A frame loop timer for tests: time stands still unless the loop sleeps, and a sleep ends at
// the next scripted arrival (which runs, e.g. pushing an event on the fake socket) or at the
// deadline, whichever comes first.
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/core/Wakeup.h"

class ScriptedTimer final : public engine::FrameTimer {
  public:
    struct Arrival {
        double at;
        std::function<void()> run;
    };
    double t = 0;
    std::deque<Arrival> arrivals;  // in time order
    std::vector<double> sleptUntil;  // every deadline the loop slept towards

    double now() override { return t; }
    bool sleepUntil(double deadline, engine::Wakeup& wakeup) override {
        sleptUntil.push_back(deadline);
        if (!arrivals.empty() && arrivals.front().at < deadline) {
            Arrival a = std::move(arrivals.front());
            arrivals.pop_front();
            t = std::max(t, a.at);
            a.run();
        } else {
            t = deadline;
        }
        return wakeup.take();
    }
};
