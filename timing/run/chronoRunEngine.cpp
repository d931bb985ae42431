// The run-time engine of the standard modes and of what every mode shares:
// stored passage rows, the recomputation of a bib from its stored passages,
// finish, intermediate, lap and forerunner times, statistics, best row.
#include "chronoRunEngine.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <map>

#include "advMessage.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advTools.h"
#include "chronoClock.h"
#include "chronoNotify.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
using N = chronoNotify;

// Digits only, 1 to 9 of them.
bool IsIntegerBib(const wxString& bib)
{
    // Nine digits at most keep the number within 32 bits (999999999 is below 2147483647), so the
    // narrowing in ToInt cannot overflow for a bib accepted here.
    if (bib.empty() || bib.length() > 9)
        return false;
    for (const wxUniChar c : bib)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Gives -1 for a text that is not a whole number, a value no accepted bib can have.
int ToInt(const wxString& text)
{
    long value = 0;
    return text.ToLong(&value) ? static_cast<int>(value) : -1;
}

// A cell of a row by column index; the default when the column is missing
// or the cell null.
int32_t RowInt(const sqlTable& table, const sqlRow* row, int column, int32_t def)
{
    if (column < 0 || !row)
        return def;
    // Null is tested on the cell itself, so that a stored 0 is returned as 0 and not mistaken for
    // an absent value.
    const sqlData* cell = table.GetRowCellData(row, column);
    return !cell || cell->IsNull() ? def : table.GetRowCellInt(row, column, def);
}

int32_t RowIntByName(const sqlTable& table, const sqlRow* row, const wxString& column, int32_t def)
{
    return RowInt(table, row, table.GetIndexColumn(column), def);
}

// Column names are ASCII and made several times per impulse: written as
// bytes and taken as ASCII, without the formatter and the locale's conversion.
wxString ColumnName(const char* stem, int run)
{
    // snprintf cuts a name that would not fit instead of writing past the buffer. The stems used
    // here are far shorter than 64 bytes.
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", stem, run);
    return advString::WidenAscii(name);
}

wxString InterName(const char* stem, int run, int inter)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%d_inter%d", stem, run, inter);
    return advString::WidenAscii(name);
}

// The count a raw time (0 for a null cell) falls in, by the status values
// the counts were made with.
int32_t& StatCount(chronoStatRanking& stat, const int32_t (&statuses)[3], int32_t value)
{
    // A reference is returned so that the same choice serves to add a row to a count and to take
    // it out again. Whatever is neither a time nor one of the three statuses, such as -1, falls
    // through to ko.
    if (sqlChrono::IsTime(value))
        return stat.ok;
    if (value == statuses[0])
        return stat.dns;
    if (value == statuses[1])
        return stat.dnf;
    if (value == statuses[2])
        return stat.dsq;
    return stat.ko;
}

// A raw time as the counts read it: a null cell is 0.
int32_t StatValue(const sqlRow* row, int column)
{
    // Null reads as 0 here, whereas RowInt lets its caller choose. The full count and the later
    // moves must both read through this function, or a row would leave another count than the one
    // it entered.
    const sqlData* cell = row && column >= 0 ? row->GetData(column) : nullptr;
    return !cell || cell->IsNull() ? 0 : cell->GetLong(0);
}
} // namespace

namespace
{
// Names the engine looks up at every impulse, made once.
const wxString& BibColumnName()
{
    static const wxString name("Dossard");
    return name;
}

const wxString& PassageTableName()
{
    static const wxString name("Resultat_Chrono");
    return name;
}

} // namespace

// ================================================================ the run's columns

// The columns of the ranking table that an impulse reads and writes: found
// by name once for the table and the run, kept while the table's columns
// stay those found (their count, and each kept index still holding its
// field under its name); a missing column is -1. The intermediates' are
// found as far as they are asked for.
class chronoRunEngine::RunColumns
{
public:
    struct Inter
    {
        int time = -1;      // Tps<r>_inter<k>
        int chrono = -1;    // Tps_chrono<r>_inter<k>
        int rank = -1;      // Clt<r>_inter<k>
        int rankCateg = -1; // Cltc<r>_inter<k>
        int cumul = -1;     // Tps_cumul<r>_inter<k>
        int cumulRank = -1; // Clt_cumul<r>_inter<k>
    };

    // `run` names the intermediates' columns, `number` the run's others.
    RunColumns(const sqlTable& table, int run, int number)
        : m_table(&table), m_count(table.GetNbColumns()), m_run(run), m_number(number)
    {
        // These columns go by `number`, the run number of the ranking's columns, while the
        // intermediates and the earlier runs go by `run`. The two differ in the knock-out and duel
        // modes.
        chrono = Resolve(ColumnName("Tps_chrono", number));
        time = Resolve(ColumnName("Tps", number));
        rankChrono = Resolve(ColumnName("Clt_chrono", number));
        rankCategChrono = Resolve(ColumnName("Cltc_chrono", number));
        rank = Resolve(ColumnName("Clt", number));
        rankCateg = Resolve(ColumnName("Cltc", number));
        penalty = Resolve(ColumnName("Penalite", number));
        medal = Resolve(ColumnName("Medaille", number));
        total = Resolve("Tps");
        totalRank = Resolve("Clt");
        totalRankCateg = Resolve("Cltc");
        competitor = Resolve("Code_coureur");
        bib = Resolve("Dossard");
        race = Resolve("Code_epreuve");
        event = Resolve("Code_evenement");
        start = Resolve("Heure_depart_reelle");
        finish = Resolve("Heure_arrivee_reelle");
        // Run 3 keeps Tps1 and Tps2, and run 1 keeps nothing. ApplyIntermediateTime adds these
        // times up to cumulate an intermediate.
        for (int i = 1; i < run; ++i)
            earlier.push_back(Resolve(ColumnName("Tps", i)));
    }

    // Tells whether the indexes found still stand. The table, its column count and the run numbers
    // are compared first, as the cheapest tests. A column that was missing is not among the kept
    // ones: if it is added later, the changed count is what reveals it.
    bool Matches(const sqlTable& table, int run, int number) const
    {
        if (&table != m_table || table.GetNbColumns() != m_count || run != m_run || number != m_number)
            return false;
        // Looked at several times per impulse: the names are compared in place.
        for (const Kept& kept : m_kept)
        {
            const sqlField* field = table.GetColumn(kept.index);
            if (field != kept.field)
                return false;
            const wxString& name = field->GetName();
            if (name.length() != kept.name.length() ||
                std::wmemcmp(name.wx_str(), kept.name.wx_str(), name.length()) != 0)
                return false;
        }
        return true;
    }

    // The columns of intermediate `passage` (1 or more).
    Inter GetInter(int passage)
    {
        // The vector is filled without gaps: asking for intermediate 3 first also looks up 1 and
        // 2, so place passage - 1 is the right one. The result is a copy, since a reference into
        // the vector would be lost when it grows.
        if (passage < 1 || passage > kMaxKept)
            return MakeInter(passage);
        while (m_inters.size() < static_cast<size_t>(passage))
            m_inters.push_back(MakeInter(static_cast<int>(m_inters.size()) + 1));
        return m_inters[static_cast<size_t>(passage - 1)];
    }

    int chrono, time, rankChrono, rankCategChrono, rank, rankCateg, penalty, medal;
    int total, totalRank, totalRankCateg;
    int competitor, bib, race, event, start, finish;
    // Tps1 .. Tps<run - 1>.
    std::vector<int> earlier;

private:
    // Intermediates beyond this are looked up at each use.
    static constexpr int kMaxKept = 99;
    // What Matches compares for one column: the field object and the name it bore when found. The
    // name is kept as well because a field can be renamed while the object stays the same.
    struct Kept
    {
        int index;
        const sqlField* field;
        wxString name;
    };

    // Each lookup of this class goes through here, because a column found any other way would not
    // be watched by Matches and its index could go stale unnoticed.
    int Resolve(const wxString& name)
    {
        const int column = m_table->GetIndexColumn(name);
        if (column >= 0)
            m_kept.push_back(Kept{column, m_table->GetColumn(column), name});
        return column;
    }
    Inter MakeInter(int passage)
    {
        Inter inter;
        inter.time = Resolve(InterName("Tps", m_run, passage));
        inter.chrono = Resolve(InterName("Tps_chrono", m_run, passage));
        inter.rank = Resolve(InterName("Clt", m_run, passage));
        inter.rankCateg = Resolve(InterName("Cltc", m_run, passage));
        inter.cumul = Resolve(InterName("Tps_cumul", m_run, passage));
        inter.cumulRank = Resolve(InterName("Clt_cumul", m_run, passage));
        return inter;
    }

    const sqlTable* m_table;
    int m_count;
    int m_run;
    int m_number;
    std::vector<Kept> m_kept;
    std::vector<Inter> m_inters;
};

// The reference holds until the next call that finds the table changed: the old object is then
// destroyed. Code that sends a notification and goes on must ask again, as RecomputeFrom does for
// the changes after its first.
chronoRunEngine::RunColumns& chronoRunEngine::Columns() const
{
    if (!m_columns || !m_columns->Matches(*m_ranking, m_run, GetRunNumber()))
        m_columns = std::make_unique<RunColumns>(*m_ranking, m_run, GetRunNumber());
    return *m_columns;
}

// ================================================================ stored rows' copies

// CopyPassageRow into the one row of a table of the engine's own, which
// keeps its columns: the source's columns are matched by name once, and
// again when the source is another table or its columns changed (their
// count, or a name at any place).
class chronoRunEngine::PassageCopy
{
public:
    // Leaves exactly one row in the target, with each cell either copied or set to null, so
    // nothing of the passage copied before survives. A row of -1 takes the source's record; a row
    // past the end gives false and leaves the target as it was.
    bool Copy(const sqlTable& source, int row, sqlTable& target)
    {
        if (row >= source.GetNbRows())
            return false;
        if (!Matches(source, target))
            Match(source, target);
        if (target.GetNbRows() != 1)
        {
            target.RemoveAllRows();
            target.AddRow();
        }
        for (int c = 0; c < target.GetNbColumns(); ++c)
        {
            sqlData* to = target.GetCellData(c, 0);
            // A target column that the source lacks is marked -1 by Match and becomes null below.
            const int from = m_from[static_cast<size_t>(c)];
            const sqlData* cell = from < 0  ? nullptr
                                  : row < 0 ? source.GetRecord()->GetValue(from)
                                            : source.GetCellData(from, row);
            if (cell && !cell->IsNull())
                cell->CopyTo(to);
            else if (to)
                to->SetNull(true);
        }
        return true;
    }

private:
    // The sizes of the two lists stand for the column counts at the last match. The source's names
    // are compared one by one, so a column renamed or moved with the count unchanged leads to a
    // new match.
    bool Matches(const sqlTable& source, const sqlTable& target) const
    {
        if (&source != m_source || &target != m_target || source.GetNbColumns() != static_cast<int>(m_names.size()) ||
            target.GetNbColumns() != static_cast<int>(m_from.size()))
            return false;
        for (size_t c = 0; c < m_names.size(); ++c)
            if (source.GetColumn(static_cast<int>(c))->GetName() != m_names[c])
                return false;
        return true;
    }
    // Fills m_from by target column: place c holds the source index of the column with the same
    // name, or -1. Copy can then run without a lookup by name.
    void Match(const sqlTable& source, const sqlTable& target)
    {
        m_source = &source;
        m_target = &target;
        m_names.clear();
        for (int c = 0; c < source.GetNbColumns(); ++c)
            m_names.push_back(source.GetColumn(c)->GetName());
        m_from.clear();
        for (int c = 0; c < target.GetNbColumns(); ++c)
            m_from.push_back(source.GetIndexColumn(target.GetColumnName(c)));
    }

