// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "catalogue/CatalogueUpdate.h"
#include "catalogue/HeldLogos.h"
#include "catalogue/LogoCache.h"
#include "core/LauncherTexts.h"
#include "core/TerminalText.h"
#include "platform/Files.h"
#include "platform/linux/DisplayText.h"
#include "player/PlayerSession.h"
#include "ui/GridMetrics.h"
#include "ui/LogoChecks.h"
#include "ui/LogoDelegate.h"
#include "ui/LogoImages.h"
#include "ui/MediaControls.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressStrip.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"
#include "ui/StatusLabel.h"
#include "ui/TaskbarProgress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <chrono>
#include <utility>

namespace quelmor {
namespace {

// Long enough for the shown window to paint before the start begins.
constexpr std::chrono::milliseconds kStartDelay{2};

// The status label's place: in the first cell, under the first logo.
const QRect kLabelGeometry(8, 8, 185, 17);

// The desktop's session bus, when it has one: the task bar's progress and the
// media controls go there. It is found as the D-Bus library finds it, by
// DBUS_SESSION_BUS_ADDRESS, else at $XDG_RUNTIME_DIR/bus; without either the
// library would start a bus of its own merely to tell nobody of them.
QDBusConnection desktopBus()
{
    const QString name = QStringLiteral("quelmor-desktop");
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (address.isEmpty() && !runtime.isEmpty() &&
        QFileInfo::exists(runtime + QStringLiteral("/bus")))
        // A value in a D-Bus address is written with every byte but these
        // few escaped.
        address = QStringLiteral("unix:path=") +
                  QString::fromLatin1(QFile::encodeName(runtime + QStringLiteral("/bus"))
                                          .toPercentEncoding("/.*", QByteArray(), '%'));
    if (address.isEmpty())
        return QDBusConnection(QString());
    QDBusConnection bus(name);
    if (!bus.isConnected()) {
        // None yet, or one to a bus that has gone since (a desktop session
        // that was restarted): made anew.
        QDBusConnection::disconnectFromBus(name);
        bus = QDBusConnection::connectToBus(address, name);
    }
    // A bus that is not there is asked again next time, not kept.
    if (!bus.isConnected())
        QDBusConnection::disconnectFromBus(name);
    return bus;
}

// Extents beyond what a widget can take are cut to Qt's largest widget size.
int extent(std::int64_t cells, int pitch, int margin)
{
    return static_cast<int>(std::min<std::int64_t>(cells * pitch + margin, QWIDGETSIZE_MAX));
}

} // namespace

// The update's listener: hands each of its calls to the window.
class MainWindow::UpdateEvents final : public CatalogueUpdate::Listener
{
public:
    explicit UpdateEvents(MainWindow& window) : window_(window) {}

    void statusChanged(const std::string& text) override { window_.showStatus(text); }
    void progress(std::int64_t done, std::int64_t total) override
    {
        window_.showProgress(done, total);
    }
    void stepFailed(const std::string& line) override { window_.noteFailure(line); }
    void ended(UpdateResult& result) override { window_.updateEnded(result); }

private:
    MainWindow& window_;
};

MainWindow::MainWindow(CatalogueLocations locations, QWidget* parent)
    : QWidget(parent), locations_(std::move(locations)), view_(new StationView(this)),
      statusLabel_(new StatusLabel(view_->viewport())), progress_(new ProgressStrip(this)),
      player_(new PlayerSession(this)), updateEvents_(std::make_unique<UpdateEvents>(*this))
{
    setWindowTitle(displayText(kDesignedCaption));
    move(266, 199);
    // The designed outer size of 211 by 60 less a classic window frame.
    resize(203, 33);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    // Status texts change many times a second during an update; shaping is
    // skipped where a script does not need it, and the label then draws such
    // a text without the text layout engine.
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);

    // The label lies in the grid's first cell and scrolls with it; the first
    // logo covers it. A fixed size also keeps each new status text from
    // asking the window to lay itself out anew.
    statusLabel_->move(kLabelGeometry.topLeft());
    statusLabel_->setFixedSize(kLabelGeometry.size());
    statusLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Station names are shown as they are, never read as markup.
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setText(displayText(kInitialStatus));
    // A click there is a click on the first logo.
    statusLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    startTimer_.setSingleShot(true);
    startTimer_.setInterval(kStartDelay);
    connect(&startTimer_, &QTimer::timeout, this, &MainWindow::start);

