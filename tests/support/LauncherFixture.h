// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/LogoCache.h"
#include "support/CatalogueServer.h"
#include "support/TempDir.h"

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Keeps what every message box said, and answers each as soon as it shows,
// as a user would, unless told to leave them open.
class ModalBoxes
{
public:
    struct Box
    {
        QString title;
        QString text;
        int icon = 0;
        QString details;
        // The box belongs to another window, as the window manager sees it.
        bool transient = false;
    };
    ModalBoxes();
    const std::vector<Box>& shown() const { return shown_; }
    // From now on the boxes stay open, for the test to deal with.
    void leaveOpen() { answer_ = false; }
    // The message boxes on screen.
    static std::vector<QMessageBox*> open();

private:
    QTimer timer_;
    std::vector<Box> shown_;
    std::vector<QPointer<QMessageBox>> seen_;
    bool answer_ = true;
};

struct TestStation
{
    std::string name;
    std::string url;
    QColor colour;
};

// A working folder (the current folder during the test), a program folder and
// a web server for one launcher start.
class LauncherFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG of one colour; the size tells logos apart in a grab.
    static std::string jpeg(QColor colour, int width = 192, int height = 64);

    void writeSettings(const std::string& text) const;
    // Settings pointing at the server's /quelmor.ctl, /quelmor.dig and /logos/.
    void writeServerSettings(int columns, int rows, const std::string& caption) const;

    // Serves a catalogue of these stations: control file, digest text, logos.
    // Returns the control file's text.
    std::string publish(const std::vector<TestStation>& stations);

    std::string readFile(const std::string& path) const;
    std::string logoPath(const std::string& digest) const;

    // The launcher's files in this test's folders: distribute.url and
    // quelmor.ctl in the working folder, the logos in the program folder.
    quelmor::CatalogueLocations locations() const;
    quelmor::LogoCache logoCache() const { return quelmor::LogoCache(locations().logoFolder); }

    TempDir work;
    TempDir program;
    CatalogueServer server;
    ModalBoxes boxes;

private:
    QString previousFolder_;
};
