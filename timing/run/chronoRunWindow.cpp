// The timing window's run and the answers to its panes' requests.
#include "chronoRunWindow.h"

#include <algorithm>

#include "advDevice.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advTools.h"
#include "chronoFrameRules.h"
#include "chronoNotify.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
using N = chronoNotify;

// The best of run 1 who start a later run, in reverse order.
constexpr int kReversedStarters = 15;

// The tables "<race_load>" copies whole.
const char* const kRaceTables[] = {"Evenement",
                                   "Epreuve",
                                   "Epreuve_Alpine",
                                   "Epreuve_Nordique",
                                   "Epreuve_Alpine_Manche",
                                   "Epreuve_Alpine_Manche_Ouvreur",
                                   "Categorie",
                                   "Discipline",
                                   "Pistes"};

// Returns a new table that the caller must pass on; here it goes into a reply, so later changes to
// the base's own table do not reach it.
sqlTable* FullCopy(const sqlTable& table)
{
    return new sqlTable(table, true, true, true, true);
}

} // namespace

chronoRunWindow::chronoRunWindow(advNotificationServer* bus, chronoRunHost* runHost, chronoRunWindowHost* host,
                                 int mode)
    : m_host(host), m_engine(bus, runHost, mode), m_bus(bus), m_runHost(runHost)
{
}

// Defined in this file, where myBase.h is included, because deleting m_ownBase needs the complete
// type.
chronoRunWindow::~chronoRunWindow() = default;

// ================================================================ data

void chronoRunWindow::SetOwnBase(std::unique_ptr<myBase> base)
{
    // The previous own base is destroyed by this assignment, so pointers into it end here. The
    // engine is not told: it gets the new base at the next LoadRun or board attachment.
    m_ownBase = std::move(base);
    m_base = m_ownBase.get();
}

void chronoRunWindow::SetBase(myBase* base)
{
    // The own base is released when another one takes its place. The test matters when the caller
    // passes the own base itself: resetting then would leave m_base pointing at a deleted object.
    if (base != m_ownBase.get())
        m_ownBase.reset();
    m_base = base;
}

void chronoRunWindow::SetNbInter(int count)
{
    // The window keeps the count as given, and LoadRun passes it on unchanged, while the engine
    // never gets less than 0: -1 stays -1 here and becomes 0 there.
    m_nbInter = count;
    m_engine.SetNbInter(std::max(0, count));
}

// Without a base the assertion fails and the text is empty. The two getters below work the same
// way.
wxString chronoRunWindow::GetCodeActivite() const
{
    return advTools::Assert(m_base != nullptr) ? m_base->GetCodeActivite() : wxString();
}

wxString chronoRunWindow::GetCodeEntite() const
{
    return advTools::Assert(m_base != nullptr) ? m_base->GetCodeEntite() : wxString();
}

wxString chronoRunWindow::GetCodeDiscipline() const
{
    return advTools::Assert(m_base != nullptr) ? m_base->GetCodeDiscipline() : wxString();
}

advMessage* chronoRunWindow::Sink() const
{
    // The host's message sink comes first, then the base's. The result is null when neither has
    // one.
    advMessage* sink = m_host ? m_host->GetSink() : nullptr;
    return sink ? sink : (m_base ? m_base->GetMessageSink() : nullptr);
}

// Reloads from the database in the standard modes alone. In the other modes the ranking table
// comes from a board through the Attach methods, and a load here would replace it.
bool chronoRunWindow::ReloadRun()
{
    if (!m_base || !chronoFrameRules::IsModeStandard(GetMode()))
        return false;
    return LoadRun();
}

bool chronoRunWindow::LoadRun()
{
    if (!advTools::Assert(m_base != nullptr))
        return false;
    // Every race of the event; a count the timekeeper set replaces the race
    // data's before the ranking table is built on it.
    if (!m_engine.LoadRun(m_base, m_event, -1, m_run, m_nbInter))
        return false;
    // A later run nobody has a start rank or a time in yet: its start order
    // is drawn from run 1 (the best of run 1 in reverse order) and stored,
    // so every station and the reports take the same one.
    if (m_run > 1 && m_engine.GetTableRanking()->GetNbRows() == 0 &&
        m_base->FixationRangManche(m_event, m_run, kReversedStarters) > 0 &&
        !m_engine.LoadRun(m_base, m_event, -1, m_run, m_nbInter))
        return false;
    // Race and intermediate count are read back from the engine after the last load, as the call
    // above may have loaded the run twice. m_nbInter then holds the count in force, whatever was
    // asked for.
    m_race = m_engine.GetCodeEpreuve();
    m_nbInter = m_engine.GetNbInter();
    sqlTable* table = m_engine.GetTableRanking();
    // The map is added once: a table that already has one for this column keeps it.
    if (table->GetIndexColumn("Code_coureur") >= 0 && !table->FindRowMap("Code_coureur"))
        table->AddRowMap("Code_coureur");

    // Start ranks of run 1 from the bibs when no row has one.
    const int rank = table->GetIndexColumn("Rang1");
    const int bib = table->GetIndexColumn("Dossard");
    if (m_run == 1 && rank >= 0 && bib >= 0)
    {
        // One row with a start rank is enough to keep the ranks as they are. Otherwise each row
        // takes its bib, so bib 12 gets start rank 12.
        bool none = true;
        for (int r = 0; none && r < table->GetNbRows(); ++r)
            none = table->IsCellNull(rank, r);
        for (int r = 0; none && r < table->GetNbRows(); ++r)
            table->SetCell(rank, r, table->GetCell(bib, r));
    }
    // The table is the engine's newly loaded one, so the best row has to be found again in it.
    m_engine.ResetBestRow();

    // Lap columns of the timing points that take several passages per bib.
    if (m_runHost)
    {
        const int run = RunNumber();
        // When the start itself takes several passages, lap columns are added for the whole run
        // and the single timing points are not looked at.
        const int startLaps = m_runHost->GetBibCountMax(N::PASSAGE_START);
        if (startLaps > 1)
            m_base->AddColumnsLap(table, run, startLaps);
        else
        {
            // The loop runs one step past the intermediates to include the finish. With two
            // intermediates it covers points 1 and 2, then PASSAGE_FINISH.
            for (int point = 1; point <= m_nbInter + 1; ++point)
            {
                const int passage = point <= m_nbInter ? point : N::PASSAGE_FINISH;
                const int laps = m_runHost->GetBibCountMax(passage);
                if (laps > 1)
                    m_base->AddColumnsLapInter(table, run, passage, laps);
            }
        }
    }

    if (m_base->GetCodeActivite() == "QRX")
        m_engine.SetBaseTime(m_base->CalculTempsBaseOuvreur(m_run, m_base->IsHandicapPourcentage()));
    m_base->ClearTablesResultat();
    return true;
}

