// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quelmor::fuzz {

// Stops the run when a rule that must hold for every input does not: the
// fuzzer then keeps the input as a crash and the message names the rule.
void require(bool holds, const char* rule);

} // namespace quelmor::fuzz
