/*
 * Runs the judging of one run of a ski jumping event on its own myBase, copied from the caller's.
 * Open builds the ranking and records the event as the one being judged; the bound notification
 * handlers then answer from that ranking, m_ranking, which RebuildRanking replaces after each
 * saved jump that has a bib. For a jump from another workstation OnBibSave checks, stores,
 * rebuilds and broadcasts in that order, so that what is sent already counts the jump. The
 * mySautPages functions at the end hold no state and give the pages their columns, sort order and
 * cell looks.
 */
#include "mySautRun.h"

#include "advMessage.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myConcurrentRules.h"
#include "sautScoring.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
// The tables "<race_load>" hands out, whole.
const char* const kSautRaceTables[] = {"Evenement", "Epreuve", "Epreuve_Nordique", "Tremplin_Compensation"};
// The judges' marks of a jump and the other numbers of the payload.
const char* const kSautMarks[] = {"note_a", "note_b", "note_c", "note_d", "note_e"};
// CheckJump only asks that these read as numbers, whereas the marks above must also be valid
// judges' marks.
const char* const kSautNumbers[] = {"vitesse", "longueur", "note_compensation", "note_longueur", "note_style", "note"};

// A payload value as text: a string as it is, a number in its shortest form.
wxString SautText(luaTable& record, const char* key)
{
    // Comes first so that text is passed on unchanged, even when it looks like a number; parsing
    // it is left to the callers.
    if (record.IsString(key))
        return record.GetString(key);
    // Has to come before IsNumber: %g keeps six significant digits, so the integer 1234567 would
    // become 1.23457e+06.
    if (record.IsInteger(key))
        return advString::FromInt(record.GetInt(key));
    if (record.IsNumber(key))
        return advTools::FormatDouble("%g", record.GetDouble(key));
    // A missing key or another kind of value gives empty text, which CheckJump takes as "not
    // given" for marks and numbers.
    return wxString();
}
} // namespace

// The copied base lets this run load and clear tables of its own. The host is a plain pointer that
// is not deleted here; it may be null, so its uses are guarded, and it must live as long as this
// object uses it.
mySautRun::mySautRun(const myBase& source, int event, int run, int choice, int limit, mySautRunHost* host)
    : m_base(std::make_unique<myBase>(source)), m_event(event), m_run(run), m_choice(choice), m_limit(limit),
      m_host(host)
{
}

// Defined in this file because deleting what the unique_ptr members hold needs the complete types.
mySautRun::~mySautRun() = default;

advMessage* mySautRun::Sink() const
{
    // The host's sink is preferred; without a host, or when it has no sink, messages go to the
    // base's own.
    if (m_host)
        if (advMessage* sink = m_host->GetSink())
            return sink;
    return m_base->GetMessageSink();
}

void mySautRun::Refuse(const wxString& why) const
{
    advMessage::Report(Sink(), why, advMESSAGE_ERROR);
}

void mySautRun::Open()
{
    // The result is ignored on purpose of the steps below: the event is recorded as the current
    // one even when no ranking could be built.
    LoadRanking();
    sqlEngine* engine = m_base->GetEngine();
    if (!engine)
        return;
    // The event being judged, for the judges' tablets and the displays.
    {
        // The delete and the insert belong together. In one transaction, other workstations do not
        // find the parameter missing between the two.
        myBaseTransaction transaction(*engine);
        sqlChar name(sqlTypeText, "SAUT_EVENEMENT");
        sqlChar code(sqlTypeText, advString::FromInt(m_event));
        const sqlData* key[] = {&name};
        const sqlData* row[] = {&name, &code};
        // The chain stops at the first step that fails, and End is told whether all of them
        // worked, so that a delete without its insert is not kept.
        transaction.End(
            transaction.IsOpen() &&
            engine->QueryBound("Delete From Parametre_Evenement Where Code_param = ?", key, 1) &&
            engine->QueryBound("Insert Into Parametre_Evenement (Code_param, Libelle_param) Values (?, ?)", row, 2));
    }
    sqlLong run(m_run);
    sqlLong event(m_event);
    // The order follows the question marks of the statement: the run first, then the event.
    const sqlData* values[] = {&run, &event};
    engine->QueryBound("Update Evenement Set Etat_inscription = ? Where Code = ?", values, 2);
}

