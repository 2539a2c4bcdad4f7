// The global state's own operations: creation, start, preferences, sounds, the screen and language
// switches and the small text helpers. The routing lives in GSRouting.cpp.
#include "core/GS.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/ToastHelper.h"
#include "engine/Engine.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Utf8.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PngEncode.h"
#include "net/JsonText.h"
#include "net/NetLog.h"

namespace {

constexpr int kAvatarCount = 10;
constexpr int kGiftCount = 8;

// Lives on the global state's node: forwards the application's pause and quit and lets go of
// the engine's broadcasts when the node goes.
class GSHost : public engine::Behaviour {
  public:
    // The pointer is borrowed: the signal handlers below call through it, so the GS has to outlive
    // the connections.
    explicit GSHost(GS* gs) : gs_(gs) {}

    // The handlers capture this object; the ids are kept because onDestroy needs them to
    // disconnect.
    void connect(engine::InputDispatcher& input) {
        input_ = &input;
        pauseId_ = input.onPause.connect([this](bool paused) { gs_->OnApplicationPause(paused); });
        quitId_ = input.onQuit.connect([this] { gs_->OnApplicationQuit(); });
    }

  protected:
    void onDestroy() override {
        // A host destroyed before connect ran has nothing to disconnect.
        if (!input_) return;
        input_->onPause.disconnect(pauseId_);
        input_->onQuit.disconnect(quitId_);
        input_ = nullptr;
    }

  private:
    GS* gs_;
    engine::InputDispatcher* input_ = nullptr;
    engine::Signal<bool>::Id pauseId_ = 0;
    engine::Signal<>::Id quitId_ = 0;
};

}  // namespace

// Names are numbered from zero, so the lists run from avatar-0 to avatar-9 and from gift-0 to
// gift-7.
GSSettings GSSettings::defaults() {
    GSSettings s;
    for (int i = 0; i < kAvatarCount; ++i)
        s.playerProfileList.push_back("avatars/avatar-" + std::to_string(i));
    for (int i = 0; i < kGiftCount; ++i) s.GiftSprites.push_back("gifts/gift-" + std::to_string(i));
    s.languageJsonList = languageDocumentPaths();
    return s;
}

