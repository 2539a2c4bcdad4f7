#pragma once
// The game's visual language in one place: palette, type scale, spacing and control sizes.
// Screens and the drawn pictures take their colours and sizes from here (docs/style.md).
#include <cstdint>

#include "engine/core/Math.h"

namespace style {

// 0xRRGGBBAA, the form the picture painters use; `color()` turns it into a tint.
using Hex = std::uint32_t;

constexpr engine::Color color(Hex c) {
    return {float((c >> 24) & 0xFF) / 255.f, float((c >> 16) & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f,
            float(c & 0xFF) / 255.f};
}
constexpr std::uint8_t red(Hex c) { return std::uint8_t(c >> 24); }
constexpr std::uint8_t green(Hex c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t blue(Hex c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t alpha(Hex c) { return std::uint8_t(c); }

// --- Palette ---------------------------------------------------------------------------------
// Surfaces: a night-blue backdrop, slate panels, the green felt in a walnut rim.
inline constexpr Hex kBackdrop = 0x0B1420FF;
inline constexpr Hex kBackdropLight = 0x16263AFF;
inline constexpr Hex kPanel = 0x1C2738F2;
inline constexpr Hex kPanelRaised = 0x27364CFF;
inline constexpr Hex kPanelEdge = 0x3C5070FF;
inline constexpr Hex kFeltDeep = 0x0C4A2CFF;
inline constexpr Hex kFelt = 0x157A45FF;
inline constexpr Hex kFeltLine = 0x2E9A60FF;
inline constexpr Hex kRim = 0x5B3A1FFF;
inline constexpr Hex kRimDark = 0x2A190DFF;
// The tint of the grey suit-pattern backdrop behind the login, cover and dashboard.
inline constexpr Hex kBackdropTint = 0x0D4D26FF;
// Dims behind popups and notices.
inline constexpr Hex kDim = 0x000000B3;
inline constexpr Hex kDimLight = 0x00000080;

// Accent: gold marks what matters now (whose turn, chips, the main action).
inline constexpr Hex kGold = 0xF5C542FF;
inline constexpr Hex kGoldDeep = 0xA87813FF;
inline constexpr Hex kTurn = 0xFFD23FFF;
inline constexpr Hex kTurnGlow = 0xFFC83CE6;
// The result screen's medals for the first three places.
inline constexpr Hex kMedalGold = kGold;
inline constexpr Hex kMedalSilver = 0xC9D1DAFF;
inline constexpr Hex kMedalBronze = 0xCD8A4BFF;
// Actions: primary (go on: gold, the one "look here" of its area, dark text on it), secondary
// (neutral: navy, white text), danger (leave, cancel).
inline constexpr Hex kPrimary = kGold;
inline constexpr Hex kSecondary = 0x1E3A6BFF;
inline constexpr Hex kDanger = 0xC0392BFF;
inline constexpr Hex kSuccess = 0x4CC47AFF;

// Text on dark surfaces.
inline constexpr Hex kTextPrimary = 0xFFFFFFFF;
inline constexpr Hex kTextSecondary = 0xC8D2E0FF;
inline constexpr Hex kTextMuted = 0x8C98AAFF;
inline constexpr Hex kTextGold = kGold;
inline constexpr Hex kTextOnGold = 0x2A1A00FF;

// Cards: paper and ink. Two-colour: red hearts and diamonds, black spades and clubs.
// Four-colour: a colour per suit for players who tell red from black poorly.
inline constexpr Hex kCardPaper = 0xFDFCF7FF;
inline constexpr Hex kCardEdge = 0x8D8D8DFF;
inline constexpr Hex kCardCourtBand = 0xF3E6C4FF;
inline constexpr Hex kInkBlack = 0x1B1B1FFF;
inline constexpr Hex kInkRed = 0xC8102EFF;
inline constexpr Hex kInkBlue = 0x1457B8FF;
inline constexpr Hex kInkGreen = 0x177A3AFF;
inline constexpr Hex kCardBack = 0x8E1B2CFF;
inline constexpr Hex kCardBackLine = 0xF1D9A0FF;
// Card tints on the table: playable cards stay white, the rest greyed and lowered.
inline constexpr Hex kCardPlayable = 0xFFFFFFFF;
inline constexpr Hex kCardDisabled = 0x8A8A8AFF;

// --- Type scale (canvas units at the 1280×720 design size) ------------------------------------
inline constexpr float kFontMinimum = 22;   // nothing is drawn smaller: a phone held at arm's length
inline constexpr float kFontCaption = 22;   // small notes, counters inside badges
inline constexpr float kFontBody = 22;      // names, chips, list rows
inline constexpr float kFontButton = 26;    // button captions
inline constexpr float kFontHeading = 32;   // panel titles, pot amount
inline constexpr float kFontTitle = 42;     // screen titles, result headline
inline constexpr float kFontDisplay = 56;   // the one big number of a screen

// --- Spacing: an 8-unit grid -------------------------------------------------------------------
inline constexpr float kSpace1 = 8;
inline constexpr float kSpace2 = 16;
inline constexpr float kSpace3 = 24;
inline constexpr float kSpace4 = 32;
inline constexpr float kSpace6 = 48;

// --- Controls ----------------------------------------------------------------------------------
inline constexpr float kButtonMinHeight = 48;  // nothing a finger presses is lower
inline constexpr float kButtonHeight = 64;
inline constexpr float kCornerRadius = 16;
inline constexpr float kCaptionPadding = 12;  // free on each side of a button's caption
inline constexpr float kTouchTarget = 84;     // the least width and height of an icon control
// Rounded screen corners and camera cut-outs: nothing pressable comes closer to a real edge; the
// corner controls stand no farther from theirs than kSafeMargin + kSpace4.
inline constexpr float kSafeMargin = 16;

// --- Generated avatars -------------------------------------------------------------------------
// A player without a picture shows an initial on one of these; far apart in hue, so the five
// seats of a table never look alike.
inline constexpr Hex kAvatarColours[] = {0x2F6FB0FF, 0xC0502FFF, 0x2F9A6AFF, 0x8A4FC0FF,
                                         0xB8860BFF, 0x21949FFF, 0xB03F78FF, 0x5E7D2AFF};
inline constexpr int kAvatarColourCount = int(sizeof kAvatarColours / sizeof kAvatarColours[0]);

}  // namespace style