void mySautRun::BroadcastModeChrono()
{
    if (!m_host || !m_host->HasBroadcast())
        return;
    luaTable record;
    record.SetString("key", "<mode_chrono>");
    record.SetInt("code_evenement", m_event);
    record.SetInt("code_manche", m_run);
    m_host->SendBroadcast(record);
}

void mySautRun::BindNotifications(advNotificationServer& bus, const void* owner, wxObject* window)
{
    using Handler = bool (mySautRun::*)(const wxString&, luaTable*, luaTable*);
    // One line per notification; the handlers share one signature so that a single loop can bind
    // them. A new key needs a line here and a method of that form.
    const std::pair<const char*, Handler> keys[] = {{"<race_load>", &mySautRun::OnRaceLoad},
                                                    {"<ranking_load>", &mySautRun::OnRankingLoad},
                                                    {"<bib_load>", &mySautRun::OnBibLoad},
                                                    {"<bib_save>", &mySautRun::OnBibSave},
                                                    {"<bib_next>", &mySautRun::OnBibNext}};
    // The member pointer is copied into `method` because a structured binding cannot be captured
    // by name before C++20. The lambda also holds `this`, so the bindings have to be removed
    // before this object is destroyed.
    for (const auto& [key, handler] : keys)
        bus.BindNotifyHandler(key, owner, window,
                              [this, method = handler](const wxString& k, luaTable* p, luaTable* r) {
            return (this->*method)(k, p, r);
        });
}

// ================================================================ ranking

bool mySautRun::LoadRanking()
{
    return RebuildRanking(true);
}

bool mySautRun::RebuildRanking(bool wholeEvent)
{
    // The event's rows read as one snapshot: one lock of the database for
    // every read instead of one per statement, and a ranking that never
    // mixes the states before and after another workstation's write.
    std::unique_ptr<myBaseTransaction> snapshot;
    if (sqlEngine* engine = m_base->GetEngine())
        snapshot = std::make_unique<myBaseTransaction>(*engine);
    // The short reload relies on the event's reference rows being in the base from an earlier
    // whole load. Without a ranking that cannot be counted on, so the whole event is read whatever
    // the argument says.
    if (wholeEvent || !m_ranking)
        m_base->LoadEvenementData(m_event, 0, m_run);
    else
        m_base->LoadEvenementDataSaut(m_event);
    // Ended as soon as the rows are read, before the ranking is built, so that the lock is not
    // held during the calculation.
    if (snapshot)
        snapshot->End(true);

    // Gate compensation asked for a hill without gate table: told in a box
    // once per opening (a box after every jump would stop the judging),
    // then in the status bar.
    const sqlRecord* nordic = m_base->GetRecord("Epreuve_Nordique");
    const sqlTable* gates = m_base->GetTable("Tremplin_Compensation");
    // A missing gate table counts like an empty one, and an absent nordic record means that no
    // compensation was asked for.
    if (nordic && nordic->GetStringByName("Depart") == "C" && (!gates || gates->GetNbRows() == 0))
    {
        const sqlRecord* hill = m_base->GetRecord("Tremplin");
        const wxString text = "Aucune Compensation pour le Tremplin " + nordic->GetStringByName("Piste") + " - " +
                              (hill ? hill->GetStringByName("Nom") : wxString());
        if (m_host)
        {
            if (!m_compensationShown)
                m_host->ShowError(text, "Erreur Compensation");
            else
                m_host->ShowStatus(text);
        }
        m_compensationShown = true;
    }

    // Deletes the former ranking, so a table or row pointer taken from m_ranking earlier is no
    // longer valid after this line. When no table comes back, m_ranking stays null, which the code
    // that reads it tests first.
    m_ranking.reset(m_base->CreateTableRankingSaut(wxString(), wxString(), true));
    if (!m_ranking)
    {
        m_base->ClearTablesResultat();
        return false;
    }
    // Sets the start ranks for the run before the result tables are emptied. Both ways out of the
    // method empty them, so the ranking is what remains to answer from.
    m_base->SetRangDepartSaut(m_ranking.get(), m_run, m_choice, m_limit);
    // FindRowByMap searches these two maps: by Code_coureur in CheckJump, by Dossard in OnBibLoad
    // and BroadcastSave. They have to be added again here because each rebuild makes a new table.
    m_ranking->AddRowMap("Code_coureur");
    m_ranking->AddRowMap("Dossard");
    m_base->ClearTablesResultat();
    return true;
}

