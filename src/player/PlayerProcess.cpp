// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerProcess.h"

#include "player/ErrorOutput.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace quelmor {
namespace {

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

// A player's error output is read only for its first seconds, and the
// launcher's end of it closes then, or when the launcher ends; the player
// must play on, and see its writes fail with EPIPE rather than be killed by
// SIGPIPE. A program keeps a signal ignored only when its parent ignored it
// (exec resets the ones that are caught), so the launcher ignores SIGPIPE
// from its first player on. It costs the launcher nothing: its sockets are
// written with MSG_NOSIGNAL, and a write to a standard error nobody reads
// fails as it should. It costs the player's own children the signal too (a
// shell cannot take back an ignored one): a pipeline in a script sees EPIPE,
// which it reports, where it would have been ended. Killing a player that
// writes a message after its first seconds would cost far more.
void ignoreBrokenPipes()
{
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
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

PlayerProcess::PlayerProcess(QString program, QStringList arguments, Handing handing,
                             Messages messages, QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments)),
      handing_(handing), messages_(messages)
{
    endPatience_.setSingleShot(true);
    // Still there: the leader has not been reaped, so its group is its own.
    connect(&endPatience_, &QTimer::timeout, this, [this] {
        if (running_)
            ::kill(-pid_, SIGKILL);
    });
    earlyWindow_.setSingleShot(true);
    // Past its first seconds, what the player writes is no one's business.
    connect(&earlyWindow_, &QTimer::timeout, this, [this] { errors_.reset(); });
    connect(&exitPoll_, &QTimer::timeout, this, &PlayerProcess::reap);
}

PlayerProcess::~PlayerProcess() = default;

std::optional<QString> PlayerProcess::start()
{
    // Given a bare name, posix_spawn would run it from the working folder.
    if (!program_.contains(u'/'))
        return whyNotStarted(ENOENT);
    ignoreBrokenPipes();
    errors_ = std::make_unique<ErrorOutput>();
    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const bool bothOutputs = messages_ == Messages::OnBothOutputs && errors_->isOpen();
    if (bothOutputs)
        ::posix_spawn_file_actions_adddup2(setup.actions(), errors_->writeEnd(), STDOUT_FILENO);
    else
        ::posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO, "/dev/null", O_WRONLY,
                                           0);
    if (errors_->isOpen())
        ::posix_spawn_file_actions_adddup2(setup.actions(), errors_->writeEnd(), STDERR_FILENO);
    else
        ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY,
                                           0);
    // A session of its own: the player is no part of the launcher's, and
    // plays on when the launcher ends. It starts with the signals as a
    // program expects them, whatever the launcher did with its own, but for
    // SIGPIPE (above).
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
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
        errors_.reset();
        return whyNotStarted(error);
    }
    errors_->closeWriteEnd();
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

void PlayerProcess::end()
{
    if (!running_ || std::exchange(ending_, true))
        return;
    // Its own session made it the leader of a group of its own: a script
    // and the player it started both hear it.
    ::kill(-pid_, SIGTERM);
    endPatience_.start(kEndPatience);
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
    endPatience_.stop();
    const bool early = earlyWindow_.isActive() && !ending_;
    earlyWindow_.stop();
    const bool failed =
        reaped > 0 && ((WIFEXITED(status) && WEXITSTATUS(status) != 0) || WIFSIGNALED(status));
    if (early && (failed || handing_ == Handing::None)) {
        QString why =
            !failed ? QStringLiteral("it ended at once")
            : WIFEXITED(status)
                ? QStringLiteral("it ended at once with status %1").arg(WEXITSTATUS(status))
                : QStringLiteral("it was ended at once by signal %1 (%2)")
                      .arg(WTERMSIG(status))
                      .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
        QStringList lines;
        if (errors_) {
            errors_->finish();
            lines = errors_->lastLines(kLastLines);
            if (!lines.isEmpty())
                why += QStringLiteral(": ") + lines.back();
        }
        errors_.reset();
        // Whoever hears of it may let the process go.
        const QPointer<PlayerProcess> alive(this);
        emit failedEarly(why, lines);
        if (!alive)
            return;
    }
    errors_.reset();
    emit ended();
}

} // namespace quelmor
