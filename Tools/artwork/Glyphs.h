#pragma once

#include "Painter.h"

// Pictograms shared by several pictures. Each is designed on a 24 × 24 grid and scaled into the
// square `box` it is given, so one drawing serves a 20-point menu icon and a 60-point button alike.
namespace artwork::glyphs {

void gear(Painter& painter, Box box, Colour colour);
void globe(Painter& painter, Box box, Colour colour);
void padlock(Painter& painter, Box box, Colour colour);
void person(Painter& painter, Box box, Colour colour);
void people(Painter& painter, Box box, Colour colour);
void bell(Painter& painter, Box box, Colour colour);
void envelope(Painter& painter, Box box, Colour colour, bool open);
void cloud(Painter& painter, Box box, Colour colour, Colour arrowColour, bool arrowUp);
void wifi(Painter& painter, Box box, Colour colour);
void newspaper(Painter& painter, Box box, Colour colour);
void appGrid(Painter& painter, Box box, Colour colour);
void bars(Painter& painter, Box box, Colour colour);
void moreDots(Painter& painter, Box box, Colour colour);
void info(Painter& painter, Box box, Colour colour);
void checkMark(Painter& painter, Box box, Colour colour);
void cross(Painter& painter, Box box, Colour colour);
// The product's mark: a shield holding a handset, in white and green on whatever lies beneath.
void shieldMark(Painter& painter, Box box);
// A handset seen from the front, screen area left for the caller: returns the screen's box.
Box handset(Painter& painter, Box box, Colour body, Colour screen);

} // namespace artwork::glyphs
