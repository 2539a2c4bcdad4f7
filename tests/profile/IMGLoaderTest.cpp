// The remote-image view: the reference rules, the spinner, robots at native size, a refused or
// broken picture keeping the previous one, and the download abandoned on deactivation.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/GS.h"
#include "core/UiArt.h"
#include "profile/IMGLoader.h"
#include "support/ClientWorld.h"
#include "support/TestPictures.h"

namespace tp = testpictures;
using Kind = PictureReference::Kind;

TEST(PictureReferenceRules, EachReferenceBecomesAnAvatarAnAddressOrIsRefused) {
    const std::string base = "https://img.example/up/";
    struct Case {
        std::string reference;
        int avatars;
        Kind kind;
        int avatar;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"", 10, Kind::None, -1, ""},
        {"0", 10, Kind::Avatar, 0, ""},
        {"9", 10, Kind::Avatar, 9, ""},
        {"12", 13, Kind::Avatar, 12, ""},
        {"12", 10, Kind::Address, -1, base + "12"},  // no avatar 12: a path on the picture server
        {"07", 10, Kind::Avatar, 7, ""},
        {"007", 10, Kind::Address, -1, base + "007"},
        {"ab", 10, Kind::Address, -1, base + "ab"},
        {"a b\\c.png", 10, Kind::Address, -1, base + "a%20bc.png"},
        {"pics\\u 1\\p.png", 10, Kind::Address, -1, base + "picsu%201p.png"},
        {"https://cdn.example/p.png", 10, Kind::Address, -1, "https://cdn.example/p.png"},
        {"http://cdn.example/pic?type=large", 10, Kind::Address, -1, "http://cdn.example/pic?type=large"},
        // Refused: another scheme, "..", a query on the picture server, control characters, length.
        {"ftp://cdn.example/http.png", 10, Kind::Refused, -1, ""},
        {"file:///etc/http", 10, Kind::Refused, -1, ""},
        {"javascript:alert('http')", 10, Kind::Refused, -1, ""},
        {"https://cdn.example/a/../../etc/passwd", 10, Kind::Refused, -1, ""},
        {"../secret.png", 10, Kind::Refused, -1, ""},
        {"pics/..\\../x.png", 10, Kind::Address, -1, base + "pics/..../x.png"},  // the backslash goes first
        {"pics/a\\/../x.png", 10, Kind::Refused, -1, ""},
        {"pics/%2E%2E/x.png", 10, Kind::Refused, -1, ""},
        {"pics/p.png?user=1", 10, Kind::Refused, -1, ""},
        {"pics/p.png#frag", 10, Kind::Refused, -1, ""},
        {"pics/p\n.png", 10, Kind::Refused, -1, ""},
        {std::string(10 * 1024, 'a'), 10, Kind::Refused, -1, ""},
        {"http" + std::string(10 * 1024, 'a'), 10, Kind::Refused, -1, ""},
    };
    for (const auto& c : cases) {
        const PictureReference r = ResolvePictureReference(c.reference, c.avatars, base);
        const std::string shown = c.reference.substr(0, 40);
        EXPECT_EQ(r.kind, c.kind) << shown;
        EXPECT_EQ(r.avatar, c.avatar) << shown;
        EXPECT_EQ(r.url, c.url) << shown;
        EXPECT_EQ(!r.why.empty(), c.kind == Kind::Refused) << shown;
    }
    EXPECT_EQ(ResolvePictureReference("pics/p.png", 10, "").kind, Kind::Refused);
}

namespace {
// The whole client (GS with its ten avatars, the link with its picture base) and a picture view.
struct PictureWorld : ClientWorld {
    IMGLoader* view = nullptr;
    std::string base;
    std::map<std::string, std::string> answers;  // address -> body
    std::vector<std::string> asked;
    PictureWorld() {
        base = link()._uploadImgpaths[0];
        engine::Node* n = root()->createChild("picture");
        n->setSize({100, 100});
        n->addComponent<engine::Image>(engine().sprites().get("profile/default"));
        view = n->addComponent<IMGLoader>();
        engine().web().setInterceptor([this](const engine::WebRequestInfo& info) -> std::optional<engine::WebResponse> {
            asked.push_back(info.url);
            engine::WebResponse r;
            auto it = answers.find(info.url);
            r.status = it == answers.end() ? 404 : 200;
            if (it != answers.end()) r.body = it->second;
            return r;
        });
    }
    // The view's own refusals ("picture refused", "picture reference refused"), not those of
    // other requests of the client (a refused connection).
    int refusedLines() const {
        int n = 0;
        for (const auto& l : logLines())
            n += l.text.rfind("picture", 0) == 0 && l.text.find("refused") != std::string::npos;
        return n;
    }
};
}  // namespace

