// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UpdateRun.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>
#include <optional>

using quelmor::CatalogueUpdate;
using quelmor::UpdateResult;

UpdateResult runUpdate(CatalogueUpdate& update, std::chrono::milliseconds patience)
{
    std::optional<UpdateResult> result;
    const auto connection = QObject::connect(&update, &CatalogueUpdate::finished,
                                             [&](const UpdateResult& r) { result = r; });
    update.start();
    if (!runEventsUntil([&] { return result.has_value(); }, patience))
        ADD_FAILURE() << "the update did not finish";
    QObject::disconnect(connection);
    return result.value_or(UpdateResult{});
}