bool mySautRun::ResetRun(advNotificationServer* bus)
{
    sqlEngine* engine = m_base->GetEngine();
    if (!advTools::Assert(engine != nullptr))
        return false;
    sqlLong event(m_event);
    sqlLong run(m_run);
    const sqlData* values[] = {&event, &run};
    // Erases the jumps of this run only; those of the event's other runs stay. When the delete
    // fails, the ranking is left as it is and nobody is notified.
    if (!engine->QueryBound("Delete From Resultat_Saut Where Code_evenement = ? And Code_manche = ?", values, 2))
        return false;
    // Reloaded between the delete and the notification, so that a receiver that asks for the
    // ranking in return gets one without the erased jumps.
    LoadRanking();
    if (bus)
    {
        luaTable payload;
        payload.SetInt("code_evenement", m_event);
        payload.SetInt("code_manche", m_run);
        bus->SendNotify("<run_erase>", &payload, nullptr, true);
    }
    return true;
}

// ================================================================ notifications

bool mySautRun::OnRaceLoad(const wxString& key, luaTable* payload, luaTable* reply)
{
    if (!advTools::Assert(key == "<race_load>" && reply != nullptr))
        return false;
    // Copied first so that the event and run set below replace values of the same name sent by the
    // asker.
    if (payload)
        reply->CopyFrom(*payload, 1);
    reply->SetInt("Code_evenement", m_event);
    reply->SetInt("Code_manche", m_run);
    luaTable tables = reply->GetTablePinned("tables", true);
    // A table the base lacks is left out of the reply. The others go out as new copies that are
    // handed over to the reply, so a receiver does not work on this run's own tables.
    for (const char* name : kSautRaceTables)
        if (const sqlTable* table = m_base->GetTable(name))
            tables.SetSqlTable(name, new sqlTable(*table, true, true, true, true), true);
    return true;
}

bool mySautRun::OnRankingLoad(const wxString& key, luaTable* payload, luaTable* reply)
{
    if (!advTools::Assert(key == "<ranking_load>" && reply != nullptr && m_ranking != nullptr))
        return false;
    // A condition from another workstation is never run here.
    wxString filter;
    // The filter is taken only when it is text and the payload is not marked as coming from a
    // socket. In the other cases it stays empty and the ranking is copied without a condition.
    if (payload && payload->GetTypeName("filter") == "string" && !payload->GetBool("socket"))
        filter = payload->GetString("filter");
    sqlTable* copy = myBase::CopyTableRanking(m_ranking.get(), filter);
    if (!copy)
        return false;
    reply->SetString("key", key);
    reply->SetInt("Code_evenement", m_event);
    reply->SetInt("Code_manche", m_run);
    // The last argument gives the copy to the reply. BroadcastSave passes false instead, since it
    // sends m_ranking itself.
    reply->SetSqlTable("ranking", copy, true);
    return true;
}

