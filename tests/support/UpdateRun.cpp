// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UpdateRun.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

using quelmor::CatalogueUpdate;
using quelmor::UpdateResult;

UpdateResult runUpdate(CatalogueUpdate& update, const UpdateRecord& record,
                       std::chrono::milliseconds patience)
{
    update.start();
    if (!runEventsUntil([&] { return record.result.has_value(); }, patience))
        ADD_FAILURE() << "the update did not end";
    return record.result.value_or(UpdateResult{});
}
