// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LauncherFixture.h"

#include "digest/Md5.h"
#include "support/StandIns.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <sstream>

using namespace quelmor;

// Surrounds a launcher under test with a current folder, a served catalogue, a quiet player and a
// watcher for message boxes. The watcher polls from a timer, which keeps firing inside the event
// loop a modal box runs, so a box can be recorded and answered while the code that opened it still
// waits. SetUp changes the process's current folder and environment, and TearDown must undo both
// before the temporary folders go.
ModalBoxes::ModalBoxes()
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        for (QMessageBox* box : open()) {
            // A QPointer turns null when its box is deleted, so a new box at the same address
            // still counts as unseen.
            if (std::ranges::any_of(seen_, [box](const auto& seen) { return seen == box; }))
                continue;
            // Noted before the answer, so a box left open is recorded once, not again at the next
            // tick 10 ms later.
            seen_.emplace_back(box);
            const QWindow* handle = box->windowHandle();
            // The native window may not exist yet, in which case the box counts as not transient.
            shown_.push_back({box->windowTitle(), box->text(), int(box->icon()),
                              box->detailedText(), handle && handle->transientParent()});
            if (answer_)
                box->done(QMessageBox::Ok);
        }
    });
    timer_.start();
}

std::vector<QMessageBox*> ModalBoxes::open()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

void LauncherFixture::SetUp()
{
    previousFolder_ = QDir::currentPath();
    // A failure ends SetUp here, but gtest still calls TearDown, which is why the previous folder
    // is saved first.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path())));
    // A click plays nothing real unless a test asks for a player of its own:
    // a stand-in that plays on quietly, as a player of a live stream does,
    // until the next station, a stop or the test's end ends it.
    const std::string player = work.write("quiet-player", "#!/bin/sh\nwhile :; do sleep 1; done\n");
    // A newly written file is not executable, and the script has to be started as a program.
    QFile::setPermissions(QString::fromStdString(player),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QUELMOR_PLAYER", QFile::encodeName(QString::fromStdString(player)));
}

void LauncherFixture::TearDown()
{
    qunsetenv("QUELMOR_PLAYER");
    QDir::setCurrent(previousFolder_);
    // The quiet player loops without end, so it is dealt with here, while the folder holding its
    // script still exists.
    killProcessesRunFrom(work.path());
}

std::string LauncherFixture::jpeg(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

void LauncherFixture::writeSettings(const std::string& text) const
{
    work.write("distribute.url", text);
}

void LauncherFixture::writeServerSettings(int columns, int rows, const std::string& caption) const
{
    // One value per line, in fixed order: 3 columns and 2 rows make the fourth line "3" and the
    // fifth "2".
    writeSettings(server.url("/quelmor.ctl") + "\r\n" + server.url("/quelmor.dig") + "\r\n" +
                  server.url("/logos/") + "\r\n" + std::to_string(columns) + "\r\n" +
                  std::to_string(rows) + "\r\n" + caption + "\r\n");
}

std::string LauncherFixture::publish(const std::vector<TestStation>& stations)
{
    std::string control;
    for (const auto& station : stations) {
        // Stations of the same colour get identical bytes, hence one digest and one logo on the
        // server.
        const std::string logo = jpeg(station.colour);
        const std::string digest = digestTextOf(logo);
        server.put("/logos/" + digest + ".jpg", logo);
        control += station.name + "\r\n" + digest + " " + station.url + "\r\n";
    }
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control) + "\r\n");
    return control;
}

std::string LauncherFixture::readFile(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened gives an empty string, just as an empty file does.
    return text.str();
}

std::string LauncherFixture::logoPath(const std::string& digest) const
{
    return program.path("images/" + digest + ".jpg");
}

CatalogueLocations LauncherFixture::locations() const
{
    return CatalogueLocations::forProgramIn(program.path());
}