bool mySautRun::OnBibLoad(const wxString& key, luaTable* payload, luaTable* reply)
{
    if (!advTools::Assert(key == "<bib_load>" && payload != nullptr && reply != nullptr && m_ranking != nullptr))
        return false;
    const wxString bib = SautText(*payload, "bib").Strip(wxString::both);
    long number = 0;
    if (!sautScoring::ParseWhole(bib, number))
        return false;
    // Searches with the number written anew, not with the text received, so that "07" finds bib 7.
    const sqlRow* row = m_ranking->FindRowByMap("Dossard", advString::FromLong(number));
    if (!row)
        return false;
    // Takes the columns of the ranking without its rows; adding the one row found makes a ranking
    // of a single competitor.
    auto* copy = new sqlTable(*m_ranking, false, true, false, true);
    copy->AddRowCopy(row);
    // The payload goes in first so that the values set next win. The bib is returned as received
    // apart from the outer spaces: "07" stays "07" even though bib 7 was found.
    reply->CopyFrom(*payload, 1);
    reply->SetString("key", key);
    reply->SetSqlTable("ranking", copy, true);
    reply->SetString("bib", bib);
    return true;
}

bool mySautRun::OnBibNext(const wxString& key, luaTable* payload, luaTable*)
{
    if (!advTools::Assert(key == "<bib_next>" && payload != nullptr))
        return false;
    // Remembered before the checks, so m_bib also holds a bib that is then refused as not numeric.
    m_bib = SautText(*payload, "bib");
    // An empty bib is accepted: it clears m_bib and leaves the event's row in the database
    // untouched.
    if (m_bib.empty())
        return true;
    long number = 0;
    if (!sautScoring::ParseWhole(m_bib, number))
    {
        Refuse(L"Saut : dossard " + m_bib + L" non numérique, non publié");
        return false;
    }
    sqlEngine* engine = m_base->GetEngine();
    if (!advTools::Assert(engine != nullptr))
        return false;
    sqlLong bib(static_cast<int32_t>(number));
    sqlLong run(m_run);
    sqlLong event(m_event);
    // Bib, run, event, in the order of the question marks. Etat_inscription receives the run
    // again, as in Open, together with the bib.
    const sqlData* values[] = {&bib, &run, &event};
    engine->QueryBound("Update Evenement Set Id_internet = ?, Etat_inscription = ? Where Code = ?", values, 3);
    return true;
}

// Stops at the first value it refuses and describes it in `why`. When the jump is accepted `why`
// is left alone, and OnBibSave counts on that: it reads the verdict from an empty text, not from
// the returned value.
bool mySautRun::CheckJump(luaTable& payload, wxString& why) const
{
    const wxString code = SautText(payload, "code_coureur");
    if (!m_ranking || !m_ranking->FindRowByMap("Code_coureur", code))
    {
        why = "concurrent " + code + " absent du classement";
        return false;
    }
    double value = 0;
    for (const char* mark : kSautMarks)
    {
        const wxString text = SautText(payload, mark);
        // An empty mark passes as not given. Of those given, 18.5 is accepted, while 18.3 is no
        // half point and 20.5 is above the range.
        if (!text.empty() && !(sautScoring::ParseNumber(text, value) && sautScoring::IsMark(value)))
        {
            why = wxString(mark) + " = " + text + L" hors de 0 à 20 par demi-points";
            return false;
        }
    }
    for (const char* number : kSautNumbers)
    {
        const wxString text = SautText(payload, number);
        if (!text.empty() && !sautScoring::ParseNumber(text, value))
        {
            why = wxString(number) + " = " + text + L" non numérique";
            return false;
        }
    }
    long whole = 0;
    const wxString gate = SautText(payload, "plateforme");
    // The gate must be a whole number, as WriteJump stores it in an integer column; an empty one
    // passes.
    if (!gate.empty() && !sautScoring::ParseWhole(gate, whole))
    {
        why = "plateforme = " + gate + L" non numérique";
        return false;
    }
    // An absent order is accepted because WriteJump then uses 1.
    if (!payload.IsNil("note_ordre") && !payload.IsNumber("note_ordre") &&
        !sautScoring::ParseWhole(SautText(payload, "note_ordre"), whole))
    {
        why = L"note_ordre non numérique";
        return false;
    }
    return true;
}

