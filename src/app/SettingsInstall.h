// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>
#include <string>

namespace quelmor {

class HttpClient;
class HttpTransfer;
class MemorySink;

// What `quelmor --install-settings SOURCE [--force]` asks for.
struct SettingsInstallRequest
{
    std::string source; // a file's path, or an http or https address
    bool force = false; // replace a different settings file already in place
};

// Installs a publisher's settings file as this user's own, so that the
// launcher finds the catalogue from wherever it is started. The source is read,
// or fetched with the launcher's own client and limits, checked to be a
// settings file, and written in one rename. Nothing is written when anything
// is wrong; what went wrong goes to the standard error, and every line
// written is told as well, for a window to show.
class SettingsInstall : public QObject
{
    Q_OBJECT
public:
    SettingsInstall(SettingsInstallRequest request, std::string destination,
                    QObject* parent = nullptr);
    ~SettingsInstall() override;

    // finished() follows, always from the event loop.
    void start();

signals:
    // Each line as it is written: to the standard error for a problem, with
    // the program's name before it, else to the standard output.
    void told(const std::string& line, bool problem);
    // 0 when the settings are in place, 1 when they are not.
    void finished(int status);

private:
    void fetched();
    void install(const std::string& text);
    void problem(const std::string& line);
    void note(const std::string& line);
    void end(int status);

    SettingsInstallRequest request_;
    std::string destination_;
    std::unique_ptr<HttpClient> client_;
    std::unique_ptr<MemorySink> sink_;
    std::unique_ptr<HttpTransfer> transfer_;
};

} // namespace quelmor
