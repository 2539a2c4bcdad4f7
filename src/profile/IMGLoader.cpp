/*
 * Resolves a picture reference to a built-in sprite or a web address and keeps one Image showing
 * the result. A view holds at most one download ticket: fetch, place, setOwner, deactivation and
 * destruction go through abandon first, so a late answer cannot replace a newer choice. LoadIMG
 * either places an avatar at once or fetches, and a fetched picture arrives later in onPicture.
 * awake must have run before pictures are requested, because it sets engine_ and icon.
 */
#include "profile/IMGLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiArt.h"
#include "engine/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/io/Log.h"
#include "net/SocketHandler.h"

namespace {
constexpr const char* kSpinnerArt = "ui/spinner";
constexpr float kSpinnerShare = 0.45f;

// Compares whole segments, split at either slash: "a/../b" is caught at its second segment, while
// "a..b" is one segment and passes.
bool containsDotDotSegment(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("%2e") != std::string::npos) return true;  // an encoded dot only serves to hide ".."
    std::size_t start = 0;
    // The bound includes size() so that the text after a last slash is checked too; the step to
    // end + 1 then passes size() and ends the loop.
    while (start <= lower.size()) {
        std::size_t end = lower.find_first_of("/\\", start);
        if (end == std::string::npos) end = lower.size();
        if (lower.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Bytes are compared as unsigned, so the bytes of UTF-8 letters (0x80 and up) do not turn negative
// and count as control characters.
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

// Without a GS the count is 0, so no number resolves to an avatar and LoadIMG does not reach
// through a null GS::Inst.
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
    // The match may be anywhere, so "img/http.png" is handled as an address and refused, not
    // treated as a path.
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
        // At most two digits get here, so stoi cannot overflow or throw. With 12 avatars "07" is
        // avatar 7, while "12" falls through and becomes a path.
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
    // Checked on the rewritten path, because dropping backslashes can itself form "..": ".\./a"
    // has become "../a" by now.
    if (containsDotDotSegment(path)) return refused("\"..\" in a picture path");
    if (imageBase.empty()) return refused("no picture server");
    r.kind = PictureReference::Kind::Address;
    // Nothing is put between the two parts, so the base or the path must bring the slash.
    r.url = imageBase + path;
    return r;
}

std::string avatarInitial(const std::string& name) {
    const std::string clean = engine::utf8::sanitize(name);
    std::size_t start = clean.find_first_not_of(" \t");
    if (start == std::string::npos) return "?";
    const std::string_view rest = std::string_view(clean).substr(start);
    // Takes a whole grapheme, not a byte, so an accented letter or an emoji is not cut apart. Only
    // a one-byte initial is put in upper case: " ann" gives "A".
    std::string first(rest.substr(0, engine::utf8::nextGrapheme(rest, 0)));
    if (first.size() == 1) first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
    return first;
}

int avatarColourOf(const std::string& playerId) {
    std::uint32_t h = 2166136261u;  // FNV-1a: stable across runs and builds, unlike std::hash
    for (unsigned char c : playerId) h = (h ^ c) * 16777619u;
    // The remainder is taken unsigned, so the index stays within 0 to kAvatarColourCount - 1. An
    // empty id gives one fixed colour.
    return static_cast<int>(h % static_cast<std::uint32_t>(style::kAvatarColourCount));
}

// Records the size the view has now, which applyNativeSize later uses as the limit, so the node
// needs its final size before this call. A picture already shown is not redrawn.
void IMGLoader::setRound(bool on) {
    round_ = on;
    frame_ = node()->size();
}

void IMGLoader::setOwner(const std::string& name, int colour) {
    colour = std::clamp(colour, 0, style::kAvatarColourCount - 1);
    // Compared after clamping, so an out-of-range colour asked for twice still counts as the same
    // owner and a picture already placed stays.
    if (initial_ && name == ownerName_ && colour == ownerColour_) return;
    // The last owner's picture still on its way must not land on the new one.
    abandon();
    showSpinner(false);
    ownerName_ = name;
    ownerColour_ = colour;
    if (!initial_) {
        engine::Node* n = node()->createChild("Initial");
        initial_ = n->addComponent<engine::Label>();
        initial_->setRichText(false);  // a player's name is plain text
        initial_->setColor(style::color(style::kTextPrimary));
    }
    const engine::Vec2 side = node()->size();
    initial_->node()->setSize(side);
    // Sized from the shorter side: a view of 100 by 80 gets 38.4, unless the style's minimum is
    // larger.
    initial_->setFontSize(std::max(style::kFontMinimum, std::min(side.x, side.y) * 0.48f));
    initial_->setText(avatarInitial(name));
    initial_->node()->setActive(true);
    isLoaded = false;
    icon->setSprite(engine_->sprites().get(initialDiscName(colour)));
    if (_rectLoader && _rectLoader->activeSelf()) _rectLoader->setAsLastSibling();
}

bool IMGLoader::showsInitial() const {
    return initial_ && initial_->node()->activeSelf();
}

// The spinner is a child that starts hidden and takes no raycasts, so it does not catch touches
// meant for the view.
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

// Turns by a fixed step per frame, whatever the elapsed time: at 3 degrees a full turn takes 120
// frames.
void IMGLoader::update(double) {
    if (!_rectLoader || !_rectLoader->activeInHierarchy()) return;
    engine::Vec3 e = _rectLoader->localEulerAngles();
    _rectLoader->setLocalEulerAngles({e.x, e.y, e.z + kSpinDegreesPerFrame});
}

void IMGLoader::onDisable() {
    abandon();
    showSpinner(false);
}

// The pending callback holds this view's pointer, so the download has to be cancelled before the
// view is gone.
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
        // A view of 200 by 120 gets a spinner of 54; one of 20 by 20 would get 9 and is raised to
        // 16.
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
    // An inactive view drops the request without recording it, so the caller must ask again once
    // the view is active.
    if (!isActiveAndEnabled()) return;
    ++loads_;
    reference_ = reference;
    _isRobo = isRobo;
    showSpinner(true);
    const PictureReference r = ResolvePictureReference(reference, avatarCount(), imageBase());
    switch (r.kind) {
        case PictureReference::Kind::Avatar:
            // The resolver checked the number against this same list's size, so the index is in
            // range here.
            place(GS::Inst->AvatarVoList[static_cast<std::size_t>(r.avatar)].ImgSprite);
            return;
        case PictureReference::Kind::Address:
            fetch(r.url);
            return;
        case PictureReference::Kind::Refused:
        case PictureReference::Kind::None:
            // An earlier download is cancelled as well; otherwise its picture would appear after a
            // reference that was refused.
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

// Needs no download, so unlike the two loading calls it also works on an inactive view.
void IMGLoader::LoadedImage(engine::SpriteRef sprite) {
    ++loads_;
    place(std::move(sprite));
}

void IMGLoader::place(engine::SpriteRef sprite) {
    abandon();
    showSpinner(false);
    isLoaded = true;
    // A null sprite leaves the old picture or the owner's initial in place.
    if (sprite) {
        icon->setSprite(GS::getSprite(sprite));
        if (initial_) initial_->node()->setActive(false);
    }
    applyNativeSize();
}

engine::SpriteRef IMGLoader::profileSprite() const {
    return icon ? GS::getSprite(icon->sprite()) : nullptr;
}

void IMGLoader::fetch(const std::string& url) {
    abandon();
    // Set after abandon, which clears it.
    loadingUrl_ = url;
    // The callback only runs in the loader's poll(), never inside load().
    ticket_ = engine_->pictures().load(url, [this](const engine::PictureResult& r) { onPicture(r); });
}

// Ticket 0 means that nothing is pending, so calling this again does nothing.
void IMGLoader::abandon() {
    if (ticket_) engine_->pictures().cancel(ticket_);
    ticket_ = 0;
    loadingUrl_.clear();
}

void IMGLoader::onPicture(const engine::PictureResult& result) {
    // This ticket is finished; clearing it keeps a later abandon from cancelling it. On failure
    // the picture or initial already there stays.
    ticket_ = 0;
    loadingUrl_.clear();
    showSpinner(false);
    if (result.ok()) {
        icon->setSprite(GS::getSprite(round_ ? roundPicture(result.sprite) : result.sprite));
        if (initial_) initial_->node()->setActive(false);
        isLoaded = true;
    }
    applyNativeSize();
}

engine::SpriteRef roundPicture(const engine::SpriteRef& picture) {
    if (!picture || picture->source() != engine::Sprite::Source::Pixels) return picture;
    const int w = static_cast<int>(picture->size().x), h = static_cast<int>(picture->size().y);
    const std::vector<std::uint8_t>& rgba = picture->bytes();
    // The copy below reads four bytes per pixel, so a buffer of another length is handed back
    // instead of being read past its end.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * h * 4) return picture;
    // A photo that is not square is cut to its middle square first, so it fills the frame
    // instead of being squeezed into an oval.
    const int side = std::min(w, h), left = (w - side) / 2, top = (h - side) / 2;
    // For a picture of 300 by 200 the side is 200 and left is 50, so columns 50 to 249 are kept.
    std::vector<std::uint8_t> square(static_cast<std::size_t>(side) * side * 4);
    const float r = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* from = &rgba[(static_cast<std::size_t>(y + top) * w + (x + left)) * 4];
            std::uint8_t* to = &square[(static_cast<std::size_t>(y) * side + x) * 4];
            std::copy(from, from + 4, to);
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // Measured from the pixel's centre. With r = 50, a distance up to 49.5 gives 1, 49.8
            // gives 0.7 and 50.5 or more gives 0.
            const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            // Scales the picture's own alpha, so parts that were already transparent stay so.
            to[3] = static_cast<std::uint8_t>(to[3] * cover);
        }
    return engine::Sprite::pixels(picture->name() + "#round", side, side, std::move(square));
}

void IMGLoader::applyNativeSize() {
    if (!_isRobo || !icon || !icon->sprite()) return;
    // Resizes the node itself, which is why the size is read back afterwards and the limit comes
    // from frame_.
    icon->setNativeSize();
    // A round view's frame bounds the picture: a large robot picture is shown at the frame's size.
    const engine::Vec2 native = node()->size();
    if (round_ && frame_.x > 0 && frame_.y > 0 && (native.x > frame_.x || native.y > frame_.y)) {
        // One factor for both sides keeps the proportions: 200 by 150 in a frame of 100 by 100
        // gives k = 0.5 and a size of 100 by 75.
        const float k = std::min(frame_.x / native.x, frame_.y / native.y);
        node()->setSize({native.x * k, native.y * k});
    }
    if (initial_) initial_->node()->setSize(node()->size());
}
