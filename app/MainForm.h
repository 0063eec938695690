#pragma once

#include "Form.h"
#include "Label.h"

#include <memory>

class QTimer;

namespace quelmor {

class Controller;

// The one window: a status label, a one-shot start-up timer, and the update
// controller it owns once the first tick has built it.
class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TLabel* Label1;
    QTimer* Timer1;
    std::unique_ptr<Controller> ActiveController;

    void FormShow();
    void Timer1Timer();
    void FormDestroy();
    void StationClick(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ticking_ = false;
};

extern TForm1* Form1;

} // namespace quelmor