void chronoRunWindow::ReadNbTir()
{
    // The count is kept for AppliquePenaliteTir, which both penalty handlers call. Without a base
    // it is 0.
    m_nbTir = m_base ? m_base->GetNbTir(m_base->GetCodeActivite(), m_event, 1) : 0;
}

void chronoRunWindow::AttachDuelBoard(chronoDuelBoard* board, int tour, int duel)
{
    if (!advTools::Assert(board != nullptr))
        return;
    // The base is set before AttachRun, which receives m_base. Event, race and run stay those the
    // window already has, so they must be right before a duel board is attached.
    SetBase(board->GetBase());
    m_engine.AttachDuelBoard(board);
    m_engine.AttachRun(m_base, board->CreateRankingDuel(tour, duel), m_event, m_race, m_run);
}

void chronoRunWindow::AttachParallelBoard(chronoParallelBoard* board)
{
    if (!advTools::Assert(board != nullptr))
        return;
    // Unlike the duel board, this one supplies the event and the race. The run is still the
    // window's own.
    m_event = board->GetCodeEvenement();
    m_race = board->GetCodeEpreuve();
    SetBase(board->GetBase());
    m_engine.AttachParallelBoard(board);
    m_engine.AttachRun(m_base, board->GetTableRanking(), m_event, m_race, m_run);
}

wxString chronoRunWindow::MakeTitle() const
{
    // The date is that of the first race row; the title is built without it when the table is
    // missing or empty.
    const sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    const wxString date = races && races->GetNbRows() > 0 ? races->GetCellByName("Date_epreuve", 0) : wxString();
    return L"Chronométrage / Compétition n°" + advString::FromInt(m_event) + L", Manche n°" +
           advString::FromInt(m_run) + " / " + GetCodeDiscipline() + " du " + date;
}

// ================================================================ rules

chronoRunWindow::RankingColumns chronoRunWindow::MakeRankingColumns(int run, int nbManche, int nbInter, int nbPena,
                                                                    bool qrx, bool parallel)
{
    // Builds the column and order texts that go with the ranking reply. Fields not set here stay
    // empty, and in the parallel modes that is everything but the standard columns.
    RankingColumns c;
    c.std = qrx ? "Dossard, Nom, Prenom, Sexe, Categ" : "Dossard, Nom, Prenom, Sexe, Categ, Comite, Club";
    if (parallel)
        return c;
    const wxString m = advString::FromInt(run);
    c.start = "Rang" + m;
    c.orderStart = "Rang" + m + ", Dossard";
    // For run 1 with two intermediates this gives
    // "Tps1_inter1,Clt1_inter1,Tps1_inter2,Clt1_inter2"; the comma is put before each entry but
    // the first.
    for (int i = 1; i <= nbInter; ++i)
        c.inrace += (i > 1 ? "," : "") + ("Tps" + m + "_inter" + advString::FromInt(i)) + ",Clt" + m + "_inter" +
                    advString::FromInt(i);
    if (nbPena > 0)
    {
        // With penalties the raw time comes first and the corrected one after them. Run 1 with two
        // penalties gives "Tps_chrono1, Pena1_1, Pena2_1, Pena_total_1, Tps1, Clt1, Diff1".
        c.ranking = "Tps_chrono" + m;
        for (int i = 1; i <= nbPena; ++i)
            c.ranking += ", Pena" + advString::FromInt(i) + "_" + m;
        c.ranking += ", Pena_total_" + m + ", Tps" + m + ", Clt" + m + ", Diff" + m;
    }
    else
        c.ranking = "Tps" + m + ",Clt" + m;
    if (qrx)
        c.ranking += ", PtsClt" + m + ", Medaille" + m;
    // A run number at or above the number of runs counts as the last. The overall columns are
    // added when there are several runs, since with one they would repeat the run's own.
    const bool last = run >= nbManche;
    if (last && nbManche > 1)
        c.ranking += ", Tps, Clt, Diff";
    for (int i = 1; i <= nbInter; ++i)
        c.ranking += ",Tps" + m + "_inter" + advString::FromInt(i) + ",Clt" + m + "_inter" + advString::FromInt(i);
    // The last run is ordered by the overall time, also in a race of one run; run 1 of 2 is
    // ordered by "Tps1, Dossard". The bib settles equal times.
    c.orderRanking = last ? wxString("Tps, Dossard") : "Tps" + m + ", Dossard";
    return c;
}

