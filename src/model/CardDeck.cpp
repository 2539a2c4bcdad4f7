/*
 * Owns the deck's CARD records and turns card names from JSON into pointers to them.
 * ShuffleCardAssign() has to run first, since getCardFromDeck() searches what it built and
 * GetSortedJsonArr() resolves its names through that search. Building the deck again destroys the
 * old records, so a CardList made earlier must not be used afterwards.
 */
#include "model/CardDeck.h"

#include <algorithm>
#include <random>

#include "engine/io/Log.h"
#include "model/CardSort.h"

namespace {
constexpr size_t kDeckSize = 52;

std::mt19937& shuffleEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

std::string stripQuotes(std::string text) {
    size_t first = text.find_first_not_of('"');
    // Empty text or nothing but quotes ends here, so the search from the back always finds a
    // character.
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of('"');
    return text.substr(first, last - first + 1);
}
}  // namespace

std::string cardNameOfElement(const Json& element) {
    // A string element's JSON text is its content between quotes, exactly as received.
    std::string text = element.is_string() ? element.get<std::string>() : element.dump();
    return stripQuotes(std::move(text));
}

void CardDeck::ShuffleCardAssign(std::vector<CardPicture> OriginalCard) {
    totalCards_.clear();
    // Given more than 52 pictures, this shuffle decides which ones get in, because the loop stops
    // at 52.
    std::shuffle(OriginalCard.begin(), OriginalCard.end(), shuffleEngine());
    for (size_t i = 0; i < OriginalCard.size() && i < kDeckSize; ++i) {
        auto card = std::make_unique<CARD>();
        card->card_sprite = OriginalCard[i];
        card->setCardDetail();
        totalCards_.push_back(std::move(card));
    }
    // Only the owning pointers change places; the CARD objects keep their addresses.
    std::shuffle(totalCards_.begin(), totalCards_.end(), shuffleEngine());
}

CARD* CardDeck::getCardFromDeck(const std::string& cardName) const {
    for (const auto& card : totalCards_) {
        if (card->card_name == cardName) return card.get();
    }
    return nullptr;
}

std::optional<CardList> CardDeck::GetSortedJsonArr(const Json& cardsArr) const {
    CardList list;
    if (!cardsArr.is_array()) {
        engine::log().warn("[table] card list is not an array: " + cardsArr.dump());
        return std::nullopt;
    }
    for (const Json& element : cardsArr) {
        std::string name = cardNameOfElement(element);
        CARD* card = getCardFromDeck(name);
        if (!card) {
            engine::log().warn("[table] card list rejected, no card named \"" + name +
                               "\": " + cardsArr.dump());
            return std::nullopt;
        }
        list.push_back(card);
    }
    // An empty array also gets here and returns an empty list, which differs from the nullopt of a
    // rejected one.
    if (list.size() != 1) SortCardList(list);
    return list;
}

CardList& SortCardList(CardList& list) {
    return sortHandOrder(list, [](CARD* card) { return card; });
}
