// SPDX-License-Identifier: GPL-3.0-or-later
// A launcher whose host lookups take half a minute, closed while one runs:
// the window's settings name a host under slow.test, whose lookup this
// program answers only after kLookupDelay; other names are looked up as
// usual. The window is closed as soon as that lookup has begun, and the
// program must end then, not when the lookup does.
//   slow_lookup_probe WORK-FOLDER
#include "catalogue/CatalogueLocations.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <string_view>
#include <thread>

namespace {

// As long as a resolver that gets no answer takes to give up.
constexpr std::chrono::seconds kLookupDelay{30};

std::atomic_bool lookupBegun{false};

} // namespace

// Takes the place of the C library's own for this program.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result)
{
    if (node && std::string_view(node).ends_with(".slow.test")) {
        lookupBegun = true;
        std::this_thread::sleep_for(kLookupDelay);
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: slow_lookup_probe WORK-FOLDER\n", stderr);
        return 2;
    }
    quelmor::Application app(argc, argv);
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    quelmor::MainWindow window(quelmor::CatalogueLocations::forProgramIn(argv[1]));
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (lookupBegun)
            window.close();
    });
    closer.start(10);
    window.show();
    app.exec();
    std::puts(lookupBegun ? "closed during the lookup" : "no lookup began");
    return 0;
}