// The key changes with whatever changes the set of columns. Activity X in run 2 with three
// intermediates and no penalties gives "_X_M2_I3_P0". The other modes use their mode word alone.
wxString chronoRunWindow::MakeKeyContext(int mode, const wxString& activity, int run, int nbInter, int nbPena)
{
    if (chronoFrameRules::IsModeStandard(mode))
        return "_" + activity + "_M" + advString::FromInt(run) + "_I" + advString::FromInt(nbInter) + "_P" +
               advString::FromInt(nbPena);
    return "_" + chronoFrameRules::GetTimingModeWord(mode);
}

wxString chronoRunWindow::MakeFilterChunk(const wxString& filter)
{
    // Turns a bare condition into a Lua chunk that returns its value. An empty filter stays empty,
    // which OnRankingLoad relies on to tell that none was given.
    const wxString text = filter.Strip(wxString::both);
    if (text.empty())
        return text;
    // A chunk that returns its result itself (a race filter) stays as it is.
    for (size_t at = text.find("return"); at != wxString::npos; at = text.find("return", at + 1))
    {
        // The word has to stand alone: "returned" and "no_return" contain the letters but are
        // still treated as part of a condition. The search then goes on from the next character.
        const bool before = at == 0 || !(wxIsalnum(text[at - 1]) || text[at - 1] == '_');
        const size_t end = at + 6;
        const bool after = end >= text.length() || !(wxIsalnum(text[end]) || text[end] == '_');
        if (before && after)
            return text;
    }
    // The closing bracket goes on a line of its own, because a filter ending in a Lua "--" comment
    // would otherwise swallow it.
    return "return (" + text + "\n)";
}

bool chronoRunWindow::IsTrustedSender(luaTable& record, const wxString& signature, const wxString& what)
{
    // The relay delivers only what peers that proved the shared secret sent.
    if (N::IsRelayed(record))
        return true;
    // A record that came straight to this station is matched by signature, first against the
    // host's own senders and then against the attached devices. One without a signature goes to
    // the refusal below.
    if (!signature.empty())
    {
        if (m_host && m_host->IsOwnSender(signature))
            return true;
        if (m_bus)
        {
            const advDeviceContainer& devices = m_bus->GetDevices();
            for (int i = 0; i < devices.GetCount(); ++i)
            {
                // Devices without a Lua host have no signature to compare and are passed over.
                const advDevice* device = devices.GetDevice(i);
                if (device && device->GetLuaHost() &&
                    advNotificationServer::MakeSignature(device->GetLuaHost()) == signature)
                    return true;
            }
        }
    }
    // The refusal is reported to the timekeeper with the kind of record and the signature. Callers
    // then return false and leave the times alone.
    advMessage::Report(Sink(), what + L" refusé : expéditeur inconnu « " + signature + L" »");
    return false;
}

// Each handler is given its own key here, so a wrong entry in the BindNotifications table shows up
// as a failed assertion instead of a wrong answer.
bool chronoRunWindow::CheckKey(const wxString& key, const wxString& own) const
{
    return advTools::Assert(key == own);
}

sqlTable* chronoRunWindow::CopyRankingRow(const sqlRow* row) const
{
    // Makes a table with the ranking's columns and this row alone. The ranking table must exist,
    // which the callers check first, and they hand the copy to a reply.
    sqlTable* copy = new sqlTable(*m_engine.GetTableRanking(), false, true, false, true);
    copy->AddRowCopy(row);
    return copy;
}

// ================================================================ notifications

void chronoRunWindow::BindNotifications(advNotificationServer& bus, const void* owner, wxObject* window)
{
    using Handler = bool (chronoRunWindow::*)(const wxString&, luaTable*, luaTable*);
    // A handler has to be listed here to be called. The keys are kept as pointers, so the strings
    // of chronoNotify are not copied into the table.
    const std::pair<const wxString*, Handler> handlers[] = {
        {&N::PASSAGE_LOAD, &chronoRunWindow::OnPassageLoad},
        {&N::RANKING_LOAD, &chronoRunWindow::OnRankingLoad},
        {&N::STAT_RANKING_LOAD, &chronoRunWindow::OnStatRankingLoad},
        {&N::MEDALS_LOAD, &chronoRunWindow::OnMedalsLoad},
        {&N::FORERUNNER_LOAD, &chronoRunWindow::OnForerunnerLoad},
        {&N::BIB_LOAD, &chronoRunWindow::OnBibLoad},
        {&N::RACE_LOAD, &chronoRunWindow::OnRaceLoad},
        {&N::BEST_TIME_LOAD, &chronoRunWindow::OnBestTimeLoad},
        {&N::BIB_NEXT_LOAD, &chronoRunWindow::OnBibNextLoad},
        {&N::PASSAGE_UPDATE, &chronoRunWindow::OnPassageUpdate},
        {&N::PASSAGE_INSERT, &chronoRunWindow::OnPassageInsert},
        {&N::PASSAGE_ERASE, &chronoRunWindow::OnPassageErase},
        {&N::NET_TIME_ADD, &chronoRunWindow::OnNetTimeAdd},
        {&N::BIB_PENALTY, &chronoRunWindow::OnBibPenalty},
        {&N::PENALTY_ADD, &chronoRunWindow::OnPenaltyAdd},
        {&N::BIB_NEXT, &chronoRunWindow::OnBibNext},
        {&N::RUN_RELOAD, &chronoRunWindow::OnRunReload},
    };
    // The lambda keeps this, so the handlers bound for the owner must be gone before the window is
    // destroyed. The method is captured under a new name because C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto& [key, handler] : handlers)
        bus.BindNotifyHandler(*key, owner, window,
                              [this, method = handler](const wxString& k, luaTable* request, luaTable* reply) {
            return (this->*method)(k, request, reply);
        });
}

