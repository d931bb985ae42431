// Loading a week of the lessons database into the courses dashboard's table.
//
// The SQL Server form loads one scenario of Parametrage through the period
// statements: the week's timetables, their pupils sorted by name, the
// circuit members among them and each member's duplicates, then one course
// row per course. The web form loads each named scenario of the profile in
// turn through the web service: the scenario's timetables, the pupils of
// their (nature, timetable) pairs appended to the week's pupils, then one
// course row per course of the scenario, its day columns counted over every
// pupil loaded so far.
//
// Errors stay readable: the web form clears its sink once for the whole
// load and leaves it shown when a scenario reported an error, so that the
// next scenario neither wipes nor hides it.
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>

#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "myBaseQRX.h"
#include "myBaseZQW.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace qrxLoad
{
// The progress of the duplicates search: "Elèves Brisalp en Doublons : i/n".
wxString DoublonsProgress(int done, int count)
{
    return wxString::Format(wxString::FromUTF8("Elèves Brisalp en Doublons : %d/%d"), done, count);
}

wxString SynthesisProgress(int done, int count)
{
    return wxString::Format(wxString::FromUTF8("Synthèse Elèves - Prestations : %d/%d"), done, count);
}

wxString UnknownScenario(const wxString& name)
{
    return wxString::FromUTF8("Scénario inconnu : ") + name;
}

// The reference tables of the web client a scenario is resolved against,
// in the order they are checked.
const char* const kReferences[] = {"NaturesPrestation", "LieuxRendezVous", "NiveauxEnseignement", "Specialite"};
} // namespace qrxLoad

void myBaseQRX::LoadWeek(const sqlDate& first, const sqlDate& last, const wxString& scenarios, sqlTable* courses,
                         advMessage* sink)
{
    if (!advTools::Assert(courses != nullptr))
        return;
    courses->RemoveAllRows();
    SetTableEleve(nullptr);
    SetTableEleveBrisalp(nullptr);
    ResetTableDoublons();
    if (IsModeSoap())
    {
        LoadWeekZQW(first, last, scenarios, courses, sink);
        return;
    }

    CObjetParametreScenarioTableauSemaine* scenario = GetScenario(scenarios);
    if (!scenario && m_scenarios.IsEmpty())
    {
        // Not read yet (the tool bar reads them when it lists the names).
        LoadScenarios();
        scenario = GetScenario(scenarios);
    }
    if (!scenario)
    {
        // An empty week with no reason given would look like a week without
        // courses.
        advMessage::SafeClear(sink);
        advMessage::SafeShow(sink, true);
        advMessage::SafeAddLineError(sink, qrxLoad::UnknownScenario(scenarios));
        return;
    }

    advMessage::SafeClear(sink);
    advMessage::SafeAddLineInfo(sink, "Chargement des Prestations ...");
    const wxString codes = GetListePrestation(first, last);
    SetTablePrestation(nullptr);
    if (!codes.empty())
    {
        Filters filters;
        filters.cours = scenario->courses;
        filters.specialites = scenario->specialities;
        filters.niveaux = scenario->levels;
        filters.classesAge = scenario->ageClasses;
        filters.langues = scenario->languages;
        filters.rendezVous = scenario->meetingPoints;
        SetTablePrestation(SelectPrestations(codes, first, last, filters));
    }
    const wxString horaires = GetListeHoraire();
    if (horaires.empty())
    {
        advMessage::SafeShow(sink, false);
        return;
    }

    advMessage::SafeAddLineInfo(sink, wxString::FromUTF8("Chargement des Elèves ..."));
    // Sorted before it is held: the pupils-per-timetable index is built for
    // the held order.
    std::unique_ptr<sqlTable> pupils(SelectEleves(horaires));
    if (pupils)
        pupils->OrderBy("Nom_Eleve,Prenom_Eleve");
    SetTableEleve(pupils.release());
    advMessage::SafeAddLineInfo(sink, wxString::FromUTF8("Chargement des Elèves Brisalp ..."));
    SetTableEleveBrisalp(SelectElevesBrisalp(horaires));

    const int members = m_elevesBrisalp ? m_elevesBrisalp->GetNbRows() : 0;
    advMessage::SafeSetProgression(sink, qrxLoad::DoublonsProgress(0, members));
    for (int i = 0; i < members; ++i)
    {
        FindDoublons(i);
        advMessage::SafeSetProgression(sink, qrxLoad::DoublonsProgress(i + 1, members));
    }

    const int firstDay = first.GetDayNumber();
    std::unordered_set<int32_t> done;
    const sqlTable* slots = m_prestations.get();
    for (int i = 0; slots && i < slots->GetNbRows(); ++i)
        AddRowPrestation(slots->GetCellIntByName("Code_Prestation", i, 0), i, done, firstDay, courses);
    advMessage::SafeShow(sink, false);
}

void myBaseQRX::LoadWeekZQW(const sqlDate& first, const sqlDate& last, const wxString& scenarios, sqlTable* courses,
                            advMessage* sink)
{
    wxArrayString names;
    advString::Split(names, scenarios, ',', advString::TRIM_BOTH);
    advMessage::SafeClear(sink);
    advMessage::SafeShow(sink, true);
    bool ok = true;
    for (const wxString& name : names)
        ok = LoadWeekScenarioZQW(first, last, name, courses, sink) && ok;
    if (ok)
        advMessage::SafeShow(sink, false);
}

