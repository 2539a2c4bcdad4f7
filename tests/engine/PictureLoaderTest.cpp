// Remote pictures: decoding with the kind sniffed from the bytes, the size caps, the shared
// transfer, the revalidating disk cache and its eviction, and the decode worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Engine.h"
#include "engine/io/PictureCache.h"
#include "engine/io/PictureDecode.h"
#include "engine/io/PictureLoader.h"
#include "support/TestPictures.h"
#include "support/TestWorld.h"

using namespace engine;
namespace tp = testpictures;

// decodePicture gets nothing but bytes, so they alone have to decide each case: a whole PNG or
// JPEG gives pixels, a PNG without its closing chunk still does, and the rest give an error text
// and no pixels.
TEST(PictureDecode, KindComesFromTheBytesAndTheSizeIsCheckedBeforeDecoding) {
    DecodedPicture p = decodePicture(tp::png(64, 48));
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 48);
    EXPECT_EQ(p.rgba.size(), 64u * 48u * 4u);
    EXPECT_EQ(p.rgba[0], 0xff);  // red of 0xff3366ff
    EXPECT_EQ(p.rgba[1], 0x33);

    std::vector<std::uint8_t> noEnd = tp::png(8, 8);
    // The closing chunk of a PNG is twelve bytes: four of length, four of type, four of checksum
    // and no data.
    noEnd.resize(noEnd.size() - 12);  // the closing chunk: the image data are all there
    EXPECT_TRUE(decodePicture(noEnd).ok()) << decodePicture(noEnd).error;

    DecodedPicture j = decodePicture(tp::jpeg(40, 30));
    ASSERT_TRUE(j.ok()) << j.error;
    EXPECT_EQ(j.width, 40);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const std::string html = "<!doctype html><html><body>Not found</body></html>";
    std::vector<std::uint8_t> half = tp::png(64, 64);
    // Unlike the missing closing chunk above, this cut takes away image data, so the decoder has
    // to refuse it and not hand out a partly filled picture.
    half.resize(half.size() / 2);
    // Each text is a part of the message expected. The wide one has 4000 x 10 = 40000 pixels,
    // fewer than the 300 x 200 picture decoded further down, so it is refused for its side and not
    // for its area.
    const std::vector<Case> refused = {
        {"html page", {html.begin(), html.end()}, "not a PNG or JPEG"},
        {"empty", {}, "not a PNG or JPEG"},
        {"a huge header on a few bytes", tp::pngClaiming(30000, 30000), "over the limit"},
        {"wide", tp::pngClaiming(4000, 10), "over the limit"},
        {"zero size", tp::pngClaiming(0, 10), "readable size"},
        {"cut halfway", half, "broken picture"},
    };
    for (const auto& c : refused) {
        DecodedPicture r = decodePicture(c.bytes);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
        EXPECT_TRUE(r.rgba.empty()) << c.what;
    }
    // Shows that the file only claims its size: honouring the header would take 30000 x 30000 x 4
    // bytes, 3.6 GB, for under 100 bytes of input.
    EXPECT_LT(tp::pngClaiming(30000, 30000).size(), 100u);
}

