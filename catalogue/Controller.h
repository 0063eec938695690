#pragma once

#include "Md5.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QObject;

namespace quelmor {

class FileHandle;
class StringList;
class TForm;
class THttpCli;
struct Station;

// The catalogue update. Constructing a Controller is the whole update: settings,
// digest text, control file, station catalogue and logo downloads, each step
// shown on the status label. Afterwards it holds the catalogue for the grid.
class Controller
{
public:
    explicit Controller(QLabel* statusLabel);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Sets the caption and lays out one logo control per station whose logo
    // file matches its digest text, in the station's cell; `onClick` is attached
    // to every logo.
    void BuildGrid(TForm& window, const std::function<void(QObject* sender)>& onClick);

    // Starts the media player on the stream of the clicked logo's station.
    void LaunchPlayer(QObject* sender);

    struct StationItem
    {
        std::string name;
        std::unique_ptr<Station> station;
    };
    const std::vector<StationItem>& Stations() const { return Stations_; }

private:
    void FetchDigest();
    void FetchControlFile();
    bool VerifyControlFile();
    void LoadStations(const StringList& lines);
    void FetchLogo(const std::string& name, const std::string& logoDigest);

    void HandleDocBegin(THttpCli& sender);
    void HandleDocData(THttpCli& sender, const char* data, std::int32_t count);
    void HandleDocEnd(THttpCli& sender);

    // One transfer of the download channel; the client's errors are ignored
    // here, the outcome is judged by what reached the sink. Returns false when
    // the client raised.
    bool Transfer(const std::string& url);

    std::unique_ptr<THttpCli> Client;
    std::unique_ptr<FileHandle> FileSink;
    std::unique_ptr<std::string> MemorySink;
    std::string TargetFile;
    bool TargetCreated = false; // a document began and its target file was made
    // During a logo transfer: the digest of every byte written to the target
    // file, and whether any byte failed to reach it.
    std::optional<MD5Context> ReceivedDigest;
    bool ReceivedShort = false;
    bool LogoFolderMade = false;
    QLabel* StatusLabel;
    std::string ExpectedDigest;
    std::vector<StationItem> Stations_;
};

} // namespace quelmor
