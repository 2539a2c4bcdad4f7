// The buddies screen with 2,000 buddies on the all-buddies tab, flung through by a finger: the
// frame step and the software renderer's draw at 1280x720, per frame, and the resident memory the
// list adds. Usage: buddies_scroll_bench [rows] [frames]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/SceneShots.h"

namespace {

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int frames = argc > 2 ? std::max(32, std::atoi(argv[2])) : 960;
    engine::TextRenderer text;
    if (!text.ready()) {
        std::fprintf(stderr, "fonts: %s\n", text.error().c_str());
        return 1;
    }
    BuddiesScrollRun run = sampleBuddiesScroll(text, 1280, 720, rows, frames);
    if (run.frames.empty()) {
        std::fprintf(stderr, "no frames: the buddies screen did not open\n");
        return 1;
    }
    std::vector<double> step, draw, total;
    for (const auto& f : run.frames) {
        step.push_back(f.stepMilliseconds);
        draw.push_back(f.drawMilliseconds);
        total.push_back(f.stepMilliseconds + f.drawMilliseconds);
    }
    std::printf(
        "buddies list, %d rows, flung through for %zu frames, software renderer 1280x720:\n"
        "  frame (step + draw): median %.2f ms = %.0f%% of a 16.7 ms frame, p99 %.2f ms, max %.2f ms\n"
        "  step: median %.3f ms, p99 %.3f ms; draw: median %.2f ms, p99 %.2f ms\n"
        "  top row at the end: %d; row views alive: %zu\n"
        "  resident memory: %ld KiB with the screen open, %ld KiB with the list (+%ld KiB)\n",
        rows, run.frames.size(), at(total, 0.5), at(total, 0.5) / (1000.0 / 60.0) * 100, at(total, 0.99),
        at(total, 1.0), at(step, 0.5), at(step, 0.99), at(draw, 0.5), at(draw, 0.99), run.firstShownAtEnd,
        run.rowsBuilt, run.rssBeforeListKiB, run.rssWithListKiB, run.rssWithListKiB - run.rssBeforeListKiB);
    return 0;
}