// A server that takes connections (the kernel's backlog) and never answers.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

TEST(IMGLoaderView, DownloadsWithASpinnerTurningThreeDegreesAFrame) {
    PictureWorld w;
    w.view->LoadIMG("pics\\p 1.png", false);
    EXPECT_TRUE(w.view->spinnerShown());
    EXPECT_EQ(w.view->loadingUrl(), w.base + "picsp%201.png");
    EXPECT_FALSE(w.view->isLoaded);

    SilentServer silent;
    w.engine().web().setInterceptor({});
    w.view->LoadIMG("http://127.0.0.1:" + std::to_string(silent.port) + "/p.png", false);
    w.frames(3);
    EXPECT_TRUE(w.view->spinnerShown());
    EXPECT_FLOAT_EQ(w.view->_rectLoader->localEulerAngles().z, -9);
    EXPECT_FALSE(w.view->isLoaded);
}

TEST(IMGLoaderView, PicturePlacedAndRobotsAtNativeSize) {
    PictureWorld w;
    w.answers["https://cdn.example/robot.png"] = tp::asText(tp::png(64, 48));
    w.view->LoadIMG("https://cdn.example/robot.png", true);
    w.frame();
    EXPECT_FALSE(w.view->spinnerShown());
    ASSERT_TRUE(w.view->isLoaded);
    EXPECT_EQ(w.view->icon->sprite()->size().x, 64);
    EXPECT_EQ(w.view->node()->size().x, 64);  // native size
    EXPECT_EQ(w.view->node()->size().y, 48);
    EXPECT_EQ(w.view->profileSprite(), w.view->icon->sprite());

    // An avatar number shows the built-in picture at once, without a request.
    w.asked.clear();
    w.view->LoadIMG("3", false);
    EXPECT_EQ(w.view->icon->sprite(), w.gs().AvatarVoList[3].ImgSprite);
    EXPECT_FALSE(w.view->spinnerShown());
    EXPECT_TRUE(w.asked.empty());

    // An empty reference only hides the spinner.
    w.view->LoadIMG("", false);
    EXPECT_EQ(w.view->icon->sprite(), w.gs().AvatarVoList[3].ImgSprite);
}

TEST(IMGLoaderView, BrokenOrRefusedPicturesKeepThePreviousOneAndLogOnce) {
    PictureWorld w;
    w.view->LoadIMG("2", false);
    const engine::SpriteRef before = w.view->icon->sprite();
    std::vector<std::uint8_t> half = tp::png(50, 50);
    half.resize(half.size() / 2);
    w.answers[w.base + "html.png"] = "<html><body>Sign in first</body></html>";
    w.answers[w.base + "half.png"] = tp::asText(half);
    w.answers[w.base + "bomb.png"] = tp::asText(tp::pngClaiming(30000, 30000));
    for (std::string ref : {"html.png", "half.png", "bomb.png", "missing.png", "../up.png", "p.png?x=1",
                            "gopher://h/http"}) {
        w.clearLog();
        w.view->LoadIMG(ref, false);
        w.frames(2);
        EXPECT_EQ(w.view->icon->sprite(), before) << ref;
        EXPECT_FALSE(w.view->spinnerShown()) << ref;
        EXPECT_EQ(w.refusedLines(), 1) << ref;
    }
}

TEST(IMGLoaderView, DeactivatingTheViewAbandonsItsDownload) {
    PictureWorld w;
    w.answers[w.base + "slow.png"] = tp::asText(tp::png(10, 10));
    w.view->LoadIMG("slow.png", false);
    EXPECT_EQ(w.engine().pictures().pending(), 1u);
    w.view->node()->setActive(false);
    EXPECT_EQ(w.engine().pictures().pending(), 0u);
    EXPECT_EQ(w.engine().web().inFlight(), 0u);
    w.frame();
    EXPECT_FALSE(w.view->isLoaded);
    // A disabled view asks for nothing.
    w.view->LoadIMG("slow.png", false);
    EXPECT_EQ(w.engine().pictures().pending(), 0u);
}

