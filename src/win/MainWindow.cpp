// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/MainWindow.h"

#include "catalogue/HeldLogos.h"
#include "catalogue/LogoCache.h"
#include "core/LauncherTexts.h"
#include "core/ShownText.h"
#include "core/TerminalText.h"
#include "platform/Files.h"
#include "platform/windows/WideText.h"
#include "win/DisplayText.h"
#include "win/MessageBoxes.h"
#include "win/Taskbar.h"

#include <algorithm>
// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>
// clang-format on
#include <utility>

namespace quelmor::win {
namespace {

// Drives the program's one window from an update of the catalogue to a scrolling grid of station
// logos, and plays the station that is clicked or chosen by key. Showing the window starts a short
// timer, start() runs the update, updateEnded() hands its stations to layOut(), and LogoWork then
// sends batches of outcomes that fill the cells. Painting, hit testing, key moves and scrolling
// share the grid, the cells and one scroll offset. Pictures decoded late come back through a loop
// of paint, wantPictures, remake and picturesRemade. stop() ends the work under way, and deferred
// calls look at stopped_ where it matters to them.
constexpr wchar_t kWindowClass[] = L"QuelmorWindow";

// Long enough for the shown window to paint before the start begins.
constexpr std::chrono::milliseconds kStartDelay{2};
// A status text is painted at most once a display frame; the last one is
// always painted.
constexpr std::chrono::milliseconds kStatusFrame{16};

// The window as designed, in pixels at 96 DPI: its place, its outer size, and
// the status label's place in the first cell, under the first logo.
constexpr int kDesignedDpi = 96;
constexpr RECT kDesignedBounds{266, 199, 266 + 211, 199 + 60};
// RECT holds edges, not sizes, so the sums keep the sizes readable: here 185 by 17 at (8, 8). The
// code that uses these bounds subtracts the edges again and scales each result for the DPI.
constexpr RECT kLabelBounds{8, 8, 8 + 185, 8 + 17};

// The strip along the bottom edge that fills while missing logos arrive.
constexpr int kProgressHeight = 3;

// The context menu's commands.
constexpr UINT kPlayCommand = 1;
// Commands count from 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
// dismissed, which must match no command.
constexpr UINT kCopyCommand = 2;

// Together with the window's handle this names the tooltip's one tool. The constructor adds it and
// pointerMoved() moves it, so both must use the same number.
constexpr UINT_PTR kTooltipId = 1;

using Clock = std::chrono::steady_clock;

// Asks for the window's own DPI where the system has that call. With no window, no such call, or
// an answer of 0, it falls back to the screen's DPI, and last to 96, so the result is above zero
// and can be divided by.
int dpiOf(HWND window)
{
    using DpiCall = UINT(WINAPI*)(HWND);
    // Windows 10's; Windows 7 has one DPI for the whole system.
    static const auto call = reinterpret_cast<DpiCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (call && window)
        if (const UINT dpi = call(window))
            return static_cast<int>(dpi);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignedDpi;
}

// The DPI that the system-wide font metrics are measured in, which makeFont() needs as its
// divisor. A null window makes dpiOf() skip the per-window call and read the screen's.
int systemDpi()
{
    return dpiOf(nullptr);
}

} // namespace

// A picture as GDI draws it: a DIB section holding the pixels a cell shows.
class Dib
{
public:
    // The picture's pixels must number no more than width times height, as they are copied into a
    // section of just that size. Rows of 32-bit pixels need no padding, so one straight copy fits.
    // When the section cannot be made, bitmap() stays null and paintCell() draws nothing for it.
    explicit Dib(const LogoPicture& picture) : width_(picture.width), height_(picture.height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = picture.width;
        // Rows from the top, as WIC gave them.
        info.bmiHeader.biHeight = -picture.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap_ && bits)
            std::copy(picture.pixels.begin(), picture.pixels.end(),
                      static_cast<std::uint32_t*>(bits));
    }
    ~Dib()
    {
        if (bitmap_)
            DeleteObject(bitmap_);
    }
    // The bitmap has one owner: a copy would delete the same handle a second time.
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    HBITMAP bitmap_ = nullptr;
    int width_;
    int height_;
};

// What the window knows of one station's logo, at the station's index. Until `checked` is set the
// cell paints nothing and cannot be clicked, and `kind` means nothing yet. A checked cell of kind
// Picture may still have a null `picture`: it was not decoded with its check, or was let go to
// save memory.
struct MainWindow::Cell
{
    bool checked = false;
    LogoOutcome::Kind kind = LogoOutcome::Kind::Tile;
    std::unique_ptr<Dib> picture;
    // Its picture was asked for again, and has not come yet.
    bool wanted = false;
};

// The update's listener: hands each of its calls to the window.
class MainWindow::UpdateEvents final : public CatalogueUpdate::Listener
{
public:
    // Stores the reference and calls nothing on it, since the window's constructor makes this
    // object while its own members are still being built.
    explicit UpdateEvents(MainWindow& window) : window_(window) {}

    void statusChanged(const std::string& text) override { window_.showStatus(text, false); }
    void progress(std::int64_t done, std::int64_t total) override
    {
        window_.showProgress(done, total);
    }
    void stepFailed(const std::string& line) override { window_.noteFailure(line); }
    void ended(UpdateResult& result) override { window_.updateEnded(result); }

private:
    MainWindow& window_;
};