// One small picture in each layout a file may hold (pictures/make.sh), against what ImageMagick
// reads in it. Where SDL2_image, the decoder before this one, read it right, the pixels are
// exactly its own; it keyed a grey picture's transparent colour on black, matched a sixteen-bit
// one on the wrong byte and did not convert CMYK.
TEST(PictureDecode, EveryLayoutDecodesToItsPixels) {
    const struct {
        const char* file;
        // True where the pixels must also equal those of tp::decodedBySdlImage byte for byte; the
        // three false rows are checked against the .rgba file only.
        bool asBefore;
    } files[] = {
        {"rgb.png", true}, {"rgba.png", true}, {"rgb16.png", true}, {"rgba16.png", true},
        {"palette.png", true}, {"palette-transparent.png", true}, {"gray.png", true}, {"gray1.png", true},
        {"gray-alpha.png", true}, {"interlaced.png", true}, {"rgb-transparent.png", false},
        {"gray-transparent.png", false}, {"yuv420.jpg", true}, {"yuv444.jpg", true}, {"progressive.jpg", true},
        {"gray.jpg", true}, {"cmyk.jpg", false},
    };
    const std::filesystem::path dir = std::filesystem::path(CARDGAME_SOURCE_DIR) / "tests/engine/pictures";
    // Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector and no
    // error of its own: a missing picture then fails as one that does not decode, a missing .rgba
    // at the size comparison.
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
    };
    for (const auto& f : files) {
        const std::vector<std::uint8_t> bytes = read(dir / f.file);
        const DecodedPicture ours = decodePicture(bytes);
        ASSERT_TRUE(ours.ok()) << f.file << ": " << ours.error;
        const std::vector<std::uint8_t> expected = read(dir / (std::string(f.file) + ".rgba"));
        // std::mismatch below gets no end for the second range and would read past expected if
        // that were shorter, so this has to stop the test first.
        ASSERT_EQ(ours.rgba.size(), expected.size()) << f.file;
        EXPECT_EQ(ours.rgba.size(), static_cast<std::size_t>(ours.width) * ours.height * 4) << f.file;
        // A channel may be one step off: 127 against 128 passes, 127 against 129 does not.
        const auto off = std::mismatch(ours.rgba.begin(), ours.rgba.end(), expected.begin(),
                                       [](int a, int b) { return std::abs(a - b) <= 1; });
        // The message is built only on failure, which is what allows *off.first: on success that
        // is the end iterator and must not be dereferenced.
        EXPECT_TRUE(off.first == ours.rgba.end())
            << f.file << ": byte " << (off.first - ours.rgba.begin()) << " is " << int(*off.first) << ", "
            << int(*off.second) << " expected";
        if (!f.asBefore) continue;
        const DecodedPicture before = tp::decodedBySdlImage(bytes);
        EXPECT_EQ(ours.width, before.width) << f.file;
        EXPECT_EQ(ours.height, before.height) << f.file;
        EXPECT_TRUE(ours.rgba == before.rgba) << f.file;
    }
}

namespace {
// A picture server in the interceptor: counts requests and answers 304 to a matching ETag.
struct FakePictureServer {
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::string> etags;
    std::vector<WebRequestInfo> asked;
    // The returned function holds this server by pointer and reads the maps at each request. A
    // test can therefore change a file between two loads, and the server must stay where it is
    // while requests are answered.
    WebInterceptor interceptor() {
        return [this](const WebRequestInfo& info) -> std::optional<WebResponse> {
            asked.push_back(info);
            WebResponse r;
            auto f = files.find(info.url);
            if (f == files.end()) {
                r.status = 404;
                return r;
            }
            // The tag must match the whole header line. A 304 goes out with no body, so the
            // picture the loader then shows has to come from its own stored copy.
            for (const auto& h : info.headers)
                if (h == "If-None-Match: " + etags[info.url]) {
                    r.status = 304;
                    return r;
                }
            r.status = 200;
            r.body = tp::asText(f->second);
            r.headers.emplace_back("ETag", etags[info.url]);
            return r;
        };
    }
};
}  // namespace

TEST(PictureLoader, ManyViewsOfOneAddressShareOneTransfer) {
    TestWorld world;
    FakePictureServer server;
    server.files["http://pics/a.png"] = tp::png(20, 10);
    server.etags["http://pics/a.png"] = "\"v1\"";
    world.engine().web().setInterceptor(server.interceptor());
    PictureLoader& pictures = world.engine().pictures();

    std::vector<SpriteRef> got(3);
    for (int i = 0; i < 3; ++i)
        pictures.load("http://pics/a.png", [&got, i](const PictureResult& r) { got[i] = r.sprite; });
    // All three loads are made before the frame, while the first is still under way; this one
    // frame has to bring the answer, the decoding and the callbacks.
    world.frame();
    EXPECT_EQ(server.asked.size(), 1u);
    for (const auto& s : got) {
        ASSERT_TRUE(s);
        EXPECT_EQ(s->size().x, 20);
    }
    EXPECT_EQ(pictures.pending(), 0u);
}