// The order matters: the language list has to be filled before UpdateLanguage picks from it, the
// picture lists before the catalogues are built from them, and the music switch read before the
// music source is muted.
void GS::Awake(engine::Engine& engine, GSSettings settings) {
    engine_ = &engine;
    auto& prefs = engine.preferences();

    // Settings prepared with the scene.
    globalClips = std::move(settings.globalClips);
    isAgoraTesting = settings.isAgoraTesting;
    gameIcon = engine.sprites().get(settings.gameIcon);
    defaultProfile = engine.sprites().get(settings.defaultProfile);
    // Cleared first so that a second call replaces the pictures instead of appending to them.
    playerProfileList.clear();
    for (const auto& name : settings.playerProfileList)
        playerProfileList.push_back(engine.sprites().get(name));
    GiftSprites.clear();
    for (const auto& name : settings.GiftSprites) GiftSprites.push_back(engine.sprites().get(name));
    languageJsonList = std::move(settings.languageJsonList);
    _internetCheckUrl = std::move(settings._internetCheckUrl);
    _shareTxt = std::move(settings._shareTxt);
    androidAppLink = std::move(settings.androidAppLink);
    _MinValues = std::move(settings._MinValues);
    _MaxValues = std::move(settings._MaxValues);
    _BagAmount = std::move(settings._BagAmount);

    node_ = engine.root()->createChild("GS");
    node_->addComponent<GSHost>(this)->connect(engine.input());
    globalSFX = node_->createChild("globalSFX")->addComponent<engine::SoundSource>();
    BgSfx = node_->createChild("BgSfx")->addComponent<engine::SoundSource>();
    BgSfx->setClip(settings.bgMusic);
    BgSfx->setLoop(true);

    // Defaults go only into hooks that are still empty, so whatever the shell or a test wired
    // before this call stays in force.
    if (!networkReported) networkReported = [] { return true; };
    if (!deviceId) deviceId = [] { return engine::phone().deviceId(); };
    if (!openScreen) openScreen = [](const std::string& screen) { OpenScreenUI(screen); };
    if (!showReporter)
        showReporter = [this](bool visible) {
            if (reporterObj) reporterObj->setActive(visible);
        };
    if (!reachabilityRequest)
        reachabilityRequest = [this](std::function<void(bool)> done) {
            engine_->web().get(_internetCheckUrl, [done = std::move(done)](const engine::WebResponse& r) {
                // Reachable means that some HTTP answer came back: a 404 or 500 counts as success,
                // and only a transport error or status 0 counts as failure.
                done(r.error.empty() && r.status != 0);
            });
        };

    // The phone keeps the screen awake and the game running in the background, with one touch
    // at a time: the desktop and headless programs are like that already.

    // A stored value outside the enumeration counts as missing.
    const int storedSession = prefs.getInt("session", 0);
    session = storedSession >= 0 && storedSession <= 4 ? static_cast<GameSession>(storedSession)
                                                       : GameSession::None;

    _myDetail = PlayerDetail();
    _tableInfo = TableInfo();
    tableList.clear();

    isSound = prefs.getInt("sound", 1) == 1;
    isMusic = prefs.getInt("music", 1) == 1;
    isVibrate = prefs.getInt("vibrate", 1) == 1;

    GameIconPath = (engine.folders().temporaryCachePath() / "icon.png").string();

    // The music source plays from the scene's start; the setting only mutes it.
    BgSfx->setMute(!isMusic);
    BgSfx->play();

    const int storedLanguage = prefs.hasKey("gameLanguage") ? prefs.getInt("gameLanguage", 0) : 0;
    gameLanguage = storedLanguage >= 0 && storedLanguage <= 2 ? static_cast<GameLanguage>(storedLanguage)
                                                              : GameLanguage::English;
    // Writing the value back repairs a bad preference: a stored 5 is read as English and saved as
    // 0.
    prefs.setInt("gameLanguage", static_cast<int>(gameLanguage));
    prefs.save();
    // The form without an argument loads the texts even though no screen listens yet; the other
    // overload would return early.
    UpdateLanguage();

    AvatarVoList.clear();
    for (size_t i = 0; i < playerProfileList.size(); ++i) {
        const int id = static_cast<int>(i);
        AvatarVoList.push_back({id, 200 + 200 * id, AvatarStat::Free, playerProfileList[i]});
    }
    GiftVoList.clear();
    for (size_t i = 0; i < GiftSprites.size(); ++i) {
        const int id = static_cast<int>(i);
        GiftVoList.push_back({id, 100 + 100 * id, GiftSprites[i]});
    }
}

// Awake has to run first, since the probe is started on the node it creates and is silently
// skipped without one.
void GS::Start() {
    startReachabilityProbe();
    ShuffleCardAssign();
    _deviceType = "Android";
}

// The path comes back in every case, also when nothing could be written; failures show only in the
// log.
const std::string& GS::gameIconForShare() {
    if (!engine_ || !gameIcon) return GameIconPath;
    std::optional<std::string> png;
    // The picture is turned into PNG bytes according to how it is held: a named asset is read from
    // its file, encoded bytes are copied, and raw pixels are encoded now.
    switch (gameIcon->source()) {
        case engine::Sprite::Source::Asset:
            png = engine::readFile(std::filesystem::path(engine_->sprites().assetDir()) /
                                   (gameIcon->name() + ".png"));
            break;
        case engine::Sprite::Source::Encoded:
            png = std::string(gameIcon->bytes().begin(), gameIcon->bytes().end());
            break;
        case engine::Sprite::Source::Pixels:
            png = engine::encodePng(static_cast<int>(gameIcon->size().x), static_cast<int>(gameIcon->size().y),
                                    gameIcon->bytes());
            break;
    }
    if (!png || png->empty()) {
        engine::log().warn("[GS] the game icon has no PNG form; " + GameIconPath + " not written");
        return GameIconPath;
    }
    std::error_code ec;
    // The error code overload keeps a failure from throwing; a folder that could not be made shows
    // up as the failed write below.
    std::filesystem::create_directories(std::filesystem::path(GameIconPath).parent_path(), ec);
    if (!engine::writeFileAtomic(GameIconPath, *png))
        engine::log().warn("[GS] could not write " + GameIconPath);
    return GameIconPath;
}