    const sqlTable* m_source = nullptr;
    const sqlTable* m_target = nullptr;
    std::vector<wxString> m_names;
    std::vector<int> m_from;
};

// ================================================================ passages

chronoPassages chronoPassages::All(const sqlTable* table)
{
    // The table is borrowed, not copied: the row numbers are good as long as it is neither
    // reloaded nor destroyed. A null table gives an empty list, and the computations test the
    // table pointer before using it.
    chronoPassages passages;
    passages.table = table;
    for (int r = 0; table && r < table->GetNbRows(); ++r)
        passages.rows.push_back(r);
    return passages;
}

// ================================================================ the engine

chronoRunEngine::chronoRunEngine(advNotificationServer* bus, chronoRunHost* host, int mode)
    : m_bus(bus), m_host(host), m_mode(mode)
{
}

// Defined here because the engine holds unique pointers to nested classes whose bodies are in this
// file. Their deletion needs the complete types.
chronoRunEngine::~chronoRunEngine() = default;

// Drops what depends on the current run. m_best points at a row of the ranking, and m_ranking may
// point at the owned table, so both are cleared before that table is destroyed. Clearing
// m_storeStructure makes KeepStoreTables build its tables anew at the next store.
void chronoRunEngine::ClearRun()
{
    m_best = nullptr;
    m_ranking = nullptr;
    m_columns.reset();
    m_statKept = false;
    m_ownedRanking.reset();
    m_passages.reset();
    DropStoredTimes();
    m_storeStructure = nullptr;
}

bool chronoRunEngine::LoadRun(myBase* base, int event, int race, int run, int nbInter)
{
    if (!advTools::Assert(base != nullptr))
        return false;
    ClearRun();
    // The race's settings are read again with the run.
    base->ClearLiveRankCache();
    base->LoadEvenementData(event, race, run);
    // A negative nbInter keeps the count the base loaded; 0 or more replaces it, before the
    // ranking table is created.
    if (nbInter >= 0)
        base->SetNbTempsInter(nbInter);
    std::unique_ptr<sqlTable> ranking(base->CreateTableRanking(GetRunNumberOf(run), wxString(), wxString(), true));
    if (!ranking)
        return false;
    // The ranking table is built on the stored count: the columns of the
    // intermediates the timekeeper added.
    const sqlTable* inter = base->GetTable("Resultat_Inter");
    // Adds just what is missing. For run 2 with 3 intermediates, when the ranking already has
    // Tps2_inter1, the columns of Resultat_Inter are added with the endings "2_inter2" and
    // "2_inter3".
    for (int k = 1; inter && k <= nbInter; ++k)
        if (ranking->GetIndexColumn(InterName("Tps", GetRunNumberOf(run), k)) < 0)
            ranking->AddColumns(*inter, wxString(), wxString::Format("%d_inter%d", GetRunNumberOf(run), k));
    // Ownership is taken before AttachRun, which compares the pointer it gets with the owned table
    // and releases the owned one when they differ. A race of 0 or less is attached as race 1.
    m_ownedRanking = std::move(ranking);
    AttachRun(base, m_ownedRanking.get(), event, race > 0 ? race : 1, run);
    // AttachRun has just read the count from the base; the count asked for by the caller takes its
    // place.
    if (nbInter >= 0)
        m_nbInter = nbInter;
    return true;
}

int chronoRunEngine::GetRunNumberOf(int run) const
{
    // In the knock-out and duel modes the ranking's columns are numbered 1 whatever the run: run 3
    // still uses Tps1 and Tps_chrono1. m_run keeps the 3, which the database calls take.
    return m_mode == MODE_KOSYSTEM || m_mode == MODE_DUEL ? 1 : run;
}

void chronoRunEngine::AttachRun(myBase* base, sqlTable* ranking, int event, int race, int run)
{
    // A table handed in from outside replaces the engine's own, which is then released. LoadRun
    // passes the owned table itself, which stays.
    if (ranking != m_ownedRanking.get())
        m_ownedRanking.reset();
    m_best = nullptr;
    m_passages.reset();
    DropStoredTimes();
    m_storeStructure = nullptr;
    // This set holds row pointers of the former table. Kept across a change of table, they could
    // match rows they were not made for.
    m_noTime.clear();
    m_columns.reset();
    m_statKept = false;
    m_base = base;
    m_ranking = ranking;
    m_event = event;
    m_race = race;
    m_run = run;
    if (m_base)
    {
        // The race's settings are read once here and used at each impulse, so a change of them in
        // the base takes effect at the next attach. The intermediate count is held at 0 or more,
        // since it sizes the list of elapsed times.
        m_activity = m_base->GetCodeActivite();
        m_medals = m_base->GetCodeEntite() == "QRX";
        m_nbManche = m_base->GetNombreDeManche();
        m_nbInter = std::max(0, m_base->GetNbTempsInter(event, GetRunNumber()));
        m_nbPena = m_base->GetNbTir(m_activity, event, race);
    }
    // FindBibRow looks bibs up through this map. It is added when the table does not have it yet,
    // and a table without bib column goes without.
    if (m_ranking && !m_ranking->FindRowMap("Dossard") && m_ranking->GetIndexColumn("Dossard") >= 0)
        m_ranking->AddRowMap("Dossard");
    // Comes last because it needs the ranking, the run and the number of runs set above to choose
    // its column.
    ResetBestRow();
}

sqlRow* chronoRunEngine::FindBibRow(const wxString& bib) const
{
    return m_ranking && !bib.empty() ? m_ranking->FindRowByMap(BibColumnName(), bib) : nullptr;
}

// Sorts a bib text by its form alone, without looking in the ranking. "12" is a competitor; digits
// followed by capitals are a lap; a letter followed by up to 15 letters or digits is a forerunner.
// "12b", "12A3" and the ten digits "1234567890" are none of these, so small letters are accepted
// for forerunners but not for laps.
chronoRunEngine::BibKind chronoRunEngine::KindOf(const wxString& bib)
{
    if (bib.empty())
        return BibKind::None;
    if (IsIntegerBib(bib))
        return BibKind::Competitor;
    const wxUniChar first = bib[0];
    if (first >= '0' && first <= '9')
    {
        int number = 0;
        int lap = 0;
        size_t digits = 0;
        while (digits < bib.length() && bib[digits] >= '0' && bib[digits] <= '9')
            ++digits;
        for (size_t i = digits; i < bib.length(); ++i)
            if (bib[i] < 'A' || bib[i] > 'Z')
                return BibKind::None;
        // The digits are counted before the text is parsed, so that the number handed to
        // ParseNumberLetters fits an int. A lap index outside 1 to kMaxLap makes the whole text no
        // bib.
        if (digits > 9 || !advTools::ParseNumberLetters(bib, number, lap))
            return BibKind::None;
        return lap >= 1 && lap <= kMaxLap ? BibKind::Lap : BibKind::None;
    }
    // A forerunner: a letter, then letters or digits.
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) || bib.length() > 16)
        return BibKind::None;
    for (const wxUniChar c : bib)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return BibKind::None;
    return BibKind::Forerunner;
}

void chronoRunEngine::Send(const wxString& key, luaTable& record)
{
    if (m_bus)
        m_bus->SendNotify(key, &record, nullptr, true, 0, true);
}

void chronoRunEngine::SendBroadcastToo(luaTable& record)
{
    if (m_host && m_host->HasBroadcast())
        m_host->SendBroadcast(record);
}

int32_t chronoRunEngine::FinishTimeOfDay(int32_t time) const
{
    // Only -1 stands for "now". A status, which is another negative number, passes through
    // unchanged. Without a host the PC clock is used with an offset of 0.
    if (time != -1)
        return time;
    return chronoClock::DeviceNow(m_host ? m_host->GetClockOffset() : 0);
}

// ================================================================ stored rows

namespace
{
// One row of a pane's table (its record for -1) as a Resultat_Chrono row,
// copied by column name.
bool CopyPassageRow(const sqlTable& source, int row, sqlTable& target)
{
    // Adds a row at each call, unlike PassageCopy, which refills its single one. UpdatePassages
    // relies on this to gather two rows in one table.
    if (row >= source.GetNbRows())
        return false;
    const int at = target.AddRow();
    for (int c = 0; c < target.GetNbColumns(); ++c)
    {
        target.SetCellNull(c, at);
        const int from = source.GetIndexColumn(target.GetColumnName(c));
        if (from < 0)
            continue;
        const sqlData* cell = row < 0 ? source.GetRecord()->GetValue(from) : source.GetCellData(from, row);
        if (cell && !cell->IsNull())
            cell->CopyTo(target.GetCellData(c, at));
    }
    return true;
}
} // namespace

// Holds the bib's passages read once while it lives (nothing when `hold`
// is false); the read ends with the last hold.
class chronoRunEngine::PassageHold
{
public:
    PassageHold(chronoRunEngine& engine, const wxString& bib, bool hold) : m_engine(hold ? &engine : nullptr)
    {
        if (!m_engine)
            return;
        // The counter goes up before the read, because LoadPassages marks its result as held only
        // when a hold exists. Holds may be nested; the counter tells which one ends last.
        ++m_engine->m_holding;
        m_engine->LoadPassages(bib);
    }
    ~PassageHold()
    {
        // Only the mark is taken back. The table stays allocated and is filled again by the next
        // read.
        if (m_engine && --m_engine->m_holding == 0)
            m_engine->m_heldValid = false;
    }
    // A copy would lower the counter a second time and end a hold that is still in use.
    PassageHold(const PassageHold&) = delete;
    PassageHold& operator=(const PassageHold&) = delete;

private:
    chronoRunEngine* m_engine;
};

