#pragma once
// The table looks the settings offer: 0 the classic green felt, 1 the four-colour deck on it,
// 2 a blue felt. The choice is the preference "tableSelect"; the table follows it at once.
namespace engine {
class Node;
}

inline constexpr const char* kTableSelectKey = "tableSelect";
inline constexpr int kTableLookCount = 3;

// The stored look; 0 when none was chosen or the stored value is out of range.
int storedTableLook();
// Paints the card faces in the look's inks and the table screen's felt (its "Background").
void applyTableLook(engine::Node* table, int look);