// Three loads of one address, each with its own frame: the first stores the picture, the second is
// answered with 304, the third with a new body. The order matters, since each step rests on what
// the one before left in the cache.
TEST(PictureLoader, StoredCopyIsRevalidatedAndA304DecodesItWithoutTheBody) {
    TestWorld world;
    FakePictureServer server;
    const std::string url = "http://pics/b.png";
    server.files[url] = tp::png(8, 8);
    server.etags[url] = "\"v1\"";
    world.engine().web().setInterceptor(server.interceptor());
    PictureLoader& pictures = world.engine().pictures();

    PictureResult first, second, third;
    pictures.load(url, [&](const PictureResult& r) { first = r; });
    world.frame();
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(server.asked[0].headers.empty());
    ASSERT_TRUE(pictures.cache().find(url));

    pictures.load(url, [&](const PictureResult& r) { second = r; });
    world.frame();
    ASSERT_EQ(server.asked.size(), 2u);
    EXPECT_EQ(server.asked[1].headers, std::vector<std::string>{"If-None-Match: \"v1\""});
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.sprite->size().x, 8);

    // The picture changed on the server: the new body replaces the stored one.
    server.files[url] = tp::png(16, 4);
    // The tag has to change with the bytes: the loader will still send v1, and only a mismatch
    // makes the fake server answer 200 with the new body.
    server.etags[url] = "\"v2\"";
    pictures.load(url, [&](const PictureResult& r) { third = r; });
    world.frame();
    ASSERT_TRUE(third.ok());
    EXPECT_FALSE(third.fromCache);
    EXPECT_EQ(third.sprite->size().x, 16);
    EXPECT_EQ(pictures.cache().find(url)->etag, "\"v2\"");
}

// Each bad answer comes with status 200, so the status cannot give it away: the body or the
// transfer error has to.
TEST(PictureLoader, RefusedAnswersKeepTheCacheCleanAndLogOnce) {
    TestWorld world;
    std::vector<std::uint8_t> half = tp::png(32, 32);
    half.resize(half.size() / 2);
    world.engine().web().setInterceptor([&](const WebRequestInfo& info) -> std::optional<WebResponse> {
        WebResponse r;
        r.status = 200;
        if (info.url.ends_with("html.png")) r.body = "<html><body>login</body></html>";
        if (info.url.ends_with("half.png")) {
            r.body = tp::asText(half);
            r.error = "transfer closed with outstanding read data remaining";
        }
        if (info.url.ends_with("bomb.png")) r.body = tp::asText(tp::pngClaiming(30000, 30000));
        return r;
    });
    PictureLoader& pictures = world.engine().pictures();
    for (const char* name : {"html.png", "half.png", "bomb.png"}) {
        world.clearLog();
        const std::string url = std::string("http://pics/") + name;
        int failures = 0;
        pictures.load(url, [&](const PictureResult& r) { failures += r.ok() ? 0 : 1; });
        // A second caller on the same address: both must hear of the failure, while the refusal
        // itself is logged once.
        pictures.load(url, [&](const PictureResult& r) { failures += r.ok() ? 0 : 1; });
        world.frame();
        EXPECT_EQ(failures, 2) << name;
        EXPECT_FALSE(pictures.cache().find(url)) << name;
        int lines = 0;
        for (const auto& l : world.logLines()) lines += l.text.find("picture refused") != std::string::npos;
        EXPECT_EQ(lines, 1) << name;
    }
}