// Gives callers outside this file the same conversion to text that the checks and the writing use.
wxString mySautRun::PayloadText(luaTable& payload, const char* key)
{
    return SautText(payload, key);
}

bool mySautRun::StoreJump(luaTable& payload)
{
    return WriteJump(*m_base, m_event, m_run, payload);
}

// Works from its arguments alone and does not call CheckJump, so checking the values is the
// caller's part. A measure that does not parse is not set and stays null in the record.
bool mySautRun::WriteJump(myBase& base, int event, int run, luaTable& payload)
{
    sqlEngine* engine = base.GetEngine();
    const sqlTable* shape = base.GetTable("Resultat_Saut");
    if (!advTools::Assert(engine != nullptr && shape != nullptr))
        return false;
    // A table with the shape of "Resultat_Saut" and no rows, so that the base's own table is left
    // as it was.
    sqlTable jump(*shape, false, true, false, true);
    sqlRecord* record = jump.GetRecord();
    // Starts from null fields, so that values missing from the payload are not filled with
    // leftovers.
    record->SetNull(-1, true);
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_manche", run);
    record->SetByName("Code_coureur", SautText(payload, "code_coureur"));
    long order = 1;
    // The default is set again after a failed parse, so nothing depends on what ParseWhole leaves
    // in the variable.
    if (!sautScoring::ParseWhole(SautText(payload, "note_ordre"), order))
        order = 1;
    record->SetLongByName("Note_ordre", static_cast<int32_t>(order));
    // With an order below 1 the block is skipped: the record carries its keys and the order, and
    // no speed, length, mark or points.
    if (order >= 1)
    {
        double value = 0;
        long gate = 0;
        if (sautScoring::ParseWhole(SautText(payload, "plateforme"), gate))
            record->SetLongByName("Plateforme", static_cast<int32_t>(gate));
        // Speed is stored in tenths: 92.5 is written as 925.
        if (sautScoring::ParseNumber(SautText(payload, "vitesse"), value))
            record->SetDoubleByName("Vitesse", value * 10.0);
        // The length is stored in tenths as well; DistanceText divides by 10 again for display.
        if (sautScoring::ParseNumber(SautText(payload, "longueur"), value))
            record->SetDoubleByName("Longueur", sautScoring::Tenths(value));
        // From payload key to database column. Unlike speed and length, these values are stored
        // without scaling.
        const std::pair<const char*, const char*> fields[] = {{"note_a", "NoteA"},
                                                              {"note_b", "NoteB"},
                                                              {"note_c", "NoteC"},
                                                              {"note_d", "NoteD"},
                                                              {"note_e", "NoteE"},
                                                              {"note_compensation", "NoteCompensation"},
                                                              {"note_longueur", "NoteLongueur"},
                                                              {"note_style", "NoteStyle"},
                                                              {"note", "Note"}};
        for (const auto& [from, to] : fields)
            if (sautScoring::ParseNumber(SautText(payload, from), value))
                record->SetDoubleByName(to, value);
    }
    // No row was added to `jump`, so what gets written is the content of its record.
    return engine->TableFlush(&jump, -1, 0);
}

