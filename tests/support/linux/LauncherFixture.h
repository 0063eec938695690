// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/CatalogueFixture.h"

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
// a web server for one launcher start, with its window's message boxes.
class LauncherFixture : public CatalogueFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG of one colour; the size tells logos apart in a grab.
    static std::string jpeg(QColor colour, int width = 192, int height = 64);

    using CatalogueFixture::publish;
    // Serves a catalogue of these stations, each with a logo of its colour.
    // Returns the control file's text.
    std::string publish(const std::vector<TestStation>& stations);

    ModalBoxes boxes;
};
