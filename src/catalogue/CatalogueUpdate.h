// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/DistributionSettings.h"
#include "catalogue/LogoCache.h"
#include "catalogue/Station.h"
#include "net/HttpClient.h"
#include "net/TimeLimits.h"

#include <QElapsedTimer>
#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

class DocumentSink;
class HeldLogos;
class HttpTransfer;
class MemorySink;
class VerifiedDownload;

// What an update came to: the stations of a control file that matched the
// server's digest text, or no verified control file at all, or an error that
// ended the update (a control file another program holds).
struct UpdateResult
{
    bool verified = false;
    std::vector<Station> stations; // empty unless verified
    // The logos fetched that the cache could not take; null unless verified.
    std::shared_ptr<const HeldLogos> heldLogos;
    std::exception_ptr error;
};

// Brings the local copy of the catalogue up to date: fetches the server's
// digest text, checks the local control file against it, fetches the control
// file when it does not match and checks it again, then loads its stations and
// fetches every logo missing from the cache, one transfer at a time, each
// logo once however many stations share it. Logos the cache cannot take are
// held in memory for this start, as far as HeldLogos has room. Each step
// is announced with statusChanged() before it starts. The work goes in steps
// between which the event loop runs; destroying the update abandons it at
// once, and no later transfer starts.
class CatalogueUpdate : public QObject
{
    Q_OBJECT
public:
    CatalogueUpdate(DistributionSettings settings, std::string controlFile, LogoCache cache,
                    QObject* parent = nullptr);
    ~CatalogueUpdate() override;

    void start();

    // The network's time limits, for transfers started from now on.
    void setTimeLimits(const TimeLimits& limits) { client_.setTimeLimits(limits); }

signals:
    // 8-bit text, as the catalogue holds its station names.
    void statusChanged(const std::string& text);
    // Of the stations whose logo was missing as the stations began to load,
    // `done` have had their logo fetched, or found it fetched for another.
    void progress(qint64 done, qint64 total);
    // A step that failed: its address and why, one line for a person. The
    // update goes on as far as it can.
    void problem(const std::string& line);
    // The receiver may take the result's stations: the update is over.
    void finished(quelmor::UpdateResult& result);

private:
    struct Loading;

    struct ControlFileCheck
    {
        std::optional<std::string> text;
        std::exception_ptr error;
    };

    void digestArrived();
    void fetchControlFile();
    void controlFileArrived();
    void noControlFile();
    void checkControlFile(void (CatalogueUpdate::*otherwise)());
    void findMissingLogos();
    void loadStations();
    void fetchLogo(const Station& station);
    void logoArrived();
    void finish(UpdateResult result);
    void fail(std::exception_ptr error);
    bool sliceIsOver() const;
    void continueLater(void (CatalogueUpdate::*step)());
    // Starts a transfer into the sink; `arrived` runs when it has ended.
    void fetch(const std::string& url, DocumentSink& sink, void (CatalogueUpdate::*arrived)());
    // Tells what went wrong with the step that just ended, if anything.
    void reportStep(const std::string& url, const std::string& placing);

    DistributionSettings settings_;
    std::string controlFile_;
    LogoCache cache_;
    HttpClient client_;
    std::string expectedDigest_;
    std::unique_ptr<Loading> loading_;
    bool logoFolderMade_ = false;
    bool logoFolderUnwritableTold_ = false;
    bool tidied_ = false;
    QElapsedTimer slice_;
    // The sinks are declared before the transfer, which may end its document
    // as it is destroyed.
    std::unique_ptr<MemorySink> digestText_;
    std::unique_ptr<VerifiedDownload> download_;
    std::unique_ptr<HttpTransfer> transfer_;
};

} // namespace quelmor
