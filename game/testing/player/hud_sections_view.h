#pragma once

class GameHarness;

// What the automated player reads of the product's hint bottle and journal button.
namespace Player
{
// The bottle is full and its lamp fully lit.
bool hintBottleCharged(const GameHarness& game);
// The journal button's glow of unread news stands at full strength.
bool journalButtonGlowing(const GameHarness& game);
// A hint's arrow at an exit stands fully grown.
bool hintArrowShown(const GameHarness& game);
}