bool chronoRunWindow::OnBestTimeLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::BEST_TIME_LOAD) || !advTools::Assert(request && reply && m_base))
        return false;
    chronoBestTimeLoad ask;
    ask.Read(*request);
    // A forced request searches the best row again; otherwise the one the engine holds is used.
    if (ask.force)
        m_engine.ResetBestRow();
    reply->CopyFrom(*request, 1);
    reply->SetString("key", N::BEST_TIME_LOAD);
    const sqlRow* best = m_engine.GetBestRow();
    const sqlTable* table = m_engine.GetTableRanking();
    // With no best time yet the answer is the copied request and its key, and still counts as a
    // success.
    if (!best || !table)
        return true;
    const int m = RunNumber();
    // Run 1, or a race without a run count, is measured on the run's own time. In run 2 the
    // overall column "Tps" is used instead.
    const wxString column = m == 1 || m_engine.GetNbManche() < 1 ? "Tps" + advString::FromInt(m) : wxString("Tps");
    reply->SetString("bib", table->GetRowCellByName(best, "Dossard"));
    reply->SetInt("total_time", table->GetRowCellIntByName(best, column, -1));
    // The key differs from the one above by its capital letter alone: "total_time" holds the
    // number, -1 when null, and "Total_time" the text as displayed. The intermediate keys below
    // follow the same rule.
    reply->SetString("Total_time", table->GetRowCellByName(best, column));
    for (int i = 1; i <= m_engine.GetNbInter(); ++i)
    {
        const wxString cumul = "Tps_cumul" + advString::FromInt(m) + "_inter" + advString::FromInt(i);
        const wxString inter = "Tps" + advString::FromInt(m) + "_inter" + advString::FromInt(i);
        reply->SetInt(wxString::Format("inter_cumul%d", i), table->GetRowCellIntByName(best, cumul, -1));
        reply->SetInt(wxString::Format("inter%d", i), table->GetRowCellIntByName(best, inter, -1));
        reply->SetString(wxString::Format("Inter_cumul%d", i), table->GetRowCellByName(best, cumul));
        reply->SetString(wxString::Format("Inter%d", i), table->GetRowCellByName(best, inter));
    }
    reply->SetSqlTable("ranking", CopyRankingRow(best), true);
    return true;
}

bool chronoRunWindow::OnBibLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::BIB_LOAD) || !advTools::Assert(request && reply && m_base) ||
        !advTools::Assert(m_engine.GetTableRanking() != nullptr))
        return false;
    // Three kinds of bib are answered: a whole number, a text not beginning with a digit for a
    // forerunner, and a number followed by letters for a lap. An unknown bib leaves the reply
    // untouched and returns true, so the asker must look for its content.
    const wxString bib = N::ReadText(*request, "bib").Strip(wxString::both);
    if (bib.empty())
        return true;
    sqlTable* table = m_engine.GetTableRanking();
    if (!bib.empty() && advString::IsInteger(bib, false))
    {
        const sqlRow* row = m_engine.FindBibRow(bib);
        const sqlTable* structure = m_base->GetTable(L"Resultat_Chrono");
        if (!row || !structure)
            return true;
        reply->CopyFrom(*request, 1);
        reply->SetString("key", N::BIB_LOAD);
        reply->SetSqlTable("ranking", CopyRankingRow(row), true);
        // The passages get an empty table with the columns of Resultat_Chrono. Rows the engine
        // holds for the bib are preferred to a reading from the database.
        auto* passages = new sqlTable(*structure, false, true, false, true);
        if (const sqlTable* held = m_engine.GetHeldPassages(bib))
            passages->AddRows(held);
        else
            m_base->LoadResultatChronoInto(passages, m_event, m_run, bib);
        reply->SetSqlTable("passage", passages, true);
        reply->SetString("bib", bib);
        return true;
    }
    if (!(bib[0] >= '0' && bib[0] <= '9'))
    {
        // A forerunner of this event, race and run only.
        const sqlTable* forerunners = m_base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
        // The search stops at the first forerunner that matches. The names and the start time come
        // from that row, without a ranking or passage table.
        for (int r = 0; forerunners && r < forerunners->GetNbRows(); ++r)
        {
            if (forerunners->GetCellByName("Info", r) != bib ||
                forerunners->GetCellIntByName("Code_evenement", r, -1) != m_event ||
                forerunners->GetCellIntByName("Code_epreuve", r, -1) != m_race ||
                forerunners->GetCellIntByName("Code_manche", r, -1) != m_run)
                continue;
            reply->CopyFrom(*request, 1);
            reply->SetString("key", N::BIB_LOAD);
            reply->SetString("bib", bib);
            reply->SetString("nom", forerunners->GetCellByName("Nom", r));
            reply->SetString("prenom", forerunners->GetCellByName("Prenom", r));
            reply->SetString("handicap", forerunners->GetCellByName("Handicap", r));
            reply->SetString("heure_depart", forerunners->GetCellByName("Reserve", r));
            break;
        }
        return true;
    }
    // A lap bib: the number's row, read as the whole text.
    int number = 0;
    int lap = 0;
    // A text such as "12B" is split into the number 12 and its lap part. A text that cannot be
    // split, or a number of 0, gets no answer but is no failure.
    if (!advTools::ParseNumberLetters(bib, number, lap) || number <= 0)
        return true;
    const sqlRow* row = m_engine.FindBibRow(advString::FromInt(number));
    if (!row)
        return true;
    sqlTable* copy = CopyRankingRow(row);
    // The bib is replaced in the copy, so the asker finds the text it asked for while the ranking
    // row keeps its plain number.
    copy->SetCellByName("Dossard", 0, bib);
    reply->CopyFrom(*request, 1);
    reply->SetString("key", N::BIB_LOAD);
    reply->SetSqlTable("ranking", copy, true);
    reply->SetString("bib", bib);
    (void)table;
    return true;
}