// Tables and copiers are renewed together, because a PassageCopy remembers the address of the
// target it was matched with. Storing and updating each have their own pair.
void chronoRunEngine::KeepStoreTables(const sqlTable& structure)
{
    // The rows written are copied into tables of the engine's own, made once
    // for the table's columns.
    if (m_storeRows && m_storeStructure == &structure && m_storeRows->GetNbColumns() == structure.GetNbColumns())
        return;
    m_storeRows = std::make_unique<sqlTable>(structure, false, true, false, true);
    m_storeReleased = std::make_unique<sqlTable>(structure, false, true, false, true);
    m_storeCopy = std::make_unique<PassageCopy>();
    m_updateRows = std::make_unique<sqlTable>(structure, false, true, false, true);
    m_updateCopy = std::make_unique<PassageCopy>();
    m_storeStructure = &structure;
}

// Inserts one passage and returns its sequence number, or -1 when it was not stored. For a
// competitor of the ranking in the standard modes the elapsed times can be written in the same
// transaction; they then wait in m_stored until the notification for this sequence number arrives
// and PassageInsertStandard takes them.
int32_t chronoRunEngine::StorePassage(sqlTable* table, int row, sqlTable* released, int releasedRow)
{
    // Any earlier read of passages is out of date once a row is written, so it is forgotten before
    // anything else, even if the insert then fails.
    ForgetHeldPassages();
    if (!advTools::Assert(table != nullptr && m_base != nullptr))
        return -1;
    const sqlTable* structure = m_base->GetTable(PassageTableName());
    if (!advTools::Assert(structure != nullptr))
        return -1;
    KeepStoreTables(*structure);
    sqlTable& rows = *m_storeRows;
    if (!advTools::Assert(m_storeCopy->Copy(*table, row, rows)))
        return -1;
    sqlTable* release = nullptr;
    if (released)
    {
        release = m_storeReleased.get();
        release->RemoveAllRows();
        // The released row must be a real one: the -1 that stands for the record is accepted for
        // the stored row but not here.
        if (!advTools::Assert(releasedRow >= 0 && CopyPassageRow(*released, releasedRow, *release)))
            return -1;
    }
    // A competitor of the ranking: its new times go in the store's
    // transaction where the base lets the engine hold it.
    sqlRow* ranked = nullptr;
    wxString bib;
    // A batch is excluded because RecomputeAllBibs handles the times itself, and the other modes
    // compute theirs differently. A bib unknown to the ranking leaves `ranked` null, so its
    // passage is stored alone.
    if ((m_mode == MODE_STD || m_mode == MODE_NET_TIME) && !m_batch && m_ranking)
    {
        const int bibColumn = rows.GetIndexColumn(BibColumnName());
        if (bibColumn >= 0 && !rows.IsCellNull(bibColumn, 0))
            bib = rows.GetCell(bibColumn, 0).Strip(wxString::both);
        if (KindOf(bib) == BibKind::Competitor)
            ranked = FindBibRow(bib);
    }
    // Not inside the handling of another impulse, whose read it would take.
    const bool together = ranked && m_holding == 0 && m_base->CanExtendPassageStore();
    // Opened before the insert, so that the passage and the times derived from it are kept or lost
    // together.
    if (together && !m_base->BeginPassageStore())
        return -1;
    int seq = -1;
    const int stored = m_base->InsertResultatChronoReleasing(&rows, m_event, m_run, seq, release);
    if (m_base->IsNoWrite())
        return -1;
    if (!together)
        return stored == 1 ? seq : -1;
    sqlEngine* db = m_base->GetEngine();
    if (stored == 1)
    {
        // The commit is tried only when the times were written with the transaction still open. On
        // success m_stored stays filled for the announcement that follows.
        if (WriteStoredTimes(bib, ranked, seq) && db->Commit(true))
            return seq;
        db->ErrorLine(wxString::Format(L"chronoRunEngine::StorePassage : validation impossible, passage non "
                                       L"enregistré (dossard %s)",
                                       bib));
    }
    // Neither the row nor its times: the engine shows and tells nothing.
    db->Rollback();
    // WriteStoredTimes may have filled m_stored and the read of passages with a row that the
    // rollback has just removed. Both must go, or later code would use times of a passage that
    // does not exist.
    ForgetHeldPassages();
    return -1;
}

// Runs inside the transaction opened by StorePassage. It returns whether that transaction is still
// open, not whether each time was accepted: one refused time does not cost the passage itself.
bool chronoRunEngine::WriteStoredTimes(const wxString& bib, sqlRow* row, int32_t seq)
{
    sqlEngine* db = m_base->GetEngine();
    // The read takes place within the transaction and so sees the row just inserted. It must come
    // before m_stored.read is set, because LoadPassages lowers that flag when it reads from the
    // database.
    const chronoPassages passages = LoadPassages(bib);
    m_stored.valid = true;
    m_stored.read = true;
    m_stored.seq = seq;
    m_stored.bib = bib;
    m_stored.row = row;
    RunColumns& columns = Columns();
    GetElapsedTimes(passages, m_stored.elapsed);
    // Appends to a list that StorePassage emptied through ForgetHeldPassages.
    MakeBibChanges(columns, row, m_stored.elapsed, m_stored.changes);
    for (TimeChange& change : m_stored.changes)
    {
        // A transaction SQLite ended itself (a full disk) took the row with
        // it: nothing more is written outside it.
        if (db->GetTransactionDepth(true) == 0)
            return false;
        WriteTimeChange(columns, change);
        // `sent` says that the write was tried, `stored` that it succeeded. RecomputeFrom skips
        // what was sent and shows only what was stored.
        change.sent = true;
    }
    return db->GetTransactionDepth(true) > 0;
}

// Makes the stored times usable, provided the announcement is for the same sequence number and bib
// and the bib still leads to the same row. Anything else drops them, and the times are then
// computed and written in the ordinary way.
bool chronoRunEngine::TakeStoredTimes(int32_t seq, const wxString& bib)
{
    if (m_stored.valid && m_stored.seq == seq && m_stored.bib == bib && FindBibRow(bib) == m_stored.row)
    {
        m_stored.active = true;
        return true;
    }
    DropStoredTimes();
    return false;
}

void chronoRunEngine::DropStoredTimes()
{
    // The three flags mark different stages: `valid` for times waiting for their announcement,
    // `read` for m_passages still holding the store's read, `active` for the announcement being
    // handled. The bib and the elapsed times can stay, as they are consulted only under these
    // flags.
    m_stored.valid = false;
    m_stored.read = false;
    m_stored.active = false;
    m_stored.seq = -1;
    m_stored.row = nullptr;
    m_stored.changes.clear();
}

bool chronoRunEngine::FindStoredChange(const wxString& bib, TimeChange& change) const
{
    if (!m_stored.active || m_stored.bib != bib)
        return false;
    // The old value must agree too. If the cell changed between the store and the announcement,
    // the new change no longer equals the stored one and is written again. On a match the result
    // of the first write is taken over, whether it succeeded or not.
    for (const TimeChange& made : m_stored.changes)
        if (made.row == change.row && made.passage == change.passage && made.time == change.time &&
            made.old == change.old)
        {
            change.stored = made.stored;
            change.sent = true;
            return true;
        }
    return false;
}

void chronoRunEngine::ForgetHeldPassages()
{
    m_heldValid = false;
    DropStoredTimes();
}

bool chronoRunEngine::UpdatePassage(sqlTable* table, int row)
{
    ForgetHeldPassages();
    if (!advTools::Assert(table != nullptr && m_base != nullptr))
        return false;
    const sqlTable* structure = m_base->GetTable(PassageTableName());
    if (!advTools::Assert(structure != nullptr))
        return false;
    KeepStoreTables(*structure);
    sqlTable& rows = *m_updateRows;
    if (!advTools::Assert(m_updateCopy->Copy(*table, row, rows)))
        return false;
    // Exactly one row must have been updated: 0 means failure, for instance when the passage is
    // not found.
    return m_base->UpdateResultatChrono(&rows, m_event, m_run) == 1;
}

bool chronoRunEngine::UpdatePassages(sqlTable* table, int row, int otherRow)
{
    ForgetHeldPassages();
    if (otherRow < 0)
        return UpdatePassage(table, row);
    if (!advTools::Assert(table != nullptr && m_base != nullptr))
        return false;
    const sqlTable* structure = m_base->GetTable(PassageTableName());
    if (!advTools::Assert(structure != nullptr))
        return false;
    // A local table, because the engine's kept one holds a single row and this call hands over two
    // at once.
    sqlTable rows(*structure, false, true, false, true);
    if (!advTools::Assert(CopyPassageRow(*table, row, rows) && CopyPassageRow(*table, otherRow, rows)))
        return false;
    // Both rows must have been updated; a result of 1 is reported as failure.
    return m_base->UpdateResultatChrono(&rows, m_event, m_run) == 2;
}

// ================================================================ notifications

bool chronoRunEngine::OnPassageInsert(luaTable* record)
{
    switch (m_mode)
    {
    case MODE_KOSYSTEM: return PassageInsertKoSystem(record);
    case MODE_DUEL: return PassageInsertDuel(record);
    case MODE_PARALLEL_DIFF:
    case MODE_TEAM_EVENT_DIFF: return PassageInsertParallelDiff(record);
    case MODE_PARALLEL_TOTAL:
    case MODE_PARALLEL_LNT:
    case MODE_TEAM_EVENT_TOTAL: return PassageInsertParallelTotal(record);
    default: return PassageInsertStandard(record);
    }
}

// The test below rests on the order of the mode numbers: a mode added between MODE_PARALLEL_DIFF
// and MODE_DUEL would take the insert route, one added outside that range the standard update.
bool chronoRunEngine::OnPassageUpdate(luaTable* record)
{
    // Every mode but the standard ones updates as it inserts.
    if (m_mode >= MODE_PARALLEL_DIFF && m_mode <= MODE_DUEL)
        return OnPassageInsert(record);
    return PassageUpdateStandard(record);
}

// The row is looked up again after its creation, since CreateUnknownBib reports only success. The
// result is null when the bib could not be created.
sqlRow* chronoRunEngine::FindOrCreateBibRow(const wxString& bib)
{
    sqlRow* row = FindBibRow(bib);
    if (!row && CreateUnknownBib(bib))
        row = FindBibRow(bib);
    return row;
}

// Puts the time of day of a start or finish in the ranking row, in memory. `create` lets an
// unknown bib be added, `clear` empties the cell and makes `time` irrelevant. Laps and forerunners
// are ignored, having no row of their own in the ranking.
void chronoRunEngine::SetRealTime(const wxString& bib, int passage, int32_t time, bool create, bool clear)
{
    if (KindOf(bib) != BibKind::Competitor || !m_ranking)
        return;
    sqlRow* row = create ? FindOrCreateBibRow(bib) : FindBibRow(bib);
    if (!row)
        return;
    // Whatever is not the start goes to the finish column, so callers must filter intermediates
    // out beforehand, as both standard handlers do.
    const int index = passage == N::PASSAGE_START ? Columns().start : Columns().finish;
    if (index < 0)
        return;
    if (clear)
        m_ranking->SetRowCellNull(row, index);
    else
        m_ranking->SetRowCellInt(row, index, passage == N::PASSAGE_START ? time : FinishTimeOfDay(time));
}

