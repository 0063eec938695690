// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-publish: turns a publisher's list of stations and their logos into
// the catalogue files that launchers fetch from a web server, and checks a
// catalogue that is published.
#include "core/TerminalText.h"
#include "tools/publish/BaseUrl.h"
#include "tools/publish/Catalogue.h"
#include "tools/publish/CatalogueCheck.h"
#include "tools/publish/OutputFolder.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/PublishOptions.h"

#include <QCoreApplication>
#include <cstdio>
#include <malloc.h>
#include <string_view>

namespace {

using namespace quelmor;

// Every message and report line may hold text from outside: names and
// reasons from a served or stored catalogue, file names, the command line.
// Each is shown with its control characters escaped, whole, so that no part
// of it reaches the terminal raw.
void report(std::string_view message)
{
    std::fflush(stdout);
    const std::string line = "quelmor-publish: " + terminalText(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void print(std::string_view text)
{
    const std::string line = terminalText(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string counted(std::size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string summary(const Catalogue& catalogue, const OutputPlan& plan, bool dryRun)
{
    std::string text = counted(catalogue.stations, "station", "stations") + ", " +
                       counted(plan.logos.size(), "new logo", "new logos") + ", control file " +
                       (plan.controlFileChanges ? "changed" : "unchanged");
    if (catalogue.distributeUrl)
        text += std::string(", distribute.url ") +
                (plan.distributeUrlChanges ? "changed" : "unchanged");
    if (dryRun)
        text += " (dry run: nothing was written)";
    return text;
}

int publish(const PublishOptions& options)
{
    const Catalogue catalogue =
        prepareCatalogue(options, [](const std::string& note) { report(note); });
    const OutputPlan plan = planOutput(catalogue, options.outputFolder);
    if (!options.dryRun)
        carryOut(plan, catalogue);
    if (!options.quiet)
        print(summary(catalogue, plan, options.dryRun));
    return 0;
}

int check(int& argc, char** argv, const PublishOptions& options)
{
    const std::string& target = *options.checkTarget;
    std::optional<QCoreApplication> application; // the HTTP client's event loop needs one
    std::unique_ptr<CatalogueSource> source;
    if (looksLikeUrl(target)) {
        application.emplace(argc, argv);
        source = webSource(target);
    } else {
        source = folderSource(target);
    }
    const CheckReport result = checkCatalogue(*source);
    for (const auto& problem : result.problems)
        print(problem);
    if (!options.quiet)
        print(checkSummary(target, result));
    return result.problems.empty() ? 0 : 1;
}

// Each logo is read into a buffer of its own size, up to 16 MiB, which is
// freed before the next. Left to itself, malloc serves such buffers from the
// heap once one has been freed, and keeps the holes between them resident:
// a catalogue of 60 large logos took half again the memory of one of 8. Mapped
// anew each time, a buffer goes back to the system whole when freed.
void giveLargeBuffersBack()
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

int finish(int status)
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? status : 1;
}

} // namespace

int main(int argc, char** argv)
{
    giveLargeBuffersBack();
    try {
        const PublishOptions options = parsePublishOptions(argc, argv);
        if (options.help) {
            std::fputs(publishHelpText().c_str(), stdout);
            return finish(0);
        }
        if (options.version) {
            std::fputs("quelmor-publish " QUELMOR_VERSION "\n", stdout);
            return finish(0);
        }
        return finish(options.checkTarget ? check(argc, argv, options) : publish(options));
    } catch (const UsageError& error) {
        report(error.message());
        std::fputs("Try 'quelmor-publish --help' for more information.\n", stderr);
        return 2;
    } catch (const InputError& error) {
        for (const auto& problem : error.problems())
            report(problem);
        report("nothing was published");
        return 1;
    } catch (const Error& error) {
        report(error.message());
        return 1;
    }
}
