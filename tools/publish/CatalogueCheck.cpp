// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/CatalogueCheck.h"

#include "catalogue/CatalogueFileNames.h"
#include "catalogue/ControlFile.h"
#include "catalogue/DigestResponse.h"
#include "catalogue/LogoCache.h"
#include "digest/Md5.h"
#include "http/BodySink.h"
#include "http/HttpClient.h"
#include "http/HttpTransfer.h"
#include "tools/publish/StationLimits.h"
#include "tools/publish/StreamUrls.h"

#include <QEventLoop>
#include <algorithm>
#include <set>

namespace quelmor {
namespace {

// Checks a published catalogue as a launcher would meet it, from a folder or over HTTP.
// checkCatalogue works only through the CatalogueSource interface: FolderSource reads local files,
// while WebSource runs each transfer to its end and gathers the body in a LimitedSink. Both report
// failure as UnreadableFile, which the check turns into a line of the report, so one bad file does
// not hide the problems of others. The digest file is read first, then the control file, then each
// distinct logo it names.
constexpr SizeLimit kControlFileLimit = {kMaxControlFileSize,
                                         "the most launchers take for a control file"};
constexpr SizeLimit kLogoLimit = {LogoCache::kMaxLogoSize, "the most launchers take for a logo"};

// A name, address or logo name from the catalogue is shown in a problem cut to
// this many bytes: enough to tell which station it is, where a name of
// megabytes would bury the report.
constexpr std::size_t kShownLength = 100;

UnreadableFile tooLarge(SizeLimit limit)
{
    return UnreadableFile("is larger than " + std::to_string(limit.bytes) + " bytes, " +
                              std::string(limit.reason),
                          0);
}

class FolderSource : public CatalogueSource
{
public:
    explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}

    std::string where(const std::string& name) const override
    {
        // A folder given with or without its final "/" yields the same path.
        return folder_.ends_with('/') ? folder_ + name : folder_ + "/" + name;
    }
    std::string fetch(const std::string& name, SizeLimit limit) override
    {
        return readRegularFile(where(name), limit).bytes;
    }
    std::string fetchStart(const std::string& name, std::size_t count) override
    {
        return readFileStart(where(name), count);
    }

private:
    std::string folder_;
};

// Keeps a body's first `kept` bytes, and stops the transfer as soon as the
// body passes `read` bytes, as the launcher's own downloads do.
class LimitedSink : public BodySink
{
public:
    LimitedSink(std::uint64_t kept, std::uint64_t read) : kept_(kept), read_(read) {}

    bool write(std::string_view body) override
    {
        // Cannot wrap below zero, since no append takes more than the room left. With kept_ 10 and
        // 8 bytes held, a piece of 5 adds 2 bytes and sets passedLimit_.
        const std::uint64_t room = kept_ - bytes_.size();
        bytes_.append(body.substr(0, std::min<std::uint64_t>(body.size(), room)));
        passedLimit_ = passedLimit_ || body.size() > room;
        seen_ += body.size();
        // A body of exactly read_ bytes is still accepted; the first byte beyond it stops the
        // transfer.
        return seen_ <= read_;
    }

