// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/LauncherFixture.h"

#include "support/linux/StandIns.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QWindow>
#include <algorithm>

using namespace quelmor;

// The boxes are found by polling from a timer, which also fires inside the event loop a modal box
// runs, so a box can be answered while the code that opened it is still waiting.
ModalBoxes::ModalBoxes()
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        for (QMessageBox* box : open()) {
            // Each box is recorded once, however many ticks it stays open. A QPointer turns null
            // when its box is deleted, so a later box at the same address still counts as new.
            if (std::ranges::any_of(seen_, [box](const auto& seen) { return seen == box; }))
                continue;
            seen_.emplace_back(box);
            const QWindow* handle = box->windowHandle();
            // Copied before the box is answered, as it may be gone afterwards.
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
    CatalogueFixture::SetUp();
    // A click plays nothing real unless a test asks for a player of its own:
    // a stand-in that plays on quietly, as a player of a live stream does,
    // until the next station, a stop or the test's end ends it.
    const std::string player = work.write("quiet-player", "#!/bin/sh\nwhile :; do sleep 1; done\n");
    // The launcher can only start the script if its owner may execute it.
    QFile::setPermissions(QString::fromStdString(player),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QUELMOR_PLAYER", QFile::encodeName(QString::fromStdString(player)));
}

void LauncherFixture::TearDown()
{
    qunsetenv("QUELMOR_PLAYER");
    // The shell running the script has the script's path in its command line, which is how it is
    // found. Its current `sleep` does not name the folder and ends by itself within a second.
    killProcessesRunFrom(work.path());
    CatalogueFixture::TearDown();
}

std::string LauncherFixture::jpeg(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy, so tests should compare colours with some tolerance.
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

std::string LauncherFixture::publish(const std::vector<TestStation>& stations)
{
    std::vector<ServedStation> served;
    for (const auto& station : stations)
        served.push_back({station.name, station.url, jpeg(station.colour)});
    return CatalogueFixture::publish(served);
}