namespace {

engine::Routine reachabilityProbe(GS* gs) {
    // Until the first request is answered, the phone's own network report serves as the estimate.
    gs->isReachable = gs->internetAvail();
    for (;;) {
        // Each round gets its own shared slot. The callback holds a reference, so an answer that
        // arrives after the routine is gone still writes to live memory, and a late one cannot be
        // taken for a later round's.
        auto answer = std::make_shared<std::optional<bool>>();
        gs->reachabilityRequest([answer](bool ok) { *answer = ok; });
        // The hook may answer before it returns, as a test's can; the wait is then skipped.
        if (!answer->has_value()) {
            // NOTE: GCC 12 destroys a capturing lambda made inside a co_await expression twice.
            auto answered = engine::waitUntil([answer] { return answer->has_value(); });
            co_await answered;
        }
        // The first star reaches through the shared pointer, the second through the optional,
        // which holds a value by now.
        gs->isReachable = **answer;
        // A failure is retried after one second instead of three, so a returning connection is
        // noticed sooner.
        co_await engine::waitRealtime(gs->isReachable ? 3.0 : 1.0);
    }
}

}  // namespace

void GS::startReachabilityProbe() {
    if (node_) node_->startRoutine(reachabilityProbe(this));
}

// Saved on pause as well as on quit because a phone may end a paused application without any quit
// event.
void GS::OnApplicationPause(bool /*paused*/) {
    writeSwitches();
}

void GS::OnApplicationQuit() {
    writeSwitches();
}

void GS::writeSwitches() {
    // Before Awake there are no preferences to write to.
    if (!engine_) return;
    auto& prefs = engine_->preferences();
    prefs.setInt("sound", isSound ? 1 : 0);
    prefs.setInt("music", isMusic ? 1 : 0);
    prefs.setInt("vibrate", isVibrate ? 1 : 0);
    prefs.save();
}

void GS::OpenScreenUI(const std::string& screen) {
    if (Inst) Inst->OnOpenUI(screen);
}

// The argument only goes to the listeners. The document is chosen by gameLanguage, so a caller has
// to set that field first.
void GS::UpdateLanguage(GameLanguage language) {
    // Nobody would see the new texts: the next change made while a screen listens reloads them.
    if (OnUpdateLangauge.size() == 0) return;
    UpdateLanguage();
    OnUpdateLangauge(language);
}

void GS::UpdateLanguage() {
    const auto index = static_cast<size_t>(gameLanguage);
    // With no document for the language, the texts loaded earlier stay in use.
    if (index >= languageJsonList.size()) {
        engine::log().error("[GS] no language document for language " + std::to_string(index) +
                            " (the list has " + std::to_string(languageJsonList.size()) + ")");
        return;
    }
    _localData = LocalizationData::loadFile(languageJsonList[index]);
}

// The index is a position in globalClips: with the default settings 0 is the button sound and 4
// the result sound. All effects share the one source.
void GS::PlaySFX(int index) {
    if (!isSound || !globalSFX) return;
    if (index < 0 || static_cast<size_t>(index) >= globalClips.size()) {
        engine::log().warn("[GS] no sound effect " + std::to_string(index));
        return;
    }
    globalSFX->setClip(globalClips[static_cast<size_t>(index)]);
    globalSFX->play();
}

void GS::ApplyMusicSetting() {
    if (BgSfx) BgSfx->setMute(!isMusic);
}

void GS::CopyToClipboard(const std::string& text) {
    engine::phone().setClipboard(text);
}

