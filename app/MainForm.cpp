#include "MainForm.h"

#include "Controller.h"
#include "MessageBoxes.h"
#include "Termination.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

namespace quelmor {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : TForm(parent), Label1(new TLabel(ClientArea())), Timer1(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Quelmor 0.0.1"));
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

    Label1->move(8, 8);
    // A fixed size also keeps each new status text from asking the window to
    // lay itself out anew.
    Label1->setFixedSize(185, 17);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Station names are shown as they are, never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(QStringLiteral("Initializing"));

    Timer1->setInterval(2);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    if (!ActiveController)
        Timer1->start();
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    ticking_ = true;
    try {
        auto controller = std::make_unique<Controller>(Label1);
        ActiveController = std::move(controller);
        ActiveController->BuildGrid(*this, [this](QObject* sender) { StationClick(sender); });
    } catch (...) {
        showException(std::current_exception());
    }
    ticking_ = false;
    if (terminateRequested())
        QCoreApplication::quit();
}

void TForm1::FormDestroy()
{
    ActiveController.reset();
}

void TForm1::StationClick(QObject* sender)
{
    if (ActiveController)
        ActiveController->LaunchPlayer(sender);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    Termination::instance().request();
    // During the update the window stays until the update has run out; the
    // program ends when the start-up tick returns.
    if (ticking_) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

} // namespace quelmor
