// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelmor {

class MainWindow;
class SettingsInstall;
struct Surroundings;

// The first start's question, over the window, when no settings file is found
// in any place the launcher looks: the address of the station catalogue the
// user's publisher gave (the publisher's distribute.url, at an http or https
// address), or that file, chosen. The answer is checked and installed as
// `quelmor --install-settings` does it (SettingsInstall), whose lines are
// shown here as they are written; a refused one may be corrected and tried
// again. accepted() follows an install, rejected() Cancel.
class FirstStartDialog : public QDialog
{
    Q_OBJECT
public:
    FirstStartDialog(std::string destination, QWidget* window);
    ~FirstStartDialog() override;

    QLineEdit& addressField() const { return *address_; }
    QPushButton& installButton() const { return *install_; }
    QPushButton& chooseFileButton() const { return *chooseFile_; }
    // What the install said, a line each.
    QString told() const;

private:
    void chooseFile();
    void install();
    void installed(int status);
    void fitHeight();

    std::string destination_;
    QLabel* intro_;
    QLineEdit* address_;
    QPushButton* chooseFile_;
    QLabel* told_;
    QDialogButtonBox* buttons_;
    QPushButton* install_;
    std::unique_ptr<SettingsInstall> installing_;
};

// Makes the window ask so at its start, when no settings file is found in
// any place looked in, and install the answer where the launcher finds it
// from everywhere ($XDG_CONFIG_HOME/quelmor); the update then starts with
// it. Cancel, or the window's close, ends the program as failed. Without a
// home folder to install in, the start fails as it always did.
void askForSettingsAtFirstStart(MainWindow& window, const Surroundings& surroundings);

} // namespace quelmor
