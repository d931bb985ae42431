// Competition backup archives: packing and unpacking a 50 MB backup beside
// the zip and unzip command-line tools on the same file, same compression
// level (the default, 6).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "advTools.h"
#include "benchRatio.h"
#include "testTempFolder.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// A scratch folder holding one backup text of about 50 MB: blocks of table
// rows as the backup writer produces them, names and times varying.
struct Fixture
{
    TempFolder scratch{"advZipBench"};
    fs::path folder = scratch.Native();
    fs::path backup;
    fs::path archive;

    Fixture()
    {
        backup = folder / "sauvegarde.txt";
        archive = folder / "sauvegarde.zip";
        static const char* names[] = {"DUPONT", "MARTIN", "BERNARD", "THOMAS", "PETIT", "ROBERT", "RICHARD",
                                      "DURAND", "DUBOIS", "MOREAU", "LAURENT", "SIMON", "MICHEL", "LEFEBVRE"};
        static const char* firsts[] = {"Jean", "Marie", "Pierre", "Anne", "Louis", "Claire", "Paul", "Julie"};
        std::mt19937 random(12345);
        std::ofstream out(backup, std::ios::binary);
        std::string line;
        size_t written = 0;
        int table = 0;
        while (written < size_t(50) << 20)
        {
            line = "\\{Resultat_Chrono_" + std::to_string(table++) + "}\\2000\r\n";
            for (int row = 0; row < 2000; ++row)
            {
                line += std::to_string(1000 + random() % 9000) + "|" + names[random() % 14] + "|" +
                        firsts[random() % 8] + "|" + std::to_string(random() % 3600000) + "|" +
                        std::to_string(random() % 200) + "|FRA|" + std::to_string(20000000 + random() % 999999) +
                        "|\r\n";
            }
            out << line;
            written += line.size();
        }
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

int RunTool(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    // Waiting actively keeps this process's CPU time equal to the tool's
    // wall time, so that the harness sizes both sides of a pair alike.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

wxString Wx(const fs::path& p) { return wxString::FromUTF8(p.string()); }

void Zip_ours(benchmark::State& state)
{
    Fixture& f = Files();
    wxArrayString files;
    files.Add(Wx(f.backup));
    for (auto _ : state)
        if (!advTools::ZipFiles(Wx(f.archive), files))
            state.SkipWithError("ZipFiles failed");
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(f.archive)) / (1 << 20);
}

void Zip_ref(benchmark::State& state)
{
    Fixture& f = Files();
    const fs::path archive = f.folder / "ref.zip";
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove(archive); // zip updates an existing archive
        state.ResumeTiming();
        if (RunTool({"zip", "-q", "-X", archive.string(), f.backup.string()}) != 0)
            state.SkipWithError("zip failed");
    }
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive)) / (1 << 20);
}

// The fixture with its archive made.
Fixture& Archived()
{
    Fixture& f = Files();
    wxArrayString files;
    files.Add(Wx(f.backup));
    advTools::ZipFiles(Wx(f.archive), files);
    return f;
}

void Unzip_ours(benchmark::State& state)
{
    Fixture& f = Archived();
    const fs::path target = f.folder / "ours";
    for (auto _ : state)
    {
        wxArrayString out;
        if (advTools::Unzip(out, Wx(f.archive), Wx(target), false, true) != 1)
            state.SkipWithError("Unzip failed");
    }
}

void Unzip_ref(benchmark::State& state)
{
    Fixture& f = Archived();
    const fs::path target = f.folder / "ref";
    for (auto _ : state)
        if (RunTool({"unzip", "-qq", "-o", "-j", f.archive.string(), "-d", target.string()}) != 0)
            state.SkipWithError("unzip failed");
}
} // namespace

BENCHMARK(Zip_ours)->Name("Zip/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Zip_ref)->Name("Zip/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Unzip_ours)->Name("Unzip/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Unzip_ref)->Name("Unzip/ref")->Unit(benchmark::kMillisecond);
