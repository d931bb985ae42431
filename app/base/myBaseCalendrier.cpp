// The national federation's calendar: its events file and its races file
// replace the calendar kept beside the competitions, under the event codes
// -1, -2 ... given in file order, so that the same files give the same codes.
//
// A row the database refuses does not stop the reading: the engine's error
// for it is kept out of the sink (no box per row), the rows are counted and
// the count reported at the end with the first reason. The whole calendar
// (purge of the previous one, events, races) is one transaction: a failure
// or a cancel leaves the previous calendar as it was.
#include <iterator>

#include <wx/filefn.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseLines.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
wxString CalendrierText(const char* text)
{
    return wxString::FromUTF8(text);
}

constexpr int kCalendrierProgress = 50;
constexpr size_t kEvenementFields = 31;
constexpr size_t kEpreuveFields = 22;
const char* const kCalendrier = "KVB-FED";

// For the time of one import, the engine's lines go to this object: its
// error lines (a refused row, and the lines that follow them) are kept
// apart, the others reach the import's sink.
class RefusedRows : public advMessage
{
public:
    RefusedRows(sqlEngine& engine, advMessage* sink) : m_engine(engine), m_target(sink)
    {
        // An engine without a sink of its own writes to the application's:
        // giving it none back keeps that.
        m_previous = engine.GetMessage() == advAppServices::MessageMain() ? nullptr : engine.GetMessage();
        engine.SetMessage(this);
    }
    ~RefusedRows() override { m_engine.SetMessage(m_previous); }
    RefusedRows(const RefusedRows&) = delete;
    RefusedRows& operator=(const RefusedRows&) = delete;

    // A row the database refused; the reason is the engine's first error
    // line since the last call.
    void Refused()
    {
        if (++m_count == 1)
            m_reason = m_lastError;
    }
    // "n ligne(s) refusée(s) : reason" on the sink, when there were any.
    void Report(const wxString& what) const
    {
        if (m_count > 0)
            advMessage::SafeAddLine(m_target,
                                    wxString::Format(CalendrierText("%s : %d ligne(s) refusée(s)"), what, m_count) +
                                        (m_reason.empty() ? wxString() : " : " + m_reason),
                                    advMESSAGE_WARNING);
    }

    void AddLine(const wxString& text, int type) override
    {
        if (type == advMESSAGE_ERROR)
        {
            if (m_lastError.empty())
                m_lastError = text;
            return;
        }
        // The plain lines that follow an error are its details.
        if (!m_lastError.empty() && type == advMESSAGE_PLAIN)
            return;
        advMessage::SafeAddLine(m_target, text, type);
    }
    void AddLines(const wxArrayString& lines) override { advMessage::SafeAddLines(m_target, lines); }
    wxString GetProgression() const override { return advMessage::SafeGetProgression(m_target); }
    void SetProgression(const wxString& text) override { advMessage::SafeSetProgression(m_target, text); }
    void Clear() override {}
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return advMessage::SafeIsRunning(m_target); }
    // Forgets the last error (before each statement of a row).
    void Next() { m_lastError.clear(); }

private:
    sqlEngine& m_engine;
    advMessage* m_previous = nullptr;
    advMessage* m_target;
    int m_count = 0;
    wxString m_reason;
    wxString m_lastError;
};

// The end of one file's import: the last progress, then a cancel rolled
// back with its line, or the rows committed, the table flushed (the engine
// waits for an enclosing transaction) and the refused rows told.
bool EndImport(myBaseTransaction& transaction, sqlEngine& engine, advMessage* sink, const wxString& progress, int count,
               bool cancelled, const RefusedRows& refused, const char* table, const char* what)
{
    advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
    if (cancelled)
    {
        transaction.End(false);
        advMessage::SafeAddLine(sink, CalendrierText("Traitement Annulé ..."), advMESSAGE_WARNING);
        return false;
    }
    if (!transaction.End(true))
        return false;
    engine.FlushTable(table);
    refused.Report(what);
    return true;
}

// A field's text into its column through the value's text setter; a column
// the schema lacks is left out.
void SetText(sqlRecord* record, const char* column, const wxString& text)
{
    const int index = record->GetIndex(column);
    if (index >= 0 && !text.empty())
        record->Set(index, text);
}

// A date in its stored-text form (year in characters 1-4, month in 6-7,
// day in 9-10); fewer than 4 characters leave it empty.
void LoadDate(sqlRecord* record, const char* column, const wxString& text)
{
    const int index = record->GetIndex(column);
    if (index >= 0 && text.length() >= 4)
        record->GetField(index)->Load(text);
}