bool mySautRun::OnBibSave(const wxString& key, luaTable* payload, luaTable*)
{
    if (!advTools::Assert(key == "<bib_save>" && payload != nullptr))
        return false;
    long number = 0;
    const wxString bibText = SautText(*payload, "bib");
    // A bib that is not a whole number becomes 0. A relayed jump can still be stored then, since
    // it is identified by code_coureur, but no rebuild and no broadcast follow.
    const int bib = sautScoring::ParseWhole(bibText, number) ? static_cast<int>(number) : 0;

    // A workstation following another one stores the jumps judged there,
    // which arrive through its relay link; a judging page of this
    // workstation has written its own jump before sending.
    if (m_host && m_host->HasRelayClient() && payload->GetBool("socket") &&
        !SautText(*payload, "code_coureur").empty())
    {
        // Doubles as the verdict: empty means accepted. The sender is tested first, so the content
        // of a jump from an unproven one is not even looked at.
        wxString why;
        if (!m_host->IsRelayClientProven())
            why = L"émetteur non authentifié";
        else
            CheckJump(*payload, why);
        if (!why.empty())
        {
            Refuse(L"Saut : saut refusé (" + why + ")");
            return false;
        }
        // A failed write returns before the rebuild, so a jump that was not stored is not
        // broadcast.
        if (!StoreJump(*payload))
            return false;
    }
    if (bib > 0)
    {
        // What a jump changes is read again, not the event's reference rows.
        RebuildRanking(false);
        // Comes after the rebuild because the ranks and points sent are read from m_ranking. The
        // bib is written anew from the number, the form in which the Dossard map is searched: "07"
        // becomes "7".
        BroadcastSave(*payload, advString::FromInt(bib));
    }
    return true;
}

void mySautRun::BroadcastSave(luaTable& payload, const wxString& bib)
{
    if (!m_host || !m_host->HasBroadcast() || !m_ranking)
        return;
    const sqlRow* found = m_ranking->FindRowByMap("Dossard", bib);
    if (!found)
        return;
    // The map gives a row pointer, while cells are read by index.
    const int row = m_ranking->GetRowIndex(found);
    const auto cell = [this, row](const char* column) { return m_ranking->GetCellByName(column, row); };
    luaTable record;
    // Copied before the other fields so that the ranking's figures win: a "note" in the payload is
    // replaced below by the one from the ranking.
    record.CopyFrom(payload, 1);
    record.SetInt("code_manche", m_run);
    record.SetString("identity", cell("Identite"));
    record.SetString("club", cell("Club"));
    record.SetString("nation", cell("Nation"));
    record.SetString("rk1", cell("Clt1"));
    // "rk" and "note" carry the standing that counts now: Clt1 and Note1 in run 1, and afterwards
    // Clt and PtsClt over both runs, with the figures of each run sent beside them.
    if (m_run == 1)
    {
        record.SetString("rk", cell("Clt1"));
        record.SetString("note", cell("Note1"));
    }
    else
    {
        record.SetString("rk2", cell("Clt2"));
        record.SetString("rk", cell("Clt"));
        record.SetString("note1", cell("Note1"));
        record.SetString("note2", cell("Note2"));
        record.SetString("note", cell("PtsClt"));
    }
    m_host->SendBroadcast(record);

    // A second message with the whole ranking follows the one about the jump, since one jump can
    // move other competitors' ranks.
    luaTable ranking;
    ranking.SetString("key", "<ranking_load>");
    ranking.SetInt("code_evenement", m_event);
    ranking.SetInt("code_manche", m_run);
    // With false the table still belongs to m_ranking; the record only refers to it and must not
    // delete it.
    ranking.SetSqlTable("ranking", m_ranking.get(), false);
    m_host->SendBroadcast(ranking);
}

// ================================================================ window data

wxString mySautRun::GetReportFile(const wxString& folder) const
{
    const wxString activity = m_base->GetCodeActivite();
    const wxString path = myConcurrentRules::ReportPath(folder, activity);
    sqlEngine* engine = m_base->GetEngine();
    // Stays false when the path is empty, when there is no engine or when the activity is not in
    // the table, so these three cases end in the same refusal.
    bool known = false;
    if (!path.empty() && engine)
    {
        sqlRecord values;
        values.AddField(new sqlField(new sqlChar(sqlTypeText, activity), "v"));
        std::unique_ptr<sqlTable> count(
            engine->SelectTableBound("Select Count(*) From Activite Where Code = ?", values));
        // Each test protects the next one: the query may have given no table, or a table without
        // rows, before the count itself is read.
        known = count && count->GetNbRows() > 0 && count->GetCellInt(0, 0, 0) > 0;
    }
    if (!known)
    {
        Refuse(L"Edition Saut : code activité " + activity + " inconnu");
        return wxString();
    }
    return path;
}

