// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueUpdate.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Everything an update told its listener, in order.
class UpdateRecord final : public quelmor::CatalogueUpdate::Listener
{
public:
    std::vector<std::string> statuses;
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    std::vector<std::string> failures;
    std::optional<quelmor::UpdateResult> result;

    void statusChanged(const std::string& text) override { statuses.push_back(text); }
    void progress(std::int64_t done, std::int64_t total) override
    {
        steps.emplace_back(done, total);
    }
    void stepFailed(const std::string& line) override { failures.push_back(line); }
    void ended(quelmor::UpdateResult& ended) override { result = ended; }
};

// Starts the update, which tells `record`, and runs the event loop until it
// has ended; a result that failed the test when it did not end in time.
quelmor::UpdateResult runUpdate(quelmor::CatalogueUpdate& update, const UpdateRecord& record,
                                std::chrono::milliseconds patience = std::chrono::seconds(40));