// The file's text (Windows-1252); the error line when it cannot be read.
bool ReadCalendrier(const wxString& path, wxString& text, advMessage* sink)
{
    if (wxFileExists(path) && advTools::ReadFile(path, text, wxFONTENCODING_CP1252))
        return true;
    advMessage::SafeAddLine(sink, "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
    return false;
}

// The fields of a line: trimmed, split on ";", each trimmed.
void SplitLine(const wxString& text, size_t start, size_t length, wxArrayString& fields)
{
    wxString line = text.substr(start, length);
    advString::TrimBoth(line);
    advString::Split(fields, line, ';', advString::TRIM_BOTH);
}
} // namespace

bool myBase::ImportCalendrier()
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    const bool ok = PurgeEvenementNegatif() && ImportEvenementsCalendrier() && ImportEpreuvesCalendrier();
    if (!transaction.End(ok))
        return false;
    for (const char* table : {"Evenement", "Epreuve"})
        m_engine->FlushTable(table);
    return true;
}

bool myBase::ImportEvenementsCalendrier()
{
    advMessage* sink = GetMessageSink();
    sqlTable* events = GetTable("Evenement");
    sqlTable* contacts = GetTable("Evenement_Contact");
    sqlTable* alpine = GetTable("Epreuve_Alpine");
    sqlTable* nordic = GetTable("Epreuve_Nordique");
    if (!advTools::Assert(m_engine != nullptr && events && contacts && alpine && nordic))
        return false;
    const wxString path = GetDataFolder() + "/import/Evenements.txt";
    wxString text;
    if (!ReadCalendrier(path, text, sink))
        return false;

    RefusedRows refused(*m_engine, sink);
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    const wxString progress = "Lecture Evenement ligne ";
    advMessage::SafeAddLine(sink, progress + "0", advMESSAGE_PLAIN);
    sqlRecord* event = events->GetRecord();
    sqlRecord* contact = contacts->GetRecord();
    int code = -1;
    int count = 0;
    bool cancelled = false;
    size_t next = 0, start = 0, length = 0;
    wxArrayString f;
    while (!cancelled && NextTextLine(text, next, start, length))
    {
        ++count;
        SplitLine(text, start, length, f);
        if (f.size() >= kEvenementFields)
        {
            for (sqlTable* table : {events, contacts, alpine, nordic})
                table->GetRecord()->SetNull(-1, true);
            sqlTable* race = IsActiviteNordique(f[1]) ? nordic : alpine;
            event->SetLongByName("Code", code);
            const char* const columns[] = {"Code_local",   "Code_activite", "Code_entite", "Code_saison",
                                           "Code_origine", "Nom",           "Code_nation", "Code_comite"};
            for (size_t i = 0; i < std::size(columns); ++i)
                SetText(event, columns[i], f[i]);
            SetText(event, "Code_club", f[8]);
            long matric = 0;
            wxString club;
            if (f[8].ToLong(&matric) && LoadClub(static_cast<int>(matric)))
                club = GetRecord("Club")->GetStringByName("Nom_reduit");
            SetText(event, "Club", club);
            SetText(event, "Date_debut", f[10]);
            SetText(event, "Date_fin", f[11]);
            SetText(event, "Station", f[12].empty() ? f[13] : f[12]);
            SetText(event, "Lieu", f[13]);
            SetText(event, "Codex", f[14]);
            SetText(event, "Commentaire", f[17]);
            SetText(event, "Organisateur", f[18]);
            SetText(event, "Code_calendrier", kCalendrier);
            event->SetLongByName("Code_gestion", 1);

            contact->SetLongByName("Code_evenement", code);
            const char* const contactColumns[] = {"Identite", "Adresse1", "Adresse2", "Code_postal", "Ville", "Tel1",
                                                  "Tel2",     "TelP",     "Fax",      "Email",       "Site"};
            for (size_t i = 0; i < std::size(contactColumns); ++i)
                SetText(contact, contactColumns[i], f[19 + i]);

            sqlRecord* first = race->GetRecord();
            first->SetLongByName("Code_evenement", code);
            first->SetLongByName("Code_epreuve", 1);
            SetText(first, "Code_dt", f[15]);
            SetText(first, "Nom_dt", f[16]);

            refused.Next();
            if (m_engine->TableInsert(events, -1, sqlEngine::kWriteSkipNull))
            {
                // A refused contact or race row is counted; the event stays.
                for (sqlTable* table : {contacts, race})
                {
                    refused.Next();
                    if (!m_engine->TableInsert(table, -1, sqlEngine::kWriteSkipNull))
                        refused.Refused();
                }
                --code;
            }
            else
                refused.Refused();
        }
        if (count % kCalendrierProgress == 0)
        {
            advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
            cancelled = !advMessage::SafeIsRunning(sink);
        }
    }
    return EndImport(transaction, *m_engine, sink, progress, count, cancelled, refused, "Evenement", "Evenements");
}