TEST(IMGLoaderView, SeatPhotosAreDrawnRound) {
    PictureWorld w;
    w.view->setRound(true);
    w.answers["https://cdn.example/me.png"] = tp::asText(tp::png(40, 40));
    w.view->LoadIMG("https://cdn.example/me.png", false);
    w.frame();
    const engine::SpriteRef s = w.view->icon->sprite();
    ASSERT_TRUE(s && s->source() == engine::Sprite::Source::Pixels);
    auto alpha = [&](int x, int y) { return s->bytes()[(static_cast<std::size_t>(y) * 40 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);     // a corner, outside the circle
    EXPECT_EQ(alpha(39, 39), 0);
    EXPECT_EQ(alpha(20, 20), 255);  // the middle
    EXPECT_EQ(alpha(20, 1), 255);   // just inside the top edge
    // A built-in avatar (already round) is shown as it is.
    w.view->LoadIMG("4", false);
    EXPECT_EQ(w.view->icon->sprite(), w.gs().AvatarVoList[4].ImgSprite);
}

TEST(IMGLoaderView, AWideRoundPhotoIsCutToItsMiddleSquareAndABigRobotKeepsToTheFrame) {
    PictureWorld w;
    w.view->setRound(true);  // the frame: the view's 100 x 100
    w.answers["https://cdn.example/wide.png"] = tp::asText(tp::png(90, 40));
    w.view->LoadIMG("https://cdn.example/wide.png", false);
    w.frame();
    engine::SpriteRef s = w.view->icon->sprite();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size().x, 40);  // a circle, not an oval squeezed into the frame
    EXPECT_EQ(s->size().y, 40);

    w.answers["https://cdn.example/robot.png"] = tp::asText(tp::png(300, 200));
    w.view->LoadIMG("https://cdn.example/robot.png", true);
    w.frame();
    EXPECT_LE(w.view->node()->size().x, 100.f);
    EXPECT_LE(w.view->node()->size().y, 100.f);
}

TEST(GeneratedAvatar, TheInitialOfAName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"guest07868", "G"}, {"Ravi Kumar", "R"}, {"  asha", "A"}, {"7up", "7"}, {"", "?"}, {"   ", "?"},
        // A Devanagari or Gurmukhi initial is the whole first character, its vowel sign included.
        {"हरि", "ह"}, {"ਗੁਰਦੀਪ", "ਗੁ"}, {"ਸਿਮਰਨ", "ਸਿ"},
        {"\xff\xfe", "\xef\xbf\xbd"},  // broken bytes give the replacement character, never half a sequence
    };
    for (const auto& [name, initial] : cases) EXPECT_EQ(avatarInitial(name), initial) << name;
}

// While a picture loads, when it fails and when the player has none, the owner's initial shows;
// a placed picture replaces it, and only a new owner brings it back.
TEST(GeneratedAvatar, ShowsUntilAPictureOfTheOwnerIsPlaced) {
    PictureWorld w;
    w.answers["https://cdn.example/asha.png"] = tp::asText(tp::png(40, 40));
    const engine::SpriteRef disc = w.engine().sprites().get(initialDiscName(2));

    w.view->setOwner("asha", 2);
    w.view->LoadIMG("", false);  // no picture of her own
    ASSERT_TRUE(w.view->initialLabel());
    EXPECT_TRUE(w.view->showsInitial());
    EXPECT_EQ(w.view->initialLabel()->text(), "A");
    EXPECT_EQ(w.view->icon->sprite(), disc);

    w.view->LoadIMG("https://cdn.example/missing.png", false);
    EXPECT_TRUE(w.view->showsInitial()) << "while it loads";
    w.frames(2);
    EXPECT_TRUE(w.view->showsInitial()) << "after it failed";
    EXPECT_EQ(w.view->icon->sprite(), disc);

    w.view->LoadIMG("https://cdn.example/asha.png", false);
    w.frame();
    EXPECT_FALSE(w.view->showsInitial());
    const engine::SpriteRef photo = w.view->icon->sprite();
    EXPECT_NE(photo, disc);

    w.view->setOwner("asha", 2);  // the same owner again: her photo stays
    EXPECT_FALSE(w.view->showsInitial());
    EXPECT_EQ(w.view->icon->sprite(), photo);

    w.view->setOwner("Ravi", 5);  // the seat went to someone else: never the last player's photo
    EXPECT_TRUE(w.view->showsInitial());
    EXPECT_EQ(w.view->initialLabel()->text(), "R");
    EXPECT_EQ(w.view->icon->sprite(), w.engine().sprites().get(initialDiscName(5)));
    w.view->LoadIMG("4", false);
    EXPECT_FALSE(w.view->showsInitial());
    EXPECT_EQ(w.view->icon->sprite(), w.gs().AvatarVoList[4].ImgSprite);

    // A download for the last owner that arrives after the view changed hands is dropped.
    w.view->setOwner("asha", 2);
    w.view->LoadIMG("https://cdn.example/asha.png", false);
    w.view->setOwner("Meera", 3);
    w.view->LoadIMG("", false);  // Meera has no picture
    w.frames(2);
    EXPECT_TRUE(w.view->showsInitial());
    EXPECT_EQ(w.view->initialLabel()->text(), "M");
}
