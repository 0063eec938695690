// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's moves on a grid, as a table that the launcher layer's own
// test and each edition's view run alike.
#pragma once

#include "launcher/Grid.h"

#include <vector>

namespace quelmor::test {

// Eight stations, named by letter, in three columns; the last row is short:
//   A B C
//   D E F
//   G H
inline constexpr int kMoveColumns = 3;
inline constexpr std::size_t kMoveStations = 8;

struct GridMoveStep
{
    GridMove move;
    char framed; // the station framed after the move
};

// Each case starts with no station framed.
struct GridMoveCase
{
    const char* name;
    std::vector<GridMoveStep> steps;
};

inline std::vector<GridMoveCase> gridMoveCases()
{
    constexpr GridMove left = GridMove::Left, right = GridMove::Right, up = GridMove::Up,
                       down = GridMove::Down, tab = GridMove::Next, backTab = GridMove::Previous;
    return {
        {"Down from none frames the first; Up and Down keep the column and stop at its ends",
         {{down, 'A'},
          {up, 'A'},
          {down, 'D'},
          {right, 'E'},
          {down, 'H'},
          {down, 'H'},
          {up, 'E'},
          {up, 'B'},
          {up, 'B'}}},
        {"Left from none frames the first; Left and Right keep the row and stop at its ends",
         {{left, 'A'},
          {left, 'A'},
          {right, 'B'},
          {right, 'C'},
          {right, 'C'},
          {down, 'F'},
          {left, 'E'},
          {left, 'D'},
          {left, 'D'},
          {right, 'E'}}},
        {"Tab from none frames the first, goes row by row and round",
         {{tab, 'A'},
          {tab, 'B'},
          {tab, 'C'},
          {tab, 'D'},
          {tab, 'E'},
          {tab, 'F'},
          {tab, 'G'},
          {tab, 'H'},
          {tab, 'A'},
          {backTab, 'H'}}},
        {"Shift+Tab from none frames the last, goes back and round; the last stays at the edges",
         {{backTab, 'H'},
          {backTab, 'G'},
          {tab, 'H'},
          {right, 'H'},
          {down, 'H'},
          {tab, 'A'},
          {backTab, 'H'},
          {left, 'G'},
          {up, 'D'}}},
        {"Down where the short last row leaves the column empty goes to the last station",
         {{right, 'A'}, {right, 'B'}, {right, 'C'}, {down, 'F'}, {down, 'H'}, {down, 'H'}}},
    };
}

} // namespace quelmor::test
