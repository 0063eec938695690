// SPDX-License-Identifier: GPL-3.0-or-later
// Digest throughput: our Md5 against OpenSSL's MD5 on the same buffers, in
// one run. OpenSSL computes standard MD5, not the system's variant, but the two
// do the same work per block, so their speeds compare fairly. Both of
// OpenSSL's interfaces are measured and the faster one is the reference.
#include "digest/Md5.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kSizes[] = {64 * 1024, 16 * 1024 * 1024};
constexpr const char* kOurs = "Md5_update";
constexpr const char* kEvp = "OpenSSL_EVP_md5";
constexpr const char* kLegacy = "OpenSSL_MD5_Update";

// The same random bytes for every contender, made before any timing starts.
const std::vector<std::uint8_t>& buffer(std::int64_t size)
{
    static std::map<std::int64_t, std::vector<std::uint8_t>> buffers;
    auto& bytes = buffers[size];
    if (bytes.empty()) {
        std::mt19937 random(static_cast<std::uint32_t>(size));
        bytes.resize(static_cast<std::size_t>(size));
        std::generate(bytes.begin(), bytes.end(), [&] { return random() & 0xff; });
    }
    return bytes;
}

void ours(benchmark::State& state)
{
    const auto& bytes = buffer(state.range(0));
    for (auto _ : state) {
        quelmor::Md5 context;
        context.update(bytes.data(), bytes.size());
        const quelmor::Md5Digest digest = context.finish();
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void opensslEvp(benchmark::State& state)
{
    const auto& bytes = buffer(state.range(0));
    // Fetched once, as a program that digests many files would.
    const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md5(EVP_MD_fetch(nullptr, "MD5", nullptr),
                                                              EVP_MD_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    if (!md5 || !context) {
        state.SkipWithError("OpenSSL offers no MD5");
        return;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex2(context.get(), md5.get(), nullptr);
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
        EVP_DigestFinal_ex(context.get(), digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// OpenSSL 3 keeps the direct MD5 calls only as deprecated; they skip the EVP
// dispatch, which may make them the faster reference.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void opensslLegacy(benchmark::State& state)
{
    const auto& bytes = buffer(state.range(0));
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5_CTX context;
        MD5_Init(&context);
        MD5_Update(&context, bytes.data(), bytes.size());
        MD5_Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
#pragma GCC diagnostic pop

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Shows Google Benchmark's usual table (only the aggregates when there are
// repetitions) and keeps every repetition's throughput for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, as Google Benchmark's own reporter does.
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        bool repeated = false;
        for (const Run& run : runs) {
            repeated = repeated || run.repetitions > 1;
            if (run.run_type == Run::RT_Aggregate)
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (!run.error_occurred && rate != run.counters.end())
                rates_[{run.run_name.function_name, std::stoll(run.run_name.args)}].push_back(
                    rate->second.value);
        }
        // The single repetitions come in a call of their own, before their aggregates.
        if (!repeated || runs.front().run_type == Run::RT_Aggregate)
            ConsoleReporter::ReportRuns(runs);
    }

    // Median throughput in MB/s (10^6 bytes), or 0 when it was not measured.
    double megabytesPerSecond(const std::string& name, std::int64_t size) const
    {
        const auto found = rates_.find({name, size});
        return found == rates_.end() || found->second.empty() ? 0 : median(found->second) / 1e6;
    }

private:
    std::map<std::pair<std::string, std::int64_t>, std::vector<double>> rates_;
};

std::string sizeText(std::int64_t size)
{
    return size >= 1024 * 1024 ? std::to_string(size / (1024 * 1024)) + " MiB"
                               : std::to_string(size / 1024) + " KiB";
}

} // namespace

int main(int argc, char** argv)
{
    // Repetitions in random order, so that load from elsewhere on the machine
    // falls on every contender alike; flags given on the command line win.
    std::vector<char*> arguments{argv[0]};
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(repetitions.data());
    arguments.push_back(interleaving.data());
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;

    for (const std::int64_t size : kSizes) {
        buffer(size);
        benchmark::RegisterBenchmark(kOurs, ours)->Arg(size);
        benchmark::RegisterBenchmark(kEvp, opensslEvp)->Arg(size);
        benchmark::RegisterBenchmark(kLegacy, opensslLegacy)->Arg(size);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nDigest throughput by CPU time, medians in MB/s (10^6 bytes per second); target "
                "ratio >= 0.90\n");
    std::printf("%-8s %-20s %10s %10s %7s\n", "size", "reference", "ref MB/s", "ours MB/s",
                "ratio");
    for (const std::int64_t size : kSizes) {
        const double evp = reporter.megabytesPerSecond(kEvp, size);
        const double legacy = reporter.megabytesPerSecond(kLegacy, size);
        const double mine = reporter.megabytesPerSecond(kOurs, size);
        const bool evpFaster = evp >= legacy;
        const double reference = evpFaster ? evp : legacy;
        const double ratio = reference > 0 ? mine / reference : 0;
        std::printf("%-8s %-20s %10.1f %10.1f %7.3f  %s  (other reference %s: %.1f)\n",
                    sizeText(size).c_str(), evpFaster ? kEvp : kLegacy, reference, mine, ratio,
                    ratio >= 0.9 ? "met" : "MISSED", evpFaster ? kLegacy : kEvp,
                    evpFaster ? legacy : evp);
    }
    return 0;
}