bool chronoRunEngine::PassageInsertStandard(luaTable* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    chronoPassageRow passage;
    passage.Read(*record);
    const wxString bib = passage.bib.Strip(wxString::both);
    const BibKind kind = KindOf(bib);
    // A row without usable bib counts as handled: there is nobody to compute a time for.
    if (kind == BibKind::None)
        return true;
    // A forerunner's start goes to the forerunner table. For a start or finish of a competitor the
    // row is created here if needed, before the hold and the recomputation look for it.
    if (passage.passage == N::PASSAGE_START && kind == BibKind::Forerunner)
        GetForerunnerRow(bib, passage.time);
    else if (passage.passage == N::PASSAGE_START || passage.passage == N::PASSAGE_FINISH)
        SetRealTime(bib, passage.passage, passage.time, true, false);
    // The times the store wrote with this row are shown and told now; they
    // go with the end of this insert, whatever it did.
    struct StoredTimesEnd
    {
        chronoRunEngine& engine;
        ~StoredTimesEnd() { engine.DropStoredTimes(); }
    } storedEnd{*this};
    // Must come before the hold below, whose constructor loads the passages: once the stored times
    // are active, that load reuses the store's read instead of querying again.
    TakeStoredTimes(passage.seq, bib);
    // Spans the announcement and the recomputation, so that both work on one read of the bib's
    // passages. It is limited to competitors that have a ranking row.
    const PassageHold hold(*this, bib, kind == BibKind::Competitor && FindBibRow(bib));
    {
        const chronoRecordPool::Lease copy(m_records);
        (*copy).CopyFrom(*record, 0);
        // The insertion is told before the recomputation sends times, so listeners hear of the
        // passage first. The block around it gives the leased record back to the pool before the
        // recomputation leases others.
        Send(N::BIB_INSERT, *copy);
    }
    RecomputeBib(bib);
    return true;
}

bool chronoRunEngine::PassageUpdateStandard(luaTable* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    chronoPassageUpdate update;
    update.Read(*record);
    const wxString bib = update.bib.Strip(wxString::both);
    const BibKind kind = KindOf(bib);
    if (kind == BibKind::None)
        return true;
    const bool startOrFinish = update.passage == N::PASSAGE_START || update.passage == N::PASSAGE_FINISH;
    // Just an inserted bib gets a hold. After a deletion or a corrected time, RecomputeBib makes
    // its own read.
    const PassageHold hold(*this, bib,
                           update.change == N::CHANGE_BIB_INSERTED && kind == BibKind::Competitor && FindBibRow(bib));
    if (update.change == N::CHANGE_BIB_DELETED)
    {
        // The -1 is not stored: with `clear` set the cell becomes null. An unknown bib is not
        // created for the sake of a deletion.
        if (startOrFinish)
            SetRealTime(bib, update.passage, -1, false, true);
        const chronoRecordPool::Lease copy(m_records);
        (*copy).CopyFrom(*record, 0);
        Send(N::BIB_DELETE, *copy);
    }
    else if (update.change == N::CHANGE_BIB_INSERTED)
    {
        // Unlike a new passage, a bib changed on an existing row does not create a competitor
        // here: an unknown one keeps no real time.
        if (startOrFinish)
            SetRealTime(bib, update.passage, update.time, false, false);
        const chronoRecordPool::Lease copy(m_records);
        (*copy).CopyFrom(*record, 0);
        Send(N::BIB_INSERT, *copy);
    }
    // A corrected time is recomputed as any other change.
    RecomputeBib(bib);
    // A start or finish moved from one bib to another can take away or give the best time, so the
    // best row is searched again once the new times are in.
    if (startOrFinish)
        ResetBestRow();
    return true;
}

// ================================================================ recomputation

const sqlTable* chronoRunEngine::GetHeldPassages(const wxString& bib) const
{
    // Null unless a hold is alive, the last read is still valid and it was made for this very bib.
    return m_holding > 0 && m_heldValid && m_heldBib == bib ? m_passages.get() : nullptr;
}

// Takes the passages from the first source that fits: the current hold, the read made during the
// store, or the database. The result refers to m_passages, so the next read for another bib
// replaces the rows behind it, and callers must be done with them by then.
chronoPassages chronoRunEngine::LoadPassages(const wxString& bib)
{
    if (const sqlTable* held = GetHeldPassages(bib))
        return chronoPassages::All(held);
    // The store's read, in its transaction, while its row is announced.
    if (m_stored.active && m_stored.read && m_passages && m_heldBib == bib)
    {
        // The store's read becomes the held one, so later calls within the same hold stop at the
        // first test.
        m_heldValid = m_holding > 0;
        return chronoPassages::All(m_passages.get());
    }
    const sqlTable* structure = m_base ? m_base->GetTable(PassageTableName()) : nullptr;
    if (!structure)
        return chronoPassages{};
    if (!m_passages)
        m_passages = std::make_unique<sqlTable>(*structure, false, true, false, true);
    m_base->LoadResultatChronoInto(m_passages.get(), m_event, m_run, bib);
    // m_passages no longer contains what the store read, so RecomputeFrom must not pair it with
    // the elapsed times kept from then.
    m_stored.read = false;
    m_heldBib = bib;
    m_heldValid = m_holding > 0;
    return chronoPassages::All(m_passages.get());
}

// Chooses the computation by the kind of bib and returns whether it had an effect. A competitor or
// lap whose number is not in the ranking gives false; nothing is created here.
bool chronoRunEngine::RecomputeBib(const wxString& text)
{
    const wxString bib = text.Strip(wxString::both);
    switch (KindOf(bib))
    {
    case BibKind::Competitor:
        if (!FindBibRow(bib))
            return false;
        return RecomputeFrom(bib, LoadPassages(bib));
    case BibKind::Forerunner: return SetForerunnerTime(bib, LoadPassages(bib), N::PASSAGE_FINISH);
    case BibKind::Lap:
    {
        // The letters are dropped to find the competitor's row. The passages are then loaded by
        // the plain number and each lap among them is computed again, not just the one named in
        // the text.
        int number = 0;
        int lap = 0;
        advTools::ParseNumberLetters(bib, number, lap);
        const wxString plain = advString::FromInt(number);
        if (!FindBibRow(plain) || !m_base)
            return false;
        sqlTable* rows = m_base->LoadResultatChronoDossard(m_event, m_run, number);
        return RecomputeLaps(plain, number, chronoPassages::All(rows));
    }
    default: return false;
    }
}

bool chronoRunEngine::RecomputeFrom(const wxString& bib, const chronoPassages& passages)
{
    sqlRow* row = FindBibRow(bib);
    if (!row)
        return false;
    if (m_batch)
    {
        // RecomputeAllBibs holds the transaction and puts rows back itself.
        bool changed = ComputeBibPassage(row, passages, N::PASSAGE_FINISH);
        // The call stands before the "or", because the other way round a first change would
        // short-circuit the remaining intermediates.
        for (int inter = 1; inter <= m_nbInter; ++inter)
            changed = ComputeBibPassage(row, passages, inter) || changed;
        return changed;
    }
    // The bib's new times are written in one transaction (where the caller
    // holds none), then shown and announced in passage order: the finish,
    // then the intermediates. A write the database refuses leaves its time
    // as it was; a transaction that cannot be committed leaves them all.
    // Nothing is sent before the writes: the columns found stand until then.
    // What the store of the announced row wrote already is not written again.
    RunColumns& columns = Columns();
    // The store's read gave the elapsed times already.
    std::vector<int32_t> elapsed;
    // The times of the store are reused only if they come from the very table passed in and their
    // number still fits the run: 1 finish plus m_nbInter. With 2 intermediates that is 3 values.
    if (m_stored.active && m_stored.read && m_stored.bib == bib && passages.table == m_passages.get() &&
        m_stored.elapsed.size() == static_cast<size_t>(std::max(0, m_nbInter)) + 1)
        elapsed = m_stored.elapsed;
    else
        GetElapsedTimes(passages, elapsed);
    std::vector<TimeChange> changes;
    MakeBibChanges(columns, row, elapsed, changes);
    // Leaves before any transaction is opened when the passages give the times already shown.
    if (changes.empty())
        return false;
    size_t unwritten = 0;
    // FindStoredChange also marks the change as sent and copies its result, so the loop must visit
    // all the changes and cannot stop at the first unwritten one.
    for (TimeChange& each : changes)
        if (!FindStoredChange(bib, each))
            ++unwritten;
    sqlEngine* db = m_base->GetEngine();
    // A single write is atomic by itself, so a transaction is opened from two writes on, and only
    // where the caller has none open. `own` records who must end it.
    const bool own = unwritten > 1 && db && !m_base->IsNoWrite() && db->GetTransactionDepth(true) == 0 && db->Begin();
    bool written = false;
    for (TimeChange& each : changes)
        if (!each.sent)
            written = WriteTimeChange(columns, each) || written;
    // With no write accepted there is nothing to keep, and the transaction is closed by a
    // rollback.
    if (own && !written)
        db->Rollback();
    else if (own && !db->Commit(true))
    {
        db->Rollback();
        // A failed commit undoes the writes made in this transaction. Those marked as sent were
        // committed with the passage earlier and keep their result.
        for (TimeChange& each : changes)
            if (!each.sent)
                each.stored = false;
    }
    bool stored = false;
    // Refused changes are passed over, so the ranking keeps showing what the database holds.
    for (const TimeChange& each : changes)
        if (each.stored)
        {
            // The first on the columns found above; the others after an
            // announcement.
            ApplyTimeChange(stored ? Columns() : columns, each);
            stored = true;
        }
    return stored;
}

void chronoRunEngine::MakeBibChanges(RunColumns& columns, sqlRow* row, const std::vector<int32_t>& times,
                                     std::vector<TimeChange>& changes)
{
    TimeChange change;
    // Place 0 is the finish and place k intermediate k: for 2 intermediates the list reads finish,
    // intermediate 1, intermediate 2. That order is also the order of the announcements.
    for (size_t k = 0; k < times.size(); ++k)
    {
        const int passage = k == 0 ? N::PASSAGE_FINISH : static_cast<int>(k);
        if (MakeTimeChange(columns, row, passage, times[k], change))
            changes.push_back(change);
    }
}

