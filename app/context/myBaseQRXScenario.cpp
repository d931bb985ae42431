// Week-table scenarios. The SQL Server form reads them from the lessons
// database's table Parametrage, one row per scenario whose value holds a
// header and six counted groups of codes; the web form reads the "scenario"
// children of the active profile, whose attributes name codes of the web
// service's reference tables ("*" for all).
//
// A web attribute that names codes of which none is known selects nothing
// (a mistyped code must not widen the scenario to every course); the unknown
// codes are handed back for the caller to report.
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBaseQRX.h"
#include "myBaseZQW.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace qrxScenario
{
// The stored value is read as the lesson software's C code read it: its
// first 1023 bytes.
constexpr size_t kValueBytes = 1023;

// The count of a group: the leading integer of the element as strtol reads
// it, 0 when it starts with no number.
long CountOf(const std::string& element)
{
    return std::strtol(element.c_str(), nullptr, 10);
}
} // namespace qrxScenario

// ---------------------------------------------------------------- records

void CObjetParametreScenarioTableauSemaine::Parse(const wxString& text)
{
    value = text;
    courses.clear();
    specialities.clear();
    levels.clear();
    ageClasses.clear();
    meetingPoints.clear();
    languages.clear();
    flag = false;
    number = 0;

    std::string bytes = advCharset::ToCP1252(text);
    if (bytes.size() > qrxScenario::kValueBytes)
        bytes.resize(qrxScenario::kValueBytes);
    // Commas cut; a run of commas is one separator.
    std::vector<std::string> elements;
    size_t start = 0;
    while (start <= bytes.size())
    {
        const size_t end = std::min(bytes.find(',', start), bytes.size());
        if (end > start)
            elements.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    size_t next = 0;
    const auto take = [&]() { return next < elements.size() ? elements[next++] : std::string(); };

    const std::string header = take();
    if (!header.empty() && header[0] >= '0' && header[0] <= '9')
        number = header[0] - '0';
    flag = header.size() > 1 && header[1] == 'O';
    for (wxArrayString* group : {&courses, &specialities, &levels, &ageClasses, &meetingPoints, &languages})
    {
        long count = qrxScenario::CountOf(take());
        // A value of 1023 bytes holds fewer elements than that; a larger
        // count only names empty codes.
        if (count > static_cast<long>(qrxScenario::kValueBytes))
            count = static_cast<long>(qrxScenario::kValueBytes);
        for (long i = 0; i < count; ++i)
            group->Add(advCharset::FromCP1252(take()));
    }
}

CObjetParametreScenarioTableauSemaine* CArrayParametreScenarioTableauSemaine::Item(size_t index) const
{
    return advTools::Assert(index < m_items.size()) ? m_items[index] : nullptr;
}

void CArrayParametreScenarioTableauSemaine::RemoveAt(size_t index, size_t count)
{
    // "uiIndex < size()"
    if (!advTools::Assert(index < m_items.size()))
        return;
    const size_t last = std::min(index + count, m_items.size());
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index),
                  m_items.begin() + static_cast<std::ptrdiff_t>(last));
}

// ---------------------------------------------------------------- SQL Server form

void myBaseQRX::ClearScenarios()
{
    for (size_t i = 0; i < m_scenarios.GetCount(); ++i)
        delete m_scenarios[i];
    m_scenarios.Clear();
}

void myBaseQRX::LoadScenarios()
{
    ClearScenarios();
    sqlTable* rows = m_engine ? GetTable("Parametrage") : nullptr;
    if (!rows)
        return;
    m_engine->SelectIntoTable(rows,
                              "SELECT * FROM Parametrage WHERE Cle='ScenarioTableauSemaine' AND Poste = 'ALLPOSTS' "
                              "ORDER BY Cle,Rubrique,Parametre ",
                              true, -1);
    for (int r = 0; r < rows->GetNbRows(); ++r)
    {
        auto* scenario = new CObjetParametreScenarioTableauSemaine;
        scenario->name = rows->GetCellByName("Rubrique", r);
        scenario->Parse(rows->GetCellByName("Valeur", r));
        m_scenarios.Add(scenario);
    }
}

