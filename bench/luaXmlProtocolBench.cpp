// The XML exchange engine beside a bare walk:
// - XmlImport: a 20,000-competitor points list imported through the
//   protocol list and the tests' fixture description (one "field" per
//   element, a Lua function adding each competitor's row), beside the same
//   file read by advXmlDocument and walked in C++ setting the same cells.
//   The growth of the peak resident memory during one import is shown
//   beside the file's size (goal: at most 12 times the file).
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "benchRatio.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaXmlProtocol.h"
#include "sqlBase.h"
#include "sqlTable.h"
#include "testTempFolder.h"

namespace
{
constexpr int kCompetitors = 20000;
constexpr double kMemoryGoal = 12.0;

[[maybe_unused]] const bool kGoals = [] {
    benchRatio::SetGoal("XmlImport", 4.0);
    return true;
}();

const char* const kColumns[] = {"Code", "Nom", "Prenom", "Sexe", "Points"};
const char* const kElements[] = {"code", "nom", "prenom", "sexe", "points"};

// The points list, written once for the run.
struct PointsList
{
    PointsList()
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<liste type=\"points\" saison=\"2025\">\n";
        for (int i = 0; i < kCompetitors; ++i)
        {
            char line[320];
            std::snprintf(line, sizeof line,
                          "  <coureur>\n    <code>FRA%06d</code>\n    <nom>NOM%d</nom>\n"
                          "    <prenom>Prénom%d</prenom>\n    <sexe>%s</sexe>\n    <points>%d.%02d</points>\n"
                          "  </coureur>\n",
                          i, i, i % 997, i % 2 ? "F" : "M", i % 500, i % 100);
            text += line;
        }
        text += "</liste>\n";
        bytes = text.size();
        path = folder.Write("points.xml", text);
    }
    TempFolder folder{"rt-bench-xml"};
    wxString path;
    size_t bytes = 0;
};

const PointsList& List()
{
    static const PointsList list;
    return list;
}

// The tests' fixture scripts (the benchmarks run in resources/).
wxString Fixtures()
{
    const char* source = std::getenv("RT_SOURCE_DIR");
    return wxFileName(wxString::FromUTF8(source ? source : "..") + "/tests/lua/xml", "").GetFullPath();
}

std::unique_ptr<sqlBase> PointsBase()
{
    auto base = std::make_unique<sqlBase>();
    auto* table = new sqlTable("Points");
    for (const char* column : kColumns)
        table->AddColumnChar(column);
    base->AddTable(table);
    return base;
}

// ---------------------------------------------------------------- memory

long StatusKilobytes(const char* key)
{
    long value = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, key, n) == 0)
                value = std::atol(line + n);
        std::fclose(status);
    }
    return value;
}

// Runs `work` once and answers the growth of the peak resident memory it
// caused, in bytes: freed memory is given back first and the peak is
// brought down to the present.
template <typename Work>
long PeakGrowth(Work work)
{
    malloc_trim(0);
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w"))
    {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const long before = StatusKilobytes("VmRSS:");
    work();
    return (StatusKilobytes("VmHWM:") - before) * 1024;
}

// Freed memory stays with the process, so that neither side pays for the
// first touch of memory again at every import (after the measure of the
// peak, which gives it back first).
void KeepFreedMemory()
{
    static const bool kept = (mallopt(M_TRIM_THRESHOLD, 1 << 30), mallopt(M_MMAP_THRESHOLD, 1 << 30), true);
    (void)kept;
}

void Memory(benchmark::State& state, long growth)
{
    const double size = static_cast<double>(List().bytes);
    state.counters["file_MB"] = size / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(growth) / (1024.0 * 1024.0);
    state.counters["peak_x_file"] = static_cast<double>(growth) / size;
}

// ---------------------------------------------------------------- the two sides

bool ImportOurs()
{
    std::unique_ptr<sqlBase> base = PointsBase();
    luaXmlProtocol engine;
    luaTools::PushSqlBaseEngine(engine.GetLuaState(), 0, base.get(), nullptr);
    lua_setglobal(engine.GetLuaState(), "base");
    const bool done = engine.ImportFile(List().path);
    return done && base->GetTable("Points")->GetNbRows() == kCompetitors;
}

bool ImportRef()
{
    std::unique_ptr<sqlBase> base = PointsBase();
    sqlTable* table = base->GetTable("Points");
    advXmlDocument document;
    if (!document.Load(List().path))
        return false;
    for (wxXmlNode* competitor = advXmlDocument::GetFirstChildElement(document.GetRoot()); competitor;
         competitor = advXmlDocument::GetNextSiblingElement(competitor))
    {
        const int row = table->AddRow();
        for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(competitor); child;
             child = advXmlDocument::GetNextSiblingElement(child))
            for (int c = 0; c < 5; ++c)
                if (child->GetName() == kElements[c])
                    table->GetCellData(c, row)->SetString(child->GetNodeContent().Trim(true).Trim(false),
                                                          table->GetColumn(c)->GetFormat());
    }
    return table->GetNbRows() == kCompetitors;
}

void XmlImport_ours(benchmark::State& state)
{
    luaDataLibraries::Install();
    WorkingFolder scripts(Fixtures());
    if (!scripts.IsOk() || !wxFileName::FileExists("./xml/pointsList.lua"))
    {
        state.SkipWithError("the fixture scripts of tests/lua/xml were not found (RT_SOURCE_DIR)");
        return;
    }
    bool ok = true;
    const long growth = PeakGrowth([&ok] { ok = ImportOurs(); });
    KeepFreedMemory();
    for (auto _ : state)
        ok = ImportOurs() && ok;
    if (!ok)
        state.SkipWithError("the import failed");
    Memory(state, growth);
    // Once, beside the table: the memory goal.
    static bool told = false;
    if (!told)
    {
        told = true;
        const double times = static_cast<double>(growth) / static_cast<double>(List().bytes);
        std::printf("XmlImport/ours: peak resident memory +%.1f MB for a %.1f MB file = %.1fx the file "
                    "(goal <= %.0fx: %s)\n",
                    static_cast<double>(growth) / 1048576.0, static_cast<double>(List().bytes) / 1048576.0, times,
                    kMemoryGoal, times <= kMemoryGoal ? "met" : "NOT MET");
    }
}

void XmlImport_ref(benchmark::State& state)
{
    bool ok = true;
    const long growth = PeakGrowth([&ok] { ok = ImportRef(); });
    KeepFreedMemory();
    for (auto _ : state)
        ok = ImportRef() && ok;
    if (!ok)
        state.SkipWithError("the walk failed");
    Memory(state, growth);
}
} // namespace

BENCHMARK(XmlImport_ours)->Name("XmlImport/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(XmlImport_ref)->Name("XmlImport/ref")->Unit(benchmark::kMillisecond);
