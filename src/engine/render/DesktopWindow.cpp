/*
 * Owns an SDL window with its renderer and canvas, and translates platform events into calls on
 * the input dispatcher. The constructor builds window, renderer and canvas in that order and stops
 * at the first failure, leaving a message in error. pumpEvents() drains the queue, then refreshes
 * the view size and switches text input to follow the focused field. Mouse and finger positions
 * are converted to output pixels first, the same units the canvas draws in. The destructor
 * releases things in the reverse order.
 */
#include "engine/render/DesktopWindow.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/input/InputDispatcher.h"
#include "engine/render/SdlCanvas.h"

namespace engine {

// The pointers stay null until the constructor reaches them, and a non-null canvas marks complete
// success.
struct DesktopWindow::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;
    std::string error;
    // What the renderer granted, which may differ from options.vsync.
    bool vsync = false;
    bool minimized = false;
    // Mirrors whether SDL text input is on; pumpEvents() compares it with the focus.
    bool textInput = false;
    bool mouseDown = false;
    bool quitSent = false;  // SDL reports a closing window twice (window close, then quit)
    // The finger acting as the pointer, or -1 when none is down.
    SDL_FingerID finger = -1;

    // Mouse events come in window units, while the view is measured in output pixels. With a 1280
    // wide window and 2560 pixels of output, x = 100 becomes 200. The sizes start at 1 so that the
    // division is defined even if a query leaves them unset.
    Vec2 toPixels(int wx, int wy) const {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        return {float(wx) * float(pw) / float(ww), float(wy) * float(ph) / float(wh)};
    }
    // SDL reports touches as fractions of the window, so the window size is not needed: 0.5 across
    // 2560 pixels is 1280.
    Vec2 fingerPixels(float nx, float ny) const {
        int pw = 1, ph = 1;
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        return {nx * float(pw), ny * float(ph)};
    }
};

bool displayAvailable() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool real = driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
    // A driver without a real screen counts as no display, so the initialisation made just above
    // is undone.
    if (!real) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

