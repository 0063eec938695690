// SPDX-License-Identifier: GPL-3.0-or-later
// The first start without settings anywhere: the window asks for the address
// of the publisher's settings, or the file, and installs the answer as
// `quelmor --install-settings` does, with its messages; Cancel ends the
// program as failed, saying how to install them later.
#include "app/FirstStartDialog.h"
#include "catalogue/CatalogueLocations.h"
#include "platform/linux/PosixFiles.h"
#include "support/EventLoop.h"
#include "support/linux/LauncherFixture.h"
#include "support/linux/WindowStart.h"
#include "tools/ToolRun.h"
#include "ui/MainWindow.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace quelmor;

namespace {

// The limit for the waits on the event loop, so that a start that hangs fails its test.
constexpr std::chrono::seconds kPatience{10};

// Holds a start without settings: the publisher's file is on the test server, while the config
// folder begins empty. The tests open the question with startAsking, reply to it and then look at
// the window's phase and the installed file.
class FirstStartTest : public LauncherFixture
{
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        // The places come from the test rather than from the environment, so settings of the user
        // who runs the tests are not found in place of the question.
        surroundings.programFolder = program.path();
        surroundings.home = work.path();
        surroundings.configHome = config.path();
        surroundings.cacheHome = work.path("cache");
        publish({{"Aurora", "http://radio.example/a", Qt::red},
                 {"Basalt", "http://radio.example/b", Qt::green}});
        server.put("/distribute.url", settingsText());
    }

    std::string settingsText() const
    {
        // Six lines: the addresses of the control file, the digest and the logos, two numbers and
        // the window title. The tests compare the installed file with this same text, so its CR LF
        // line ends must survive the installation.
        return server.url("/quelmor.ctl") + "\r\n" + server.url("/quelmor.dig") + "\r\n" +
               server.url("/logos/") + "\r\n2\r\n1\r\nFirst start\r\n";
    }

    std::string installed() const { return config.path("quelmor/distribute.url"); }

    // The window asks, as the program's start makes it.
    FirstStartDialog* startAsking()
    {
        // On a second call the new window is built before the old one is destroyed, and the old
        // question goes with its window.
        window = std::make_unique<MainWindow>(locateCatalogue(surroundings, userMayWriteIn));
        askForSettingsAtFirstStart(*window, surroundings);
        window->show();
        // The question appears only when events run. A failure is noted with EXPECT because ASSERT
        // cannot be used in a function that returns a value; callers must check the pointer for
        // null. The window owns the dialog.
        const bool asked = runEventsUntil(
            [&] { return window->findChild<FirstStartDialog*>() != nullptr; }, kPatience);
        EXPECT_TRUE(asked);
        EXPECT_EQ(window->phase(), MainWindow::Phase::AskingForSettings);
        return window->findChild<FirstStartDialog*>();
    }

    // Installs what the field holds; what the dialog said, once it has said it.
    QString answer(FirstStartDialog& question, const std::string& source)
    {
        question.addressField().setText(QString::fromStdString(source));
        EXPECT_TRUE(question.installButton().isEnabled());
        question.installButton().click();
        const QPointer<FirstStartDialog> alive(&question);
        // Two things end the wait: the dialog is gone, as after an accepted answer, or its button
        // can be pressed again, as after a refusal. The QPointer turns null when the dialog is
        // destroyed, and the result is then an empty string.
        runEventsUntil([&] { return !alive || alive->installButton().isEnabled(); }, kPatience);
        return alive ? alive->told() : QString();
    }

    // What `quelmor --install-settings SOURCE` writes to the standard error,
    // for a user of its own, each line without the program's name.
    std::string installedByCommand(const std::string& source)
    {
        // A config folder of its own keeps the command away from the place where the window's
        // settings would be installed.
        TempDir ownConfig;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(ownConfig.path()));
        const ToolRun run = runTool({.program = QUELMOR_LAUNCHER,
                                     .arguments = {"--install-settings", source},
                                     .workingDirectory = work.path(),
                                     .environment = environment});
        // The helper is meant for sources the command refuses; one that installs would fail here.
        EXPECT_EQ(run.exitCode, 1);
        std::string lines;
        std::istringstream err(run.err);
        // The prefix "quelmor: " is 9 characters long. Lines are joined without a final line end,
        // so "quelmor: a" and "quelmor: b" become "a", a line end and "b", the form in which the
        // dialog tells them.
        for (std::string line; std::getline(err, line);)
            lines += (lines.empty() ? "" : "\n") +
                     (line.starts_with("quelmor: ") ? line.substr(9) : line);
        return lines;
    }

    TempDir config;
    Surroundings surroundings;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(FirstStartTest, TheAddressGivenIsInstalledAndTheUpdateStarts)
{
    FirstStartDialog* question = startAsking();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(question->installButton().isEnabled()) << "nothing to install yet";
    // Taken before the answer, since the dialog is expected to be destroyed by it and the plain
    // pointer would then dangle.
    const QPointer<FirstStartDialog> asked(question);
    answer(*question, server.url("/distribute.url"));
    // Ready is reached only after the update, which runs on in the same window without a second
    // start.
    ASSERT_TRUE(
        runEventsUntil([&] { return window->phase() == MainWindow::Phase::Ready; }, kPatience));
    EXPECT_FALSE(asked) << "the question stays after its answer";
    EXPECT_EQ(readFile(installed()), settingsText());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("First start"));
    EXPECT_EQ(window->stations().size(), 2u);
    EXPECT_EQ(window->exitStatus(), 0);
    // The control file goes beside the settings installed.
    EXPECT_TRUE(std::filesystem::exists(config.path("quelmor/quelmor.ctl")));
}

