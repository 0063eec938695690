#include "catalogue/CatalogueLocations.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

#include <QFile>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// Options that only print something and end the program. They are answered
// before the application object exists, so they need no display.
std::optional<int> answerInformationOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::fputs("quelmor " QUELMOR_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto status = answerInformationOption(argc, argv))
        return *status;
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
