// quelmor-publish: turns a publisher's list of stations and their logos into
// the catalogue files that launchers fetch from a web server.
#include "tools/publish/Catalogue.h"
#include "tools/publish/OutputFolder.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/PublishOptions.h"

#include <cstdio>
#include <string_view>

namespace {

void report(std::string_view message)
{
    std::fprintf(stderr, "quelmor-publish: %.*s\n", static_cast<int>(message.size()),
                 message.data());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quelmor;
    try {
        const PublishOptions options = parsePublishOptions(argc, argv);
        if (options.help) {
            std::fputs(publishHelpText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        const Catalogue catalogue = prepareCatalogue(options);
        for (const auto& note : catalogue.notes)
            report(note);
        writeCatalogue(catalogue, options.outputFolder);
        return 0;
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
