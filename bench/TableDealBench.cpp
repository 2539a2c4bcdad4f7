// One frame of the real table during the deal (5 seats, the first turn's ring running, cards flying
// from the deck), drawn by the software renderer at 1280×720, built from recorded server events.
// Prints the median over every frame of several deals and its share of a 16.7 ms frame.
// Usage: table_deal_bench [deals]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/SceneShots.h"

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    engine::TextRenderer text;
    if (!text.ready()) {
        std::fprintf(stderr, "fonts: %s\n", text.error().c_str());
        return 1;
    }
    auto samples = sampleTableDeal(text, 1280, 720, runs);
    if (samples.empty()) {
        std::fprintf(stderr, "no frames: the table screen is not part of this build\n");
        return 1;
    }
    std::vector<double> ms;
    std::vector<int> flying;
    for (auto& s : samples) ms.push_back(s.drawMilliseconds), flying.push_back(s.cardsInFlight);
    std::sort(ms.begin(), ms.end());
    std::sort(flying.begin(), flying.end());
    double median = ms[ms.size() / 2];
    std::printf(
        "table deal, software renderer 1280x720, %zu frames of %d deals: median %.2f ms = %.0f%% of a 16.7 "
        "ms "
        "frame (p95 %.2f ms); cards in flight per frame: median %d, max %d\n",
        ms.size(), runs, median, median / (1000.0 / 60.0) * 100, ms[ms.size() * 95 / 100],
        flying[flying.size() / 2], flying.back());
    return 0;
}
