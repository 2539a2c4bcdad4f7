#pragma once
// The table's score sheet: one row per seat with picture, name, cards left, the place in which the
// seat went out of this game, and chips won or lost over the games at this table; the pot on top.
// Opened by the table's "score" button with four or more seats, closed by its button or the back key.
// What it shows is read once when it opens; it is a snapshot, not a live board.
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace engine {
class Label;
}
class PlayUI;
class SPlayer;

class ScoreSheetUI : public engine::Behaviour {
  public:
    static ScoreSheetUI* Inst;
    static engine::Template<ScoreSheetUI> makeTemplate();

    engine::Label* title = nullptr;
    engine::Label* potText = nullptr;
    engine::Node* container = nullptr;

    // Fills the rows from the table's seats, in seat order from the local player round.
    void Init(const PlayUI& table);
    void OnUIClick(const std::string& code);
    void Close();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void addRow(const PlayUI& table, const SPlayer& seat, float y);
    engine::Signal<>::Id backSub_ = 0;
    bool closing_ = false;
};
