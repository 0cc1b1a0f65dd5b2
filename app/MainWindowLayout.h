// The main window's measures as designed, shared by its construction and its behaviour.
#pragma once

#include "game/RulesShared.h"
#include "store/Settings.h"

namespace Numerella::MainLayout {

constexpr int kClientWidth = 782;  // the client area as designed
constexpr int kClientHeight = 543;
constexpr int kStatusHeight = 19;
constexpr int kMarkers = kMarcatori;
constexpr int kCounters = kDomandePerGioco;  // one per question of a game
constexpr int kTiles = 100;
constexpr int kNameLength = 20;  // characters a player can type

}  // namespace Numerella::MainLayout
