#pragma once

#include "Painter.h"

// Drawings of the APN area that its pictures and the help page's schematics share.
namespace artwork::apn {

enum class HomeButton { Public, Settings, Private };
enum class Network { Public, Private };

void homeButton(Painter& painter, Box box, HomeButton kind);
void rowIcon(Painter& painter, Box box, Network network);
void addIcon(Painter& painter, Box box);
// An on/off switch as the platform draws one, for the schematics.
void toggle(Painter& painter, Box box, bool on);

} // namespace artwork::apn