// The window procedure already runs inside CreateWindowExW, so the window is created with `this`
// as its parameter and messages can reach the object before the call returns. The label must exist
// before makeFont(), which sends it the font.
MainWindow::MainWindow(CatalogueLocations locations, Options options)
    : locations_(std::move(locations)), options_(std::move(options)),
      updateEvents_(std::make_unique<UpdateEvents>(*this)), player_(options_.player),
      startTimer_([this] { start(); }), statusTimer_([this] {
          if (label_)
              UpdateWindow(label_);
          lastStatusPaint_ = Clock::now();
      })
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A double-click's second press is no click of its own.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    // A second window of the same program finds the class registered.
    RegisterClassExW(&windowClass);

    const std::wstring caption = displayText(kDesignedCaption);
    window_ = CreateWindowExW(
        0, kWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW, kDesignedBounds.left,
        kDesignedBounds.top, kDesignedBounds.right - kDesignedBounds.left,
        kDesignedBounds.bottom - kDesignedBounds.top, nullptr, nullptr, instance, this);
    if (!window_)
        throw Error("Cannot create the window");
    // Designed at 96 DPI: scaled for the screen it is on.
    if (dpi() != kDesignedDpi)
        SetWindowPos(window_, nullptr, scaled(kDesignedBounds.left), scaled(kDesignedBounds.top),
                     scaled(kDesignedBounds.right - kDesignedBounds.left),
                     scaled(kDesignedBounds.bottom - kDesignedBounds.top),
                     SWP_NOZORDER | SWP_NOACTIVATE);

    const std::wstring initial = displayText(kInitialStatus);
    // SS_NOPREFIX: a station's name is shown as it is, "&" included.
    label_ = CreateWindowExW(
        0, L"STATIC", initial.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
        scaled(kLabelBounds.left), scaled(kLabelBounds.top),
        scaled(kLabelBounds.right - kLabelBounds.left),
        scaled(kLabelBounds.bottom - kLabelBounds.top), window_, nullptr, instance, nullptr);
    makeFont();

    tooltip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
    if (tooltip_) {
        // The tool starts with an empty rectangle, so no tip shows until pointerMoved() gives it a
        // logo's. TTF_SUBCLASS lets the tooltip see the window's mouse messages itself, and the
        // callback text makes it ask for the name with TTN_GETDISPINFOW when it is about to show.
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = kTooltipId;
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The work stops first, so that no outcome arrives for a window being torn down. Clearing the user
// data before DestroyWindow makes procedure() pass the last messages to the system; otherwise
// WM_DESTROY would reach handle() and post a quit. The font goes last, after the label that uses
// it.
MainWindow::~MainWindow()
{
    stop();
    if (window_) {
        // Destroyed by its owner rather than closed: the loop goes on.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (font_)
        DeleteObject(font_);
}

void MainWindow::show(int how)
{
    ShowWindow(window_, how);
    UpdateWindow(window_);
}

// Finds the object behind the window and hands it the message. Messages that arrive before
// WM_NCCREATE, or after the link is cleared, get the system's default handling. Exceptions are
// caught here because they must not pass through the system code that called this procedure.
LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Set now rather than from CreateWindowExW's result, because handle() uses window_ for the
        // messages sent during creation.
        static_cast<MainWindow*>(create->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The last message the window gets.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The system destroys the label and the tooltip along with their owner. With the handles
        // cleared, showStatus(), pointerMoved() and the destructor see that there is nothing left
        // to use.
        self->window_ = nullptr;
        self->label_ = nullptr;
        self->tooltip_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        // The exception display, and the loop goes on.
        self->showError(std::current_exception(), exceptionDisplayText(std::current_exception()));
        return 0;
    }
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW:
        // One start per run, whatever the window goes through: shown again
        // while the update runs, it must not start a second update.
        if (wParam && phase_ == Phase::Starting && !startTimer_.isActive() && !stopped_)
            startTimer_.start(kStartDelay);
        break;
    case WM_PAINT: {
        // BeginPaint also marks the area as painted. Without it, WM_PAINT would keep coming.
        PAINTSTRUCT paintStruct;
        const HDC dc = BeginPaint(window_, &paintStruct);
        paint(dc, paintStruct.rcPaint);
        EndPaint(window_, &paintStruct);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills what no cell covers.
        return 1;
    case WM_SIZE:
        updateScrollBars();
        break;
    case WM_VSCROLL:
        scrollBy(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        scrollBy(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // The usual setting of three lines a notch moves the grid by one cell height: 1 * 3 *
        // kCellHeight / 3. A wheel turned away from the user gives positive notches, which lower
        // the offset; scrollTo() keeps the result within the grid.
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        scrollTo(scrollX_, scrollY_ - std::int64_t(notches) * std::max<UINT>(lines, 1) *
                                          GridGeometry::kCellHeight / 3);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window_);
        // Remembers the station under the press, since a click counts only when the release is
        // over the same one. The capture brings the release here even when the pointer has left
        // the window by then.
        pressed_ = stationAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (pressed_)
            SetCapture(window_);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double-click plays nothing more.
        pressed_.reset();
        return 0;
    case WM_LBUTTONUP: {
        // Taken out before anything else, so the press is used up even when the release is
        // elsewhere or play() opens a box that runs its own message loop.
        const auto pressed = std::exchange(pressed_, std::nullopt);
        if (GetCapture() == window_)
            ReleaseCapture();
        if (pressed && stationAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) == pressed)
            play(*pressed);
        return 0;
    }
    case WM_MOUSEMOVE:
        pointerMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_CONTEXTMENU: {
        // The coordinates are in screen pixels and can be negative on a monitor left of or above
        // the main one, which is why the signed macros read them. A point of -1, -1 means the
        // keyboard asked.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        std::optional<std::size_t> station;
        if (lParam == -1) {
            // The menu key: the framed station's menu, at its cell.
            station = framed_;
            if (station) {
                const RECT cell = cellRect(*station);
                point = {cell.left + GridGeometry::kLogoWidth / 2,
                         cell.top + GridGeometry::kLogoHeight / 2};
                ClientToScreen(window_, &point);
            }
        } else {
            POINT client = point;
            ScreenToClient(window_, &client);
            station = stationAt(client.x, client.y);
        }
        contextMenu(station, point);
        return 0;
    }
    case WM_KEYDOWN:
        keyDown(wParam, lParam);
        return 0;
    case WM_KEYUP:
        // Space plays on release, as a button does. The exchange comes before the test of framed_,
        // so the flag is cleared even when no station is framed.
        if (wParam == VK_SPACE && std::exchange(spaceDown_, false) && framed_)
            play(*framed_);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus frame is painted only while the window has the focus, so gaining or losing it
        // needs a repaint.
        if (framed_)
            InvalidateRect(window_, nullptr, FALSE);
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == tooltip_ && header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // Kept in a member because the tooltip reads the text through the pointer after this
            // handler has returned; a local string would be gone by then.
            tooltipText_ =
                pointed_ ? displayText(shownText(stations_[*pointed_].name)) : std::wstring();
            info->lpszText = tooltipText_.data();
            return 0;
        }
        break;
    }
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The font and the label follow the new DPI, and the label's place takes the scroll offset
        // off, as it moves with the first cell. The grid's logos keep their pixel size, so once
        // the grid is laid out the window is fitted to it again, and the suggested rectangle
        // serves only before that.
        makeFont();
        SetWindowPos(label_, nullptr, scaled(kLabelBounds.left) - int(scrollX_),
                     scaled(kLabelBounds.top) - int(scrollY_),
                     scaled(kLabelBounds.right - kLabelBounds.left),
                     scaled(kLabelBounds.bottom - kLabelBounds.top), SWP_NOZORDER);
        if (captionShown_ && !stations_.empty()) {
            fitToGrid();
        } else {
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_CLOSE:
        // Whatever is under way stops here: no later transfer starts, and no
        // logo file is read after this.
        end();
        return 0;
    case WM_ENDSESSION:
        // Windows ends the program once this returns, at logoff: the
        // transfer under way is abandoned now, and its partial file removed.
        if (wParam)
            stop();
        return 0;
    case WM_DESTROY:
        // Reached through end() as well, where the work has already been stopped; stop() may run
        // more than once.
        stop();
        PostQuitMessage(exitStatus());
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// Reads the settings and sets the update going; the rest follows from updateEnded(). Settings that
// cannot be read end the start through startFailed(). A missing settings file does not: it is
// noted as a failure, and the start goes on with what readDistributionSettings() returned.
void MainWindow::start()
{
    setPhase(Phase::Updating);
    try {
        settings_ = readDistributionSettings(locations_.settingsFile);
    } catch (...) {
        return startFailed(std::current_exception());
    }
    if (!fileExists(locations_.settingsFile))
        for (const std::string& line : missingSettingsLines(locations_))
            noteFailure(line);
    update_ = std::make_unique<CatalogueUpdate>(settings_, locations_.controlFile,
                                                LogoCache(locations_.logoFolder), *updateEvents_);
    update_->start();
}

void MainWindow::noteFailure(const std::string& line)
{
    logLine(line);
    // Lines are joined with a break between them and none at the end, so "a" and then "b" give
    // "a", a break, "b". updateEnded() shows the whole as the details of its box.
    failures_ += (failures_.empty() ? "" : "\n") + line;
}

void MainWindow::startFailed(std::exception_ptr error)
{
    // The step that failed is on screen while the message is.
    showStatus({}, true);
    // The box runs a message loop of its own, so it waits for a later turn instead of opening
    // inside the caller. The window may be closed while it is up, hence the look at stopped_
    // before the phase changes.
    postLater(lifetime_, [this, error] {
        showError(error, exceptionDisplayText(error));
        if (!stopped_)
            setPhase(Phase::StartFailed);
    });
}

// An error box over the window, its text and details also in the log; the
// program then ends as failed.
void MainWindow::showError(const std::exception_ptr& error, const std::string& text)
{
    // Set before the box opens, so the run already counts as failed if the program ends while the
    // box is still up.
    failed_ = true;
    logLine(text);
    logLines(exceptionDetails(error));
    // A caller that set this hook gets the text and details in place of a box, so nothing waits
    // for a person.
    if (options_.boxShown)
        return options_.boxShown(text, exceptionDetails(error));
    showException(window_, error);
}

void MainWindow::updateEnded(UpdateResult& result)
{
    // Clears the strip and then lets go of the task bar's button. A total of 0 counts as nothing
    // to show, and as 0 is not below 0, this call creates no TaskbarProgress just to clear it.
    showProgress(0, 0);
    taskbar_.reset();
    if (result.error)
        return startFailed(result.error);
    if (!result.verified) {
        showStatus({}, true);
        failed_ = true;
        // Put off to a later turn because the box runs its own message loop and end() destroys
        // update_, neither of which should happen inside the listener's call. If the work was
        // stopped while the box was up, the steps after it are skipped.
        postLater(lifetime_, [this] {
            if (options_.boxShown)
                options_.boxShown(std::string(kFailureMessage), failures_);
            else
                showMessage(window_, std::string(kFailureMessage), failures_);
            if (stopped_)
                return;
            showStatus(std::string(kUpdateCompleteStatus), true);
            showCaption();
            setPhase(Phase::Ready);
            end();
        });
        return;
    }
    showStatus(std::string(kUpdateCompleteStatus), true);
    layOut(std::move(result.stations), std::move(result.heldLogos));
}

// Builds the cells and the grid before LogoWork starts, since its outcomes are used as indices
// into them. An empty catalogue is ready at once, with only the caption changed. Otherwise the
// Ready phase comes when the last check has been told, or right here when no thread could be had.
void MainWindow::layOut(std::vector<Station> stations, std::shared_ptr<const HeldLogos> held)
{
    setPhase(Phase::LayingOut);
    stations_ = std::move(stations);
    cells_ = std::vector<Cell>(stations_.size());
    grid_ = GridGeometry(settings_.gridColumns, stations_.size());
    if (stations_.empty()) {
        showCaption();
        return setPhase(Phase::Ready);
    }
    // The cells the window shows first have their pictures decoded with their
    // checks, so that their files are read once.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The room given here is the work area without the window's frame taken off, so this may count
    // more cells than fitToGrid() ends up showing. A wrong guess costs only time: a cell in view
    // without its picture asks for it when painted.
    const ClientFit fit = fitClient(settings_.gridColumns, settings_.gridRows, grid_,
                                    {work.right - work.left, work.bottom - work.top},
                                    GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const FirstCells first(grid_, fit.client);
    logos_ = std::make_unique<LogoWork>(
        stations_, LogoCache(locations_.logoFolder), std::move(held),
        [this](std::vector<LogoOutcome> outcomes) { logosChecked(std::move(outcomes)); },
        [this] {
            showCaption();
            setPhase(Phase::Ready);
        },
        [this](std::vector<LogoOutcome> outcomes) { picturesRemade(std::move(outcomes)); });
    // The predicate is asked for every station during start(), on this thread, and the worker gets
    // only the answers. It holds its own copy of `first`, so nothing refers to this function's
    // locals.
    const bool started =
        logos_->start([first](std::size_t station) { return first.contains(station); });
    if (!started) {
        // Without a thread no logo is read: every station shows its tile.
        std::vector<LogoOutcome> tiles(stations_.size());
        for (std::size_t i = 0; i < tiles.size(); ++i)
            tiles[i].station = i;
        logosChecked(std::move(tiles));
        showCaption();
        setPhase(Phase::Ready);
    }
}

// Takes a batch of first checks into the cells. Batches come in catalogue order, so the first one
// that is not empty holds station 0, and that alone sets off the fitting of the window and the
// covering of the label. The last batch may be empty, as it also serves to announce the end.
void MainWindow::logosChecked(std::vector<LogoOutcome> outcomes)
{
    if (outcomes.empty())
        return;
    // The caption comes with the first station, in the same frame.
    showCaption();
    const bool first = !cells_[0].checked;
    for (LogoOutcome& outcome : outcomes) {
        Cell& cell = cells_[outcome.station];
        cell.checked = true;
        cell.kind = outcome.kind;
        if (outcome.picture) {
            cell.picture = std::make_unique<Dib>(*outcome.picture);
            // Each station is checked once, so the cell held no picture before and the count stays
            // equal to the number of cells that hold one. Stations that share a logo each get
            // their own bitmap and are counted one by one.
            ++heldPictures_;
        }
        if (outcome.kind == LogoOutcome::Kind::Broken)
            logoBroken(outcome);
    }
    if (first) {
        // Must follow showCaption(), because updateScrollBars(), which fitToGrid() calls, does
        // nothing until the caption is shown.
        fitToGrid();
        coverLabel();
    }
    InvalidateRect(window_, nullptr, FALSE);
}

// Takes in the pictures asked for by wantPictures(). Clearing `wanted` lets a cell ask again after
// its picture has been let go. Only the logos that changed are repainted, at the places the
// present scroll offset gives them.
void MainWindow::picturesRemade(std::vector<LogoOutcome> outcomes)
{
    for (LogoOutcome& outcome : outcomes) {
        Cell& cell = cells_[outcome.station];
        cell.wanted = false;
        if (outcome.kind == LogoOutcome::Kind::Broken)
            logoBroken(outcome);
        // A logo gone meanwhile, or found damaged only now, shows its tile.
        cell.kind = outcome.kind;
        // A cell that already has its picture keeps it; replacing it would count the same cell
        // twice in heldPictures_.
        if (outcome.picture && !cell.picture) {
            cell.picture = std::make_unique<Dib>(*outcome.picture);
            ++heldPictures_;
        }
        const RECT logo = cellRect(outcome.station);
        InvalidateRect(window_, &logo, FALSE);
    }
    letGoOfPictures();
}

// Told once a start, for the first: a catalogue of many broken logos would
// otherwise bury the window under boxes. The log has each.
void MainWindow::logoBroken(const LogoOutcome& outcome)
{
    const std::string text = exceptionDisplayText(outcome.error);
    logLine(stations_[outcome.station].name + ": " + text);
    // The exchange returns the old value: false for the first broken logo, which goes on to the
    // box, and true for those after it, which stop at the log.
    if (std::exchange(brokenLogoTold_, true))
        return;
    failed_ = true;
    // The caller is in the middle of a batch. A box opened here would run a message loop while
    // some cells were filled and others not, so it waits for a later turn.
    postLater(lifetime_, [this, error = outcome.error, text] {
        if (options_.boxShown)
            return options_.boxShown(text, exceptionDetails(error));
        showException(window_, error);
    });
}

// Replaces the designed caption with the configured one, once, however many paths lead here. The
// flag also marks the grid as on screen: scroll bars and fitting on a DPI change wait for it.
void MainWindow::showCaption()
{
    if (std::exchange(captionShown_, true))
        return;
    SetWindowTextW(window_, displayText(settings_.windowCaption).c_str());
}

// The client area of the configured columns and rows, within the screen's
// work area: beyond it the grid scrolls.
void MainWindow::fitToGrid()
{
    const DWORD style =
        static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)) & ~DWORD(WS_VSCROLL | WS_HSCROLL);
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    // Growing an empty rectangle gives the frame alone. A result of {-8, -31, 8, 8}, say, means 16
    // pixels of width and 39 of height around the client area. Scroll bars are not part of it, so
    // their sizes are added further down where fitClient() asks for them.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const GridExtent room{(monitor.rcWork.right - monitor.rcWork.left) - (frame.right - frame.left),
                          (monitor.rcWork.bottom - monitor.rcWork.top) -
                              (frame.bottom - frame.top)};
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const ClientFit fit =
        fitClient(settings_.gridColumns, settings_.gridRows, grid_, room, barWidth, barHeight);
    const int width = int(fit.client.width) + (fit.verticalBar ? barWidth : 0);
    const int height = int(fit.client.height) + (fit.horizontalBar ? barHeight : 0);
    SetWindowPos(window_, nullptr, 0, 0, width + (frame.right - frame.left),
                 height + (frame.bottom - frame.top), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    updateScrollBars();
}

// The label shows only where the first station's picture leaves it
// uncovered; a tile covers it whole.
void MainWindow::coverLabel()
{
    const Cell& first = cells_[0];
    if (!first.checked)
        return;
    RECT label{};
    GetClientRect(label_, &label);
    // The first logo, in the label's own coordinates.
    const int left = GridGeometry::kMargin - scaled(kLabelBounds.left);
    const int top = GridGeometry::kMargin - scaled(kLabelBounds.top);
    const bool picture = first.kind == LogoOutcome::Kind::Picture;
    // A picture not decoded yet covers as much as a whole one.
    const int width = picture && first.picture ? first.picture->width() : GridGeometry::kLogoWidth;
    const int height =
        picture && first.picture ? first.picture->height() : GridGeometry::kLogoHeight;
    // Takes the logo's rectangle out of the label's. If the logo starts at the label's corner and
    // is 100 pixels wide and at least as high as a label 185 wide, the part from 100 to 185 stays
    // visible. When nothing is left, the label is hidden instead of being given an empty region.
    const HRGN uncovered = CreateRectRgnIndirect(&label);
    const HRGN covered = CreateRectRgn(left, top, left + width, top + height);
    CombineRgn(uncovered, uncovered, covered, RGN_DIFF);
    DeleteObject(covered);
    RECT box{};
    if (GetRgnBox(uncovered, &box) == NULLREGION) {
        DeleteObject(uncovered);
        ShowWindow(label_, SW_HIDE);
        return;
    }
    // The window takes the region, and deletes it.
    SetWindowRgn(label_, uncovered, TRUE);
}

// Changes the label's text and limits how often it is painted. An empty text with `now` set leaves
// the text alone and only brings what is there to the screen, which callers use before opening a
// box.
void MainWindow::showStatus(const std::string& text, bool now)
{
    if (!label_)
        return;
    if (!text.empty() || !now)
        SetWindowTextW(label_, displayText(shownText(text)).c_str());
    // Painted at once, at most once a frame; the last text by the timer.
    if (now || Clock::now() - lastStatusPaint_ >= kStatusFrame) {
        statusTimer_.stop();
        UpdateWindow(label_);
        lastStatusPaint_ = Clock::now();
    } else if (!statusTimer_.isActive()) {
        // With a paint at 0 ms, a text at 5 ms starts the timer for about 21 ms, and a text at 10
        // ms only replaces the label's text. The timer then paints the later one. Starting it
        // again for each text could put the paint off for as long as texts kept coming.
        statusTimer_.start(kStatusFrame);
    }
}

void MainWindow::showProgress(std::int64_t done, std::int64_t total)
{
    // The strip was visible before this call. It must be repainted then too, even if the new
    // values hide it, or its last state would stay on the window.
    const bool shown = progressTotal_ > 0 && progressDone_ < progressTotal_;
    progressDone_ = done;
    progressTotal_ = total;
    if (shown || (total > 0 && done < total)) {
        RECT client{};
        GetClientRect(window_, &client);
        client.top = client.bottom - kProgressHeight;
        InvalidateRect(window_, &client, FALSE);
    }
    // The task bar's button is reached for only when there is a phase to show.
    if (!taskbar_ && done < total)
        taskbar_ = std::make_unique<TaskbarProgress>(window_);
    if (taskbar_)
        taskbar_->setProgress(done, total);
}

void MainWindow::setPhase(Phase phase)
{
    phase_ = phase;
    // Called after phase_ is set, so a hook that looks at the window finds the new phase.
    if (options_.phaseChanged)
        options_.phaseChanged(phase);
}

// Ends the timers, the logo work, the update and the task bar's progress, and leaves the window
// itself alone. stopped_ goes first, so calls still waiting in the loop can see it. Calling it
// again does no harm, which its several callers rely on.
void MainWindow::stop()
{
    stopped_ = true;
    startTimer_.stop();
    statusTimer_.stop();
    logos_.reset();
    update_.reset();
    taskbar_.reset();
}

void MainWindow::end()
{
    // DestroyWindow sends WM_DESTROY, which posts the quit, and then WM_NCDESTROY, which clears
    // window_. A second call therefore finds no window to destroy.
    stop();
    if (window_)
        DestroyWindow(window_);
}

// The logo's rectangle in client coordinates: its place in the whole grid less the scroll offset.
// A logo 500 down with the grid scrolled by 480 has its top at 20, and one scrolled past has a
// negative top.
RECT MainWindow::cellRect(std::size_t station) const
{
    const GridRect logo = grid_.logoRect(station);
    const auto left = static_cast<LONG>(logo.left - scrollX_);
    const auto top = static_cast<LONG>(logo.top - scrollY_);
    return {left, top, left + static_cast<LONG>(logo.width), top + static_cast<LONG>(logo.height)};
}

// True for a checked logo that is a picture even while its bitmap is not held. An index past the
// end gives false, so this can be asked before the grid is laid out.
bool MainWindow::showsPicture(std::size_t station) const
{
    return station < cells_.size() && cells_[station].checked &&
           cells_[station].kind == LogoOutcome::Kind::Picture;
}

bool MainWindow::showsTile(std::size_t station) const
{
    return station < cells_.size() && cells_[station].checked &&
           cells_[station].kind != LogoOutcome::Kind::Picture;
}

// The reverse of cellRect(): the scroll offset is added to the client point before the grid is
// asked.
std::optional<std::size_t> MainWindow::stationAt(int x, int y) const
{
    const auto station = grid_.stationAt(x + scrollX_, y + scrollY_);
    // A station shows nothing to click until its logo is checked.
    if (!station || !cells_[*station].checked)
        return std::nullopt;
    return station;
}

// Fills the area, draws the cells that meet it, then the focus frame and the progress strip on
// top. The fill is needed because WM_ERASEBKGND is answered without erasing. Checked pictures that
// are not held stay blank here and are asked for once the drawing is done.
void MainWindow::paint(HDC dc, const RECT& area)
{
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    if (!stations_.empty()) {
        // The stations come as one range of indices, first to end, which may hold some that lie
        // beside the area; the intersection test skips those. `wantedFrom` starts at `end`, which
        // stands for no picture missing.
        const auto [first, end] =
            grid_.stationsMeeting({area.left + scrollX_, area.top + scrollY_,
                                   area.right - area.left, area.bottom - area.top});
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ previousFont = SelectObject(dc, font_);
        std::size_t wantedFrom = end;
        for (std::size_t station = first; station < end; ++station) {
            const RECT logo = cellRect(station);
            RECT shown{};
            if (!IntersectRect(&shown, &logo, &area))
                continue;
            paintCell(dc, memory, station, logo);
            const Cell& cell = cells_[station];
            if (cell.checked && cell.kind == LogoOutcome::Kind::Picture && !cell.picture)
                wantedFrom = std::min(wantedFrom, station);
        }
        SelectObject(dc, previousFont);
        DeleteDC(memory);
        if (wantedFrom < end)
            wantPictures(wantedFrom, end);
        // DrawFocusRect inverts pixels, so drawing over an old frame would erase it. Here the
        // background has just been filled. The frame is one pixel larger than the logo on each
        // side and so stays off the picture.
        if (framed_ && GetFocus() == window_) {
            RECT frame = cellRect(*framed_);
            InflateRect(&frame, 1, 1);
            DrawFocusRect(dc, &frame);
        }
    }
    if (progressTotal_ > 0 && progressDone_ < progressTotal_) {
        RECT client{};
        GetClientRect(window_, &client);
        RECT strip{client.left, client.bottom - kProgressHeight,
                   client.left + static_cast<LONG>((client.right - client.left) * progressDone_ /
                                                   progressTotal_),
                   client.bottom};
        FillRect(dc, &strip, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
}

void MainWindow::paintCell(HDC dc, HDC memory, std::size_t station, const RECT& logo)
{
    const Cell& cell = cells_[station];
    if (!cell.checked)
        return;
    if (cell.kind == LogoOutcome::Kind::Picture) {
        if (!cell.picture || !cell.picture->bitmap())
            return;
        // The old bitmap goes back into the memory DC after the copy, since GDI does not delete a
        // bitmap that is still selected and letGoOfPictures() may drop this one later. Only the
        // picture's own size is copied, so a small logo leaves the rest of its cell in the
        // background colour.
        const HGDIOBJ previous = SelectObject(memory, cell.picture->bitmap());
        BitBlt(dc, logo.left, logo.top, cell.picture->width(), cell.picture->height(), memory, 0, 0,
               SRCCOPY);
        SelectObject(memory, previous);
        return;
    }
    // A tile with the station's name, for a station whose logo cannot be had.
    FillRect(dc, &logo, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT text = logo;
    InflateRect(&text, -4, -4);
    const std::wstring name = displayText(shownText(stations_[station].name));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Centred on as many lines as the tile takes.
    RECT measured = text;
    DrawTextW(dc, name.c_str(), int(name.size()), &measured,
              DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    // A tile 64 high leaves 56 for text, and a name measuring 32 starts (56 - 32) / 2 = 12 lower.
    // The cap keeps a name taller than the tile from getting a negative shift, which would cut off
    // its first lines.
    const int height = std::min<int>(measured.bottom - measured.top, text.bottom - text.top);
    text.top += (text.bottom - text.top - height) / 2;
    DrawTextW(dc, name.c_str(), int(name.size()), &text,
              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS);
}

// Asks LogoWork for the pictures of this range that are missing. The `wanted` mark stays until
// picturesRemade() clears it, so repeated paints of the same cell, while scrolling for instance,
// do not queue it again.
void MainWindow::wantPictures(std::size_t first, std::size_t end)
{
    std::vector<std::size_t> wanted;
    for (std::size_t station = first; station < end; ++station) {
        Cell& cell = cells_[station];
        if (cell.checked && cell.kind == LogoOutcome::Kind::Picture && !cell.picture &&
            !cell.wanted) {
            cell.wanted = true;
            wanted.push_back(station);
        }
    }
    if (!wanted.empty() && logos_)
        logos_->remake(wanted);
}

// Past the bound, the pictures of cells out of view go; they are decoded again
// when they come into view.
void MainWindow::letGoOfPictures()
{
    if (heldPictures_ <= kHeldPictures)
        return;
    RECT client{};
    GetClientRect(window_, &client);
    const auto [first, end] =
        grid_.stationsMeeting({scrollX_, scrollY_, client.right, client.bottom});
    // Goes down to half the bound rather than just under it, so the next few pictures do not set
    // off another sweep. The sweep runs from station 0 and skips the range in view, so the count
    // can stay above half when the view itself holds that many.
    for (std::size_t station = 0; station < cells_.size() && heldPictures_ > kHeldPictures / 2;
         ++station) {
        if (station >= first && station < end)
            continue;
        if (cells_[station].picture) {
            cells_[station].picture.reset();
            --heldPictures_;
        }
    }
}

// Sets both bars' ranges from the grid and their pages from the client area. WM_SIZE calls this
// from the window's creation on, so it does nothing until there is a grid on screen.
void MainWindow::updateScrollBars()
{
    if (stations_.empty() || !captionShown_)
        return;
    RECT client{};
    GetClientRect(window_, &client);
    const GridExtent whole = grid_.extent();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // The range includes its last value, hence the 1 taken off. A grid 640 high in a client area
    // of 640 gives a maximum of 639 and a page of 640, and Windows then hides the bar.
    info.nMax = static_cast<int>(whole.height - 1);
    info.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
    info.nMax = static_cast<int>(whole.width - 1);
    info.nPage = static_cast<UINT>(client.right);
    SetScrollInfo(window_, SB_HORZ, &info, TRUE);
    // After the window has grown, the old offset may lie past the new end; asking for the same
    // place again brings it back within bounds.
    scrollTo(scrollX_, scrollY_);
}

// The one place where the scroll offset changes, so callers may pass any position. A grid 1000
// high in a client area of 300 allows 0 to 700, and one smaller than the client area allows only
// 0.
void MainWindow::scrollTo(std::int64_t x, std::int64_t y)
{
    RECT client{};
    GetClientRect(window_, &client);
    const GridExtent whole = stations_.empty() ? GridExtent{} : grid_.extent();
    x = std::clamp<std::int64_t>(x, 0, std::max<std::int64_t>(0, whole.width - client.right));
    y = std::clamp<std::int64_t>(y, 0, std::max<std::int64_t>(0, whole.height - client.bottom));
    if (x == scrollX_ && y == scrollY_)
        return;
    // Old less new: going from 0 to 80 gives -80, which moves the content up. The new offset is
    // stored before the scroll, so that the strip it uncovers is painted at the right place.
    const auto dx = static_cast<int>(scrollX_ - x);
    const auto dy = static_cast<int>(scrollY_ - y);
    scrollX_ = x;
    scrollY_ = y;
    // The label lies in the first cell, and scrolls with it.
    ScrollWindowEx(window_, dx, dy, nullptr, nullptr, nullptr, nullptr,
                   SW_INVALIDATE | SW_SCROLLCHILDREN);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = static_cast<int>(y);
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
    info.nPos = static_cast<int>(x);
    SetScrollInfo(window_, SB_HORZ, &info, TRUE);
}

// Turns a scroll bar's request into a position for scrollTo(), which corrects one past either end.
// The vertical names serve for both bars, as the horizontal requests have the same values. Other
// requests, such as the end of a drag, change nothing.
void MainWindow::scrollBy(int bar, int request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    const int line = bar == SB_VERT ? GridGeometry::kCellHeight : GridGeometry::kCellWidth;
    std::int64_t position = bar == SB_VERT ? scrollY_ : scrollX_;
    switch (request) {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= info.nPage;
        break;
    case SB_PAGEDOWN:
        position += info.nPage;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Read from the bar's own information because the position in the message has only 16 bits
        // and would wrap in a tall grid.
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    if (bar == SB_VERT)
        scrollTo(scrollX_, position);
    else
        scrollTo(position, scrollY_);
}

// Frames the station and scrolls it into view.
void MainWindow::frame(std::size_t station)
{
    if (station >= stations_.size())
        return;
    framed_ = station;
    RECT client{};
    GetClientRect(window_, &client);
    const GridRect logo = grid_.logoRect(station);
    std::int64_t x = scrollX_;
    std::int64_t y = scrollY_;
    // The near edge is tested first, so it wins when the client area is too small for the whole
    // logo. For the far edge, a logo 64 high at 500 in a client area of 300, not scrolled, needs
    // an offset of 500 + 64 + kMargin - 300.
    if (logo.left - GridGeometry::kMargin < x)
        x = logo.left - GridGeometry::kMargin;
    else if (logo.left + logo.width + GridGeometry::kMargin > x + client.right)
        x = logo.left + logo.width + GridGeometry::kMargin - client.right;
    if (logo.top - GridGeometry::kMargin < y)
        y = logo.top - GridGeometry::kMargin;
    else if (logo.top + logo.height + GridGeometry::kMargin > y + client.bottom)
        y = logo.top + logo.height + GridGeometry::kMargin - client.bottom;
    scrollTo(x, y);
    // The old frame must go and the new one appear even when no scrolling was needed, in which
    // case scrollTo() returns without repainting.
    InvalidateRect(window_, nullptr, FALSE);
}

void MainWindow::keyDown(WPARAM key, LPARAM flags)
{
    // Held keys repeat; a station plays once per press.
    const bool repeated = (flags & (LPARAM(1) << 30)) != 0;
    // GetKeyState sets the high bit of its result while the key is down, which makes the value
    // negative.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (key == 'Q' && control) {
        // Posted, not sent, so the window is destroyed in a later turn and not while this key is
        // still being handled.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        return;
    }
    const auto scroll = [this](GridScroll scrolling) {
        RECT client{};
        GetClientRect(window_, &client);
        const GridPoint to =
            grid_.scrolledBy(scrolling, {scrollX_, scrollY_}, {client.right, client.bottom});
        scrollTo(to.x, to.y);
    };
    // The grid decides where a move leads, also when nothing is framed yet. When it has no answer,
    // the frame stays where it is.
    const auto move = [this](GridMove moving) {
        if (const auto to = grid_.moveFrom(framed_, moving))
            frame(*to);
    };
    switch (key) {
    case VK_PRIOR:
        return scroll(GridScroll::PageUp);
    case VK_NEXT:
        return scroll(GridScroll::PageDown);
    case VK_HOME:
        return scroll(GridScroll::Home);
    case VK_END:
        return scroll(GridScroll::End);
    case VK_TAB:
        return move(GetKeyState(VK_SHIFT) < 0 ? GridMove::Previous : GridMove::Next);
    case VK_LEFT:
        return move(GridMove::Left);
    case VK_RIGHT:
        return move(GridMove::Right);
    case VK_UP:
        return move(GridMove::Up);
    case VK_DOWN:
        return move(GridMove::Down);
    case VK_RETURN:
        if (!repeated && framed_)
            play(*framed_);
        break;
    case VK_SPACE:
        if (!repeated)
            spaceDown_ = true;
        break;
    default:
        break;
    }
}

// Shows the menu at a point in screen coordinates and carries out the choice. With TPM_RETURNCMD
// the choice comes back as the result instead of as a WM_COMMAND, so the station it is for need
// not be remembered.
void MainWindow::contextMenu(std::optional<std::size_t> station, POINT screen)
{
    if (!station)
        return;
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kPlayCommand, L"&Play");
    AppendMenuW(menu, MF_STRING, kCopyCommand, L"&Copy Stream Address");
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                         screen.x, screen.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == kPlayCommand)
        play(*station);
    else if (chosen == kCopyCommand)
        copyStreamAddress(*station);
}

// Puts the address on the clipboard as Unicode text. If the clipboard cannot be opened, for
// instance because another program has it open, nothing is copied and nothing is told.
void MainWindow::copyStreamAddress(std::size_t station)
{
    const std::wstring address = displayText(stations_[station].streamUrl);
    if (!OpenClipboard(window_))
        return;
    EmptyClipboard();
    // One more character for the closing zero that CF_UNICODETEXT needs: an address of 10
    // characters takes 11 * 2 = 22 bytes. The block is movable because the clipboard requires
    // that.
    const std::size_t bytes = (address.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* locked = GlobalLock(memory)) {
            std::copy(address.c_str(), address.c_str() + address.size() + 1,
                      static_cast<wchar_t*>(locked));
            GlobalUnlock(memory);
            // The clipboard owns it once it took it.
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

// Moves the tooltip's tool along with the pointer. It acts only when the station under the pointer
// changes, so ordinary mouse moves send the tooltip nothing. pointed_ is set before the messages
// go out, because the tip's text is looked up through it.
void MainWindow::pointerMoved(int x, int y)
{
    const auto station = stationAt(x, y);
    if (station == pointed_ || !tooltip_)
        return;
    pointed_ = station;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = kTooltipId;
    // The tool is the logo under the pointer; none between logos.
    tool.rect = station ? cellRect(*station) : RECT{0, 0, 0, 0};
    // Takes down the tip of the logo just left, so that it does not stay up over its neighbour.
    SendMessageW(tooltip_, TTM_POP, 0, 0);
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Hands the station to the player, and logs and shows the reason when that fails. Such a failure
// leaves failed_ as it is. An index out of range throws from at(), which procedure() turns into an
// error box when a message led here.
void MainWindow::play(std::size_t station)
{
    const Station& chosen = stations_.at(station);
    const auto failure = player_.play(chosen.name, chosen.streamUrl);
    if (!failure)
        return;
    logLine(*failure);
    if (options_.boxShown)
        return options_.boxShown(*failure, {});
    showWarning(window_, *failure);
}

int MainWindow::dpi() const
{
    return dpiOf(window_);
}

// Converts a length designed at 96 DPI to the window's present DPI, rounding to the nearest pixel:
// 185 at 144 DPI is 277.5 and becomes 278.
int MainWindow::scaled(int designed) const
{
    return MulDiv(designed, dpi(), kDesignedDpi);
}

// The system's message font, as boxes show it, at the screen's DPI.
void MainWindow::makeFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    LOGFONTW font = metrics.lfMessageFont;
    // The metrics are for the system's DPI, so the height is converted from there to the window's:
    // -12 at 96 becomes -18 at 144. The sign is kept, as a negative height means the height of the
    // characters rather than of the line.
    font.lfHeight = MulDiv(font.lfHeight, dpi(), systemDpi());
    const HFONT made = CreateFontIndirectW(&font);
    if (!made)
        return;
    // The label gets the new font before the old one is deleted, so it does not hold a deleted
    // handle in between. When no font can be made, the function has already returned and the old
    // one stays in use.
    SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    if (font_)
        DeleteObject(font_);
    font_ = made;
}

} // namespace quelmor::win
