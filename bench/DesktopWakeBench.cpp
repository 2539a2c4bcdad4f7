// The desktop loop's answer-to-screen time: a thread plays the socket's transport (an answer queued
// at a random moment between frames, then the wakeup notified) and the time is taken from the
// arrival to the handling and to the return of the present of the frame that draws it. Run twice
// in one process: with the wake (the loop handles the answer on arrival) and with a timer that
// sleeps through notifications (the answer waits for the next frame's network step, as a loop
// without the wake does). Needs a display (Xvfb) or SDL_VIDEODRIVER=dummy. Prints the figures;
// asserts nothing. Usage: desktop_wake_bench [answers]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/render/DesktopHost.h"
#include "engine/scene/Widgets.h"

using namespace engine;
using Steady = std::chrono::steady_clock;

namespace {

// Frames at the cap, and nobody woken in between.
class FramesOnlyTimer final : public FrameTimer {
  public:
    double now() override { return std::chrono::duration<double>(Steady::now() - origin_).count(); }
    bool sleepUntil(double deadline, Wakeup&) override {
        std::this_thread::sleep_until(origin_ + std::chrono::duration_cast<Steady::duration>(
                                                    std::chrono::duration<double>(deadline)));
        return false;
    }

  private:
    Steady::time_point origin_ = Steady::now();
};

double ms(Steady::time_point a, Steady::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void run(const char* label, int answers, FrameTimer* timer) {
    Folders folders = Folders::temporary("desktop-wake-bench");
    EngineServices services;
    services.folders = folders;
    services.preferences = std::make_unique<MemoryPreferences>();
    services.phone = std::make_unique<RecordingPhoneBridge>();
    Engine engine(std::move(services));
    Node* status = engine.root()->createChild("Status");
    status->setSize({600, 80});
    auto* text = status->addComponent<Label>("waiting");
    text->setFontSize(40);
    DesktopOptions o;
    o.installAudio = false;
    o.window.vsync = false;
    DesktopHost host(engine, o);
    if (!host.ok()) {
        std::fprintf(stderr, "desktop_wake_bench: %s\n", host.error().c_str());
        std::exit(77);
    }

    std::vector<Steady::time_point> arrived(answers), handled(answers), shown(answers);
    std::vector<long> arrivedInFrame(answers), drawnInFrame(answers);
    std::atomic<long> begun{0};  // frames begun
    std::atomic<int> queued{0};
    int taken = 0, drawn = 0;
    engine.onNetwork.connect([&] {
        for (const int q = queued.load(); taken < q; ++taken) {
            handled[taken] = Steady::now();
            text->setText("answer " + std::to_string(taken));
        }
    });
    std::thread transport([&] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> gap(5000, 40000);  // µs, not in step with the frames
        for (int i = 0; i < answers; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(gap(rng)));
            arrived[i] = Steady::now();
            arrivedInFrame[i] = begun.load();
            queued.store(i + 1);
            engine.wakeup().notify();
        }
    });
    bool open = true;
    FrameLoopOptions loop;
    loop.timer = timer;
    loop.stop = [&] { return !open || drawn >= answers; };
    loop.frame = [&](double dt) {
        const long frame = ++begun;
        open = host.frame(dt);
        for (; drawn < taken; ++drawn) {
            shown[drawn] = Steady::now();  // the present has returned
            drawnInFrame[drawn] = frame;
        }
    };
    const long frames = runFrameLoop(engine, loop);
    transport.join();

    std::vector<double> toHandled, toShown;
    int nextFrame = 0;  // drawn by the first frame begun after the arrival
    for (int i = 0; i < drawn; ++i) {
        nextFrame += drawnInFrame[i] == arrivedInFrame[i] + 1;
        toHandled.push_back(ms(arrived[i], handled[i]));
        toShown.push_back(ms(arrived[i], shown[i]));
    }
    std::printf("%-12s %d answers, %ld frames: arrival -> handled median %.2f p99 %.2f max %.2f ms; "
                "arrival -> frame presented median %.2f p99 %.2f max %.2f ms; drawn by the next frame: %d\n",
                label, drawn, frames, pct(toHandled, .5), pct(toHandled, .99), pct(toHandled, 1), pct(toShown, .5),
                pct(toShown, .99), pct(toShown, 1), nextFrame);
    folders.removeAll();
}

}  // namespace

int main(int argc, char** argv) {
    const int answers = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
    FramesOnlyTimer framesOnly;
    run("warm-up", 40, nullptr);  // the first window, fonts and drawing; not a figure
    for (int i = 0; i < 2; ++i) {
        run("wake", answers, nullptr);
        run("frames only", answers, &framesOnly);
    }
    return 0;
}
