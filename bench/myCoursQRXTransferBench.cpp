// The pupils of a week made competitors on the test MariaDB:
// - TransferPupils500: 500 pupils of the pupils page, 300 of them circuit
//   members, written by the transfer (one transaction: the stored rows of
//   the event read once, then the new rows through one prepared insert per
//   table),
//   beside the same 500 Resultat and 300 Resultat_Adresse rows through one
//   prepared statement each of the bare client library in one transaction
//   (goal: at most 2x). The rows are deleted between rounds, untimed.
#include <cstdio>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <wx/filefn.h>
#include <wx/xml/xml.h>

#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myBaseQRX.h"
#include "myCoursQRXTransfer.h"
#include "sqlTable.h"

namespace coursTransferBench
{
// Two benchmarks share one TransferServer, whose constructor loads the schema and fills three
// in-memory tables with the pupils. The ours side hands those tables to TransfertEleves, while the
// ref side never reads them: it builds matching values from the same pupil index p and the same
// IsMember test. Both write into the same two database tables, so each round begins with Clear
// while the clock is stopped. A change to the generated pupils therefore has to be made both in
// the constructor and in the ref loop.
constexpr int kPupils = 500;
constexpr int kMemberEvery = 5; // 3 of 5: 300 members

// The lambda runs as the initialiser of a namespace constant, so the goal is registered without
// either benchmark having to run first. The value itself is never read, hence maybe_unused.
[[maybe_unused]] const bool kGoals = [] {
    benchRatio::SetGoal("TransferPupils500", 2.0);
    return true;
}();

// Shared by the constructor and the ref loop, so that both sides write address rows for the same
// pupils. Pupil 7 gives 7 % 5 = 2 and is a member; pupil 8 gives 3 and is not.
bool IsMember(int p)
{
    return p % kMemberEvery < 3;
}

class TransferServer
{
public:
    static TransferServer* Get() { return benchFixture::Once<TransferServer>(); }
    bool IsReady() const { return ready; }