TEST_F(FirstStartTest, AChosenFileIsInstalledToo)
{
    const std::string file = work.write("from-the-publisher.url", settingsText());
    FirstStartDialog* question = startAsking();
    ASSERT_NE(question, nullptr);
    question->chooseFileButton().click();
    QFileDialog* files = nullptr;
    // The lambda stores the dialog it finds and returns it, so a null pointer means to go on
    // waiting.
    ASSERT_TRUE(
        runEventsUntil([&] { return (files = question->findChild<QFileDialog*>()); }, kPatience));
    files->selectFile(QString::fromStdString(file));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the cast
    // still reaches the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    // Choosing a file just fills the field; installing it takes the same button as an address.
    EXPECT_EQ(question->addressField().text().toStdString(), file);
    question->installButton().click();
    ASSERT_TRUE(
        runEventsUntil([&] { return window->phase() == MainWindow::Phase::Ready; }, kPatience));
    EXPECT_EQ(readFile(installed()), settingsText());
}

// A refused answer is told in the words the command uses, and may be
// corrected: nothing is installed, and the question stays.
TEST_F(FirstStartTest, ARefusedAnswerIsToldAsTheCommandTellsIt)
{
    server.put("/gone", {404, "Not Found"});
    server.put("/not-settings", std::string("hello\n"));
    FirstStartDialog* question = startAsking();
    ASSERT_NE(question, nullptr);
    // Four kinds of refusal: an address the server does not have, a reply that is not settings, a
    // scheme that is not accepted and a local file that does not exist.
    for (const std::string& source :
         {server.url("/gone"), server.url("/not-settings"), std::string("ftp://radio.example/x"),
          work.path("missing.url")}) {
        SCOPED_TRACE(source);
        const QString told = answer(*question, source);
        // An empty text can mean that the dialog is gone, so the test must stop here before it
        // uses the question again.
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.toStdString(), installedByCommand(source));
        EXPECT_FALSE(std::filesystem::exists(installed()));
        EXPECT_EQ(window->phase(), MainWindow::Phase::AskingForSettings);
        EXPECT_TRUE(question->isVisible());
        // The lines told fit in the dialog, wrapped as they are.
        EXPECT_GE(question->height(), question->layout()->totalHeightForWidth(question->width()));
    }
    // Corrected, it is installed.
    answer(*question, server.url("/distribute.url"));
    ASSERT_TRUE(
        runEventsUntil([&] { return window->phase() == MainWindow::Phase::Ready; }, kPatience));
}

TEST_F(FirstStartTest, CancelEndsTheProgramAsFailedSayingHowToInstallLater)
{
    // The whole of the standard error is compared with this, so any further output fails the test
    // as well.
    const std::string later =
        "quelmor: no settings file: install the publisher's distribute.url as " +
        config.path("quelmor/distribute.url") +
        " later with: quelmor --install-settings FILE-OR-ADDRESS\n";
    struct Way
    {
        const char* name;
        std::function<void(FirstStartDialog&)> refuse;
    };
    const Way ways[] = {
        {"Cancel",
         [](FirstStartDialog& question) {
             question.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
         }},
        {"the window closed", [this](FirstStartDialog&) { window->close(); }},
    };
    // Both ways must end alike. Each round gets a new window and question from startAsking, as the
    // round before has closed its own.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        FirstStartDialog* question = startAsking();
        ASSERT_NE(question, nullptr);
        testing::internal::CaptureStderr();
        // Queued because runProgram blocks: the refusal happens once its loop runs. With the
        // question as context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, question, [&way, question] { way.refuse(*question); });
        ASSERT_TRUE(runProgram(*window, kPatience));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(window->exitStatus(), 1);
        EXPECT_EQ(err, later);
        EXPECT_FALSE(std::filesystem::exists(installed()));
        // Not even the publisher's settings file was asked for, although the server offers it.
        EXPECT_TRUE(server.requests().empty()) << "no update without settings";
    }
}