void GS::ShowToastMsg(const std::string& text, int duration) {
    ToastHelper::ShowToast(text, duration);
}

void GS::CustomeEvents(const std::string& eventName, const Json& params) {
    // Without a network the event is dropped, not queued. Testing the hook first avoids the log
    // line an empty hook writes when called.
    if (internetAvail() && hooks.analytics) hooks.analytics(eventName, params);
}

engine::SpriteRef GS::getSprite(const engine::SpriteRef& texture) {
    // Our pictures are drawn over their node's rectangle about its centre, so the texture is
    // already a displayable picture.
    return texture;
}

engine::SpriteRef GS::ScaleTexture(const engine::SpriteRef& source, int width, int height) {
    if (!source || source->source() != engine::Sprite::Source::Pixels || width <= 0 || height <= 0)
        return nullptr;
    const int sw = static_cast<int>(source->size().x);
    const int sh = static_cast<int>(source->size().y);
    const auto& src = source->bytes();
    // Four bytes per pixel are required, so a 2 by 2 picture needs at least 16. This keeps every
    // read in the sampler below inside the buffer.
    if (sw <= 0 || sh <= 0 || src.size() < static_cast<size_t>(sw) * sh * 4) return nullptr;
    std::vector<std::uint8_t> out(static_cast<size_t>(width) * height * 4);
    // Reads one colour channel. Coordinates beyond the border are clamped to it, so the edge
    // pixels repeat outwards.
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, sw - 1);
        y = std::clamp(y, 0, sh - 1);
        return static_cast<float>(src[(static_cast<size_t>(y) * sw + x) * 4 + c]);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sample the source at (x / width, y / height) in normalised coordinates.
            const float u = static_cast<float>(x) / width * sw - 0.5f;
            const float v = static_cast<float>(y) / height * sh - 0.5f;
            // Floor, not a plain cast: a cast would turn -0.5 into 0 and make the weight fx
            // negative.
            const int x0 = static_cast<int>(std::floor(u));
            const int y0 = static_cast<int>(std::floor(v));
            const float fx = u - x0;
            const float fy = v - y0;
            for (int c = 0; c < 4; ++c) {
                // Blends horizontally on the two neighbouring rows; the vertical blend of both
                // results follows.
                const float top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                const float bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                const float value = top * (1 - fy) + bottom * fy;
                out[(static_cast<size_t>(y) * width + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
    // The size becomes part of the name, as in "face@64x64", so differently scaled copies stay
    // distinguishable.
    return engine::Sprite::pixels(source->name() + "@" + std::to_string(width) + "x" + std::to_string(height),
                                  width, height, std::move(out));
}
namespace {

// Rounds a quotient of at least 1 to at most `decimals` places, half away from zero, on its first
// 15 significant decimal digits: binary noise (1.005 held as 1.00499...) never decides the rounding.
std::string roundedDecimal(double q, int decimals) {
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits; 1.005 prints as
    // 1.00500000000000e+00.
    std::snprintf(buf, sizeof buf, "%.14e", q);
    const std::string s(buf);
    const auto e = s.find('e');
    // Drops the point at index 1, leaving digits only. The exponent plus one says how many of them
    // are whole: 12.345 has exponent 1, so 2.
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    int intDigits = std::stoi(s.substr(e + 1)) + 1;
    const int keep = intDigits + decimals;
    if (keep < static_cast<int>(digits.size())) {
        // The first dropped digit decides. For 12.345 at two places keep is 4, the digit there is
        // 5, and 1234 becomes 1235, read as 12.35.
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
            // The carry ran through every kept digit. For 9.996 at two places 999 turns into 000,
            // a leading 1 makes it 1000 with two whole digits, and the result is 10.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            } else {
                ++digits[static_cast<size_t>(i)];
            }
        }
    }
    std::string frac = digits.substr(static_cast<size_t>(intDigits));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    const std::string whole = digits.substr(0, static_cast<size_t>(intDigits));
    return frac.empty() ? whole : whole + "." + frac;
}

// The shortest text that reads back as the same number, without an exponent for everyday sizes.
std::string plainNumber(double value) {
    char buf[64];
    // The format is named because the unqualified shortest form may pick an exponent even for
    // everyday values: 100000 would come out as 1e+05.
    const auto fmt = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, fmt);
    // A tiny value such as 1e-300 does not fit the buffer in fixed form; the fallback then gives
    // 0.000000.
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buf, end);
}