    // An early return leaves ready false and list null. The schema path starts from the working
    // directory, so the program must run in the folder that holds database/.
    TransferServer() : database("transfer", wxString(), false)
    {
        myBase::SetDataFolder(wxGetCwd());
        if (!database.ready || !database.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql"))
            return;
        auto* week = myBaseQRX::NewTableEleve(false);
        // The pupil loop fills these instructor columns by name, so they are added before the
        // first row.
        for (const char* column : {"NomMoniteur", "PrenomMoniteur"})
            week->AddColumnChar(column);
        week->AddColumnLong("NoMoniteur");
        auto* members = myBaseQRX::NewTableEleveBrisalp(false);
        list.reset(myBaseQRX::NewTableElevesGrid());
        for (int p = 0; p < kPupils; ++p)
        {
            // One code, 100000 to 100499, goes into the week, the list and, for members, the
            // member table; it is what ties a pupil's rows together.
            const wxString code = wxString::Format("%d", 100000 + p);
            const int r = week->AddRow();
            week->SetCellByName("Code_Eleve", r, code);
            week->SetCellByName("Nom_Eleve", r, wxString::Format("NOM%04d", p));
            week->SetCellByName("Prenom_Eleve", r, "Prenom");
            week->SetCellByName("Sexe", r, p % 2 ? "M" : "F");
            week->SetCellByName("An", r, "2012");
            week->SetCellByName("Code_Niveau_Ens", r, "G1");
            week->SetCellByName("Code_Langue", r, "FR");
            week->SetCellByName("Dossard", r, wxString::Format("%d", p + 1));
            // p % 20 spreads the pupils over 20 instructor numbers, 0 to 19, with 25 pupils each.
            // The ref loop computes the same number.
            week->SetCellByName("NoMoniteur", r, wxString::Format("%d", p % 20));
            week->SetCellByName("NomMoniteur", r, "MONITEUR");
            week->SetCellByName("PrenomMoniteur", r, "Paul");
            const int l = list->AddRow();
            list->SetCellByName("Code", l, code);
            // Other pupils stop here without a member row, so m falls behind p: pupil 5 gets
            // member row 3.
            if (!IsMember(p))
            {
                list->SetCellByName("Type", l, "EXT");
                continue;
            }
            // Nine padded digits, so pupil 7 is L000000007. The list row and the member row must
            // hold the same number, and the ref loop puts QRX before it to form the competitor
            // code.
            const wxString number = wxString::Format("L%09d", p);
            list->SetCellByName("Type", l, "BRISALP");
            list->SetCellByName("Code_brisalp", l, number);
            const int m = members->AddRow();
            members->SetCellByName("Code_eleve", m, code);
            members->SetCellByName("numero open", m, number);
            members->SetCellByName("Sexe", m, "F");
            members->SetCellByName("pays", m, "FRA");
            members->SetCellByName("adresse 1", m, "1 rue du Lac");
            members->SetCellByName("code postal", m, "74000");
            members->SetCellByName("ville", m, "Annecy");
            members->SetCellByName("Point_open_Dorvo", m, "850");
            members->SetCellByName("Point_open_Rusk", m, "620");
        }
        lessons.SetTableEleve(week);
        lessons.SetTableEleveBrisalp(members);
        // Set last, so ready means that the schema is loaded and the tables are both filled and
        // attached.
        ready = true;
    }
    // Empties both tables whatever the event. If the first delete fails, the second is not tried
    // and the result is false.
    bool Clear() const
    {
        return database.engine->Query("Delete From Resultat") && database.engine->Query("Delete From Resultat_Adresse");
    }

    benchMySQLDatabase<sqlMySQL> database;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_Zelk"};
    // Takes the address of profile, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    myBaseQRX lessons{&profile, nullptr, "042"};
    std::unique_ptr<sqlTable> list;
    bool ready = false;
};

void TransferPupils500_ours(benchmark::State& state)
{
    TransferServer* server = benchFixture::OnceOrSkip<TransferServer>(state);
    if (!server)
        return;
    myBase base(server->database.engine.get());
    for (auto _ : state)
    {
        // Without the delete, a round would meet the rows written by the one before it. The pause
        // keeps its cost out of the result.
        state.PauseTiming();
        server->Clear();
        state.ResumeTiming();
        if (!myCoursQRX::TransfertEleves(base, server->lessons, *server->list, 1))
            state.SkipWithError("transfer failed");
    }
}

// One bound text parameter.
void BindText(MYSQL_BIND& bind, char* buffer, unsigned long* length)
{
    // Only the addresses are stored. The client library reads the text and its length at each
    // execute, so the caller may change them between executes but must keep both alive.
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = buffer;
    bind.length = length;
}

void TransferPupils500_ref(benchmark::State& state)
{
    TransferServer* server = benchFixture::OnceOrSkip<TransferServer>(state);
    if (!server)
        return;
    MYSQL* bare = server->database.bare;
    const char results[] = "Insert Into Resultat (Code_evenement, Code_coureur, Centre, Nom, Prenom, Sexe, An, "
                           "Dossard, Code_mon, Moniteur, Ordre_niveau, Niveau, Equipe, Point) Values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const char addresses[] = "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Adresse1, Code_postal, "
                             "Ville, Pays) Values (?, ?, ?, ?, ?, ?)";
    for (auto _ : state)
    {
        state.PauseTiming();
        server->Clear();
        state.ResumeTiming();
        // Preparing and closing the statements happens in every round with the clock running, so
        // the ref time includes it.
        MYSQL_STMT* result = mysql_stmt_init(bare);
        MYSQL_STMT* address = mysql_stmt_init(bare);
        mysql_stmt_prepare(result, results, sizeof(results) - 1);
        mysql_stmt_prepare(address, addresses, sizeof(addresses) - 1);
        // Groups the 800 inserts into one commit instead of one for each statement under
        // autocommit.
        mysql_query(bare, "Start Transaction");
        int event = 1, year = 2012, bib = 0, instructor = 0, order = 0;
        double points = 6.2;
        char code[16], centre[8] = "042", name[16], first[16] = "Prenom", sex[2], monitor[32] = "MONITEUR Paul",
                       level[4] = "G1", team[4] = "FR", line[32] = "1 rue du Lac", post[8] = "74000",
                       town[16] = "Annecy", country[4] = "FRA";
        unsigned long lengths[16] = {};
        MYSQL_BIND r[14] = {};
        r[0].buffer_type = MYSQL_TYPE_LONG;
        r[0].buffer = &event;
        char* texts[] = {code, centre, name, first, sex};
        // Entry i goes to parameter 1 + i with its own length slot: code is r[1] with lengths[0],
        // sex is r[5] with lengths[4]. The indexes of r follow the order of the question marks in
        // the statement.
        for (int i = 0; i < 5; ++i)
            BindText(r[1 + i], texts[i], &lengths[i]);
        r[6].buffer_type = MYSQL_TYPE_LONG;
        r[6].buffer = &year;
        r[7].buffer_type = MYSQL_TYPE_LONG;
        r[7].buffer = &bib;
        r[8].buffer_type = MYSQL_TYPE_LONG;
        r[8].buffer = &instructor;
        BindText(r[9], monitor, &lengths[5]);
        r[10].buffer_type = MYSQL_TYPE_LONG;
        r[10].buffer = &order;
        BindText(r[11], level, &lengths[6]);
        BindText(r[12], team, &lengths[7]);
        r[13].buffer_type = MYSQL_TYPE_DOUBLE;
        r[13].buffer = &points;
        mysql_stmt_bind_param(result, r);
        MYSQL_BIND a[6] = {};
        a[0].buffer_type = MYSQL_TYPE_LONG;
        a[0].buffer = &event;
        // Shares the code buffer and lengths[0] with the result statement, so one snprintf serves
        // both inserts.
        BindText(a[1], code, &lengths[0]);
        BindText(a[2], line, &lengths[8]);
        BindText(a[3], post, &lengths[9]);
        BindText(a[4], town, &lengths[10]);
        BindText(a[5], country, &lengths[11]);
        mysql_stmt_bind_param(address, a);
        // Lengths may be filled after binding because the binds hold pointers, but they must be
        // set before the first execute, or the texts would go out with length 0. Slots 0, 2 and 4
        // change with the pupil and are set in the loop.
        lengths[1] = std::strlen(centre);
        lengths[3] = std::strlen(first);
        lengths[5] = std::strlen(monitor);
        lengths[6] = std::strlen(level);
        lengths[7] = std::strlen(team);
        lengths[8] = std::strlen(line);
        lengths[9] = std::strlen(post);
        lengths[10] = std::strlen(town);
        lengths[11] = std::strlen(country);
        for (int p = 0; p < kPupils; ++p)
        {
            const bool member = IsMember(p);
            // snprintf returns the length without the closing zero, which is just what the bind
            // needs. The longest code, QRXL plus nine digits, takes 13 characters and fits the
            // 16-byte buffer.
            lengths[0] = static_cast<unsigned long>(member ? std::snprintf(code, sizeof(code), "QRXL%09d", p)
                                                           : std::snprintf(code, sizeof(code), "EXT%d", 100000 + p));
            lengths[2] = static_cast<unsigned long>(std::snprintf(name, sizeof(name), "NOM%04d", p));
            lengths[4] = static_cast<unsigned long>(std::snprintf(sex, sizeof(sex), "%s", p % 2 ? "M" : "F"));
            bib = p + 1;
            instructor = p % 20;
            mysql_stmt_execute(result);
            // Runs before the next pupil overwrites code, so the address carries the code of the
            // result row just inserted.
            if (member)
                mysql_stmt_execute(address);
        }
        // The commit falls inside the timed part, so the cost of ending the transaction counts.
        mysql_query(bare, "Commit");
        mysql_stmt_close(result);
        mysql_stmt_close(address);
    }
}
} // namespace coursTransferBench

// The part before the slash is the name given to SetGoal; rename them together.
BENCHMARK(coursTransferBench::TransferPupils500_ours)->Name("TransferPupils500/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(coursTransferBench::TransferPupils500_ref)->Name("TransferPupils500/ref")->Unit(benchmark::kMillisecond);
