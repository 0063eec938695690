// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FirstStartDialog.h"

#include "app/ProcessSurroundings.h"
#include "catalogue/CatalogueFileNames.h"
#include "catalogue/CatalogueLocations.h"
#include "catalogue/SettingsInstall.h"
#include "platform/linux/DisplayText.h"
#include "platform/linux/PosixFiles.h"
#include "ui/BoxModality.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quelmor {
namespace {

// Wide enough for an address of a publisher's site in full.
constexpr int kFieldWidth = 420;

} // namespace

FirstStartDialog::FirstStartDialog(std::string destination, QWidget* window)
    : QDialog(window), destination_(std::move(destination)), intro_(new QLabel(this)),
      address_(new QLineEdit(this)), chooseFile_(new QPushButton(tr("Choose File\u2026"), this)),
      told_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this)),
      install_(buttons_->addButton(tr("Install"), QDialogButtonBox::AcceptRole))
{
    setWindowTitle(applicationTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    intro_->setTextFormat(Qt::PlainText);
    intro_->setWordWrap(true);
    intro_->setText(tr("No station catalogue is set up yet. Enter the address of the station "
                       "catalogue your publisher gave you (its %1), or choose that file.")
                        .arg(QString::fromStdString(kSettingsFileName)));
    address_->setPlaceholderText(QStringLiteral("https://radio.example.org/quelmor/") +
                                 QString::fromStdString(kSettingsFileName));
    address_->setMinimumWidth(kFieldWidth);
    // Paths and server reasons are shown as they are, never as markup.
    told_->setTextFormat(Qt::PlainText);
    told_->setWordWrap(true);
    told_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    told_->hide();
    install_->setDefault(true);

    auto* field = new QHBoxLayout;
    field->addWidget(address_, 1);
    field->addWidget(chooseFile_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro_);
    layout->addLayout(field);
    layout->addWidget(told_);
    layout->addWidget(buttons_);

    connect(chooseFile_, &QPushButton::clicked, this, &FirstStartDialog::chooseFile);
    connect(install_, &QPushButton::clicked, this, &FirstStartDialog::install);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(address_, &QLineEdit::textChanged, this,
            [this](const QString& text) { install_->setEnabled(!text.trimmed().isEmpty()); });
    install_->setEnabled(false);

    // Modal to the window in the message boxes' way: the window keeps its
    // close, which closes this too.
    setWindowModality(Qt::NonModal);
    new BoxModality(*this, *window->window());
}

FirstStartDialog::~FirstStartDialog() = default;

QString FirstStartDialog::told() const
{
    return told_->text();
}

void FirstStartDialog::chooseFile()
{
    // Opened, not run: the event loop goes on.
    auto* files = new QFileDialog(this, tr("Choose the station catalogue's settings file"));
    files->setAttribute(Qt::WA_DeleteOnClose);
    files->setFileMode(QFileDialog::ExistingFile);
    files->setNameFilters(
        {tr("Station catalogue settings (%1)").arg(QString::fromStdString(kSettingsFileName)),
         tr("All files (*)")});
    connect(files, &QFileDialog::fileSelected, address_, &QLineEdit::setText);
    files->open();
}

void FirstStartDialog::install()
{
    if (installing_)
        return;
    told_->clear();
    told_->hide();
    address_->setEnabled(false);
    chooseFile_->setEnabled(false);
    install_->setEnabled(false);
    // An address is taken as written; a path, as the file it names.
    installing_ = std::make_unique<SettingsInstall>(
        SettingsInstallRequest{address_->text().trimmed().toStdString()}, destination_,
        readSettingsSource);
    installing_->setTold([this](const std::string& line, bool) {
        told_->setText(told_->text().isEmpty() ? displayText(line)
                                               : told_->text() + u'\n' + displayText(line));
        told_->show();
        fitHeight();
    });
    installing_->start([this](int status) { installed(status); });
}

// Wrapped lines need the height their width gives them, which a window's
// minimum size does not take in: the dialog grows to it, as wide as it is.
void FirstStartDialog::fitHeight()
{
    layout()->activate();
    if (const int needed = layout()->totalHeightForWidth(width()); needed > height())
        resize(width(), needed);
}

void FirstStartDialog::installed(int status)
{
    // The install is still in its own call: it goes once that has returned.
    QTimer::singleShot(0, this,
                       [spent = std::shared_ptr<SettingsInstall>(std::move(installing_))] {});
    if (status == 0)
        return accept();
    address_->setEnabled(true);
    chooseFile_->setEnabled(true);
    install_->setEnabled(true);
    address_->setFocus();
    address_->selectAll();
}

void askForSettingsAtFirstStart(MainWindow& window, const Surroundings& surroundings)
{
    const auto destination = userDistributionSettingsFile(surroundings);
    if (!destination)
        return;
    window.setSettingsQuestion([&window, surroundings, destination = *destination] {
        auto* question = new FirstStartDialog(destination, &window);
        QObject::connect(question, &QDialog::accepted, &window, [&window, surroundings] {
            window.settingsInstalled(locateCatalogue(surroundings, userMayWriteIn));
        });
        QObject::connect(question, &QDialog::rejected, &window,
                         [&window] { window.settingsRefused(); });
        question->show();
    });
}

} // namespace quelmor
