// The desktop window's platform events on SDL's dummy video driver (no display): SDL events are
// pushed as the system would send them and must reach the engine's input as the finger, the back
// key, typed text, focus, pause and quit. (The frame cap is the host's loop: DesktopHostTests.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/render/DesktopWindow.h"
#include "engine/scene/Widgets.h"

using namespace engine;

namespace {

TextRenderer& text() {
    static TextRenderer r;
    return r;
}

class DesktopWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        EngineServices s;
        s.folders = folders_;
        s.preferences = std::make_unique<MemoryPreferences>();
        s.phone = std::make_unique<RecordingPhoneBridge>();
        engine_ = std::make_unique<Engine>(std::move(s));
        WindowOptions o;
        o.hidden = true;
        window_ = std::make_unique<DesktopWindow>(text(), o);
        ASSERT_TRUE(window_->ok()) << window_->error();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        window_.reset();
        engine_.reset();
        folders_.removeAll();
    }
    // Delivers what is queued to the engine and runs one frame.
    bool pump() {
        bool open = window_->pumpEvents(engine_->input(), engine_->view());
        engine_->step(1.0 / 60);
        return open;
    }
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        e.button.which = 0;
        push(e);
    }
    static void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
    }
    Button* centreButton(int* clicks) {
        Node* n = engine_->root()->createChild("Btn");
        n->setSize({200, 100});
        n->addComponent<Image>();
        auto* b = n->addComponent<Button>();
        b->onClick = [clicks] { ++*clicks; };
        return b;
    }

    Folders folders_ = Folders::temporary("window-test");
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<DesktopWindow> window_;
};

}  // namespace

TEST_F(DesktopWindowTest, MouseAndTouchAreTheFinger) {
    int clicks = 0;
    centreButton(&clicks);
    pump();
    EXPECT_EQ(engine_->view().windowSize, (Vec2{1280, 720}));
    mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    mouse(SDL_MOUSEBUTTONUP, 640, 360);
    pump();
    EXPECT_EQ(clicks, 1);
    // A press outside that is released on the button is no click.
    mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    mouse(SDL_MOUSEBUTTONUP, 640, 360);
    pump();
    EXPECT_EQ(clicks, 1);
    // A finger, in normalized coordinates; a second finger meanwhile is ignored.
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.5f, f.tfinger.y = 0.5f;
    push(f);
    SDL_Event other = f;
    other.tfinger.fingerId = 8;
    other.tfinger.x = 0.05f;
    push(other);
    f.type = SDL_FINGERUP;
    push(f);
    pump();
    EXPECT_EQ(clicks, 2);
    // Mouse events SDL makes up from touches are not counted twice.
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.button = SDL_BUTTON_LEFT;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.x = 640, synthetic.button.y = 360;
    push(synthetic);
    synthetic.type = SDL_MOUSEBUTTONUP;
    push(synthetic);
    pump();
    EXPECT_EQ(clicks, 2);
}

TEST_F(DesktopWindowTest, EscapeIsBackAndTextGoesToTheFocusedField) {
    int backs = 0;
    engine_->input().onBack.connect([&] { ++backs; });
    key(SDLK_ESCAPE);
    key(SDLK_AC_BACK);
    pump();
    EXPECT_EQ(backs, 2);

    Node* n = engine_->root()->createChild("Field");
    n->setSize({400, 80});
    n->createChild("Text")->addComponent<Label>();
    auto* field = n->addComponent<TextField>();
    pump();
    EXPECT_FALSE(SDL_IsTextInputActive());
    field->focus();
    pump();
    EXPECT_TRUE(SDL_IsTextInputActive());  // the platform's text input (a phone's keyboard) is on
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "ਕਿ ok");
    push(t);
    key(SDLK_BACKSPACE);
    pump();
    EXPECT_EQ(field->text(), "ਕਿ o");
    // The input method's composition shows in the field; the cursor keys move over whole characters.
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "\xE0\xA4\x95");
    push(edit);
    pump();
    EXPECT_EQ(field->composition(), "\xE0\xA4\x95");
    EXPECT_EQ(field->text(), "ਕਿ o");
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    pump();
    EXPECT_EQ(field->caret(), 0u);
    key(SDLK_DELETE);
    pump();
    EXPECT_EQ(field->text(), " o");
    int ended = 0;
    field->onEndEdit = [&](const std::string&) { ++ended; };
    key(SDLK_RETURN);
    pump();
    EXPECT_EQ(ended, 1);
    pump();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(DesktopWindowTest, FocusPauseAndOneQuitWhenTheWindowCloses) {
    std::vector<bool> focus, pause;
    int quits = 0;
    engine_->input().onFocus.connect([&](bool f) { focus.push_back(f); });
    engine_->input().onPause.connect([&](bool p) { pause.push_back(p); });
    engine_->input().onQuit.connect([&] { ++quits; });
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                     SDL_WINDOWEVENT_FOCUS_GAINED}) {
        w.window.event = ev;
        push(w);
    }
    EXPECT_TRUE(pump());
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(pause, (std::vector<bool>{true, false}));
    w.window.event = SDL_WINDOWEVENT_CLOSE;
    push(w);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    EXPECT_FALSE(pump());
    EXPECT_EQ(quits, 1);
}

TEST_F(DesktopWindowTest, ClipboardKeepsText) {
    SDL_SetClipboardText("");
    DesktopWindow::setClipboard("ਕੋਡ 123456");
    EXPECT_EQ(DesktopWindow::clipboard(), "ਕੋਡ 123456");
}
