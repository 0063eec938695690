#pragma once

#include "catalogue/DistributionSettings.h"
#include "catalogue/LogoCache.h"
#include "catalogue/Station.h"
#include "net/HttpClient.h"

#include <QObject>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

class DocumentSink;

// What an update came to: the stations of a control file that matched the
// server's digest text, or no verified control file at all.
struct UpdateResult
{
    bool verified = false;
    std::vector<Station> stations; // empty unless verified
};

// Brings the local copy of the catalogue up to date: fetches the server's
// digest text, checks the local control file against it, fetches the control
// file when it does not match and checks it again, then loads its stations and
// fetches every logo missing from the cache. Each step is announced with
// statusChanged() before it starts.
class CatalogueUpdater : public QObject
{
    Q_OBJECT
public:
    CatalogueUpdater(DistributionSettings settings, std::string controlFile, LogoCache cache);

    // Runs the whole update. Transfers never raise here: their outcome is judged
    // by the digest checks. Raises OpenError when the control file exists but
    // cannot be read exclusively (another program holds it).
    UpdateResult run();

signals:
    // 8-bit text, as the catalogue holds its station names.
    void statusChanged(const std::string& text);

private:
    std::string fetchExpectedDigest();
    void fetchControlFile(const std::string& expectedDigest);
    std::optional<std::vector<Station>> loadVerifiedStations(const std::string& expectedDigest);
    std::vector<Station> loadStations(std::string_view controlText);
    void fetchLogo(const Station& station);
    // One transfer; true when it ended with a status below 400.
    bool fetch(const std::string& url, DocumentSink& sink);

    DistributionSettings settings_;
    std::string controlFile_;
    LogoCache cache_;
    HttpClient client_;
    bool logoFolderMade_ = false;
};

} // namespace quelmor