TEST(PictureLoader, CancelledByTheLastViewDropsTheTransfer) {
    TestWorld world;
    int asked = 0;
    world.engine().web().setInterceptor([&](const WebRequestInfo&) -> std::optional<WebResponse> {
        ++asked;
        WebResponse r;
        r.status = 200;
        r.body = tp::asText(tp::png(4, 4));
        return r;
    });
    PictureLoader& pictures = world.engine().pictures();
    bool called = false;
    auto a = pictures.load("http://pics/c.png", [&](const PictureResult&) { called = true; });
    auto b = pictures.load("http://pics/c.png", [&](const PictureResult&) { called = true; });
    // Each load has its own handle. Cancelling the first leaves the shared transfer running for
    // the second, so one stays in flight until the last handle is cancelled.
    pictures.cancel(a);
    EXPECT_EQ(world.engine().web().inFlight(), 1u);
    pictures.cancel(b);
    EXPECT_EQ(world.engine().web().inFlight(), 0u);
    world.frame();
    EXPECT_FALSE(called);
    EXPECT_EQ(pictures.pending(), 0u);
}

TEST(PictureCache, EvictsTheLeastRecentlyUsedAndSurvivesARestart) {
    auto folders = Folders::temporary("piccache");
    const auto dir = folders.persistentDataPath() / "pictures";
    const std::vector<std::uint8_t> kb(1000, 7);
    {
        // Room for two of the 1000 byte pictures: the third would make 3000, over 2500, so one has
        // to go and 2000 are left.
        PictureCache cache(dir, 2500);
        cache.store("u1", kb, "\"1\"", "");
        cache.store("u2", kb, "", "Wed, 01 May 2024 10:20:30 GMT");
        ASSERT_TRUE(cache.read("u1"));  // u2 is now the least recently used
        cache.store("u3", kb, "", "");
        EXPECT_TRUE(cache.find("u1"));
        EXPECT_FALSE(cache.find("u2"));
        EXPECT_TRUE(cache.find("u3"));
        EXPECT_EQ(cache.totalBytes(), 2000u);
        EXPECT_EQ(cache.revalidationHeaders("u1"), std::vector<std::string>{"If-None-Match: \"1\""});
    }
    // The first cache went out of scope at the brace above, so this one knows only what lies in
    // the folder.
    PictureCache again(dir, 2500);
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(again.read("u3"), kb);
    EXPECT_FALSE(again.read("u2"));
    // A picture larger than the whole bound is not kept at all.
    again.store("big", std::vector<std::uint8_t>(3000, 1), "", "");
    EXPECT_FALSE(again.find("big"));
    // Refusing the big one must not push out the others either: both smaller pictures are still
    // counted.
    EXPECT_EQ(again.size(), 2u);
    folders.removeAll();
}

TEST(PictureLoader, DecodesOnItsWorkerThread) {
    auto folders = Folders::temporary("picworker");
    WebClient web;
    web.setInterceptor([](const WebRequestInfo&) -> std::optional<WebResponse> {
        WebResponse r;
        r.status = 200;
        r.body = tp::asText(tp::png(300, 200));
        return r;
    });
    PictureLoaderSettings settings;
    settings.decodeOnWorker = true;
    PictureLoader pictures(web, folders.persistentDataPath() / "pictures", settings);
    std::vector<SpriteRef> got;
    // Five different addresses, because equal ones would share one transfer.
    for (int i = 0; i < 5; ++i)
        pictures.load("http://pics/" + std::to_string(i) + ".png", [&](const PictureResult& r) { got.push_back(r.sprite); });
    // There is no world and no frame here, so nothing else moves the loads on: all five callbacks
    // must have run by the time this returns.
    pictures.waitIdle(20);
    ASSERT_EQ(got.size(), 5u);
    for (const auto& s : got) {
        ASSERT_TRUE(s);
        EXPECT_EQ(s->size().y, 200);
    }
    folders.removeAll();
}