bool chronoRunWindow::OnBibNext(const wxString& key, luaTable* request, luaTable*)
{
    if (!CheckKey(key, N::BIB_NEXT) || !advTools::Assert(request != nullptr))
        return false;
    // Announcements for other passages are accepted without being kept. OnBibNextLoad later
    // answers with this bib, which lets a pane opened afterwards catch up.
    if (N::ReadInt(*request, "passage", -1) == N::PASSAGE_START)
        m_bibNext = N::ReadText(*request, "bib");
    return true;
}

bool chronoRunWindow::OnBibNextLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::BIB_NEXT_LOAD) || !advTools::Assert(reply != nullptr))
        return false;
    if (request)
        reply->CopyFrom(*request, 1);
    chronoBibNext next;
    next.passage = N::PASSAGE_START;
    next.bib = m_bibNext;
    next.WriteLoadReply(*reply);
    return true;
}

bool chronoRunWindow::OnBibPenalty(const wxString& key, luaTable* request, luaTable*)
{
    if (!CheckKey(key, N::BIB_PENALTY) || !advTools::Assert(request && m_base))
        return false;
    chronoBibPenalty penalty;
    penalty.Read(*request);
    // Only signed records set penalties.
    if (penalty.signature.empty())
        return true;
    if (!IsTrustedSender(*request, penalty.signature, L"Pénalité"))
        return false;
    sqlTable* table = m_engine.GetTableRanking();
    const sqlRow* row = m_engine.FindBibRow(penalty.bib.Strip(wxString::both));
    // An unknown bib or a negative penalty column is a failure here, unlike in OnPenaltyAdd, which
    // reports it through its reply.
    if (!table || !row || penalty.col < 0)
        return false;
    const bool done =
        m_base->AppliquePenaliteTir(table, table->GetRowIndex(row), penalty.col, penalty.value,
                                    m_engine.GetCodeActivite(), RunNumber(), m_nbTir, m_engine.GetNbInter(), true);
    // A penalty can change who leads, so the best row is searched again after the attempt, whether
    // or not it succeeded.
    m_engine.ResetBestRow();
    return done;
}

bool chronoRunWindow::OnPenaltyAdd(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::PENALTY_ADD) || !advTools::Assert(request && m_base))
        return false;
    chronoPenaltyAdd penalty;
    penalty.Read(*request);
    // A penalty signed by this window's own host stops here: it is neither applied, acknowledged
    // nor passed to the ranking panes.
    if (m_host && penalty.owner == m_host->GetOwnSignature())
        return true;
    if (!IsTrustedSender(*request, penalty.owner, L"Pénalité de porte"))
        return false;
    sqlTable* table = m_engine.GetTableRanking();
    const sqlRow* row = table ? m_engine.FindBibRow(advString::FromInt(penalty.bib)) : nullptr;
    // This stays false for an unknown bib or a negative gate. The handler still returns true in
    // that case, so the status in the reply is what tells the judge about a refusal.
    bool taken = false;
    if (row && penalty.gate >= 0)
    {
        taken =
            m_base->AppliquePenaliteTir(table, table->GetRowIndex(row), penalty.gate, penalty.penalty,
                                        m_engine.GetCodeActivite(), RunNumber(), m_nbTir, m_engine.GetNbInter(), true);
        m_engine.ResetBestRow();
    }
    if (reply)
    {
        // The judge learns whether the penalty was taken.
        penalty.WriteAck(*reply);
        reply->SetBool("status", taken);
    }
    // The ranking panes get the record even when the penalty was not taken.
    if (m_host)
        m_host->ForwardToRankingPanes(N::PENALTY_ADD, request);
    return true;
}

bool chronoRunWindow::OnForerunnerLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::FORERUNNER_LOAD) || !advTools::Assert(reply && m_base))
        return false;
    // The request is optional: without one the defaults of chronoForerunnerLoad apply.
    chronoForerunnerLoad ask;
    if (request)
    {
        ask.Read(*request);
        reply->CopyFrom(*request, 1);
    }
    reply->SetSqlTable("forerunner", m_base->GetTableOuvreurBase(m_event, m_run, ask.onlyBest), true);
    return true;
}

bool chronoRunWindow::OnMedalsLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::MEDALS_LOAD) || !advTools::Assert(reply && m_base))
        return false;
    if (request)
        reply->CopyFrom(*request, 1);
    const sqlTable* table = m_engine.GetTableRanking();
    // The medal table takes the time format of the ranking's Tps1 column so that both show times
    // alike. Without a ranking table the format is empty.
    const wxString format = table ? table->GetColumnFormatByName("Tps1") : wxString();
    reply->SetSqlTable("medals", m_base->CreateTableOuvertureMedaille(m_event, m_run, format), true);
    return true;
}

bool chronoRunWindow::OnNetTimeAdd(const wxString& key, luaTable* request, luaTable*)
{
    if (!CheckKey(key, N::NET_TIME_ADD) || !advTools::Assert(request != nullptr))
        return false;
    // In other modes a net time is ignored and counted as handled, so a device may send one
    // whatever the mode.
    if (GetMode() != chronoRunEngine::MODE_NET_TIME)
        return true;
    if (!advTools::Assert(m_engine.GetTableRanking() != nullptr))
        return false;
    chronoNetTimeAdd net;
    net.Read(*request);
    net.passage = N::ReadInt(*request, "passage", -1);
    // Values of -1 and 0 carry no time and are dropped before the sender is checked, so they cause
    // no refusal message. Other negative values go on.
    if (net.signature.empty() || net.time == -1 || net.time == 0)
        return true;
    if (!IsTrustedSender(*request, net.signature, L"Temps net"))
        return false;
    // A bib without a ranking row cannot take a time; the forerunners' base time is sent out
    // instead.
    sqlRow* row = m_engine.FindBibRow(net.bib.Strip(wxString::both));
    if (row)
        m_engine.SetBibTime(row, net.passage, net.time);
    else
        m_engine.SendForerunnerBestBaseTime();
    return true;
}

