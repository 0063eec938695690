// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerProcess.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quelmor {
namespace {

// The last bytes of a player's error output that are read for its last
// line: a line is a message, and a message is short.
constexpr off_t kErrorTail = 4096;
// The longest last line shown: one line of a message box.
constexpr qsizetype kShownLine = 300;

// How often the end of a player is looked for where the system cannot say it.
constexpr std::chrono::milliseconds kExitPoll{500};

QString whyNotStarted(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("the program was not found");
    case EACCES:
    case EPERM:
        return QStringLiteral("the program may not be run");
    case ENOEXEC:
        return QStringLiteral("it is not a program");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// A file of no name for the player's error output: it goes when the last
// descriptor of it is closed, whoever holds it.
FileDescriptor anonymousFile()
{
    const QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/quelmor-player-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.isOpen())
        ::unlink(name.data());
    return file;
}

// Owns what posix_spawn needs set up, and undoes it.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup()
    {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attributes() { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

} // namespace

PlayerProcess::PlayerProcess(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments))
{
    earlyWindow_.setSingleShot(true);
    // Past its first seconds, what the player writes is no one's business.
    connect(&earlyWindow_, &QTimer::timeout, this, [this] { errors_ = {}; });
    connect(&exitPoll_, &QTimer::timeout, this, &PlayerProcess::reap);
}

PlayerProcess::~PlayerProcess() = default;

std::optional<QString> PlayerProcess::start()
{
    errors_ = anonymousFile();
    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors_.isOpen())
        ::posix_spawn_file_actions_adddup2(setup.actions(), errors_.get(), STDERR_FILENO);
    else
        ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY,
                                           0);
    // A session of its own: the player is no part of the launcher's, and
    // plays on when the launcher ends. It starts with the signals as a
    // program expects them, whatever the launcher did with its own.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigmask(setup.attributes(), &none);
    ::posix_spawnattr_setsigdefault(setup.attributes(), &defaults);
    ::posix_spawnattr_setflags(setup.attributes(),
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<QByteArray> words{QFile::encodeName(program_)};
    for (const QString& argument : arguments_)
        words.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const int error =
        ::posix_spawn(&pid_, argv[0], setup.actions(), setup.attributes(), argv.data(), environ);
    if (error != 0) {
        errors_ = {};
        return whyNotStarted(error);
    }
    running_ = true;
    earlyWindow_.start(kEarlyEnd);
    // A descriptor that becomes readable when the player ends (Linux 5.3).
    exitWatch_ = FileDescriptor(int(::syscall(SYS_pidfd_open, pid_, 0)));
    if (exitWatch_.isOpen()) {
        exitNotifier_ =
            std::make_unique<QSocketNotifier>(qintptr(exitWatch_.get()), QSocketNotifier::Read);
        connect(exitNotifier_.get(), &QSocketNotifier::activated, this, &PlayerProcess::reap);
    } else {
        exitPoll_.start(kExitPoll);
    }
    return std::nullopt;
}

void PlayerProcess::terminate()
{
    if (running_)
        ::kill(pid_, SIGTERM);
}

void PlayerProcess::reap()
{
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(pid_, &status, WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return;
    running_ = false;
    if (exitNotifier_)
        exitNotifier_->setEnabled(false);
    exitPoll_.stop();
    const bool early = earlyWindow_.isActive();
    earlyWindow_.stop();
    const bool failed =
        reaped > 0 && ((WIFEXITED(status) && WEXITSTATUS(status) != 0) || WIFSIGNALED(status));
    if (early && failed) {
        QString why =
            WIFEXITED(status)
                ? QStringLiteral("it ended at once with status %1").arg(WEXITSTATUS(status))
                : QStringLiteral("it was ended at once by signal %1 (%2)")
                      .arg(WTERMSIG(status))
                      .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
        if (const QString line = lastErrorLine(); !line.isEmpty())
            why += QStringLiteral(": ") + line;
        errors_ = {};
        // Whoever hears of it may let the process go.
        const QPointer<PlayerProcess> alive(this);
        emit failedEarly(why);
        if (!alive)
            return;
    }
    errors_ = {};
    emit ended();
}

QString PlayerProcess::lastErrorLine() const
{
    if (!errors_.isOpen())
        return {};
    struct stat st
    {};
    if (::fstat(errors_.get(), &st) != 0 || st.st_size == 0)
        return {};
    const off_t from = std::max<off_t>(0, st.st_size - kErrorTail);
    QByteArray tail(qsizetype(st.st_size - from), '\0');
    const auto n = ::pread(errors_.get(), tail.data(), std::size_t(tail.size()), from);
    tail.truncate(qsizetype(std::max<ssize_t>(n, 0)));
    const QList<QByteArray> lines = tail.split('\n');
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const QString text = QString::fromUtf8(line->trimmed());
        if (!text.isEmpty())
            return text.left(kShownLine);
    }
    return {};
}

} // namespace quelmor
