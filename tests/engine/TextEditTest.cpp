// Text entry: UTF-8 repair, whole characters for the caret and backspace, the input method's
// composition, paste and the character limit.
#include <gtest/gtest.h>

#include "engine/core/Utf8.h"
#include "engine/input/InputDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextField.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// "कि" is one character on screen (two code points), "ਪੰਜਾਬੀ" is three, the family emoji one.
const std::string kKi = "\xE0\xA4\x95\xE0\xA4\xBF";
const std::string kPanjabi = "\xE0\xA8\xAA\xE0\xA9\xB0\xE0\xA8\x9C\xE0\xA8\xBE\xE0\xA8\xAC\xE0\xA9\x80";
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

TEST(Utf8, BrokenSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {kKi, kKi},
        {"a\xFF" "b", "a" + r + "b"},
        {"\xC0\xAF", r + r},                  // overlong slash
        {"\xED\xA0\x80", r + r + r},          // a surrogate half
        {"\xE0\xA4", r + r},                  // cut in the middle
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::sanitize(c.in), c.out);
        EXPECT_EQ(utf8::valid(c.in), c.in == c.out);
    }
}

TEST(Utf8, GraphemesOfTheGamesScripts) {
    EXPECT_EQ(utf8::graphemeCount(kKi), 1u);
    EXPECT_EQ(utf8::graphemeCount(kPanjabi), 3u);
    EXPECT_EQ(utf8::graphemeCount(kFamily), 1u);
    EXPECT_EQ(utf8::graphemeCount("e\xCC\x81x"), 2u);  // e with a combining accent, x
    // A prefix within a code-point limit never splits a character.
    EXPECT_EQ(utf8::prefixWithin("ab" + kKi, 3), "ab");
    EXPECT_EQ(utf8::prefixWithin("ab" + kKi, 4), "ab" + kKi);
}

struct FieldWorld {
    TestWorld world;
    TextField* field = nullptr;
    FieldWorld() {
        Node* n = world.root()->createChild("Field");
        n->setSize({400, 60});
        field = n->addComponent<TextField>();
        field->focus();
    }
    void key(EditKey k) {
        world.engine().input().editKey(k);
        world.engine().input().flush();
    }
    void backspace() {
        world.engine().input().backspace();
        world.engine().input().flush();
    }
};

TEST(TextField, CaretAndBackspaceMoveOverWholeCharacters) {
    FieldWorld f;
    f.world.typeText("a" + kKi + "b");
    EXPECT_EQ(f.field->caret(), f.field->text().size());
    f.key(EditKey::Left);  // before "b"
    f.key(EditKey::Left);  // before the conjunct, not inside it
    EXPECT_EQ(f.field->caret(), 1u);
    f.world.typeText("X");
    EXPECT_EQ(f.field->text(), "aX" + kKi + "b");
    f.key(EditKey::Right);
    f.backspace();  // the whole conjunct goes
    EXPECT_EQ(f.field->text(), "aXb");
    f.key(EditKey::Home);
    f.key(EditKey::Delete);
    EXPECT_EQ(f.field->text(), "Xb");
    f.key(EditKey::End);
    f.world.typeText(kFamily);
    f.backspace();
    EXPECT_EQ(f.field->text(), "Xb");
    f.key(EditKey::Home);
    f.backspace();  // nothing before the caret
    EXPECT_EQ(f.field->text(), "Xb");
    EXPECT_TRUE(f.field->caretNode()->activeSelf());
    f.field->endEdit();
    EXPECT_FALSE(f.field->caretNode()->activeSelf());
}

TEST(TextField, CompositionShowsAtTheCaretUntilCommitted) {
    FieldWorld f;
    f.world.typeText("ab");
    f.key(EditKey::Left);
    f.world.engine().input().composeText("\xE0\xA4\x95");  // the input method composes क
    f.world.engine().input().flush();
    EXPECT_EQ(f.field->text(), "ab");
    EXPECT_EQ(f.field->textLabel()->text(), "a\xE0\xA4\x95" "b");
    f.world.typeText(kKi);  // committed
    EXPECT_EQ(f.field->composition(), "");
    EXPECT_EQ(f.field->text(), "a" + kKi + "b");
    EXPECT_EQ(f.field->textLabel()->text(), f.field->text());
}

TEST(TextField, PasteIsCutAtTheLimitAndRepaired) {
    FieldWorld f;
    f.field->setCharacterLimit(200);
    f.world.typeText("hi ");
    f.world.typeText(std::string(100 * 1024, 'z'));
    EXPECT_EQ(f.field->text(), "hi " + std::string(197, 'z'));
    f.world.typeText("more");
    EXPECT_EQ(utf8::codePoints(f.field->text()), 200u);
    // In Panjabi the cut falls between whole characters.
    std::string paste;
    while (paste.size() < 100 * 1024) paste += kPanjabi + " ";
    f.field->setText("");
    f.world.typeText(paste);
    EXPECT_LE(utf8::codePoints(f.field->text()), 200u);
    EXPECT_GE(utf8::codePoints(f.field->text()), 199u);
    EXPECT_TRUE(paste.starts_with(f.field->text()));
    // A paste that would end inside a character stops before it.
    f.field->setText("");
    f.field->setCharacterLimit(3);
    f.world.typeText("ab" + kKi);
    EXPECT_EQ(f.field->text(), "ab");
    f.field->setCharacterLimit(0);
    f.world.typeText("\xFF");
    EXPECT_EQ(f.field->text(), "ab\xEF\xBF\xBD");
}

}  // namespace