bool chronoRunWindow::OnPassageErase(const wxString& key, luaTable* request, luaTable*)
{
    if (!CheckKey(key, N::PASSAGE_ERASE) || !advTools::Assert(request && m_base))
        return false;
    // The held passages are dropped before the deletion, because OnBibLoad prefers them to the
    // database and would go on showing the erased ones.
    m_engine.ForgetHeldPassages();
    return m_base->DeleteResultatChronoId(m_event, m_run, N::ReadInt(*request, "passage", -1));
}

bool chronoRunWindow::OnPassageInsert(const wxString& key, luaTable* request, luaTable*)
{
    if (!CheckKey(key, N::PASSAGE_INSERT) || !advTools::Assert(request != nullptr))
        return false;
    // A passage that came through the relay is passed to the host as well. The engine gets it in
    // either case, and its result is the one returned. OnPassageUpdate works the same way.
    if (N::IsRelayed(*request) && m_host)
        m_host->ForwardPassageInsert(request);
    return m_engine.OnPassageInsert(request);
}

bool chronoRunWindow::OnPassageUpdate(const wxString& key, luaTable* request, luaTable*)
{
    if (!CheckKey(key, N::PASSAGE_UPDATE) || !advTools::Assert(request != nullptr))
        return false;
    if (N::IsRelayed(*request) && m_host)
        m_host->ForwardPassageUpdate(request);
    return m_engine.OnPassageUpdate(request);
}

bool chronoRunWindow::OnPassageLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::PASSAGE_LOAD) || !advTools::Assert(request && reply && m_base))
        return false;
    const int32_t seq = N::ReadInt(*request, "seq", -1);
    // A sequence number of 0 or more asks for that one record and takes precedence: passage and
    // order are then not read.
    if (seq >= 0)
    {
        sqlTable* table = m_base->GetTableChronoSeq(m_event, m_run, seq);
        if (!table)
            return false;
        reply->SetString("key", N::PASSAGE_LOAD);
        reply->SetSqlTable("table_passage", table, true);
        reply->SetInt("seq", seq);
        return true;
    }
    const int32_t passage = N::ReadInt(*request, "passage", -1);
    const int32_t order = N::ReadInt(*request, "order", -1);
    const bool descending = N::ReadBool(*request, "order_desc", true);
    sqlTable* table = m_base->GetTableChronoPassage(m_event, m_run, passage, descending);
    if (!table)
        return false;
    const int rows = table->GetNbRows();
    // An order outside the table, including the default -1, leaves the rows as loaded. Otherwise a
    // single row is kept.
    if (order >= 0 && order < rows)
    {
        // The order-th record in the order of storage (by ascending Seq).
        const int keep = descending ? rows - 1 - order : order;
        // The rows after the kept one go first, so that its index still holds for the second
        // removal. With five rows in descending order and order 1, keep is 3: row 4 is removed,
        // then rows 0 to 2.
        if (keep + 1 < rows)
            table->RemoveRowAt(keep + 1, rows - keep - 1);
        if (keep > 0)
            table->RemoveRowAt(0, keep);
    }
    reply->SetString("key", N::PASSAGE_LOAD);
    reply->SetSqlTable("table_passage", table, true);
    reply->SetInt("passage", passage);
    return true;
}

bool chronoRunWindow::OnRaceLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    const bool parallel = chronoFrameRules::IsModeParallel(GetMode());
    // In the parallel modes an incomplete request fails quietly; in the others it also trips the
    // assertion.
    const auto fail = [parallel]() {
        if (!parallel)
            advTools::Assert(false);
        return false;
    };
    if (key != N::RACE_LOAD || !request || !reply || !m_base)
        return fail();
    // A live-results client gets the race text from the live session.
    if (m_host && m_host->IsRemoteCommand())
        return false;
    reply->CopyFrom(*request, 1);
    reply->SetString("key", N::RACE_LOAD);
    // These values are set after the request is copied, so they replace any of the same name that
    // came with it.
    reply->SetInt("Code_manche", m_run);
    reply->SetInt("Nb_manche", m_base->GetNombreDeManche());
    reply->SetInt("Nb_inter", m_engine.GetNbInter());
    if (m_base->GetCodeEntite() == "QRX" && m_host)
    {
        reply->SetString("Code_qrx", m_host->GetCodeEcoleQRX());
        reply->SetString("Signature_qrx", m_host->GetSignatureEcoleQRX());
    }
    chronoRaceLoad ask;
    ask.Read(*request);
    luaTable tables = reply->GetTablePinned("tables", true);
    for (const char* name : kRaceTables)
    {
        // A table the base does not hold is left out of the reply, so the asker may find fewer
        // tables than the list names.
        const sqlTable* source = m_base->GetTable(name);
        if (!source)
            continue;
        sqlTable* copy = FullCopy(*source);
        long race = 0;
        // A filter that is no number is ignored, and the race table then goes out whole.
        if (wxString(name) == "Epreuve" && !ask.filterEpreuve.empty() && ask.filterEpreuve.ToLong(&race))
        {
            const int column = copy->GetIndexColumn("Code_epreuve");
            int found = -1;
            // Looks for the first row of the race asked for. When there is none, found stays -1
            // and the copy keeps its full content.
            for (int r = 0; column >= 0 && found < 0 && r < copy->GetNbRows(); ++r)
                if (!copy->IsCellNull(column, r) && copy->GetCellInt(column, r) == race)
                    found = r;
            if (found >= 0)
            {
                // The rows below the race are removed before those above it, because removing the
                // upper ones first would shift its index.
                if (found + 1 < copy->GetNbRows())
                    copy->RemoveRowAt(found + 1, copy->GetNbRows() - found - 1);
                if (found > 0)
                    copy->RemoveRowAt(0, found);
            }
        }
        tables.SetSqlTable(name, copy, true);
    }
    return true;
}