// Computes all the competitors from one read, in three stages: times written and put in the cells,
// totals and ranks made once for the table, then the announcements. Returns the number of bibs
// recomputed, or 0 when the commit failed and the cells were put back.
int chronoRunEngine::RecomputeAllBibs()
{
    if (!m_ranking || !m_base)
        return 0;
    DropStoredTimes();
    // One read of the run's passages, shared out by bib.
    std::unique_ptr<sqlTable> all(m_base->GetTableChronoRun(m_event, m_run));
    if (!all)
        return 0;
    const int bibColumn = all->GetIndexColumn("Dossard");
    std::map<wxString, chronoPassages> byBib;
    for (int r = 0; r < all->GetNbRows(); ++r)
    {
        // The first row of a bib creates its entry, the next ones add their row numbers in table
        // order. FirstRow later depends on that order. The entries point into `all`, which must
        // outlive them.
        chronoPassages& passages = byBib[all->GetCell(bibColumn, r)];
        passages.table = all.get();
        passages.rows.push_back(r);
    }
    const int dossard = m_ranking->GetIndexColumn("Dossard");
    std::vector<wxString> bibs;
    for (int r = 0; dossard >= 0 && r < m_ranking->GetNbRows(); ++r)
        bibs.push_back(m_ranking->GetCell(dossard, r).Strip(wxString::both));
    int done = 0;
    // Many rows change at once: their ranks are made once at the end rather
    // than moved row after row.
    m_batch = true;
    // Emptied here, then filled by ApplyFinishTime and ApplyIntermediateTime while m_batch is set.
    // It serves both to undo the cells and to announce them.
    m_batchRows.clear();
    // Its writes in one transaction where the caller holds none.
    sqlEngine* db = m_base->GetEngine();
    const bool own = db && !m_base->IsNoWrite() && db->GetTransactionDepth(true) == 0 && db->Begin();
    // A list without rows but with a table: for it the elapsed times come out as -1, which clears
    // the times of a bib without passages.
    const chronoPassages none{all.get(), {}};
    const int chronoColumn = m_ranking->GetIndexColumn(ColumnName("Tps_chrono", GetRunNumber()));
    for (const wxString& bib : bibs)
    {
        if (KindOf(bib) != BibKind::Competitor)
            continue;
        const auto found = byBib.find(bib);
        if (found == byBib.end())
        {
            // No passage at all: only a time that is there must go.
            sqlRow* row = FindBibRow(bib);
            if (!row || RowInt(*m_ranking, row, chronoColumn, -1) == -1)
                continue;
        }
        // Writes at once and leaves totals, ranks and announcements to the end of this method,
        // because m_batch is set.
        RecomputeFrom(bib, found == byBib.end() ? none : found->second);
        ++done;
    }
    m_batch = false;
    if (own && !db->Commit(true))
    {
        // Nothing was stored: the rows get their times back, nothing is told.
        db->Rollback();
        const int r = GetRunNumber();
        for (const BatchRow& changed : m_batchRows)
        {
            const bool finish = changed.passage == N::PASSAGE_FINISH;
            for (const wxString& column : finish
                                              ? std::vector<wxString>{ColumnName("Tps_chrono", r)}
                                              : std::vector<wxString>{InterName("Tps", m_run, changed.passage),
                                                                      InterName("Tps_chrono", m_run, changed.passage)})
            {
                // The old value of the change goes back in the cells that the batch wrote. For an
                // intermediate, the cumulated time is then derived again from the restored value.
                const int index = m_ranking->GetIndexColumn(column);
                if (index >= 0)
                    m_ranking->SetRowCellInt(changed.row, index, changed.old);
            }
            if (!finish)
                myBase::CalculTpsCumulInterRow(m_ranking, m_ranking->GetRowIndex(changed.row), m_run, changed.passage);
        }
        m_batchRows.clear();
        return 0;
    }
    // With no time changed the ranks stand as they are, and nothing needs announcing.
    if (m_batchRows.empty())
        return done;
    const int r = GetRunNumber();
    const int runs = std::max(r, m_nbManche);
    // The ranks come last, since they order the times and totals that the calls before have just
    // made.
    m_base->CalculTpsPenaliteTir(m_ranking, r);
    myBase::CalculTpsChronoTotal(m_ranking, runs);
    myBase::CalculTpsTotal(m_ranking, runs);
    myBase::CalculTpsBest(m_ranking, runs);
    m_base->CalculClassement(m_ranking, runs);
    sqlRow* const before = m_best;
    ResetBestRow();
    for (const BatchRow& changed : m_batchRows)
    {
        // Told only now, when the ranks of the whole table are final. `single` is false, so that
        // statistics and best time are sent once after the loop rather than per row. Columns() is
        // asked at each turn, since a listener may have changed the table.
        if (changed.passage == N::PASSAGE_FINISH)
            AnnounceFinish(Columns(), changed.row, false);
        else
            AnnounceInter(Columns(), changed.row, changed.passage);
    }
    m_batchRows.clear();
    SendStatRanking();
    if (m_best != before)
        SendBestTime();
    return done;
}

// Used for the batch, where each passage is computed and written by itself. The start is refused,
// as it is the origin of the measure.
bool chronoRunEngine::ComputeBibPassage(sqlRow* row, const chronoPassages& passages, int passage)
{
    if (!advTools::Assert(passage != N::PASSAGE_START))
        return false;
    return SetBibTime(row, passage, GetElapsedTime(passages, N::PASSAGE_START, passage));
}

namespace
{
// Rows that count: not rejected.
bool Counts(const sqlTable& table, int row, int stateColumn)
{
    // A row counts unless its state is exactly "X"; a null state or a table without that column
    // rejects nothing.
    return stateColumn < 0 || table.IsCellNull(stateColumn, row) || table.GetCell(stateColumn, row) != "X";
}

// The columns of a table of passages the computations read, looked up once
// per computation.
struct PassageColumns
{
    explicit PassageColumns(const sqlTable& table)
    {
        static const wxString idName("Id"), stateName("State"), bibName("Dossard"), heureName("Heure");
        id = table.GetIndexColumn(idName);
        state = table.GetIndexColumn(stateName);
        bib = table.GetIndexColumn(bibName);
        heure = table.GetIndexColumn(heureName);
    }
    int id, state, bib, heure;
};

// The first counting row of a passage (with a lap index when lap > 0), -1
// when none.
int FirstRow(const chronoPassages& passages, const PassageColumns& columns, int passage, int lap)
{
    // The order of the rows decides between several passages at the same point: with two finish
    // rows the first one counts, and if that one is rejected the second takes over. With lap 0 the
    // bib text is not looked at.
    const sqlTable* table = passages.table;
    if (!table)
        return -1;
    for (const int r : passages.rows)
    {
        if (table->IsCellNull(columns.id, r) || table->GetCellInt(columns.id, r) != passage ||
            !Counts(*table, r, columns.state))
            continue;
        if (lap > 0)
        {
            int number = 0;
            int index = 0;
            if (!advTools::ParseNumberLetters(table->GetCell(columns.bib, r), number, index) || index != lap)
                continue;
        }
        return r;
    }
    return -1;
}

// A missing column or null cell gives -1, no time; other negative values are statuses. The row
// must exist, so callers test the result of FirstRow first.
int32_t Heure(const chronoPassages& passages, const PassageColumns& columns, int row)
{
    const sqlTable* table = passages.table;
    return columns.heure < 0 || table->IsCellNull(columns.heure, row) ? -1 : table->GetCellInt(columns.heure, row);
}

// GetElapsedTime on the columns and precision found once.
int32_t ElapsedTime(const chronoPassages& passages, const PassageColumns& columns, int start, int passage,
                    int precision)
{
    // The time from start to passage, or the reason why there is none. A start at 36000000 and a
    // finish at 36061237 are 61237 ms apart, which is then cut to the precision of the chrono
    // format.
    const int startRow = FirstRow(passages, columns, start, 0);
    const int passageRow = FirstRow(passages, columns, passage, 0);
    if (startRow < 0)
    {
        // Without a start only a status goes through.
        const int32_t at = passageRow >= 0 ? Heure(passages, columns, passageRow) : -1;
        // A finish time of day without a start cannot be measured and gives -1, while a status put
        // on the finish is returned as it is.
        return at < 0 ? at : -1;
    }
    const int32_t from = Heure(passages, columns, startRow);
    // A status on the start outranks whatever the passage holds, and is therefore the result for
    // the finish and for each intermediate.
    if (from < 0)
        return from;
    if (passageRow < 0)
        return -1;
    const int32_t to = Heure(passages, columns, passageRow);
    if (to < 0)
        return to;
    // Two equal times of day count as no time rather than as a run of 0.
    if (to == from)
        return -1;
    return sqlChrono::Truncate(sqlChrono::ElapsedOfDay(from, to), precision);
}
} // namespace

int32_t chronoRunEngine::GetElapsedTime(const chronoPassages& passages, int start, int passage) const
{
    if (!passages.table)
        return -1;
    return ElapsedTime(passages, PassageColumns(*passages.table), start, passage,
                       m_base ? sqlChrono::GetPrecision(m_base->GetFormatChrono()) : 1);
}

void chronoRunEngine::GetElapsedTimes(const chronoPassages& passages, std::vector<int32_t>& times) const
{
    // The list has its full size even without a table, filled with -1. MakeBibChanges then
    // compares each passage and clears times that no longer have a basis.
    times.assign(static_cast<size_t>(std::max(0, m_nbInter)) + 1, -1);
    if (!passages.table)
        return;
    const PassageColumns columns(*passages.table);
    const int precision = m_base ? sqlChrono::GetPrecision(m_base->GetFormatChrono()) : 1;
    for (size_t k = 0; k < times.size(); ++k)
        times[k] = ElapsedTime(passages, columns, N::PASSAGE_START, k == 0 ? N::PASSAGE_FINISH : static_cast<int>(k),
                               precision);
}

int32_t chronoRunEngine::GetLapStartTime(const chronoPassages& passages, int passage, int lap) const
{
    if (!passages.table)
        return -1;
    // With lap 0 any counting row of the passage will do, which is how RecomputeLaps finds the
    // common start.
    const PassageColumns columns(*passages.table);
    const int row = FirstRow(passages, columns, passage, lap);
    return row < 0 ? -1 : Heure(passages, columns, row);
}

