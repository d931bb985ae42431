/*
 * Holds the report panel's decisions that need no window: which action a text asks for, which
 * document may be opened, which files accompany a report, and how runs and medals are counted.
 * OpenDocument chains the document steps, from action text to name to checked path to the system's
 * open command. The other functions work on their arguments alone, apart from the folder that
 * PersonalFiles reads.
 */
#include "myEditionRules.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advTools.h"
#include "sqlTable.h"

namespace myEditionRules
{
Action ParseAction(const wxString& action)
{
    if (action.empty())
        return Action::Report;
    if (action.StartsWith("open "))
        return Action::Open;
    if (action == "penalite")
        return Action::Penalite;
    if (action == "saut_equipe")
        return Action::SautEquipe;
    if (action == "stat_qrx")
        return Action::StatQRX;
    if (action == "chrono_seq")
        return Action::ChronoSeq;
    // An unknown text trips the assertion and is then treated as a plain report. "open" without
    // its space ends here too.
    advTools::Assert(false);
    return Action::Report;
}

wxString OpenActionName(const wxString& action)
{
    if (!action.StartsWith("open "))
        return wxString();
    // 5 is the length of "open " with its space; "open  guide.pdf " gives "guide.pdf".
    return action.Mid(5).Strip(wxString::both);
}

bool ResolveDocument(const wxString& name, wxString& path)
{
    // Cleared first, so a refused name cannot leave an earlier path with the caller.
    path.clear();
    static const char* const kExtensions[] = {"pdf", "html", "htm", "txt", "csv", "xlsx", "xml"};
    // Only relative names pass; the colon rules out drive letters and URLs.
    if (name.empty() || name.StartsWith("/") || name.StartsWith("\\") || name.Contains(":"))
        return false;
    wxString normal = name;
    normal.Replace("\\", "/");
    // The 0 turns off wxSplit's escape character. Whole steps are compared, so "a..b.pdf" passes
    // and "x/../b.pdf" does not.
    for (const wxString& step : wxSplit(normal, '/', 0))
        if (step == "..")
            return false;
    // Only the last extension counts, in either letter case: "a.PDF" passes, "a.pdf.exe" does not.
    const wxString extension = wxFileName(normal).GetExt().Lower();
    if (std::none_of(std::begin(kExtensions), std::end(kExtensions),
                     [&extension](const char* allowed) { return extension == allowed; }))
        return false;
    const wxString folder = advTools::GetDataPath();
    const wxString candidate = folder + "/" + normal;
    // A link may not lead out of the data folder.
    const wxString real = advTools::GetRealPath(candidate);
    if (!real.empty() && !advTools::IsInsideFolder(real, folder))
        return false;
    // Where the path could be resolved, the resolved form is returned, so the file opened is the
    // one that was checked.
    path = real.empty() ? candidate : real;
    return true;
}

bool OpenDocument(const wxString& action)
{
    const wxString name = OpenActionName(action);
    wxString path;
    if (!ResolveDocument(name, path))
    {
        advAppServices::ReportLine(wxString::FromUTF8("Document refusé : ") + name, advMESSAGE_ERROR);
        return false;
    }
    return advTools::OpenFileCommand(path, wxFileName(path).GetExt());
}

wxString SupplementFile(const wxString& reportFile)
{
    wxString supplement = reportFile;
    // "race.xml" gives "race.suppl.xml"; a name without ".xml" comes back unchanged.
    supplement.Replace(".xml", ".suppl.xml");
    return supplement;
}

std::vector<wxString> PersonalFiles(const wxString& reportFile)
{
    std::vector<wxString> files;
    const wxFileName report(reportFile);
    wxDir dir(report.GetPath().empty() ? wxString(".") : report.GetPath());
    if (!dir.IsOpened())
        return files;
    wxString name;
    // Files only: a folder or a hidden entry named like a menu is no menu.
    for (bool more = dir.GetFirst(&name, report.GetName() + ".perso*.xml", wxDIR_FILES); more;
         more = dir.GetNext(&name))
        files.push_back(name);
    // A folder is listed in no guaranteed order, so sorting keeps the result stable. The names
    // come without their folder.
    std::sort(files.begin(), files.end());
    return files;
}

int RunCount(const sqlTable* races, int filteredRace)
{
    if (!races || races->GetNbRows() == 0)
        return 1;
    // Row 0 serves when no filter is set or no race matches; if several match, the last one is
    // used.
    int row = 0;
    if (filteredRace > 0)
        for (int i = 0; i < races->GetNbRows(); ++i)
            if (races->GetCellIntByName("Code_epreuve", i, 0) == filteredRace)
                row = i;
    const int runs = races->GetCellIntByName("Nombre_de_manche", row, 1);
    return runs > 0 ? runs : 1;
}

bool CountsLevelMedal(int tpsChrono1)
{
    // 90001 and 90011 leave 1 and 11 and count; 90000 and 90002 do not. The wider type keeps the
    // subtraction from overflowing for very low values.
    const long long over = static_cast<long long>(tpsChrono1) - 90000;
    return over > 0 && over % 10 == 1;
}

int MedalColumn(const wxString& label, const std::vector<wxString>& medalLabels)
{
    if (label.empty())
        return 0;
    // Labels after the tenth are not considered, and of two equal labels the first gives the
    // column.
    for (size_t j = 0; j < medalLabels.size() && j < 10; ++j)
        if (medalLabels[j] == label)
            return static_cast<int>(j) + 1;
    return 0;
}
} // namespace myEditionRules