bool chronoRunWindow::OnRankingLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    const bool parallel = chronoFrameRules::IsModeParallel(GetMode());
    const auto fail = [parallel]() {
        if (!parallel)
            advTools::Assert(false);
        return false;
    };
    sqlTable* table = m_engine.GetTableRanking();
    if (key != N::RANKING_LOAD || !request || !reply || !m_base || !table)
        return fail();
    chronoRankingLoad ask;
    ask.Read(*request);
    wxString filter = ask.filter.Strip(wxString::both);
    // A relayed record brings no code of its own to run here.
    if (!filter.empty() && N::IsRelayed(*request))
    {
        advMessage::Report(Sink(), L"Filtre refusé : un enregistrement venu d'un autre poste n'apporte pas de filtre");
        return false;
    }
    filter = MakeFilterChunk(filter);
    long race = 0;
    // The race's own filter is used when the request brings no filter text but names a race. An
    // explicit filter takes precedence.
    if (filter.empty() && !ask.filterEpreuve.empty() && ask.filterEpreuve.ToLong(&race))
        filter = m_base->GetFiltreLuaEpreuve(static_cast<int>(race));

    const int m = RunNumber();
    // The differences are brought up to date in the engine's table before the copy is made, so the
    // copy carries them. The parallel modes skip this step.
    if (!parallel)
        myBase::CalculDiffManche(table, m, m_engine.GetNbInter());
    sqlTable* ranking = myBase::CopyTableRanking(table, filter);
    // A null copy is treated as a filter that could not be applied; the text reported is the one
    // received, not the chunk built from it.
    if (!ranking)
    {
        advMessage::Report(Sink(), L"Filtre refusé : " + ask.filter);
        return false;
    }
    // The column texts are built from the same run, intermediate and penalty counts that go into
    // the reply below, so a pane can match them with the copied table.
    const RankingColumns columns = MakeRankingColumns(m, m_engine.GetNbManche(), m_engine.GetNbInter(),
                                                      m_engine.GetNbPena(), m_base->GetCodeEntite() == "QRX", parallel);
    reply->CopyFrom(*request, 1);
    reply->SetString("key", N::RANKING_LOAD);
    reply->SetSqlTable("ranking", ranking, true);
    if (const sqlTable* medals = m_base->GetTable("Medaille"))
        reply->SetSqlTable("medals", FullCopy(*medals), true);
    reply->SetString("columns_std", columns.std);
    reply->SetString("columns_start", columns.start);
    reply->SetString("columns_inrace", columns.inrace);
    reply->SetString("columns_ranking", columns.ranking);
    reply->SetString("order_start", columns.orderStart);
    reply->SetString("order_ranking", columns.orderRanking);
    reply->SetInt("Code_manche", m_run);
    reply->SetInt("Nb_manche", m_engine.GetNbManche());
    reply->SetInt("Nb_inter", m_engine.GetNbInter());
    reply->SetInt("Nb_pena", m_engine.GetNbPena());
    reply->SetString("Code_activite", m_base->GetCodeActivite());
    reply->SetString("Code_entite", m_base->GetCodeEntite());
    reply->SetString("Code_discipline", m_base->GetCodeDiscipline());
    if (GetMode() == chronoRunEngine::MODE_DUEL)
        reply->SetInt("Val_pena", 0);
    reply->SetString("key_context", MakeKeyContext(GetMode(), m_base->GetCodeActivite(), m, m_engine.GetNbInter(),
                                                   m_engine.GetNbPena()));
    return true;
}

bool chronoRunWindow::SetRankingFinishTime(sqlTable* table, int row, luaTable& request, const sqlTable* medals,
                                           const wxString& discipline)
{
    if (!m_base || !advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows()))
        return false;
    // The order counts: the time is set first, the differences are measured from it, and the medal
    // is worked out last. A missing time reads as -1.
    m_base->SetTpsChronoMancheParams(table, row, N::ReadInt(request, "time_chrono", -1), request);
    ComputeRankingDiffs(table, table->GetRow(row), &request);
    if (m_base->GetCodeEntite() == "QRX")
        m_base->CalculMedailleRow(table, row, N::ReadInt(request, "code_manche", 1),
                                  N::ReadInt(request, "base_time", -1), medals, discipline);
    return true;
}

bool chronoRunWindow::SetRankingInterTime(sqlTable* table, int row, luaTable& request)
{
    if (!m_base || !advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows()))
        return false;
    // Unlike the finish, an intermediate leaves the differences to a separate call of
    // ComputeRankingDiffs.
    return m_base->SetTpsInterParams(table, table->GetRow(row), N::ReadInt(request, "time", -1), request);
}

bool chronoRunWindow::ComputeMedals(sqlTable* table, int run, int32_t baseTime, const sqlTable* medals,
                                    const wxString& discipline)
{
    if (!m_base || !advTools::Assert(table != nullptr))
        return false;
    m_base->CalculMedailles(table, run, baseTime, medals, discipline);
    return true;
}

