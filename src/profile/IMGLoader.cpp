#include "profile/IMGLoader.h"

#include <algorithm>
#include <cctype>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/io/Log.h"
#include "net/SocketHandler.h"

namespace {
constexpr const char* kSpinnerArt = "ui/spinner";
constexpr float kSpinnerShare = 0.45f;

bool containsDotDotSegment(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("%2e") != std::string::npos) return true;  // an encoded dot only serves to hide ".."
    std::size_t start = 0;
    while (start <= lower.size()) {
        std::size_t end = lower.find_first_of("/\\", start);
        if (end == std::string::npos) end = lower.size();
        if (lower.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool hasControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

PictureReference refused(std::string why) {
    PictureReference r;
    r.kind = PictureReference::Kind::Refused;
    r.why = std::move(why);
    return r;
}

int avatarCount() {
    return GS::Inst ? static_cast<int>(GS::Inst->AvatarVoList.size()) : 0;
}

std::string imageBase() {
    SocketHandler* s = SocketHandler::Inst;
    return s ? s->_uploadImgpaths[static_cast<std::size_t>(s->_server)] : std::string();
}
}  // namespace

PictureReference ResolvePictureReference(const std::string& reference, int avatars, const std::string& imageBase) {
    PictureReference r;
    if (reference.empty()) return r;
    if (reference.size() > IMGLoader::kMaxReferenceLength) return refused("reference too long");
    if (hasControlCharacter(reference)) return refused("control characters in the reference");
    if (reference.find("http") != std::string::npos) {
        if (!startsWithNoCase(reference, "http://") && !startsWithNoCase(reference, "https://"))
            return refused("only http and https addresses");
        if (reference.find(' ') != std::string::npos) return refused("spaces in an address");
        const std::size_t pathStart = reference.find('/', reference.find("//") + 2);
        const std::string path = pathStart == std::string::npos ? "" : reference.substr(pathStart);
        if (containsDotDotSegment(path.substr(0, path.find_first_of("?#")))) return refused("\"..\" in the address");
        r.kind = PictureReference::Kind::Address;
        r.url = reference;
        return r;
    }
    if (reference.size() <= 2 && std::all_of(reference.begin(), reference.end(), [](unsigned char c) {
            return std::isdigit(c);
        })) {
        const int n = std::stoi(reference);
        if (n >= 0 && n < avatars) {
            r.kind = PictureReference::Kind::Avatar;
            r.avatar = n;
            return r;
        }
    }
    std::string path;
    for (char c : reference) {
        if (c == '\\') continue;
        if (c == ' ')
            path += "%20";
        else
            path += c;
    }
    if (path.find_first_of("?#") != std::string::npos) return refused("a query in a picture path");
    if (containsDotDotSegment(path)) return refused("\"..\" in a picture path");
    if (imageBase.empty()) return refused("no picture server");
    r.kind = PictureReference::Kind::Address;
    r.url = imageBase + path;
    return r;
}

void IMGLoader::awake() {
    engine_ = engine::Engine::current();
    icon = node()->getComponent<engine::Image>();
    if (!icon) icon = node()->addComponent<engine::Image>();
    engine::Node* spin = node()->createChild("preloader");
    preloader = spin->addComponent<engine::Image>(engine_->sprites().get(kSpinnerArt));
    preloader->setRaycastTarget(false);
    _rectLoader = spin;
    spin->setActive(false);
}

void IMGLoader::update(double) {
    if (!_rectLoader || !_rectLoader->activeInHierarchy()) return;
    engine::Vec3 e = _rectLoader->localEulerAngles();
    _rectLoader->setLocalEulerAngles({e.x, e.y, e.z + kSpinDegreesPerFrame});
}

void IMGLoader::onDisable() {
    abandon();
    showSpinner(false);
}

void IMGLoader::onDestroy() {
    abandon();
}

bool IMGLoader::spinnerShown() const {
    return _rectLoader && _rectLoader->activeSelf();
}

void IMGLoader::showSpinner(bool on) {
    if (!_rectLoader) return;
    if (on) {
        const engine::Vec2 s = node()->size();
        const float side = std::max(16.0f, std::min(s.x, s.y) * kSpinnerShare);
        _rectLoader->setSize({side, side});
        _rectLoader->setAsLastSibling();
    }
    _rectLoader->setActive(on);
}

void IMGLoader::LoadIMG(const std::string& reference, bool isRobo) {
    if (reference.empty()) {
        showSpinner(false);
        return;
    }
    if (!isActiveAndEnabled()) return;
    ++loads_;
    reference_ = reference;
    _isRobo = isRobo;
    showSpinner(true);
    const PictureReference r = ResolvePictureReference(reference, avatarCount(), imageBase());
    switch (r.kind) {
        case PictureReference::Kind::Avatar:
            place(GS::Inst->AvatarVoList[static_cast<std::size_t>(r.avatar)].ImgSprite);
            return;
        case PictureReference::Kind::Address:
            fetch(r.url);
            return;
        case PictureReference::Kind::Refused:
        case PictureReference::Kind::None:
            abandon();
            showSpinner(false);
            engine::log().warn("picture reference refused (" + r.why + ")");
            applyNativeSize();
            return;
    }
}

void IMGLoader::LoadDirectImage(const std::string& url) {
    if (url.empty() || !isActiveAndEnabled()) return;
    ++loads_;
    showSpinner(true);
    fetch(url);
}

void IMGLoader::LoadedImage(engine::SpriteRef sprite) {
    ++loads_;
    place(std::move(sprite));
}

void IMGLoader::place(engine::SpriteRef sprite) {
    abandon();
    showSpinner(false);
    isLoaded = true;
    if (sprite) icon->setSprite(GS::getSprite(sprite));
    applyNativeSize();
}

engine::SpriteRef IMGLoader::profileSprite() const {
    return icon ? GS::getSprite(icon->sprite()) : nullptr;
}

void IMGLoader::fetch(const std::string& url) {
    abandon();
    loadingUrl_ = url;
    // The callback only runs in the loader's poll(), never inside load().
    ticket_ = engine_->pictures().load(url, [this](const engine::PictureResult& r) { onPicture(r); });
}

void IMGLoader::abandon() {
    if (ticket_) engine_->pictures().cancel(ticket_);
    ticket_ = 0;
    loadingUrl_.clear();
}

void IMGLoader::onPicture(const engine::PictureResult& result) {
    ticket_ = 0;
    loadingUrl_.clear();
    showSpinner(false);
    if (result.ok()) {
        icon->setSprite(GS::getSprite(result.sprite));
        isLoaded = true;
    }
    applyNativeSize();
}

void IMGLoader::applyNativeSize() {
    if (!_isRobo || !icon || !icon->sprite()) return;
    icon->setNativeSize();
}
