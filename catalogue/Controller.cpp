#include "Controller.h"

#include "DistributionSettings.h"
#include "Exceptions.h"
#include "FileHandle.h"
#include "HttpCli.h"
#include "Md5.h"
#include "MessageBoxes.h"
#include "Station.h"
#include "StatusText.h"
#include "StringList.h"
#include "Termination.h"

#include <algorithm>

namespace quelmor {
namespace {

const std::string kControlFile = "quelmor.ctl";
const std::string kFailureMessage =
    "Unable to get control file from server. Please try again in a few minutes.";

// The digest answer's first characters are the expected digest text.
constexpr std::size_t kDigestTextLength = 32;

// A digest text is 32 characters; this one can never equal one.
const std::string kMatchesNothing = "no digest text";

} // namespace

Controller::Controller(QLabel* statusLabel)
    : Client(std::make_unique<THttpCli>()), StatusLabel(statusLabel)
{
    Client->OnDocBegin = [this](THttpCli& sender) { HandleDocBegin(sender); };
    Client->OnDocData = [this](THttpCli& sender, const char* data, std::int32_t count) {
        HandleDocData(sender, data, count);
    };
    Client->OnDocEnd = [this](THttpCli& sender) { HandleDocEnd(sender); };

    ReadDistributionSettings();
    FetchDigest();
    if (!VerifyControlFile()) {
        FetchControlFile();
        if (!VerifyControlFile()) {
            showMessage(kFailureMessage);
            Termination::instance().request();
        }
    }
    ShowStatus(StatusLabel, "Update Complete");
}

Controller::~Controller() = default;

bool Controller::Transfer(const std::string& url)
{
    Client->URL = url;
    try {
        Client->Get();
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void Controller::FetchDigest()
{
    ShowStatus(StatusLabel, "Checking for updates");
    MemorySink = std::make_unique<std::string>();
    Transfer(DigestUrl);
    ExpectedDigest = MemorySink->size() >= kDigestTextLength
                         ? MemorySink->substr(0, kDigestTextLength)
                         : kMatchesNothing;
    MemorySink.reset();
}

void Controller::FetchControlFile()
{
    ShowStatus(StatusLabel, "Fetching updates");
    TargetFile = kControlFile;
    Transfer(ControlFileUrl);
}

bool Controller::VerifyControlFile()
{
    StringList lines;
    const bool match = CheckFileDigest(kControlFile, ExpectedDigest, &lines);
    if (match)
        LoadStations(lines);
    return match;
}

void Controller::HandleDocBegin(THttpCli&)
{
    if (!TargetFile.empty()) {
        FileSink = std::make_unique<FileHandle>(FileHandle::create(TargetFile));
        TargetCreated = true;
        if (ReceivedDigest)
            MD5Init(*ReceivedDigest);
    }
}

void Controller::HandleDocData(THttpCli&, const char* data, std::int32_t count)
{
    if (count <= 0)
        return;
    // A short write (a full disk) is not an error here: the control file's
    // digest check finds the damage, and a logo is kept only when every byte
    // reached its file.
    if (FileSink) {
        const auto size = static_cast<std::size_t>(count);
        const std::size_t written = FileSink->write(data, size);
        if (ReceivedDigest) {
            ReceivedShort = ReceivedShort || written != size;
            MD5Update(*ReceivedDigest, data, static_cast<std::uint32_t>(count));
        }
    }
    if (MemorySink) {
        // Only the digest text is ever read from memory, so a server that
        // answers without end cannot make the memory grow without end.
        const std::size_t room =
            kDigestTextLength - std::min(kDigestTextLength, MemorySink->size());
        MemorySink->append(data, std::min(room, static_cast<std::size_t>(count)));
    }
}

void Controller::HandleDocEnd(THttpCli&)
{
    FileSink.reset();
    TargetFile.clear();
}

} // namespace quelmor
