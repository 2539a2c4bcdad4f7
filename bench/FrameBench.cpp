// One engine frame with a table-sized scene: 2,000 nodes (images, labels, buttons, a few
// per-frame behaviours) and 300 running tweens. Reports the median frame cost and its share of
// an 8.33 ms frame (120 frames a second).

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

using namespace engine;

namespace {

// Builds one fixed scene, then times Engine::step on it in the Google Benchmark loop. The Bench
// constructor makes the engine, the nodes and the first tweens; after that each tween's completion
// callback starts its successor, which keeps the load level while the loop runs. Spinner adds
// per-frame behaviour work by turning its node 90 degrees a second about z. The node count is
// checked before the loop and the tween count after it, so a scene that strayed from the intended
// load is reported as an error.
class Spinner : public Behaviour {
  protected:
    void update(double dt) override {
        Vec3 e = node()->localEulerAngles();
        node()->setLocalEulerAngles({e.x, e.y, e.z + static_cast<float>(dt * 90)});
    }
};

struct Bench {
    Folders folders = Folders::temporary("bench");
    std::unique_ptr<Engine> engine;
    // Holds the 20 × 99 = 1,980 items but not the panels; startTween picks its targets from here.
    std::vector<Node*> cards;

    Bench() {
        log().setLevel(LogLevel::Error);
        EngineServices s;
        s.folders = Folders(folders.persistentDataPath(), folders.temporaryCachePath());
        s.preferences = std::make_unique<MemoryPreferences>();
        s.phone = std::make_unique<RecordingPhoneBridge>();
        engine = std::make_unique<Engine>(std::move(s));
        Node* root = engine->root();
        // 20 panels × 99 children + the panels = 2,000 nodes below the root.
        for (int p = 0; p < 20; ++p) {
            Node* panel = root->createChild("Panel" + std::to_string(p));
            panel->addComponent<GroupOpacity>();
            panel->setLocalPosition({static_cast<float>(p * 10 - 100), 0, 0});
            for (int i = 0; i < 99; ++i) {
                Node* n = panel->createChild("Item" + std::to_string(i));
                n->setLocalPosition({static_cast<float>(i % 10) * 40, static_cast<float>(i / 10) * 50, 0});
                n->setSize({40, 50});
                switch (i % 4) {
                    case 0:
                        n->addComponent<Image>();
                        break;
                    case 1:
                        n->addComponent<Label>("1.2K");
                        break;
                    case 2:
                        n->addComponent<Image>();
                        n->addComponent<Button>();
                        break;
                    default:
                        // Of the items 0 to 98 in a panel, 3, 19, 35, 51, 67 and 83 pass, so 6
                        // nodes spin per panel and 120 in all.
                        if (i % 16 == 3) n->addComponent<Spinner>();
                        break;
                }
                cards.push_back(n);
            }
        }
        for (int i = 0; i < 300; ++i) startTween(i);
    }
    ~Bench() {
        // The engine goes first, so it is gone before its directory is deleted.
        engine.reset();
        folders.removeAll();
    }
    // Tweens restart when they end, so 300 run in every frame.
    void startTween(int i) {
        // The stride of 6 gives each tween a node of its own: the last index, 299 * 6 = 1794, is
        // still below 1,980.
        Node* n = cards[static_cast<std::size_t>(i) * 6];
        const float dir = (i % 2) ? 1.f : -1.f;
        Vec3 to = n->localPosition() + Vec3{dir * 30, dir * 20, 0};
        Tween& t = (i % 3 == 0)   ? tweens().moveLocal(n, to, 0.5 + (i % 7) * 0.1)
                   : (i % 3 == 1) ? tweens().scale(n, Vec3::uniform(dir > 0 ? 1.2f : 0.8f), 0.4)
                                  : tweens().rotateLocal(n, {0, 0, dir * 180}, 0.6);
        t.setEase(static_cast<Ease>(i % 31)).onComplete([this, i] { startTween(i); });
    }
};

// The scene is built outside the timed loop. The inverted rate is elapsed seconds divided by
// iterations * 0.0000833, so a step of 833 µs reads as 10 percent.
void BM_FrameStep(benchmark::State& state) {
    Bench b;
    if (b.engine->scene().nodeCount() != 2000) state.SkipWithError("scene is not 2,000 nodes");
    for (auto _ : state) {
        b.engine->step(1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    if (b.engine->tweens().count() != 300) state.SkipWithError("not 300 tweens running");
    state.counters["nodes"] = static_cast<double>(b.engine->scene().nodeCount());
    state.counters["tweens"] = static_cast<double>(b.engine->tweens().count());
    // Frame time as a percentage of 8.33 ms.
    state.counters["percent_of_8.33ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0000833,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
