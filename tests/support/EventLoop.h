// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

// Runs the event loop, as the program does, until `done` holds; false when it
// did not come to hold within `patience`. Unlike a wait that sleeps between
// rounds, the loop waits for the events themselves, so work that takes many
// rounds of the network (a catalogue of hundreds of logos) goes at the
// program's own pace.
bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds patience);

// Runs the event loop for a while: time for what would happen to happen.
void runEventsFor(std::chrono::milliseconds time);