    bool begun() const { return seen_ > 0; }
    bool passedLimit() const { return passedLimit_; }
    std::string& bytes() { return bytes_; }

private:
    std::uint64_t kept_;
    std::uint64_t read_;
    std::uint64_t seen_ = 0;
    bool passedLimit_ = false;
    std::string bytes_;
};

class WebSource : public CatalogueSource
{
public:
    explicit WebSource(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

    // Joined without a separator, so the base URL must already end in "/", as checkedBaseUrl
    // leaves it.
    std::string where(const std::string& name) const override { return baseUrl_ + name; }
    std::string fetch(const std::string& name, SizeLimit limit) override
    {
        // Keeping and reading share one limit here, so a body that passes it is refused as too
        // large, never returned cut short.
        LimitedSink sink(limit.bytes, limit.bytes);
        get(name, sink);
        if (sink.passedLimit())
            throw tooLarge(limit);
        return std::move(sink.bytes());
    }
    std::string fetchStart(const std::string& name, std::size_t count) override
    {
        // Only count bytes are kept, but a longer body may run on to the larger limit, so text
        // after the digest does not by itself stop the transfer.
        LimitedSink sink(count, std::max(count, kMaxDigestResponse));
        get(name, sink);
        return std::move(sink.bytes());
    }

private:
    // The check is a command of its own, with no event loop running: each
    // transfer runs one until it has ended.
    void get(const std::string& name, LimitedSink& sink)
    {
        QEventLoop loop;
        const auto transfer = client_.get(where(name), sink, [&loop] { loop.quit(); });
        // Blocks until the transfer's callback quits the loop; the sink and the loop are used by
        // reference and must live until then.
        loop.exec();
        const auto& failure = transfer->failure();
        const int status = transfer->status();
        // The client stops after its last relocation without a body.
        if ((!failure || failure->kind == Failure::Kind::TooManyRelocations) && status >= 300 &&
            status < 400 && !sink.begun())
            throw UnreadableFile("cannot be fetched: still relocated after " +
                                     std::to_string(HttpClient::kMaxRelocations) +
                                     " relocations, the most launchers follow",
                                 0);
        // Raised as the same type a folder's unreadable file gives, so checkCatalogue needs no
        // case for the web.
        if (failure)
            throw UnreadableFile("cannot be fetched: " + failure->text, 0);
    }

    std::string baseUrl_;
    HttpClient client_;
};

std::string plural(std::size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::unique_ptr<CatalogueSource> folderSource(std::string folder)
{
    return std::make_unique<FolderSource>(std::move(folder));
}

std::unique_ptr<CatalogueSource> webSource(std::string baseUrl)
{
    return std::make_unique<WebSource>(std::move(baseUrl));
}

// Collects problems instead of stopping at the first; only a control file that cannot be read ends
// the check early, as the stations and logos are known from it alone.
CheckReport checkCatalogue(CatalogueSource& source)
{
    CheckReport report;
    const auto problem = [&](const std::string& name, const std::string& text) {
        report.problems.push_back(source.where(name) + ": " + text);
    };

    // Stays empty when the digest file is unreadable or too short, which skips the comparison
    // below, so one fault is not reported twice.
    std::optional<std::string> expected;
    try {
        std::string start = source.fetchStart(kDigestFileName, kDigestTextLength);
        if (start.size() == kDigestTextLength)
            expected = std::move(start);
        else
            problem(kDigestFileName, "holds " + plural(start.size(), "byte", "bytes") +
                                         ", while launchers take its first " +
                                         std::to_string(kDigestTextLength) +
                                         " characters as the control file's digest text");
    } catch (const UnreadableFile& error) {
        problem(kDigestFileName, error.message());
    }

    std::string control;
    try {
        control = source.fetch(kControlFileName, kControlFileLimit);
    } catch (const UnreadableFile& error) {
        problem(kControlFileName, error.message());
        // report.stations is still unset here, which tells checkSummary to leave out the counts
        // rather than show zeros.
        return report;
    }
    // A mismatch does not end the check: the stations and logos are still examined.
    if (const std::string actual = digestTextOf(control); expected && *expected != actual)
        problem(kDigestFileName, "its digest text '" + *expected +
                                     "' is not the control file's ('" + actual +
                                     "'), so launchers will not take the control file");

    report.stations = 0;
    // Logo names already met. Stations sharing a logo cause one fetch and at most one problem,
    // worded with the first such station's name.
    std::set<std::string> checked;
    ControlFileReader stations(control);
    while (const auto station = stations.next()) {
        ++*report.stations;
        const std::string shownName = shortened(station->name, kShownLength);
        // Shortened for display only; the length checks below measure the full name and URL.
        const std::string url = "the stream URL '" + shortened(station->streamUrl, kShownLength) +
                                "' of '" + shownName + "'";
        if (const auto what =
                lengthProblem("the name '" + shownName + "'", station->name.size(), kLongestName);
            !what.empty())
            problem(kControlFileName, what);
        // An overlong URL is reported for its length alone, without a second problem about its
        // address.
        if (const auto what = lengthProblem(url, station->streamUrl.size(), kLongestStreamUrl);
            !what.empty())
            problem(kControlFileName, what);
        else if (!isPublishableStreamUrl(station->streamUrl))
            problem(kControlFileName, url + " is " + std::string(kNotANetworkAddress));
        // Inserted before the name is validated, so a malformed name too is counted and reported
        // once however many stations use it.
        if (!checked.insert(station->logoDigest).second)
            continue;
        ++report.logos;
        const std::string whose = "the logo of '" + shownName + "'";
        // Must come before the path is built: only text in digest form becomes part of a file name
        // to fetch.
        if (!isDigestText(station->logoDigest)) {
            problem(kControlFileName, whose + " is named '" +
                                          shortened(station->logoDigest, kShownLength) +
                                          "', which is no digest text, so launchers never show it");
            continue;
        }
        const std::string name = kLogoFolderName + "/" + station->logoDigest + ".jpg";
        try {
            // A logo is named after its own digest, so hashing the bytes fetched shows whether the
            // file is the one the control file means.
            const std::string actual = digestTextOf(source.fetch(name, kLogoLimit));
            if (actual != station->logoDigest)
                problem(name, "its bytes' digest text is '" + actual +
                                  "', not its name, so launchers will not show " + whose);
        } catch (const UnreadableFile& error) {
            problem(name, error.message() + " (" + whose + ")");
        }
    }
    return report;
}

// Gives, for example, "x: 2 stations, 1 logo, no problems", or "x: 1 problem" when the control
// file could not be read.
std::string checkSummary(const std::string& where, const CheckReport& report)
{
    std::string text = where + ": ";
    if (report.stations)
        text += plural(*report.stations, "station", "stations") + ", " +
                plural(report.logos, "logo", "logos") + ", ";
    text += report.problems.empty() ? std::string("no problems")
                                    : plural(report.problems.size(), "problem", "problems");
    return text;
}

} // namespace quelmor
