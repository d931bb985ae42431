/*
 * Serves the ski-school base from one of two sources fixed at construction: an SQL engine when one
 * is passed, otherwise a web client built from the profile and school code. The engine path loads
 * the title table at once, while the web path loads its reference tables only on request. The
 * table setters take ownership, and replacing an indexed table also drops the index markers kept
 * beside it. School settings are read separately, and they supply the default day from which a
 * week's start is computed.
 */
#include "myBaseQRX.h"

#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBaseZQW.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

myBaseQRX::myBaseQRX(wxXmlNode* profile, sqlEngine* engine, const wxString& schoolCode)
    : m_profile(profile), m_engine(engine), m_codeEcole(schoolCode)
{
    if (m_engine)
    {
        m_engine->GetBase(this, wxString(), wxString());
        LoadTitreFamilial();
    }
    else
        m_web = std::make_unique<myBaseZQW>(profile, schoolCode);
}

// The week tables and the web client go first, then the base's own tables;
// the engine is the context's.
myBaseQRX::~myBaseQRX()
{
    ClearScenarios();
    m_prestations.reset();
    m_eleves.reset();
    m_elevesBrisalp.reset();
    m_doublons.reset();
    m_web.reset();
}

// The "name" attribute of the settings' main node selects which child element is the active
// profile. The first match is returned; it still belongs to the settings document, so callers must
// not delete it.
wxXmlNode* myBaseQRX::GetConfigNode()
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* root = settings ? settings->GetMainNode("database_qrx") : nullptr;
    if (!root)
        return nullptr;
    const wxString name = advXmlDocument::GetAttribute(root, "name", wxString());
    // The profile is a child element: an empty or nested name is none.
    if (name.empty() || name.Contains("/"))
        return nullptr;
    for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(root); child;
         child = advXmlDocument::GetNextSiblingElement(child))
        if (child->GetName() == name)
            return child;
    return nullptr;
}

bool myBaseQRX::IsModeSoap() const { return m_web && !m_engine; }

void myBaseQRX::LoadReferenceTables()
{
    if (m_web)
        m_web->LoadReferenceTables();
}

void myBaseQRX::LoadTitreFamilial()
{
    if (sqlTable* titles = GetTable("Titre_Familial"))
        m_engine->SelectIntoTable(titles, "Select * From Titre_Familial", true, -1);
}

wxString myBaseQRX::GetSexeFromTitre(const wxString& title) const
{
    return SexeFromTitres(m_engine ? GetTable("Titre_Familial") : nullptr, title);
}

// Titles match without regard to letter case. Type "0" gives "M" and every other value gives "F",
// an empty one included.
wxString myBaseQRX::SexeFromTitres(const sqlTable* titles, const wxString& title)
{
    if (!titles)
        return "?";
    for (int row = 0; row < titles->GetNbRows(); ++row)
        if (titles->GetCellByName("Code_Titre_Familial", row).IsSameAs(title, false))
            return titles->GetCellByName("Type", row) == "0" ? "M" : "F";
    // An unknown title: neither sex is guessed (the pupil would be ranked in
    // the wrong category).
    advTools::Assert(false);
    return "?";
}

// Keeps the smaller of the two results, with kNoPoints as the ceiling. With both under that
// ceiling, "12" and " 8 " give 8; blank or non-numeric text is ignored, so two such texts give
// kNoPoints.
long myBaseQRX::CircuitPoints(const wxString& dorvo, const wxString& rusk)
{
    long p = kNoPoints;
    long value = 0;
    const wxString d = wxString(dorvo).Trim(true).Trim(false);
    const wxString r = wxString(rusk).Trim(true).Trim(false);
    if (!d.empty() && d.ToLong(&value) && value <= kNoPoints)
        p = value;
    if (!r.empty() && r.ToLong(&value) && value <= p)
        p = value;
    return p;
}

void myBaseQRX::SetTablePrestation(sqlTable* table) { m_prestations.reset(table); }

void myBaseQRX::SetTableEleve(sqlTable* table)
{
    m_eleves.reset(table);
    // The old table is gone by now, so its remembered address must not survive; -1 can match no
    // real row count.
    m_slotIndexTable = nullptr;
    m_slotIndexRows = -1;
}

void myBaseQRX::SetTableEleveBrisalp(sqlTable* table)
{
    m_elevesBrisalp.reset(table);
}

void myBaseQRX::SetTableDoublons(sqlTable* table)
{
    m_doublons.reset(table);
    m_doublonIndexTable = nullptr;
    m_doublonIndexRows = -1;
}

void myBaseQRX::SetCompetitionDatabase(std::function<CompetitionDatabase()> source)
{
    m_competition = std::move(source);
}

myBaseQRX::CompetitionDatabase myBaseQRX::GetCompetitionDatabase() const
{
    // Calling an empty std::function would throw, so a default value stands in until a source is
    // set.
    return m_competition ? m_competition() : CompetitionDatabase();
}

// Gives the latest chosen weekday on or before today, where day number 0 counts as Monday. For
// today = 10 (weekday 4), day 2 gives 8, while day 7 gives 13 - 7 = 6.
int myBaseQRX::WeekStartDayNumber(int today, int defaultDay)
{
    const int day = defaultDay >= 1 && defaultDay <= 7 ? defaultDay : 7;
    const int weekday = today % 7 + 1;
    return weekday >= day ? today + (day - weekday) : today + (day - weekday) - 7;
}

void myBaseQRX::LoadParametreEcole(sqlDate* weekStart, int today)
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlChar(sqlTypeChar, 7, wxString()), "Code_Ecole"));
    record.AddField(new sqlField(new sqlChar(sqlTypeChar, 31, wxString()), "Nom_Ecole"));
    record.AddField(new sqlField(new sqlChar(sqlTypeChar, 31, wxString()), "Ville_Ecole"));
    record.AddField(new sqlField(new sqlLong(), "Jour_Defaut"));
    record.SetNull(-1, true);
    if (m_engine)
    {
        // No row, or a failed statement (reported by the engine): every
        // value stays null.
        if (!m_engine->Select("Select Code_Ecole, Nom_Ecole, Ville_Ecole, Jour_Defaut From Parametre", &record))
            record.SetNull(-1, true);
        // These are overwritten even when the select fails, so the school code given at
        // construction survives only without an engine.
        m_codeEcole = record.GetString(0);
        m_nomEcole = record.GetString(1);
        m_villeEcole = record.GetString(2);
    }
    // A day outside Monday (1) .. Sunday (7) would move the week's start to
    // a wrong day: it reads as Sunday.
    const int day = record.IsNull(3) ? 7 : record.GetInt(3, 7);
    m_defaultDay = day >= 1 && day <= 7 ? day : 7;
    if (!weekStart)
        return;
    // A negative number asks for the current date.
    if (today < 0)
    {
        sqlDate now;
        now.SetNow();
        today = now.GetDayNumber();
    }
    weekStart->SetDayNumber(WeekStartDayNumber(today, m_defaultDay));
}