bool chronoRunWindow::OnRunReload(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::RUN_RELOAD) || !advTools::Assert(m_engine.GetTableRanking() != nullptr))
        return false;
    // The same clamped count goes to the host's panes and to the bus, so both show the same number
    // of intermediates.
    const int count = std::max(0, m_engine.GetNbInter());
    if (m_host)
        m_host->ApplyNbInter(count);
    if (m_bus)
    {
        luaTable record;
        chronoNbInter nb;
        nb.nb = count;
        nb.Write(record);
        m_bus->SendNotify(N::NB_INTER, &record, nullptr, true, 0, true);
    }
    // The times are recomputed after the new count has been announced.
    m_engine.RecomputeAllBibs();
    return true;
}

bool chronoRunWindow::OnStatRankingLoad(const wxString& key, luaTable* request, luaTable* reply)
{
    if (!CheckKey(key, N::STAT_RANKING_LOAD) || !advTools::Assert(reply && m_base))
        return false;
    if (request)
        reply->CopyFrom(*request, 1);
    reply->SetString("key", N::STAT_RANKING_LOAD);
    return m_engine.GetStatRanking(*reply);
}

// ================================================================ commands

bool chronoRunWindow::EraseRun()
{
    if (!advTools::Assert(m_base != nullptr))
        return false;
    // The passages, times and intermediates go together or not at all; a
    // failed erase leaves the panes and the other workstations as they are.
    m_engine.ForgetHeldPassages();
    // Nothing has been sent at this point, so a refusal by the database can simply return.
    if (!m_base->EffaceChronoManche(m_event, m_run))
        return false;
    // The result is not tested: modes outside the standard ones return false here, and the erasure
    // must still be announced.
    ReloadRun();
    // The reload may have chosen a best row again, so it is cleared afterwards.
    m_engine.ClearBestRow();
    chronoRunErase erase;
    erase.codeEvenement = m_event;
    erase.codeManche = m_run;
    luaTable record;
    erase.Write(record);
    if (m_bus)
        m_bus->SendNotify(N::RUN_ERASE, &record, nullptr, true, -1, true);
    // Stations reached by broadcast get a record of their own, written afresh, beside the message
    // on the bus.
    if (m_runHost && m_runHost->HasBroadcast())
    {
        luaTable broadcast;
        erase.Write(broadcast);
        m_runHost->SendBroadcast(broadcast);
    }
    // Best time and statistics are sent after the reload, so receivers get the state of the
    // emptied run.
    m_engine.SendBestTime();
    m_engine.SendStatRanking();
    return true;
}

int chronoRunWindow::GetNombreDeManche() const
{
    // Without a base the race counts as having one run.
    return advTools::Assert(m_base != nullptr) ? m_base->GetNombreDeManche() : 1;
}

bool chronoRunWindow::ComputeRankingDiffs(sqlTable* table, sqlRow* row, luaTable* request)
{
    if (!advTools::Assert(table != nullptr && row != nullptr && request != nullptr))
        return false;
    const int r = RunNumber();
    // A request that names no passage is treated as a finish.
    const int passage = N::ReadInt(*request, "passage", N::PASSAGE_FINISH);
    const wxString run = advString::FromInt(r);
    // Each difference from the best of its own column: a time with penalties
    // is never measured from the best raw time. When the best row is another
    // one already measured from itself (its difference 0), the other rows'
    // differences still hold: only the row's own is measured again.
    const auto diff = [table, row](const wxString& time, const wxString& target) {
        // A table lacking the time column or its difference column is skipped, which lets the
        // calls below name columns some races do not have.
        const int column = table->GetIndexColumn(time);
        const int into = table->GetIndexColumn(target);
        if (column < 0 || into < 0)
            return;
        sqlRow* best = table->FindBestTimeRow(nullptr, column);
        if (!best)
            return;
        // (A null difference reads -1.)
        if (best != row && table->GetRowCellInt(best, into, -1) == 0)
            table->ComputeDiffRow(row, best, column, into);
        else
            table->ComputeDiffTimeAll(best, column, into);
    };
    if (passage == N::PASSAGE_FINISH)
    {
        diff(L"Tps_chrono" + run, L"Diff_chrono" + run);
        diff(L"Tps" + run, L"Diff" + run);
        // From run 2 on the overall time has changed too, so its two difference columns are
        // measured as well.
        if (r > 1 && m_base && m_base->GetNombreDeManche() > 0)
        {
            diff(L"Tps_chrono", L"Diff_chrono");
            diff(L"Tps", L"Diff");
        }
        return true;
    }
    if (passage > 0)
    {
        const wxString suffix = L"_inter" + advString::FromInt(passage);
        diff(L"Tps" + run + suffix, L"Diff" + run + suffix);
        return true;
    }
    // A start, or any other passage at or below 0 that is not the finish, has no difference column
    // and trips the assertion.
    return advTools::Assert(false);
}

int32_t chronoRunWindow::GetPassageTime(int passage, const wxString& bib, int32_t def) const
{
    sqlEngine* engine = m_base ? m_base->GetEngine() : nullptr;
    if (!engine)
        return def;
    // The highest Seq comes first, so a passage recorded again gives its latest time. The bib is a
    // text and is therefore quoted, unlike the numbers. The default is returned when there is no
    // engine to ask and is also passed to the query.
    const wxString sql = wxString::Format("Select Heure From Resultat_Chrono Where Code_evenement = %d And "
                                          "Code_manche = %d And Id = %d And Dossard = ",
                                          m_event, m_run, passage) +
                         sqlChar::Quote(bib) + " Order By Seq Desc";
    return engine->SelectInt(sql, def);
}
