#include "catalogue/CatalogueLocations.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

#include <QFile>

int main(int argc, char** argv)
{
    quelmor::Application app(argc, argv);
    try {
        quelmor::MainWindow window(quelmor::CatalogueLocations::forProgramIn(
            QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()));
        window.show();
        app.exec();
    } catch (...) {
        quelmor::showException(std::current_exception());
    }
    return 0;
}