CObjetParametreScenarioTableauSemaine* myBaseQRX::GetScenario(const wxString& name) const
{
    for (size_t i = 0; i < m_scenarios.GetCount(); ++i)
        if (m_scenarios[i]->name == name)
            return m_scenarios[i];
    return nullptr;
}

// ---------------------------------------------------------------- the choice

bool myBaseQRX::GetScenarioChoice(wxArrayString& names, wxString& selection)
{
    names.clear();
    selection.clear();
    wxXmlNode* node = GetConfigNode();
    if (!advTools::Assert(node != nullptr))
        return false;
    if (m_engine)
    {
        LoadScenarios();
        for (size_t i = 0; i < m_scenarios.GetCount(); ++i)
            names.Add(m_scenarios[i]->name);
    }
    else
    {
        for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(node); child;
             child = advXmlDocument::GetNextSiblingElement(child))
            if (child->GetName() == "scenario")
                names.Add(advXmlDocument::GetAttribute(child, "nom", wxString()));
    }
    selection = advXmlDocument::GetAttribute(node, "scenario_actif", wxString());
    return true;
}

void myBaseQRX::GetScenarioNames(wxArrayString& names, wxArrayInt& positions)
{
    positions.clear();
    wxString selection;
    if (!GetScenarioChoice(names, selection))
        return;
    wxArrayString chosen;
    advString::Split(chosen, selection, ',', advString::TRIM_BOTH);
    for (const wxString& name : chosen)
    {
        if (name.empty())
            continue;
        const int at = names.Index(name, true);
        if (at != wxNOT_FOUND)
            positions.Add(at);
    }
}

// ---------------------------------------------------------------- web form

bool myBaseQRX::ResolveScenarioWeb(wxXmlNode* profile, const wxString& name, sqlBase* references, ScenarioWeb& out)
{
    out = ScenarioWeb();
    if (!profile || !references)
        return false;
    wxXmlNode* scenario = advXmlDocument::FindNodeFrom(profile, "scenario", "nom", name, false);
    if (!scenario)
        return false;
    struct Filter
    {
        const char* attribute;
        const char* table;
        wxString* list;
    } filters[] = {
        {"nature", "NaturesPrestation", &out.natures},
        {"rdv", "LieuxRendezVous", &out.places},
        {"niveau", "NiveauxEnseignement", &out.levels},
        {"specialite", "Specialite", &out.specialities},
    };
    for (const Filter& f : filters)
        if (!references->GetTable(f.table))
            return false;
    for (const Filter& f : filters)
    {
        const wxString text = advXmlDocument::GetAttribute(scenario, f.attribute, "*");
        if (wxString(text).Trim(true).Trim(false) == "*")
            continue;
        wxArrayString parts, remaining;
        advString::Split(parts, text, ',', advString::TRIM_BOTH);
        for (const wxString& part : parts)
            if (!part.empty())
                remaining.Add(part);
        if (remaining.empty())
            continue;
        const sqlTable* codes = references->GetTable(f.table);
        const int column = codes->GetIndexColumn("Code");
        for (int r = 0; column >= 0 && r < codes->GetNbRows() && !remaining.empty(); ++r)
        {
            const wxString code = codes->GetCell(column, r);
            const int at = remaining.Index(code, true);
            if (at == wxNOT_FOUND)
                continue;
            *f.list += (f.list->empty() ? "" : ",") + code;
            remaining.RemoveAt(static_cast<size_t>(at));
        }
        wxString unknownCodes;
        for (const wxString& unknown : remaining)
        {
            out.unknown.Add(unknown);
            unknownCodes += (unknownCodes.empty() ? "" : ",") + unknown;
        }
        if (!unknownCodes.empty())
            out.unknownByAttribute.emplace_back(wxString(f.attribute), unknownCodes);
        if (f.list->empty())
            out.selectsNothing = true;
    }
    return true;
}
