// The painted-picture cache: what comes back is what was painted, and anything else on disk is
// repainted rather than shown.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>

#include "engine/io/Files.h"
#include "engine/scene/PaintedCache.h"
#include "engine/scene/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Paints small pictures through a cache on disk and counts the painter's calls to tell a picture
// read back from one painted anew. Counted makes the sprites, paintThrough sends one through a
// cache and waits for its file, and the fixture gives each test its own folder. The tests fill the
// folder with one PaintedCache, then open another on it, with the same or another art version or
// after damaging a file. A count of 0 means the pixels came from disk, 1 that they were painted.
constexpr int kW = 5, kH = 3;

// A picture whose pixels depend on `seed`, and counts how often it was painted.
struct Counted {
    std::atomic<int> paints{0};
    SpriteRef make(const std::string& name, int seed, int w = kW, int h = kH) {
        // The painter holds a pointer to this Counted, so the Counted must outlive any painting of
        // the sprite.
        return Sprite::painted(name, w, h, [this, seed, w, h] {
            ++paints;
            std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
            // The cast wraps at 256: with seed 1 the bytes run 1, 8, 15 and so on, and byte 37 is
            // 260, stored as 4. Another seed shifts them all, so two pictures cannot pass for each
            // other.
            for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7 + seed);
            return px;
        });
    }
};

// The flush comes before the return because callers go on to open a second cache on the folder or
// read the file directly.
std::vector<std::uint8_t> paintThrough(PaintedCache& cache, const SpriteRef& s) {
    paintAll({s.get()}, &cache);
    cache.flush();
    return s->bytes();
}

class PaintedCacheTest : public ::testing::Test {
  protected:
    Folders folders = Folders::temporary("painted-cache");
    // Built from folders, so it must stay declared after it.
    fs::path dir = folders.persistentDataPath() / "painted";
    void TearDown() override { folders.removeAll(); }
};

}  // namespace

TEST_F(PaintedCacheTest, AWarmStartReadsThePixelsThePainterMade) {
    Counted cold, warm;
    std::vector<std::uint8_t> painted;
    {
        PaintedCache cache(dir, "version-a");
        painted = paintThrough(cache, cold.make("ui/panel", 1));
    }
    EXPECT_EQ(cold.paints, 1);
    PaintedCache cache(dir, "version-a");
    EXPECT_EQ(paintThrough(cache, warm.make("ui/panel", 1)), painted);
    EXPECT_EQ(warm.paints, 0) << "read from the cache, not painted";
}

TEST_F(PaintedCacheTest, OnlyTheSameKeySizeAndArtVersionAreTakenFromIt) {
    {
        Counted first;
        PaintedCache cache(dir, "version-a");
        paintThrough(cache, first.make("cards/k-14", 1));
    }
    struct Case {
        const char* why;
        const char* version;
        std::function<SpriteRef(Counted&)> sprite;
        int paints;
    };
    const Case cases[] = {
        {"the same picture", "version-a", [](Counted& c) { return c.make("cards/k-14", 1); }, 0},
        {"another name", "version-a", [](Counted& c) { return c.make("cards/k-13", 2); }, 1},
        {"another size", "version-a", [](Counted& c) { return c.make("cards/k-14", 1, kW + 1, kH); }, 1},
        {"another paint key (the ink)", "version-a",
         [](Counted& c) {
             auto s = c.make("cards/k-14", 1);
             // Name and size stay the same and only the paint key differs, so a cache that looked
             // at the name alone would return the old picture and leave the count at 0.
             s->setPainter(kW, kH, [&c] { return (++c.paints, std::vector<std::uint8_t>(kW * kH * 4, 9)); },
                           "cards/k-14@four-colour");
             return s;
         },
         1},
        {"other art", "version-b", [](Counted& c) { return c.make("cards/k-14", 1); }, 1},
    };
    // The cases share one folder and run in order. "other art" has to stay last, since writing for
    // version-b deletes the version-a files that the first case reads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Counted counted;
        PaintedCache cache(dir, c.version);
        const SpriteRef s = c.sprite(counted);
        const auto bytes = paintThrough(cache, s);
        EXPECT_EQ(counted.paints, c.paints);
        EXPECT_EQ(bytes.size(), static_cast<size_t>(s->size().x * s->size().y * 4));
    }
}

TEST_F(PaintedCacheTest, WritingForNewArtDeletesTheOldArtsFiles) {
    Counted counted;
    fs::path old;
    {
        PaintedCache cache(dir, "version-a");
        paintThrough(cache, counted.make("ui/panel", 1));
        // Noted while the version-a cache is open, as the version-b cache gives paths for its own
        // art.
        old = cache.fileFor("ui/panel", kW, kH);
    }
    ASSERT_TRUE(fs::exists(old));
    PaintedCache cache(dir, "version-b");
    paintThrough(cache, counted.make("ui/other", 2));
    EXPECT_FALSE(fs::exists(old.parent_path()));
    EXPECT_TRUE(fs::exists(cache.fileFor("ui/other", kW, kH)));
}

TEST_F(PaintedCacheTest, ADamagedFileIsRepaintedAndWrittenAgain) {
    Counted reference;
    std::vector<std::uint8_t> painted;
    std::string good, foreign;
    fs::path file;
    {
        PaintedCache cache(dir, "version-a");
        painted = paintThrough(cache, reference.make("ui/panel", 1));
        paintThrough(cache, reference.make("ui/other", 2));
        file = cache.fileFor("ui/panel", kW, kH);
        good = *readFile(file);
        foreign = *readFile(cache.fileFor("ui/other", kW, kH));
    }
    struct Case {
        const char* why;
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut short in the header", [](std::string s) { return s.substr(0, 12); }},
        {"cut short in the pixels", [](std::string s) { return s.substr(0, s.size() - 20); }},
        {"one pixel changed", [](std::string s) { return (s[s.size() - 12] ^= 0x40, s); }},
        {"longer than its pixels", [](std::string s) { return s + "extra"; }},
        {"not a picture of ours", [](std::string s) { return std::string(s.size(), 'x'); }},
        {"another picture's file", [&foreign](std::string) { return foreign; }},
        {"a huge size in the header",
         [](std::string s) {
             // Counts the bytes ahead of the width: 8, then a 4-byte field and the 9 of
             // "version-a", then another 4 and the 8 of "ui/panel", 33 in all. The width is stored
             // low byte first, so byte 36 is its top one, and 0x7f there turns 5 into 2130706437.
             const size_t size = 8 + 4 + std::string("version-a").size() + 4 + std::string("ui/panel").size();
             return s.replace(size + 3, 1, 1, '\x7f');  // the width's top byte
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case damages the good bytes afresh, so none depends on what the one before it left
        // in the file.
        ASSERT_TRUE(writeFileAtomic(file, c.damage(good)));
        Counted counted;
        PaintedCache cache(dir, "version-a");
        EXPECT_EQ(paintThrough(cache, counted.make("ui/panel", 1)), painted);
        EXPECT_EQ(counted.paints, 1);
        EXPECT_EQ(cache.read("ui/panel", kW, kH), painted) << "written again";
    }
}