bool chronoRunEngine::RecomputeLaps(const wxString& bib, int number, const chronoPassages& rows)
{
    sqlRow* row = FindBibRow(bib);
    if (!row || !rows.table)
        return false;
    const int index = m_ranking->GetRowIndex(row);
    // When a start pane takes a bib more than once, each lap is measured from its own start row;
    // otherwise all laps run from the first start of the bib.
    const bool ownStarts = m_host && m_host->GetBibCountMax(N::PASSAGE_START) > 1;
    const int32_t commonStart = GetLapStartTime(rows, N::PASSAGE_START, 0);
    const sqlTable& table = *rows.table;
    const PassageColumns columns(table);
    const int bibColumn = columns.bib;
    const int idColumn = columns.id;
    const int state = columns.state;
    const int precision = m_base ? sqlChrono::GetPrecision(m_base->GetFormatChrono()) : 1;
    bool any = false;
    for (const int r : rows.rows)
    {
        int parsed = 0;
        int lap = 0;
        // Leaves out plain bibs, other numbers, lap indexes out of range and rejected rows. The
        // table may therefore hold more than the laps wanted.
        if (!advTools::ParseNumberLetters(table.GetCell(bibColumn, r), parsed, lap) || parsed != number || lap < 1 ||
            lap > kMaxLap || !Counts(table, r, state))
            continue;
        const int passage = table.IsCellNull(idColumn, r) ? 0 : table.GetCellInt(idColumn, r);
        // A lap's own start row carries no lap time.
        if (passage == N::PASSAGE_START)
            continue;
        const int32_t at = Heure(rows, columns, r);
        const int32_t start = ownStarts ? GetLapStartTime(rows, N::PASSAGE_START, lap) : commonStart;
        // Stays -1 when either time is absent, a status, or equal to the other. With a common
        // start at 36000000, laps passing at 36060000 and 36125000 give 60000 and 125000: time
        // since the start, not the length of the lap.
        int32_t time = -1;
        if (start >= 0 && at >= 0 && at != start)
            time = sqlChrono::Truncate(sqlChrono::ElapsedOfDay(start, at), precision);
        // The lap is set and announced even with -1, so that a lap whose start was removed loses
        // its former time in the table and at the listeners.
        SetLapTime(m_ranking, passage, lap, index, time);
        chronoBibTimeLap announce;
        announce.bib = number;
        announce.passage = passage;
        announce.lap = lap;
        announce.time = time;
        luaTable record;
        announce.Write(record);
        Send(N::BIB_TIME_LAP, record);
        any = true;
    }
    return any;
}

bool chronoRunEngine::SetLapTime(sqlTable* table, int passage, int lap, int row, int32_t time)
{
    if (!m_base || !advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows()))
        return false;
    m_base->SetTpsLap(table, GetRunNumber(), passage, lap, row, time);
    return true;
}

// ================================================================ times of a bib

bool chronoRunEngine::SetBibTime(sqlRow* row, int passage, int32_t time)
{
    // Sets one time in three steps: compare, write to the database, then show and announce. False
    // covers both an unchanged time and a refused write; in either case the ranking row is not
    // touched.
    if (!advTools::Assert(row != nullptr && m_ranking != nullptr && m_base != nullptr))
        return false;
    if (!advTools::Assert(passage == N::PASSAGE_FINISH || passage >= 1))
        return false;
    RunColumns& columns = Columns();
    TimeChange change;
    if (!MakeTimeChange(columns, row, passage, time, change) || !WriteTimeChange(columns, change))
        return false;
    ApplyTimeChange(columns, change);
    return true;
}

// Describes the passage from the old value to the new one without changing anything, and returns
// whether there is a difference. `change` is filled again from scratch, so a caller may reuse one
// object.
bool chronoRunEngine::MakeTimeChange(RunColumns& columns, sqlRow* row, int passage, int32_t time, TimeChange& change)
{
    sqlTable& table = *m_ranking;
    change = TimeChange{row, passage, time, -1, false};
    if (passage == N::PASSAGE_FINISH)
    {
        if (!advTools::Assert(columns.chrono >= 0 && columns.time >= 0))
            return false;
        // A cell never computed reads 0, so that a first "no time" (-1, which
        // the time column keeps as null) is announced once.
        change.old = RowInt(table, row, columns.chrono, m_noTime.count(row) ? -1 : 0);
        return time != change.old;
    }
    const RunColumns::Inter inter = columns.GetInter(passage);
    // No column for this intermediate in the ranking: it can be neither shown nor compared, so
    // there is no change.
    if (inter.time < 0)
        return false;
    // A null cell is no time: an intermediate without time is not announced.
    change.old = RowInt(table, row, inter.time, -1);
    // An intermediate carries its shooting penalties: with a count of 2 and a penalty of 30000, a
    // time of 600000 becomes 660000. Statuses and -1 are not above 0 and get nothing added.
    if (m_nbPena > 0 && time > 0)
    {
        const int index = table.GetRowIndex(row);
        const int32_t count = myBase::GetTotalPenaTir(&table, index, m_run, m_nbPena);
        // A row outside every race (-1) is timed in the window's race.
        int race = RowInt(table, row, columns.race, 1);
        if (race < 1)
            race = m_race;
        if (count != 0)
            change.time +=
                count * m_base->GetPenaliteTir(m_activity, RowInt(table, row, columns.event, -1), race, m_run);
    }
    // Compared after the penalty is added, because the cell holds the penalised time. Comparing
    // the raw time would report a change at each recomputation.
    return change.time != change.old;
}

// Writes to the database alone and notes the outcome in the change. The ranking row follows in
// ApplyTimeChange, which callers reach only for a stored change.
bool chronoRunEngine::WriteTimeChange(const RunColumns& columns, TimeChange& change)
{
    const wxString code = m_ranking->GetRowCell(change.row, columns.competitor);
    change.stored = change.passage == N::PASSAGE_FINISH
                        ? m_base->UpdateResultatMancheTpsChrono(m_event, m_run, code, change.time)
                        : m_base->UpdateResultatInter(m_event, m_run, change.passage, code, change.time);
    return change.stored;
}

void chronoRunEngine::ApplyTimeChange(RunColumns& columns, const TimeChange& change)
{
    if (change.passage == N::PASSAGE_FINISH)
        ApplyFinishTime(columns, change.row, change.time, change.old);
    else
        ApplyIntermediateTime(columns, change.row, change.passage, change.time, change.old);
}

void chronoRunEngine::ApplyFinishTime(RunColumns& columns, sqlRow* row, int32_t time, int32_t old)
{
    sqlTable& table = *m_ranking;
    const int r = GetRunNumber();
    // Remembers the rows already given "no time". MakeTimeChange then reads their null cell as -1
    // and finds nothing new, while a row not in the set reads as 0 and gets its first -1
    // announced.
    if (time == -1)
        m_noTime.insert(row);
    else
        m_noTime.erase(row);
    if (m_batch)
    {
        // The run times, totals and ranks are made once for the whole table
        // at the end (RecomputeAllBibs).
        m_statKept = false;
        table.SetRowCellInt(row, columns.chrono, time);
        // An old value of 0 is how MakeTimeChange reads a cell not computed yet. It is kept as -1,
        // so that an undone batch puts "no time" back and not a time of 0.
        m_batchRows.push_back({row, N::PASSAGE_FINISH, old == 0 ? -1 : old});
        return;
    }
    // Must be read before the cell is overwritten, since it names the count the row has to leave.
    // When 61230 gives way to a DNF, MoveStatRanking lowers ok by one and raises dnf by one.
    const int32_t counted = StatValue(row, columns.chrono);
    const int index = table.GetRowIndex(row);
    m_base->SetTpsChronoManche(&table, index, time, m_activity, r, m_nbManche);
    // The live update leaves a null cell null for "no time": the row now
    // holds the value it was given.
    if (RowInt(table, row, columns.chrono, -1) != time)
        table.SetRowCellInt(row, columns.chrono, time);
    MoveStatRanking(counted, StatValue(row, columns.chrono));
    // A run time left null by the update takes the value just set, so a status or -1 is found in
    // both columns.
    if (table.GetRowCellData(row, columns.time)->IsNull())
        table.SetRowCellInt(row, columns.time, time);
    if (m_medals)
        m_base->CalculMedailleRow(&table, index, r, m_baseTime, m_base->GetTable("Medaille"),
                                  m_base->GetCodeDiscipline());
    // Comes after all the cells are set, because the announcement is built from the row and not
    // from the arguments.
    AnnounceFinish(columns, row, true);
}

// Sends the finish as the row now shows it. With `single` it also sends the statistics, finds out
// whether the best row changed and informs the heat; the batch does its own statistics and best
// time once for all rows.
void chronoRunEngine::AnnounceFinish(RunColumns& columns, sqlRow* row, bool single)
{
    sqlTable& table = *m_ranking;
    const int r = GetRunNumber();
    const int timeColumn = columns.time;
    // In run 1, or without a run count, the total is the run itself, so time, rank and difference
    // of the run are sent as those of the total.
    const bool oneRun = r == 1 || m_nbManche < 1;
    chronoBibTime announce;
    announce.passage = N::PASSAGE_FINISH;
    announce.bib = table.GetRowCell(row, columns.bib);
    announce.codeActivite = m_activity;
    announce.codeManche = r;
    announce.nbManche = m_nbManche;
    announce.timeChrono = RowInt(table, row, columns.chrono, -1);
    announce.rankChrono = RowInt(table, row, columns.rankChrono, 0);
    announce.rankCategChrono = RowInt(table, row, columns.rankCategChrono, 0);
    announce.nbPena = m_nbPena;
    announce.baseTime = m_baseTime;
    const int32_t runTime = RowInt(table, row, timeColumn, -1);
    announce.time = runTime;
    announce.rank = RowInt(table, row, columns.rank, 0);
    announce.rankCateg = RowInt(table, row, columns.rankCateg, 0);
    announce.penalite = table.GetRowCell(row, columns.penalty);
    announce.medal = table.GetRowCell(row, columns.medal);
    announce.totalTime = oneRun ? runTime : RowInt(table, row, columns.total, 0);
    announce.totalRank = oneRun ? announce.rank : RowInt(table, row, columns.totalRank, 0);
    announce.totalRankCateg = oneRun ? announce.rankCateg : RowInt(table, row, columns.totalRankCateg, 0);
    if (sqlChrono::IsTime(runTime) && m_best)
    {
        // In a single announcement m_best is still the best row from before this time. A new
        // leader therefore shows a negative difference: 61000 against a former best of 61230 gives
        // -230.
        const int32_t best = RowInt(table, m_best, timeColumn, -1);
        if (sqlChrono::IsTime(best))
        {
            announce.diff = runTime - best;
            if (oneRun)
                announce.totalDiff = announce.diff;
            else
            {
                // The totals are compared only when both are times; otherwise the total difference
                // keeps the default of the record.
                const int32_t total = RowInt(table, row, columns.total, -1);
                const int32_t bestTotal = RowInt(table, m_best, columns.total, -1);
                if (sqlChrono::IsTime(bestTotal) && sqlChrono::IsTime(total))
                    announce.totalDiff = total - bestTotal;
            }
        }
    }
    const chronoRecordPool::Lease record(m_records);
    announce.Write(*record);
    Send(N::BIB_TIME, *record);
    SendBroadcastToo(*record);
    if (!single)
        return;
    SendStatRanking();

    // The best row, on the run time (the total from run 2 of several runs).
    sqlRow* const before = m_best;
    const int32_t bestBefore = m_best ? RowInt(table, m_best, timeColumn, -1) : -1;
    // Whether the row beat another best row's time: it is then the best
    // without a look at the others.
    bool beat = false;
    if (sqlChrono::IsTime(runTime))
    {
        if (!m_best)
            m_best = row;
        else if (!oneRun)
        {
            const int32_t total = RowInt(table, row, columns.total, -1);
            const int32_t bestTotal = RowInt(table, m_best, columns.total, -1);
            // From run 2 on the total decides, not the run time. A best row whose total is no time
            // gives way to any row that has one.
            if (sqlChrono::IsTime(total) && (!sqlChrono::IsTime(bestTotal) || total < bestTotal))
            {
                // Taking the place from a row with a real total proves this row to be the best.
                // Taking it from one without proves little, so `beat` stays false and the search
                // below looks at the whole table.
                beat = m_best != row && sqlChrono::IsTime(bestTotal);
                m_best = row;
            }
        }
        else if (runTime < RowInt(table, m_best, timeColumn, -1))
        {
            // The former best had the lowest time, so a lower one is the best of the table without
            // a search. This branch cannot be reached by the best row itself, whose time is not
            // below its own.
            beat = true;
            m_best = row;
        }
    }
    // This row was the best one: its new time may hand the place on.
    if (m_best == row && !beat)
        m_best = table.FindBestTimeRow(nullptr, oneRun ? timeColumn : columns.total);
    if (m_best != before || (m_best && RowInt(table, m_best, timeColumn, -1) != bestBefore))
        SendBestTime();

    if ((m_mode == MODE_KOSYSTEM && m_parallel) || (m_mode == MODE_DUEL && m_duel))
        UpdateHeatOfFinish(row, runTime);
}

