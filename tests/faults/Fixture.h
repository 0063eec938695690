// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"
#include "faults/Folder.h"
#include "faults/Watchdog.h"
#include "support/linux/LauncherFixture.h"
#include "ui/MainWindow.h"

#include <memory>
#include <string>
#include <vector>

// A response given as exact bytes; `keepOpen` leaves the connection open and
// silent afterwards.
CatalogueServer::Response rawResponse(std::string bytes, bool keepOpen = false);

// A status line "200 OK" and these header lines (each ending in CR LF),
// closed by the empty line.
std::string responseHeader(const std::string& fields = {});

// The requests a server received, in order of their paths: logos come over
// several connections at once, in no fixed order.
std::vector<std::string> sortedRequests(const CatalogueServer& server);

// Names each case of a table after its row's `name`.
struct ByName
{
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const
    {
        return row.param.name;
    }
};

// A station's logo as the catalogue publishes it.
struct Logo
{
    std::string bytes;
    std::string digest;
    std::string fileName() const { return digest + ".jpg"; }
    std::string urlPath() const { return "/logos/" + fileName(); }
};

// A launcher start against a server or a disk that misbehaves. Whatever
// happens, the start must end, and the logo cache and the working folder must
// hold exactly what the system's rules leave there.
class FaultTest : public LauncherFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The logo publish() serves for a station of this colour.
    static Logo logo(QColor colour);

    // A whole start as the program makes it, in a window of its own: the
    // update, then the grid, until the grid is built or the start failed.
    void start();
    // The update alone, as the program's next run makes it.
    void updateAgain();

    // The indexes of the stations whose logos the window's grid shows, in
    // order, for a grid of this many columns.
    std::vector<std::size_t> shownStations(std::int64_t columns = 1) const;
    const std::vector<quelmor::Station>& stations() const { return window->stations(); }
    // The failure message was shown, after which the program ends.
    bool failureShown() const;
    QString statusText() const;

    // Runs the program's event loop with the window shown, as the program
    // does, until the program would end; returns the loop's exit code.
    int runProgram(quelmor::MainWindow& form);

    FolderContents cache() const { return contentsOf(program.path("images")); }
    FolderContents workFolder() const { return contentsOf(work.path()); }

    std::unique_ptr<quelmor::MainWindow> window;

private:
    std::unique_ptr<HangWatchdog> watchdog_;
    bool programRunning_ = false;
};