wxString mySautRun::GetTitle() const
{
    const sqlTable* events = m_base->GetTable("Evenement");
    const sqlTable* races = m_base->GetTable("Epreuve");
    // Here and for the date, a missing or empty table gives an empty part, so the title can be
    // asked for before anything is loaded.
    const wxString name = events && events->GetNbRows() > 0 ? events->GetCellByName("Nom", 0) : wxString();
    const wxString date = races && races->GetNbRows() > 0 ? races->GetCellByName("Date_epreuve", 0) : wxString();
    // The accented part needs the UTF-8 conversion. With the name "Coupe", event 412 and run 2 the
    // title reads "Coupe : Compétition 412 Manche 2 du " followed by the date in the first race
    // row.
    return name + wxString::FromUTF8(" : Compétition ") + wxString::Format("%d Manche %d du ", m_event, m_run) + date;
}

// ================================================================ pages

namespace mySautPages
{
// Here and in the three functions below, a run of 1 or less counts as the first and any greater
// one as the second.
wxString StartRankColumn(int run)
{
    return run <= 1 ? "Rang1" : "Rang2";
}

wxString StartOrderColumns(int run)
{
    if (run <= 1)
        return "Rang1,Dossard,Nom,Prenom,Comite,Club,NoteLongueur1,NoteStyle1,Note1,Clt1";
    return "Rang2,Dossard,Nom,Prenom,Comite,Club,Note1,Clt1,Note2,Clt2,Pts,Clt";
}

wxString RankingColumns(int run)
{
    const wxString identity = "Dossard,Nom,Prenom,Sexe,Categ,Comite,Club";
    if (run <= 1)
        return identity + ",Longueur1,NoteLongueur1,NoteStyle1,Note1,Clt1";
    return identity + ",Longueur1,Note1,Clt1,Longueur2,Note2,Clt2,PtsClt,Clt";
}

wxString RankingOrder(int run)
{
    // The later columns settle ties: equal Clt1 in the first run are sorted by Rang1, then by
    // Dossard.
    return run <= 1 ? "Clt1, Rang1, Dossard" : "Clt, Rang2, Note1 Asc";
}

wxString DistanceText(const wxString& tenths)
{
    double value = 0;
    // Text that is not a number, an empty cell for instance, is shown as it is.
    if (!sautScoring::ParseNumber(tenths, value))
        return tenths;
    // One decimal is always written: 1235 gives 123.5 and 1240 gives 124.0.
    return advTools::FormatDouble("%-.1f", value / 10.0);
}

namespace
{
CellLook SautCommonLook(const wxString& column)
{
    CellLook look;
    // Tests the beginning of the name so that Longueur1 and Longueur2 both match. NoteLongueur1
    // does not begin with it, so it is treated as points, in bold, and not as a distance.
    look.distance = column.StartsWith("Longueur");
    look.bold = column.StartsWith("Note") || column.StartsWith("Clt") || column.StartsWith("Pts");
    return look;
}
} // namespace

CellLook StartOrderLook(const wxString& column)
{
    CellLook look = SautCommonLook(column);
    // The prefix covers Rang1 and Rang2, whichever StartRankColumn gives for the run.
    if (column == "Dossard" || column.StartsWith("Rang"))
    {
        look.bold = true;
        look.scale = 1.2;
    }
    return look;
}

CellLook RankingLook(const wxString& column)
{
    CellLook look = SautCommonLook(column);
    // Compared in full, so Clt1, Clt2 and PtsClt are bold but keep the default size.
    if (column == "Pts" || column == "Clt")
        look.scale = 1.2;
    return look;
}
} // namespace mySautPages