void chronoRunEngine::ApplyIntermediateTime(RunColumns& columns, sqlRow* row, int passage, int32_t time, int32_t old)
{
    sqlTable& table = *m_ranking;
    const RunColumns::Inter inter = columns.GetInter(passage);
    const int run = m_run;
    // In a batch the cell alone is set, since the ranks are made later for the whole table.
    if (m_batch)
        table.SetRowCellInt(row, inter.time, time);
    else
        m_base->SetTpsInter(&table, row, time, run, passage);
    // Makes sure the cell reads back as the value given, whatever the update left there.
    // MakeTimeChange compares with this cell next time.
    if (RowInt(table, row, inter.time, -1) != time)
        table.SetRowCellInt(row, inter.time, time);
    // Resultat_Inter holds the same value as raw time.
    if (inter.chrono >= 0)
        table.SetRowCellInt(row, inter.chrono, time);

    // The cumulated time over the earlier runs.
    const auto cumulated = [&](int32_t value) {
        // A status or -1 is its own cumulated value. Otherwise the earlier runs are added: 30500
        // in run 2 after a Tps1 of 61230 gives 91730. The first earlier run without a time ends
        // the sum and its value is returned, so an earlier status shows in the cumulated column.
        if (!sqlChrono::IsTime(value))
            return value;
        for (const int column : columns.earlier)
        {
            const int32_t earlier = RowInt(table, row, column, -1);
            if (!sqlChrono::IsTime(earlier))
                return earlier;
            value += earlier;
        }
        return value;
    };
    const int32_t cumul = cumulated(time);
    if (inter.cumul >= 0)
    {
        // Read before the cell is overwritten: the rank update needs both the value the row leaves
        // and the one it takes.
        const int32_t oldCumul = RowInt(table, row, inter.cumul, -1);
        // Through the rank index, as every other time of the impulse: a
        // ranking beside it would make the index again at the next impulse.
        if (inter.cumulRank >= 0 && !m_batch)
            table.UpdateRankTime(row, inter.cumul, inter.cumulRank, oldCumul, cumul);
        table.SetRowCellInt(row, inter.cumul, cumul);
    }
    // In a batch the announcement waits for the final ranks, and the old value is kept in case the
    // commit fails.
    if (m_batch)
        m_batchRows.push_back({row, passage, old});
    else
        AnnounceInter(columns, row, passage);
}

void chronoRunEngine::AnnounceInter(RunColumns& columns, sqlRow* row, int passage)
{
    sqlTable& table = *m_ranking;
    const RunColumns::Inter inter = columns.GetInter(passage);
    const int run = m_run;
    const int32_t time = RowInt(table, row, inter.time, -1);
    // Without a cumulated column the intermediate itself is sent as the total.
    const int32_t cumul = inter.cumul >= 0 ? RowInt(table, row, inter.cumul, -1) : time;
    chronoBibTime announce;
    announce.passage = passage;
    announce.bib = table.GetRowCell(row, columns.bib);
    announce.codeActivite = m_activity;
    announce.codeManche = run;
    announce.nbManche = m_nbManche;
    announce.timeChrono = time;
    announce.time = time;
    // Ranks go out as the text of the cell, so an absent rank is sent as an empty text instead of
    // a number.
    announce.rankText = table.GetRowCell(row, inter.rank);
    announce.rankCategText = table.GetRowCell(row, inter.rankCateg);
    announce.totalTime = cumul;
    announce.totalRankText = inter.cumulRank >= 0 ? table.GetRowCell(row, inter.cumulRank) : wxString();
    if (m_best && sqlChrono::IsTime(time))
    {
        // The reference is the row that leads at the finish, which need not be the fastest at this
        // point. With 30500 for the leader and 30200 here the difference is -300.
        const int32_t best = RowInt(table, m_best, inter.time, -1);
        if (sqlChrono::IsTime(best))
            announce.diff = time - best;
        const int32_t bestCumul = inter.cumul >= 0 ? RowInt(table, m_best, inter.cumul, -1) : -1;
        if (sqlChrono::IsTime(bestCumul) && sqlChrono::IsTime(cumul))
            announce.totalDiff = cumul - bestCumul;
    }
    const chronoRecordPool::Lease record(m_records);
    announce.Write(*record);
    Send(N::BIB_TIME, *record);
    SendBroadcastToo(*record);
}

// Writes an announced intermediate into a table given by the caller, without computing or storing
// anything. The columns are named from m_run and the passage in the record.
bool chronoRunEngine::SetInterTime(sqlTable* table, int row, luaTable& record)
{
    const int passage = N::ReadInt(record, "passage", 1);
    if (!advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows() && passage >= 0))
        return false;
    const wxString suffix = wxString::Format("%d_inter%d", m_run, passage);
    const int32_t time = N::ReadInt(record, "time", -1);
    table->SetCellIntByName("Tps" + suffix, row, time);
    // No time and the statuses have no rank or difference. The three cells are emptied, so that
    // values from an earlier time do not stay beside them.
    if (time <= 0)
    {
        table->SetCellNullByName("Clt" + suffix, row);
        table->SetCellNullByName("Cltc" + suffix, row);
        table->SetCellNullByName("Diff" + suffix, row);
        return true;
    }
    table->SetCellIntByName("Clt" + suffix, row, N::ReadInt(record, "rank", -1));
    table->SetCellIntByName("Cltc" + suffix, row, N::ReadInt(record, "rank_categ", -1));
    table->SetCellIntByName("Diff" + suffix, row, N::ReadInt(record, "diff", 0));
    return true;
}

// ================================================================ unknown bibs

bool chronoRunEngine::CreateUnknownBib(const wxString& bib)
{
    // Adds a competitor for a number the ranking does not know, first in Resultat, then as a
    // ranking row. Bib 215 gets the code "EXT215" and question marks as name.
    if (!advTools::Assert(KindOf(bib) == BibKind::Competitor && m_base != nullptr && m_ranking != nullptr))
        return false;
    sqlTable* resultat = m_base->GetTable("Resultat");
    if (!advTools::Assert(resultat != nullptr))
        return false;
    const int number = ToInt(bib);
    const wxString code = wxString::Format("EXT%d", number);
    sqlRecord* record = resultat->GetRecord();
    // The table's record is shared work space: without clearing it, fields left from its last use
    // would be written with the new competitor.
    record->SetNull(-1, true);
    record->SetLongByName("Code_evenement", m_event);
    record->SetByName("Code_coureur", code);
    record->SetLongByName("Dossard", number);
    record->SetByName("Nom", "??");
    record->SetByName("Prenom", "?");
    // The database comes first: if it refuses, the ranking gets no row that would have no
    // competitor behind it. Without writing allowed, the row exists in memory only.
    if (!m_base->IsNoWrite() && !advTools::Assert(m_base->GetEngine() && m_base->GetEngine()->TableFlush(
                                                                             resultat, -1, sqlEngine::kWriteSkipNull)))
        return false;
    sqlTable& table = *m_ranking;
    const int at = table.AddRow();
    for (int c = 0; c < table.GetNbColumns(); ++c)
        table.SetCellNull(c, at);
    table.SetCellIntByName("Code_evenement", at, m_event);
    table.SetCellByName("Code_coureur", at, code);
    table.SetCellByName("Dossard", at, advString::FromInt(number));
    table.SetCellByName("Nom", at, "??");
    table.SetCellByName("Prenom", at, "?");
    // Done once the cells are filled, because the map is keyed by the bib. FindOrCreateBibRow
    // looks for the row through it right after.
    table.AddRowToMaps(table.GetRow(at));
    return true;
}

// ================================================================ forerunners

int chronoRunEngine::GetForerunnerRow(const wxString& bib, int32_t start)
{
    // Finds the forerunner's row by bib, then by letter, and creates it as a last resort; -1 means
    // there is no table or the insert failed. A start above 0 is also stored in the row.
    if (!m_base)
        return -1;
    sqlTable* table = m_base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
    if (!advTools::Assert(table != nullptr))
        return -1;
    const int info = table->GetIndexColumn("Info");
    int row = -1;
    for (int r = 0; r < table->GetNbRows() && row < 0; ++r)
        if (table->GetCell(info, r) == bib)
            row = r;
    if (row < 0 && bib.length() == 1)
    {
        // "A" names the first forerunner row, "B" the second, while it has
        // no bib of its own.
        const int n = static_cast<int>(bib[0].GetValue()) - 'A';
        // "C" gives 2, the third row. The row must exist and have no bib yet, so a forerunner
        // already named keeps its row.
        if (n >= 0 && n < table->GetNbRows() && table->GetCell(info, n).empty())
        {
            row = n;
            table->SetCell(info, row, bib);
        }
    }
    if (row < 0)
    {
        sqlRecord* record = table->GetRecord();
        record->SetNull(-1, true);
        record->SetLongByName("Code_evenement", m_event);
        record->SetLongByName("Code_epreuve", m_race);
        record->SetLongByName("Code_manche", m_run);
        // The new code is one above the highest used for this event, race and run, which keeps it
        // distinct from the others.
        record->SetLongByName("Code", m_base->GetMaxCodeOuvreur(m_event, m_race, m_run) + 1);
        record->SetByName("Info", bib);
        record->SetByName("Nom", "Ouvreur ?");
        record->SetByName("Prenom", "?");
        if (!m_base->IsNoWrite() &&
            !(m_base->GetEngine() && m_base->GetEngine()->TableInsert(table, -1, sqlEngine::kWriteSkipNull)))
            return -1;
        // The row enters the table in memory only after the insert was accepted, or when nothing
        // may be written.
        row = table->AddRow(record);
    }
    // SetForerunnerTime passes -1 to get the row without touching the start already stored.
    if (start > 0)
    {
        // Reserve is a text column.
        table->SetCellByName("Reserve", row, advString::FromInt(start));
        if (!m_base->IsNoWrite() && m_base->GetEngine())
            m_base->GetEngine()->TableUpdateColumns(table, row, "Reserve", "Epreuve_Alpine_Manche_Ouvreur");
    }
    return row;
}