int myBase::GetCodeEvenementCalendrier(int number)
{
    if (number == m_calendrierNumber && m_calendrierCode != 0)
        return m_calendrierCode;
    if (!advTools::Assert(m_engine != nullptr))
        return 0;
    m_calendrierNumber = number;
    m_calendrierCode = m_engine->SelectInt(
        "Select Code From Evenement" + myBaseWhere().Add("Code < 0").Int("Code_local", number).Str(), 0);
    return m_calendrierCode;
}

bool myBase::ImportEpreuvesCalendrier()
{
    advMessage* sink = GetMessageSink();
    sqlTable* races = GetTable("Epreuve");
    sqlTable* nordic = GetTable("Epreuve_Nordique");
    if (!advTools::Assert(m_engine != nullptr && races && nordic))
        return false;
    const wxString path = GetDataFolder() + "/import/Epreuves.txt";
    wxString text;
    if (!ReadCalendrier(path, text, sink))
        return false;

    const wxString progress = "Lecture Epreuve ligne ";
    advMessage::SafeAddLine(sink, progress + "0", advMESSAGE_PLAIN);
    m_calendrierNumber = 0;
    m_calendrierCode = 0;
    RefusedRows refused(*m_engine, sink);
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    sqlRecord* race = races->GetRecord();
    sqlRecord* style = nordic->GetRecord();
    const bool hasStyle = style->GetIndex("Style") >= 0;
    int count = 0;
    bool cancelled = false;
    size_t next = 0, start = 0, length = 0;
    wxArrayString f;
    while (!cancelled && NextTextLine(text, next, start, length))
    {
        ++count;
        SplitLine(text, start, length, f);
        long number = 0;
        const int event = f.size() >= kEpreuveFields && f[1].ToLong(&number)
                              ? GetCodeEvenementCalendrier(static_cast<int>(number))
                              : 0;
        if (event != 0)
        {
            race->SetNull(-1, true);
            style->SetNull(-1, true);
            race->SetLongByName("Code_evenement", event);
            SetText(race, "Code_epreuve", f[2]);
            SetText(race, "Code_activite", f[3]);
            SetText(race, "Code_entite", f[4]);
            SetText(race, "Code_saison", f[5]);
            SetText(race, "Code_regroupement", f[7]);
            SetText(race, "Code_discipline", f[8]);
            SetText(race, "Code_niveau", f[9]);
            SetText(race, "Code_grille_categorie", f[10]);
            SetText(race, "Code_categorie", f[11]);
            SetText(race, "Sexe", f[12]);
            SetText(race, "Distance", f[13]);
            LoadDate(race, "Date_epreuve", f[15]);
            LoadDate(race, "Date_calendrier", f[16]);
            SetText(race, "Codex_obligatoire", f[17]);
            SetText(race, "Codex", f[18]);
            SetText(race, "Fichier_transfert", f[19]);
            SetText(race, "Fichier_transfert_int", f[20]);
            SetText(race, "Matricule_piste", f[21]);
            SetText(race, "Code_calendrier", kCalendrier);
            SetText(race, "Code_origine", "KVB");
            race->SetLongByName("Code_gestion", 1);
            refused.Next();
            const bool stored = m_engine->TableInsert(races, -1, sqlEngine::kWriteSkipNull);
            if (!stored)
                refused.Refused();
            else if (hasStyle && !f[14].empty())
            {
                // Every race of the event writes its style into the event's
                // row of race 1, over what the events file put there (its
                // delegate stays): the last one read wins.
                LoadEpreuveNordique(event, 0);
                style->SetLongByName("Code_evenement", event);
                style->SetLongByName("Code_epreuve", 1);
                style->SetByName("Style", f[14]);
                refused.Next();
                if (!m_engine->TableFlush(nordic, -1, sqlEngine::kWriteNoPrimary))
                    refused.Refused();
            }
        }
        if (count % kCalendrierProgress == 0)
        {
            advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
            cancelled = !advMessage::SafeIsRunning(sink);
        }
    }
    return EndImport(transaction, *m_engine, sink, progress, count, cancelled, refused, "Epreuve", "Epreuves");
}