// Decodes the UTF-8 sequence at the start of `text`; returns its length in bytes (1 for a bad byte).
size_t utf8Length(std::string_view text) {
    // The text must not be empty, since its first byte is read unconditionally.
    const auto c = static_cast<unsigned char>(text[0]);
    // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. A stray
    // continuation byte counts as one.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is shortened to what is there, so callers can step
    // by the result.
    return std::min(n, text.size());
}

char32_t decodeUtf8(std::string_view seq) {
    // Going through unsigned char stops bytes from 0x80 up being sign-extended into huge values.
    const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(seq[i])); };
    switch (seq.size()) {
        case 2:
            // The bytes C3 A9 give 0x03 shifted left by 6, or 0x29, which is 0xE9, the letter é.
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default:
            return b(0);
    }
}

// Upper case for the alphabets players' names come in (Latin, Greek, Cyrillic); other scripts
// (Gurmukhi, Devanagari) have no case and pass unchanged.
char32_t upperCodePoint(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // These letters sit 0x20 above their capitals; 0xF7 is the division sign and has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    // The capital of ÿ lies outside this block, so the fixed distance does not work for it.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17E && c != 0x138 && c != 0x149) {
        // In this block small letters mostly have odd codes, as 0x101 beside 0x100. In these two
        // ranges the parity is reversed: 0x13A is the small form of 0x139.
        const bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    // Final sigma, 0x3C2, is left out because the code 0x20 below it is unassigned.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    // This second Cyrillic group has its capitals 0x50 lower: ё at 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::string upperUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8Length(text.substr(i));
        // A byte that starts no valid sequence is copied raw; decoding it would re-encode it as a
        // different, two-byte character.
        if (n == 1 && static_cast<unsigned char>(text[i]) >= 0x80) out += text[i];
        else engine::utf8::append(out, upperCodePoint(decodeUtf8(text.substr(i, n))));
        i += n;
    }
    return out;
}

}  // namespace

std::string GS::FormatNumber(double num) {
    // The largest threshold is tested first, and each divisor keeps the quotient at 1 or more, as
    // roundedDecimal requires. Bigger quotients get one decimal: 123456789 gives 123.5M, while
    // 12345678 gives 12.35M and 1500 gives 1.5K. Amounts below 1000, negative ones included, are
    // printed in full.
    if (num >= 10000000000.0) return roundedDecimal(num / 1000000000.0, 1) + "B";
    if (num >= 1000000000.0) return roundedDecimal(num / 1000000000.0, 2) + "B";
    if (num >= 100000000.0) return roundedDecimal(num / 1000000.0, 1) + "M";
    if (num >= 1000000.0) return roundedDecimal(num / 1000000.0, 2) + "M";
    if (num >= 1000.0) return roundedDecimal(num / 1000.0, 2) + "K";
    return plainNumber(num);
}

std::string GS::PlainNumber(double num) {
    return plainNumber(num);
}

std::string GS::FirstLetterToUpper(const std::string& str) {
    if (str.empty()) return str;
    // Measures the whole first character, so a letter of several bytes is not split: "éric"
    // becomes "Éric".
    const size_t first = utf8Length(str);
    if (first == str.size()) return upperUtf8(str);
    return upperUtf8(std::string_view(str).substr(0, first)) + str.substr(first);
}

void GS::QuitApplication() {
    auto* engine = engine::Engine::current();
    if (!engine) return;
    // The broadcast comes before the quit request, so that the handlers, among them the one that
    // saves the switches, run while the engine is still up.
    engine->input().applicationQuit();
    engine->requestQuit();
}