bool myBaseQRX::LoadWeekScenarioZQW(const sqlDate& first, const sqlDate& last, const wxString& name, sqlTable* courses,
                                    advMessage* sink)
{
    if (!advTools::Assert(courses != nullptr) || !m_web)
        return false;
    wxXmlNode* scenario = m_profile ? advXmlDocument::FindNodeFrom(m_profile, "scenario", "nom", name, false) : nullptr;
    if (!scenario)
    {
        advMessage::SafeAddLineError(sink, qrxLoad::UnknownScenario(name));
        return false;
    }
    advMessage::SafeShow(sink, true);
    advMessage::SafeAddLineInfo(sink, "Chargement des Prestations ...");
    for (const char* reference : qrxLoad::kReferences)
        if (!m_web->GetTable(reference))
        {
            advMessage::SafeAddLineError(sink, wxString("Erreur SOAP : Table ") + reference + " Vide ...");
            return false;
        }

    ScenarioWeb lists;
    ResolveScenarioWeb(m_profile, name, m_web.get(), lists);
    for (const auto& [attribute, codes] : lists.unknownByAttribute)
        advMessage::SafeAddLineError(sink, "Codes inconnus : " + attribute + " = " + codes);
    // A filter naming only unknown codes selects nothing rather than every
    // course.
    if (lists.selectsNothing)
        return false;
    advMessage::SafeAddLine(sink,
                            "Chargement Nature = " + lists.natures + " , Rdv = " + lists.places +
                                ", Niveau =" + lists.levels + wxString::FromUTF8(", Specialité =") + lists.specialities,
                            advMESSAGE_PLAIN);

    sqlTable* prestations = m_web->GetTable("Prestation");
    if (prestations)
        prestations->RemoveAllRows();
    if (std::unique_ptr<sqlTable> found{
            m_web->FindPrestations(lists.natures, lists.places, lists.levels, lists.specialities, &first, &last)})
    {
        if (prestations)
            prestations->InsertRows(0, found.get());
        else
        {
            prestations = new sqlTable(*found, true, true, true, true);
            prestations->SetName("Prestation");
            m_web->AddTable(prestations);
        }
    }

    // The distinct (nature, timetable) pairs of the scenario's timetables.
    sqlTable pairs("Paires");
    pairs.AddColumnChar("Code");
    pairs.AddColumnLong("IdHoraire");
    std::set<std::pair<int32_t, wxString>> seen;
    for (int r = 0; prestations && r < prestations->GetNbRows(); ++r)
    {
        const wxString code = prestations->GetCellByName("CodeNaturePrestation", r);
        const int32_t slot = prestations->GetCellIntByName("IdHoraire", r, 0);
        if (!seen.emplace(slot, code).second)
            continue;
        const int p = pairs.AddRow();
        pairs.SetCellByName("Code", p, code);
        pairs.SetCellIntByName("IdHoraire", p, slot);
    }
    advMessage::SafeAddLine(sink, wxString::FromUTF8("Chargement des Elèves ..."), advMESSAGE_PLAIN);
    LoadElevesSoap(&pairs);

    if (prestations)
    {
        const int m = prestations->GetNbRows();
        advMessage::SafeAddLine(sink, qrxLoad::SynthesisProgress(0, m), advMESSAGE_PLAIN);
        prestations->OrderBy("Code");
        // Every pupil loaded so far under each of his timetables.
        luaTable pupils(1024);
        const sqlTable* eleves = m_eleves.get();
        const int codeColumn = eleves ? eleves->GetIndexColumn("Code_Eleve") : -1;
        const int slotsColumn = eleves ? eleves->GetIndexColumn("lstCodeHoraire") : -1;
        for (int r = 0; codeColumn >= 0 && slotsColumn >= 0 && r < eleves->GetNbRows(); ++r)
        {
            const wxString code = eleves->GetCell(codeColumn, r);
            wxArrayString slots;
            advString::Split(slots, eleves->GetCell(slotsColumn, r), ',', advString::TRIM_BOTH);
            for (const wxString& text : slots)
            {
                // Only timetable numbers: anything else would match the
                // number of another slot.
                const int32_t slot = ParseHoraire(text);
                if (slot <= 0)
                    continue;
                luaStackGuard guard(&pupils);
                pupils.GetTable(advString::FromInt(slot), true).SetBool(code, true);
            }
        }
        luaTable written(1024);
        const int firstDay = first.GetDayNumber();
        for (int k = 0; k < m; ++k)
        {
            AddRowPrestationZQW(*prestations, k, written, firstDay, courses, pupils);
            advMessage::SafeSetProgression(sink, qrxLoad::SynthesisProgress(k + 1, m));
        }
    }

    const int members = m_elevesBrisalp ? m_elevesBrisalp->GetNbRows() : 0;
    advMessage::SafeAddLine(sink, qrxLoad::DoublonsProgress(0, members), advMESSAGE_PLAIN);
    for (int i = 0; i < members; ++i)
    {
        FindDoublons(i);
        advMessage::SafeSetProgression(sink, qrxLoad::DoublonsProgress(i + 1, members));
    }
    return true;
}