    connect(view_, &StationView::stationChosen, this, &MainWindow::play);
    connect(view_, &StationView::stopChosen, player_, &PlayerSession::stop);
    connect(player_, &PlayerSession::failed, this, &MainWindow::playFailed);
    connect(player_, &PlayerSession::changed, this, &MainWindow::showPlaying);

    // Ctrl+Q closes the window, as its close button does.
    auto* quit = new QAction(this);
    // Ctrl+Q, and the desktop's own key for quitting where it has another.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Q)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Quit))
        if (!keys.contains(key))
            keys.append(key);
    quit->setShortcuts(keys);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
}

MainWindow::~MainWindow()
{
    stop();
}

const std::vector<Station>& MainWindow::stations() const
{
    static const std::vector<Station> none;
    return model_ ? model_->stations() : none;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // One start per run, whatever the window goes through: shown again while
    // the update runs (restored from a minimised state, say), it must not
    // start a second update.
    if (phase_ == Phase::Starting && !startTimer_.isActive() && !stopped_)
        startTimer_.start();
}

void MainWindow::start()
{
    const bool missing = !fileExists(locations_.settingsFile);
    if (missing && askForSettings_) {
        setPhase(Phase::AskingForSettings);
        return askForSettings_();
    }
    setPhase(Phase::Updating);
    try {
        settings_ = readDistributionSettings(locations_.settingsFile);
    } catch (...) {
        return startFailed(std::current_exception());
    }
    if (missing)
        noteMissingSettings();
    update_ = std::make_unique<CatalogueUpdate>(settings_, locations_.controlFile,
                                                LogoCache(locations_.logoFolder), *updateEvents_);
    update_->start();
}

// Without a settings file every address is empty, and the update fails at
// its first step; the details say where one was looked for.
void MainWindow::noteMissingSettings()
{
    for (const std::string& line : missingSettingsLines(locations_))
        noteFailure(line);
}

void MainWindow::settingsInstalled(CatalogueLocations locations)
{
    if (phase_ != Phase::AskingForSettings || stopped_)
        return;
    locations_ = std::move(locations);
    askForSettings_ = nullptr;
    start();
}

void MainWindow::settingsRefused()
{
    if (phase_ != Phase::AskingForSettings || stopped_)
        return;
    failed_ = true;
    logLine("no settings file: install the publisher's " + std::string(kSettingsFileName) + " as " +
            locations_.settingsSearched.back() +
            " later with: quelmor --install-settings FILE-OR-ADDRESS");
    stop();
    QCoreApplication::exit(exitStatus());
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // Where the window manager keeps the focus where it is, the window asks
    // for attention in the task bar.
    QApplication::alert(this);
}

void MainWindow::noteFailure(const std::string& line)
{
    logLine(line);
    failures_ += (failures_.empty() ? "" : "\n") + line;
}

void MainWindow::startFailed(std::exception_ptr error)
{
    // The step that failed is on screen while the message is.
    statusLabel_->flush();
    whenDismissed(showError(error), [this] { setPhase(Phase::StartFailed); });
}

// An error box over the window, its text and details also in the log; the
// program then ends as failed.
QMessageBox* MainWindow::showError(const std::exception_ptr& error)
{
    failed_ = true;
    logLine(exceptionDisplayText(error));
    logLines(exceptionDetails(error));
    return showException(error, this);
}

// A box closed with the window is no answer to it: nothing follows it.
void MainWindow::whenDismissed(QMessageBox* box, std::function<void()> then)
{
    connect(box, &QMessageBox::finished, this, [this, then = std::move(then)] {
        if (!stopped_)
            then();
    });
}

void MainWindow::updateEnded(UpdateResult& result)
{
    progress_->setProgress(0, 0);
    taskbar_.reset();
    if (result.error)
        return startFailed(result.error);
    if (!result.verified) {
        // The step that failed is on screen while the message is.
        statusLabel_->flush();
        failed_ = true;
        whenDismissed(showMessage(std::string(kFailureMessage), this, failures_), [this] {
            showStatus(std::string(kUpdateCompleteStatus));
            statusLabel_->flush();
            showCaption();
            setPhase(Phase::Ready);
            QCoreApplication::exit(exitStatus());
        });
        return;
    }
    showStatus(std::string(kUpdateCompleteStatus));
    statusLabel_->flush();
    layOut(std::move(result.stations), std::move(result.heldLogos));
}

