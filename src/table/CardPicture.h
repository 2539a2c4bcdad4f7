#pragma once
// A card's face picture as the deck holds it: the picture's name ("Cards/k-14" is named "k-14").
#include <string>

class CardPicture {
public:
    CardPicture() = default;
    explicit CardPicture(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool valid() const { return !name_.empty(); }

private:
    std::string name_;
};