// Computes a forerunner's finish, announces it and derives the base time again. Callers pass the
// passages already loaded for this bib.
bool chronoRunEngine::SetForerunnerTime(const wxString& bib, const chronoPassages& passages, int passage)
{
    if (!advTools::Assert(passage != N::PASSAGE_START && m_base != nullptr))
        return false;
    const int row = GetForerunnerRow(bib, -1);
    if (!advTools::Assert(row >= 0))
        return false;
    // An intermediate passage makes sure the forerunner has a row, but carries no time of its own.
    if (passage != N::PASSAGE_FINISH)
        return true;
    sqlTable* table = m_base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
    const int32_t time = GetElapsedTime(passages, N::PASSAGE_START, N::PASSAGE_FINISH);
    table->SetCellIntByName("Tps", row, time);
    if (!m_base->IsNoWrite() && m_base->GetEngine())
        m_base->GetEngine()->TableUpdateColumns(table, row, "Tps", "Epreuve_Alpine_Manche_Ouvreur");
    chronoForerunnerTime announce;
    announce.bib = bib;
    announce.time = time;
    announce.totalTime = time;
    announce.codeManche = m_run;
    announce.nbManche = m_nbManche;
    announce.nom = table->GetCellByName("Nom", row);
    announce.prenom = table->GetCellByName("Prenom", row);
    luaTable record;
    announce.Write(record);
    Send(N::FORERUNNER_TIME, record);

    // Calculated from the whole forerunner table, so the new time must already be in its cell.
    const int32_t base = m_base->CalculTempsBaseOuvreur(m_run, m_base->IsHandicapPourcentage(), table);
    // The medals depend on the base time; with the same base they stand, and no base time is sent.
    if (base == m_baseTime)
        return true;
    m_baseTime = base;
    if (m_base->GetCodeEntite() == "QRX")
    {
        const sqlTable* medals = m_base->GetTable("Medaille");
        if (medals && medals->GetNbRows() > 0 && m_ranking)
            m_base->CalculMedailles(m_ranking, GetRunNumber(), m_baseTime, medals, m_base->GetCodeDiscipline());
        chronoForerunnerBestBaseTime best;
        best.hasBase = true;
        best.bib = bib;
        best.time = time;
        best.totalTime = time;
        best.baseTime = m_baseTime;
        best.codeManche = m_run;
        best.handicap = table->GetCellDouble(table->GetIndexColumn("Handicap"), row);
        best.nom = announce.nom;
        best.prenom = announce.prenom;
        best.matric = table->GetCellByName("Matric", row);
        luaTable out;
        best.Write(out);
        Send(N::FORERUNNER_BEST_BASE_TIME, out);
    }
    return true;
}

void chronoRunEngine::SendForerunnerBestBaseTime()
{
    if (!m_base)
        return;
    // The table is loaded anew rather than taken as held, and the best row found while calculating
    // supplies the names and handicap sent below.
    sqlTable* table = m_base->LoadEpreuveAlpineMancheOuvreur(m_event, m_race, m_run);
    int bestRow = -1;
    m_baseTime = table ? m_base->CalculTempsBaseOuvreur(m_run, m_base->IsHandicapPourcentage(), table, &bestRow) : -1;
    chronoForerunnerBestBaseTime best;
    // Without a usable base the record still goes out, with hasBase not set here, so listeners
    // learn that there is none.
    if (m_baseTime > 0 && bestRow >= 0)
    {
        best.hasBase = true;
        best.bib = table->GetCellByName("Info", bestRow);
        best.time = table->GetCellIntByName("Tps", bestRow, -1);
        best.totalTime = best.time;
        best.baseTime = m_baseTime;
        best.codeManche = m_run;
        best.handicap = table->GetCellDouble(table->GetIndexColumn("Handicap"), bestRow);
        best.nom = table->GetCellByName("Nom", bestRow);
        best.prenom = table->GetCellByName("Prenom", bestRow);
        best.matric = table->GetCellByName("Matric", bestRow);
    }
    luaTable record;
    best.Write(record);
    Send(N::FORERUNNER_BEST_BASE_TIME, record);
}

// ================================================================ announcements

void chronoRunEngine::SendBestTime()
{
    // Asks the listeners for the best time before announcing it: request and answer are two
    // separate leases, and a listener that answers fills in "key".
    const chronoRecordPool::Lease request(m_records);
    const chronoRecordPool::Lease leased(m_records);
    luaTable& reply = *leased;
    if (m_bus)
        m_bus->SendNotify(N::BEST_TIME_LOAD, request.get(), &reply, false, 0, false);
    if (reply.IsNil("key") && m_best && m_ranking)
    {
        // Nobody answered: the best row as the engine holds it.
        reply.SetString("bib", m_ranking->GetRowCellByName(m_best, "Dossard"));
        reply.SetInt("total_time", RowIntByName(*m_ranking, m_best, ColumnName("Tps", GetRunNumber()), -1));
    }
    // Set after the test above, which uses an absent "key" as the sign that nobody answered.
    reply.SetString("key", N::BEST_TIME);
    Send(N::BEST_TIME, reply);
}

bool chronoRunEngine::GetStatRanking(luaTable& record) const
{
    chronoStatRanking stat;
    if (!CountStatRanking(stat))
        return false;
    stat.Write(record);
    return true;
}


bool chronoRunEngine::CountStatRanking(chronoStatRanking& stat) const
{
    // The kept counts are declared invalid first, so that a count that cannot be made leaves no
    // old figures in use.
    m_statKept = false;
    const int column = m_ranking ? Columns().chrono : -1;
    if (!advTools::Assert(column >= 0))
        return false;
    stat = chronoStatRanking();
    stat.total = m_ranking->GetNbRows();
    // The status values are kept beside the counts, because a row can be moved correctly only with
    // the values it was counted by.
    m_statuses[0] = sqlChrono::GetDns();
    m_statuses[1] = sqlChrono::GetDnf();
    m_statuses[2] = sqlChrono::GetDsq();
    for (int r = 0; r < m_ranking->GetNbRows(); ++r)
        ++StatCount(stat, m_statuses, StatValue(m_ranking->GetMatrix()->Item(r), column));
    m_stat = stat;
    m_statTable = m_ranking;
    // The matrix's stamp dates the counts. When it differs later, the rows may have changed
    // without the counts following, and they are made again.
    m_statStamp = m_ranking->GetMatrix()->GetStamp();
    m_statKept = true;
    return true;
}

// Carries one row from one count to another instead of counting the table again. The total stays,
// since the number of rows does not change. If the counts no longer belong to the table, they are
// dropped and SendStatRanking makes new ones.
void chronoRunEngine::MoveStatRanking(int32_t before, int32_t after)
{
    if (!m_statKept || m_statTable != m_ranking || m_statStamp != m_ranking->GetMatrix()->GetStamp())
    {
        m_statKept = false;
        return;
    }
    --StatCount(m_stat, m_statuses, before);
    ++StatCount(m_stat, m_statuses, after);
}

void chronoRunEngine::SendStatRanking()
{
    const bool standard = m_mode == MODE_STD || m_mode == MODE_NET_TIME;
    // The null test on m_ranking stands before the stamp is read through it. In modes other than
    // the standard ones the table is counted at each call.
    if (!standard || !m_statKept || m_statTable != m_ranking || !m_ranking ||
        m_statStamp != m_ranking->GetMatrix()->GetStamp())
    {
        // Serves only to satisfy the parameter: the record below is written from m_stat, which
        // CountStatRanking fills as well.
        chronoStatRanking counted;
        if (!CountStatRanking(counted))
            return;
    }
    if (!standard)
        m_statKept = false;
    const chronoRecordPool::Lease record(m_records);
    m_stat.Write(*record);
    Send(N::STAT_RANKING, *record);
}

void chronoRunEngine::ResetBestRow()
{
    m_best = nullptr;
    if (!m_ranking)
        return;
    const int r = GetRunNumber();
    const bool oneRun = r == 1 || m_nbManche < 1;
    // Must choose the same column as AnnounceFinish: the run's own time for run 1 or without a run
    // count, otherwise the total. Run 2 of 2 thus looks in Tps, not in Tps2.
    const int column = m_ranking->GetIndexColumn(oneRun ? ColumnName("Tps", r) : wxString(L"Tps"));
    if (column >= 0)
        m_best = m_ranking->FindBestTimeRow(nullptr, column);
}

// Sends a competitor to the end of the start order and withdraws the bib from the panes. The
// elapsed times are not touched here; an unknown bib gives false.
bool chronoRunEngine::ReRunBib(const wxString& text)
{
    const wxString bib = text.Strip(wxString::both);
    sqlRow* row = FindBibRow(bib);
    if (!row)
        return false;
    const int column = m_ranking->GetIndexColumn(ColumnName("Rang", GetRunNumber()));
    if (column >= 0)
    {
        // One more than the highest rank in use: with 57 as the maximum the competitor gets 58.
        // Only the ranking in memory is changed here.
        const int32_t last = m_ranking->GetColumnMax(column, m_ranking->GetNbRows());
        m_ranking->SetRowCellInt(row, column, last + 1);
    }
    if (m_host)
    {
        m_host->CancelBib(N::PASSAGE_START, bib);
        m_host->CancelBib(N::PASSAGE_FINISH, bib);
        // Stops at the first intermediate without a pane, so panes must be numbered without a gap
        // to be reached. A pane that does not hold the bib is no error.
        for (int inter = 1; inter <= 98 && m_host->HasPassagePane(inter); ++inter)
            m_host->CancelBib(inter, bib);
    }
    return true;
}

bool chronoRunEngine::ShowEdition()
{
    const wxString activity = m_base ? m_base->GetCodeActivite() : wxString();
    // The code becomes part of a file name below, so it is checked before use.
    if (!myBase::IsCodeActiviteValid(activity))
    {
        advMessage::Report(m_base ? m_base->GetMessageSink() : nullptr,
                           wxString::Format(L"Code activité refusé pour l'édition : « %s »", activity));
        return false;
    }
    // The window that makes the edition is installed from outside through this hook, which keeps
    // the engine free of windows. Without one the user gets a message and the call returns false.
    const EditionMaker maker = EditionMakerHook::Get();
    if (!maker)
    {
        advMessage::Report(m_base->GetMessageSink(), L"Édition indisponible : aucun panneau d'édition installé");
        return false;
    }
    return maker("./edition/edition" + activity + ".xml", "Edition " + activity, m_event);
}