void MainWindow::layOut(std::vector<Station> stations, std::shared_ptr<const HeldLogos> held)
{
    setPhase(Phase::LayingOut);
    model_ = new StationModel(std::move(stations), settings_.gridColumns, view_);
    view_->setItemDelegate(new LogoDelegate(view_));
    view_->setStationModel(model_);
    media_ = new MediaControls(*player_, *model_, desktopBus(), QGuiApplication::desktopFileName(),
                               this);
    connect(media_, &MediaControls::playAsked, this, &MainWindow::play);
    connect(media_, &MediaControls::raiseAsked, this, &MainWindow::bringForward);
    connect(media_, &MediaControls::quitAsked, this, &QWidget::close);

    // One route for a logo: a worker reads and checks it, decodes it when its
    // cell shows first, and hands the image to the model; a cell that comes
    // into view later has its logo read, checked and decoded again there.
    checks_ = std::make_unique<LogoChecks>(model_->stations(), LogoCache(locations_.logoFolder),
                                           std::move(held), firstCells());
    connect(checks_.get(), &LogoChecks::imagesMade, model_, &StationModel::takeImages);
    connect(model_, &StationModel::imagesWanted, checks_.get(), &LogoChecks::remake);
    connect(checks_.get(), &LogoChecks::pictureDamaged, this, &MainWindow::pictureDamaged);
    connect(checks_.get(), &LogoChecks::checked, this, &MainWindow::logosChecked);
    connect(checks_.get(), &LogoChecks::failed, this, &MainWindow::logosFailed);
    connect(checks_.get(), &LogoChecks::finished, this, [this] {
        showCaption();
        checksOver_ = true;
        readyOnceSettled();
    });
    checks_->start();
}

// The cells the window shows when the grid is first laid out: the columns and
// rows it is sized for, as far as the screen takes them.
LogoChecks::DecodedFirst MainWindow::firstCells() const
{
    const QSize client = gridClient(clientRoom());
    const FirstCells first(GridGeometry(model_->columns(), model_->stations().size()),
                           {client.width(), client.height()});
    return [first](std::size_t station) { return first.contains(station); };
}

void MainWindow::logosChecked(std::size_t upTo, const std::vector<std::size_t>& withLogo)
{
    // The caption comes with the first station, in the same frame.
    showCaption();
    const bool firstShown = !model_->isShown(0);
    model_->show(upTo, withLogo);
    fitToGrid();
    if (firstShown)
        coverLabel();
}

// Their stations show as tiles already; the others go on showing their own
// logos.
void MainWindow::logosFailed(const std::vector<FailedLogo>& failures)
{
    for (const FailedLogo& failure : failures)
        logoBroken(failure.station, failure.error);
    brokenLogos_.showDetails();
}

void MainWindow::logoBroken(std::size_t station, const std::exception_ptr& error)
{
    QMessageBox* box = brokenLogos_.add(model_->stations()[station].name, error);
    if (!box)
        return;
    failed_ = true;
    brokenLogosBoxOpen_ = true;
    whenDismissed(box, [this] {
        brokenLogosBoxOpen_ = false;
        readyOnceSettled();
    });
}

// Found as a worker decodes the logo: every station that shares it is told.
void MainWindow::pictureDamaged(const std::string& digest, const std::exception_ptr& error)
{
    const std::vector<Station>& stations = model_->stations();
    for (std::size_t i = 0; i < stations.size(); ++i)
        if (stations[i].logoDigest == digest)
            logoBroken(i, error);
    brokenLogos_.showDetails();
}

void MainWindow::readyOnceSettled()
{
    if (phase_ == Phase::LayingOut && checksOver_ && !brokenLogosBoxOpen_)
        setPhase(Phase::Ready);
}

void MainWindow::play(std::size_t station)
{
    const Station& chosen = model_->stations()[station];
    PlayRequest request{station, chosen.name, chosen.streamUrl, {}, {}};
    // The logo as the player shows it while the sound plays: only a file
    // that passed its check, not one held in memory.
    if (model_->hasLogo(station))
        if (const auto path = LogoCache(locations_.logoFolder).pathFor(chosen.logoDigest);
            path && fileExists(*path))
            request.logoFile = QString::fromStdString(*path);
    // Beside the window rather than over it; a Wayland desktop places
    // windows itself, and tells no program where its own window is.
    if (const QScreen* shownOn = screen();
        shownOn && QGuiApplication::platformName() != QStringLiteral("wayland"))
        request.windowAt =
            windowBeside(frameGeometry(), shownOn->availableGeometry(), PlayerSession::kWindowSize);
    player_->play(request);
}

