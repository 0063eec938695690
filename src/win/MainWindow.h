// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/CatalogueUpdate.h"
#include "catalogue/DistributionSettings.h"
#include "catalogue/Station.h"
#include "launcher/Grid.h"
#include "platform/EventLoop.h"
#include "win/LogoWork.h"
#include "win/StationPlayer.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace quelmor::win {

class Dib;
class TaskbarProgress;

// The one window. Shown, it starts once: the catalogue update with its progress
// on the status label and the task-bar button, then the grid of station logos,
// each shown once its file has been checked (as a tile with its name where it
// has none), whose clicks play the station. Every step is driven by the
// thread's message loop; closing the window stops whatever is under way and
// ends the loop, with the status exitStatus() tells.
class MainWindow
{
public:
    enum class Phase
    {
        Starting,   // shown, the start not yet begun
        Updating,   // reading the settings and updating the catalogue
        LayingOut,  // checking the logos, showing each that passed
        Ready,      // every logo checked
        StartFailed // the update raised; the window stays as it was designed
    };

    // What the window hears of and hands on, besides the screen: the player,
    // and who follows its phases (the tests).
    struct Options
    {
        StationPlayer::Surroundings player = StationPlayer::Surroundings::ofThisProcess();
        std::function<void(Phase)> phaseChanged;
        // Whether boxes are shown; a test that drives the window answers them itself.
        std::function<void(const std::string& text, const std::string& details)> boxShown;
    };

    MainWindow(CatalogueLocations locations, Options options);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return window_; }
    HWND statusLabel() const { return label_; }
    void show(int how);

    Phase phase() const { return phase_; }
    // What the program ends with: 1 once a start failed or an error was shown,
    // else 0.
    int exitStatus() const { return failed_ ? 1 : 0; }
    const std::vector<Station>& stations() const { return stations_; }
    // Where the station's logo is in the client area now, scrolled.
    RECT cellRect(std::size_t station) const;
    // The station the keyboard has framed, if any.
    std::optional<std::size_t> framed() const { return framed_; }
    // Whether the station shows its picture (not a tile, not yet unchecked).
    bool showsPicture(std::size_t station) const;
    bool showsTile(std::size_t station) const;
    // Plays the station, as a click on it does.
    void play(std::size_t station);

private:
    class UpdateEvents;
    struct Cell;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void start();
    void noteFailure(const std::string& line);
    void updateEnded(UpdateResult& result);
    void startFailed(std::exception_ptr error);
    void showError(const std::exception_ptr& error, const std::string& text);
    void layOut(std::vector<Station> stations, std::shared_ptr<const HeldLogos> held);
    void logosChecked(std::vector<LogoOutcome> outcomes);
    void picturesRemade(std::vector<LogoOutcome> outcomes);
    void logoBroken(const LogoOutcome& outcome);
    void showCaption();
    void fitToGrid();
    void coverLabel();
    void showStatus(const std::string& text, bool now);
    void showProgress(std::int64_t done, std::int64_t total);
    void setPhase(Phase phase);
    void stop();
    void end();

    void paint(HDC dc, const RECT& area);
    void paintCell(HDC dc, HDC memory, std::size_t station, const RECT& logo);
    void wantPictures(std::size_t first, std::size_t end);
    void letGoOfPictures();
    void scrollTo(std::int64_t x, std::int64_t y);
    void scrollBy(int bar, int request);
    void updateScrollBars();
    void frame(std::size_t station);
    void keyDown(WPARAM key, LPARAM flags);
    void contextMenu(std::optional<std::size_t> station, POINT screen);
    void copyStreamAddress(std::size_t station);
    void pointerMoved(int x, int y);
    std::optional<std::size_t> stationAt(int x, int y) const;
    int dpi() const;
    int scaled(int designed) const;
    void makeFont();

    CatalogueLocations locations_;
    Options options_;
    DistributionSettings settings_;
    HWND window_ = nullptr;
    HWND label_ = nullptr;
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    std::unique_ptr<UpdateEvents> updateEvents_;
    std::unique_ptr<CatalogueUpdate> update_;
    std::unique_ptr<TaskbarProgress> taskbar_;
    std::unique_ptr<LogoWork> logos_;
    StationPlayer player_;
    std::vector<Station> stations_;
    std::vector<Cell> cells_;
    std::size_t heldPictures_ = 0;
    GridGeometry grid_{1, 0};
    Phase phase_ = Phase::Starting;
    // The one start, armed when the window is first shown.
    Timer startTimer_;
    // The last status text is painted within a frame.
    Timer statusTimer_;
    std::chrono::steady_clock::time_point lastStatusPaint_;
    bool stopped_ = false;
    bool captionShown_ = false;
    bool brokenLogoTold_ = false;
    bool failed_ = false;
    bool boxOpen_ = false;
    std::string failures_;
    std::int64_t progressDone_ = 0;
    std::int64_t progressTotal_ = 0;
    // What is scrolled out of view above and to the left.
    std::int64_t scrollX_ = 0;
    std::int64_t scrollY_ = 0;
    std::optional<std::size_t> framed_;
    std::optional<std::size_t> pressed_;
    std::optional<std::size_t> pointed_;
    std::wstring tooltipText_;
    bool spaceDown_ = false;
    Lifetime lifetime_;
};

} // namespace quelmor::win