DesktopWindow::DesktopWindow(TextRenderer& text, WindowOptions options) : impl_(std::make_unique<Impl>()) {
    auto& I = *impl_;
    I.options = options;
    // A mouse press likewise must not arrive a second time as a finger, which would press twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as fingers
    // Makes the Android back button arrive as SDLK_AC_BACK, which pumpEvents() turns into
    // backKey().
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");  // the input method draws its candidate list
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        I.error = std::string("no display: ") + SDL_GetError();
        return;
    }
    // High DPI lets the output have more pixels than the window has units, hence toPixels() and
    // pixelDensity().
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    I.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!I.window) {
        I.error = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    SDL_SetWindowMinimumSize(I.window, 320, 180);
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    I.renderer = SDL_CreateRenderer(I.window, -1, rflags);
    // Falls back to software rendering where no accelerated renderer can be made; vsync is not
    // requested then.
    if (!I.renderer) I.renderer = SDL_CreateRenderer(I.window, -1, SDL_RENDERER_SOFTWARE);
    if (!I.renderer) {
        I.error = std::string("cannot create a renderer: ") + SDL_GetError();
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(I.renderer, &info);
    I.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // Applies to plain fills and lines; without it their alpha would be ignored.
    SDL_SetRenderDrawBlendMode(I.renderer, SDL_BLENDMODE_BLEND);
    // Brings SDL in line with textInput, which starts false. pumpEvents() acts only on a change,
    // so a mismatch here would last until a field gained focus.
    SDL_StopTextInput();
    // Comes last because ok() tests it. The text renderer is passed by pointer and has to outlive
    // this window.
    I.canvas = std::make_unique<Canvas>(std::make_unique<Canvas::Impl>(I.renderer, &text));
}

DesktopWindow::~DesktopWindow() {
    auto& I = *impl_;
    // The canvas goes first because its textures belong to the renderer, and the renderer goes
    // before the window it draws to.
    I.canvas.reset();
    if (I.renderer) SDL_DestroyRenderer(I.renderer);
    if (I.window) SDL_DestroyWindow(I.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopWindow::ok() const {
    return impl_->canvas != nullptr;
}
std::string DesktopWindow::error() const {
    return impl_->error;
}
Canvas& DesktopWindow::canvas() {
    return *impl_->canvas;
}
bool DesktopWindow::minimized() const {
    return impl_->minimized;
}
bool DesktopWindow::vsyncActive() const {
    return impl_->vsync;
}

// Uses the widths alone, so it assumes the same scale in both directions: 2560 pixels over 1280
// units gives 2.
float DesktopWindow::pixelDensity() const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    SDL_GetRendererOutputSize(impl_->renderer, &pw, &ph);
    return ww > 0 ? float(pw) / float(ww) : 1.f;
}

// A close event does not end the loop: the remaining events are still delivered and the view is
// still updated before false is returned.
bool DesktopWindow::pumpEvents(InputDispatcher& input, View& view) {
    auto& I = *impl_;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Whichever of quit and window close comes first informs the dispatcher; the other
                // only sets open to false.
                if (!I.quitSent) input.applicationQuit();
                I.quitSent = true;
                open = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        input.applicationFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        input.applicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // Minimized and hidden can both arrive for one change; the flag lets only
                        // the first one pause the game.
                        if (!I.minimized) input.applicationPause(true);
                        I.minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        // Exposed also arrives for ordinary repaints, so resuming is tied to an
                        // earlier minimize or hide.
                        if (I.minimized) input.applicationPause(false);
                        I.minimized = false;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (!I.quitSent) input.applicationQuit();
                        I.quitSent = true;
                        open = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                // Pauses without setting minimized, so this event alone does not stop the drawing.
                input.applicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                input.applicationPause(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL derives from touches are skipped, since the finger cases
                // below handle those.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                I.mouseDown = true;
                input.pointerDown(I.toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // Moves are passed on with or without a button held.
                input.pointerMove(I.toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so pointerUp() never comes from
                // the mouse without its pointerDown().
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !I.mouseDown)
                    break;
                I.mouseDown = false;
                input.pointerUp(I.toPixels(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN:  // the first finger is the pointer; others are ignored, as on the phone
                // While one finger is tracked, a second one is dropped, and its moves and release
                // fail the id checks below.
                if (I.finger != -1) break;
                I.finger = e.tfinger.fingerId;
                input.pointerDown(I.fingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (e.tfinger.fingerId == I.finger)
                    input.pointerMove(I.fingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (e.tfinger.fingerId != I.finger) break;
                I.finger = -1;
                input.pointerUp(I.fingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                        // Key repeat is ignored here, so holding Escape goes back once. Backspace
                        // and the cursor keys do repeat.
                        if (!e.key.repeat) input.backKey();
                        break;
                    case SDLK_BACKSPACE:
                        input.backspace();
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        input.returnKey();
                        break;
                    case SDLK_LEFT:
                        input.editKey(EditKey::Left);
                        break;
                    case SDLK_RIGHT:
                        input.editKey(EditKey::Right);
                        break;
                    case SDLK_HOME:
                        input.editKey(EditKey::Home);
                        break;
                    case SDLK_END:
                        input.editKey(EditKey::End);
                        break;
                    case SDLK_DELETE:
                        input.editKey(EditKey::Delete);
                        break;
                    case SDLK_v:
                        // Pasted text takes the same path as typed text, and only while text input
                        // is on.
                        if ((e.key.keysym.mod & KMOD_CTRL) && I.textInput && SDL_HasClipboardText())
                            input.typeText(clipboard());
                        break;
                    default:
                        break;
                }
                break;
            case SDL_TEXTINPUT:
                if (I.textInput) input.typeText(e.text.text);
                break;
            case SDL_TEXTEDITING:  // the input method's composition, shown in the field until committed
                if (I.textInput) input.composeText(e.edit.text);
                break;
            case SDL_TEXTEDITING_EXT:  // a composition longer than the fixed event buffer
                if (I.textInput && e.editExt.text) {
                    input.composeText(e.editExt.text);
                    SDL_free(e.editExt.text);
                }
                break;
            default:
                break;
        }
    }
    int pw = 0, ph = 0;
    // Read after the events, so a resize already counts in the engine step that follows.
    SDL_GetRendererOutputSize(I.renderer, &pw, &ph);
    view.windowSize = {float(pw), float(ph)};
    // The platform's text input (and on a phone its keyboard) is on exactly while a field has focus.
    bool wantText = input.focusedField() != nullptr;
    // SDL is called only when the focus state changes, not on every frame.
    if (wantText != I.textInput) {
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
        I.textInput = wantText;
    }
    return open;
}

void DesktopWindow::present() {
    SDL_RenderPresent(impl_->renderer);
}

void DesktopWindow::waitEvent(int timeoutMs) {
    // With a null event SDL leaves what arrived in the queue, so the next pumpEvents() still
    // handles it.
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void DesktopWindow::setClipboard(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

std::string DesktopWindow::clipboard() {
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    // SDL allocates the returned text and the caller must release it; the copy in s is made first.
    SDL_free(t);
    return s;
}

}  // namespace engine