void MainWindow::showPlaying()
{
    if (!model_)
        return;
    const auto& station = player_->station();
    model_->setPlaying(station && player_->playback() != Playback::Stopped
                           ? std::optional(station->station)
                           : std::nullopt,
                       player_->playback() == Playback::Paused);
}

void MainWindow::playFailed(const QString& message)
{
    logLine(message.toStdString());
    showWarning(message, this);
}

void MainWindow::showCaption()
{
    if (!std::exchange(captionShown_, true))
        setWindowTitle(displayText(settings_.windowCaption));
}

// The client area a window may take: the screen's less the window's frame.
// Beyond it the grid scrolls: a larger window shows nothing more and only
// costs the memory of its pixels.
QSize MainWindow::clientRoom() const
{
    if (const QScreen* shownOn = screen()) {
        const QSize frame = frameGeometry().size() - geometry().size();
        return shownOn->availableGeometry().size() - frame;
    }
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

// The client area the grid's columns and rows take, as far as `room` allows.
QSize MainWindow::gridClient(QSize room) const
{
    // The column count divides the station index, and a negative one would
    // lay out from a negative width.
    const std::int64_t columns = std::max<std::int32_t>(settings_.gridColumns, 1);
    const std::int64_t rows = std::max<std::int32_t>(settings_.gridRows, 1);
    const QSize client(extent(columns, GridGeometry::kCellWidth, 2 * GridGeometry::kMargin),
                       extent(rows, GridGeometry::kCellHeight, 2 * GridGeometry::kMargin));
    return client.boundedTo(room);
}

// The grid's client area, widened by the scroll bar when the grid scrolls
// down, so that the columns show whole and no bar across covers the last row.
void MainWindow::fitToGrid()
{
    const QSize room = clientRoom();
    QSize client = gridClient(room);
    const std::int64_t gridHeight = std::int64_t(model_->rowCount()) * GridGeometry::kCellHeight;
    if (gridHeight > client.height()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        client.setWidth(std::min(client.width() + bar, room.width()));
    }
    if (client == fitted_)
        return;
    fitted_ = client;
    resize(client);
}

// The label shows only where the first station's picture leaves it
// uncovered; a tile covers it whole.
void MainWindow::coverLabel()
{
    const QModelIndex first = model_->indexOf(0);
    const QImage picture = first.data(StationModel::HasLogoRole).toBool()
                               ? qvariant_cast<QImage>(first.data(Qt::DecorationRole))
                               : QImage();
    const QRect covered(
        QPoint(GridGeometry::kMargin, GridGeometry::kMargin) - kLabelGeometry.topLeft(),
        picture.isNull() ? GridMetrics::logo() : picture.size().boundedTo(GridMetrics::logo()));
    const QRegion uncovered = QRegion(statusLabel_->rect()) - QRegion(covered);
    if (uncovered.isEmpty())
        statusLabel_->hide();
    else
        statusLabel_->setMask(uncovered);
}

void MainWindow::showProgress(std::int64_t done, std::int64_t total)
{
    progress_->setProgress(done, total);
    // The task bar's entry is reached for only when there is a phase to show.
    if (!taskbar_ && done < total)
        taskbar_ =
            std::make_unique<TaskbarProgress>(desktopBus(), QGuiApplication::desktopFileName());
    if (taskbar_)
        taskbar_->setProgress(done, total);
}

void MainWindow::showStatus(const std::string& text)
{
    statusLabel_->showPaced(text);
}

void MainWindow::setPhase(Phase phase)
{
    phase_ = phase;
    emit phaseChanged(phase);
}

void MainWindow::stop()
{
    stopped_ = true;
    startTimer_.stop();
    checks_.reset();
    update_.reset();
    taskbar_.reset();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closed while settings are asked for, the window gets none.
    if (phase_ == Phase::AskingForSettings && !stopped_) {
        event->accept();
        return settingsRefused();
    }
    // Whatever is under way stops here: no later transfer starts, and no
    // logo file is read after this. A box that is open closes with the
    // window.
    stop();
    event->accept();
    QCoreApplication::exit(exitStatus());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    view_->setGeometry(QRect(QPoint(0, 0), event->size()));
    progress_->setGeometry(0, event->size().height() - ProgressStrip::kHeight,
                           event->size().width(), ProgressStrip::kHeight);
    progress_->raise();
    QWidget::resizeEvent(event);
}

} // namespace quelmor
