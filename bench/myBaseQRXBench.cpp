// The pupils page of a large ski school's peak week, beside a bare floor:
// - PupilSelection4000: 4,000 pupil rows booked on 2,500 timetables, 800 of
//   them circuit members with 1,000 duplicates between them, every timetable
//   selected: the lessons database writes the grid's rows and folds each
//   member's duplicates into his row, beside the same selection, rows and
//   fold over plain structs with hash maps (goal: at most 3x).
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/xml/xml.h>

#include "benchRatio.h"
#include "myBaseQRX.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
// Times one pupil selection twice over the same generated data, by the lessons database and by
// hand-written code on plain structs. Week fills the pupil, member and duplicate tables before any
// timing starts. PupilSelectionOurs passes its timetable list to LoadElevesSelection, while
// PupilSelectionRef first copies the three tables into structs and hash maps and then times
// RefSelection alone. Both sides take their data from Week, so a change to its constructor reaches
// both, except for the few member and duplicate texts the reference holds as constants.
constexpr int kPupils = 4000;
constexpr int kSlots = 2500;
constexpr int kMemberEvery = 5; // 800 members
constexpr int kDuplicates = 1000;

// The remainder keeps codes within 1000 to 3499, the range the constructor puts into all. Pupil
// 400 with k = 1 gives 2800 + 613 = 3413, remainder 913, so code 1913.
int32_t SlotOf(int pupil, int k)
{
    return 1000 + (pupil * 7 + k * 613) % kSlots;
}

// The week: the lessons database in its web form (no engine) holding the
// pupil, member and duplicate tables.
struct Week
{
    // Declared before lessons, which takes its address: members are built in this order and
    // destroyed in reverse, so the node outlives the database.
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_Zelk"};
    myBaseQRX lessons{&profile, nullptr, "042"};
    std::vector<int32_t> all;

    Week()
    {
        auto* pupils = myBaseQRX::NewTableEleve(false);
        auto* members = myBaseQRX::NewTableEleveBrisalp(false);
        for (int p = 0; p < kPupils; ++p)
        {
            const int r = pupils->AddRow();
            const wxString code = wxString::Format("%d", 100000 + p);
            pupils->SetCellByName("Code_Eleve", r, code);
            pupils->SetCellByName("Nom_Eleve", r, wxString::Format("NOM%04d", p));
            pupils->SetCellByName("Prenom_Eleve", r, "Prenom");
            pupils->SetCellByName("Sexe", r, p % 2 ? "M" : "F");
            pupils->SetCellByName("An", r, "2012");
            wxString slots;
            // Gives one to three timetables by pupil number: pupil 4 has p % 3 = 1, hence two
            // codes, "1028,1641".
            for (int k = 0; k <= p % 3; ++k)
                slots += (k ? "," : "") + wxString::Format("%d", SlotOf(p, k));
            pupils->SetCellByName("lstCodeHoraire", r, slots);
            if (p % kMemberEvery == 0)
            {
                // The same number goes into both tables because the reference accepts a member
                // only when the two agree.
                const wxString number = wxString::Format("L%09d", p);
                pupils->SetCellByName("Numero_Adherent", r, number);
                const int m = members->AddRow();
                members->SetCellByName("numero open", m, number);
                members->SetCellByName("Code_eleve", m, code);
                members->SetCellByName("Sexe", m, p % 2 ? "M" : "F");
                members->GetCellDatetimeByName("annee", m)->SetSQLString("2012-03-04");
                // At 850 or more this stays above the 640 below, so the smaller of the two, which
                // the reference takes, is 640 for every member. Divided by 100 that is 6.4, the
                // points also given to the duplicates.
                members->SetCellIntByName("Point_open_Dorvo", m, 850 + p);
                members->SetCellIntByName("Point_open_Rusk", m, 640);
                members->SetCellByName("code postal", m, "74000");
                members->SetCellByName("ville", m, "Annecy");
                members->SetCellByName("pays", m, "FRA");
            }
        }
        sqlTable brisalp("Brisalp");
        for (const char* name : {"Code", "Nom", "Prenom", "Sexe"})
            brisalp.AddColumnChar(name);
        brisalp.AddColumnDate("Naissance");
        for (const char* name : {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Pays"})
            brisalp.AddColumnChar(name);
        auto* duplicates = myBaseQRX::NewTableDoublons(brisalp);
        for (int d = 0; d < kDuplicates; ++d)
        {
            const int r = duplicates->AddRow();
            // 3 and 800 share no factor, so the first 800 duplicates reach each member once and
            // the last 200 go round again. Members 0, 3, 6 up to 597 thus have two duplicates, the
            // other 600 have one.
            const int member = (d * 3) % (kPupils / kMemberEvery);
            duplicates->SetCellByName("Code", r, wxString::Format("D%06d", d));
            // Member index 3 is pupil 15, so the reference is 100015. The origins, 500 to 1499,
            // stay clear of the pupil codes, which start at 100000.
            duplicates->SetCellIntByName("Code_Eleve_Ref", r, 100000 + member * kMemberEvery);
            duplicates->SetCellIntByName("Code_Eleve_Org", r, 500 + d);
            duplicates->SetCellDoubleByName("Point", r, 6.4);
            duplicates->SetCellByName("Email", r, "eleve@ecole.fr");
            duplicates->SetCellByName("Ville", r, "Thones");
        }
        lessons.SetTableEleve(pupils);
        lessons.SetTableEleveBrisalp(members);
        lessons.SetTableDoublons(duplicates);
        // Covers whatever SlotOf can return, so the selection drops no pupil.
        for (int s = 0; s < kSlots; ++s)
            all.push_back(1000 + s);
    }
};

void PupilSelectionOurs(benchmark::State& state)
{
    benchRatio::SetGoal("PupilSelection4000", 3.0);
    // Built ahead of the loop, which keeps the filling out of the measured time. The library may
    // call this function again with more iterations, and each call builds a new Week.
    Week week;
    // One grid serves all iterations; the row counter set after the loop describes the last load.
    std::unique_ptr<sqlTable> grid(myBaseQRX::NewTableElevesGrid());
    for (auto _ : state)
    {
        week.lessons.LoadElevesSelection(week.all, grid.get());
        benchmark::DoNotOptimize(grid->GetNbRows());
    }
    state.counters["rows"] = grid->GetNbRows();
}

// ---- the floor: plain structs ----

struct PlainPupil
{
    std::wstring code, nom, prenom, sexe, an, membership;
    std::vector<int32_t> slots;
};
struct PlainMember
{
    std::wstring number, sexe, an, address;
    long dorvo, rusk;
};
struct PlainDuplicate
{
    std::wstring ref, email, address;
    double point;
    int32_t origin;
};
// A negative point means not set, and the fold tests for it, so the default must stay below any
// real value.
struct PlainRow
{
    std::wstring id, code, identite, sexe, an, brisalp, email, adresse, type, moniteur;
    double point = -1, pointNet = -1;
    int doublon = -1, origin = 0, noMoniteur = -1;
};

// One selection over the plain structs (kept out of line so that its cost
// can be counted apart).
__attribute__((noinline)) size_t RefSelection(
    const std::vector<int32_t>& all, const std::vector<PlainPupil>& pupils,
    const std::unordered_map<std::wstring, PlainMember>& members,
    const std::unordered_map<std::wstring, std::vector<PlainDuplicate>>& duplicates)
{
    // Built inside the call, so hashing the 2,500 codes counts as part of the selection's cost.
    const std::unordered_set<int32_t> wanted(all.begin(), all.end());
    std::vector<PlainRow> rows;
    int counter = 0;
    for (const PlainPupil& pupil : pupils)
    {
        bool booked = false;
        // Stops at the first selected timetable; a pupil without any timetable leaves booked false
        // and is skipped.
        for (int32_t s : pupil.slots)
            if ((booked = wanted.count(s) > 0))
                break;
        if (!booked)
            continue;
        ++counter;
        PlainRow row;
        row.id = std::to_wstring(counter);
        row.code = pupil.code;
        row.identite = pupil.nom + L"," + pupil.prenom;
        row.sexe = pupil.sexe;
        row.an = pupil.an;
        const auto member = members.find(pupil.code);
        // A member needs an entry under his code, the same number on both sides and a number that
        // is not empty; otherwise the row is external and gets neither points nor duplicates.
        if (member == members.end() || member->second.number != pupil.membership || pupil.membership.empty())
        {
            row.type = L"EXT";
            rows.push_back(std::move(row));
            continue;
        }
        row.type = L"BRISALP";
        row.brisalp = member->second.number;
        row.adresse = member->second.address;
        const long points = std::min(member->second.dorvo, member->second.rusk);
        row.point = points / 100.0;
        const auto found = duplicates.find(pupil.code);
        row.doublon = found == duplicates.end() ? 0 : static_cast<int>(found->second.size());
        // An index and not a reference, as the push_back calls below may move the rows to new
        // memory.
        const size_t main = rows.size();
        // Copied, not moved, because row is still the pattern for the duplicate rows.
        rows.push_back(row);
        if (found != duplicates.end())
            for (const PlainDuplicate& dup : found->second)
            {
                PlainRow extra = row;
                extra.point = dup.point;
                extra.email = dup.email;
                extra.adresse = dup.address;
                rows.push_back(std::move(extra));
                // The last duplicate wins: member 0 has d = 0 and d = 800, so origin goes from 500
                // to 1300.
                rows[main].origin = dup.origin;
            }
    }
    // The fold into a new list.
    std::vector<PlainRow> folded;
    folded.reserve(rows.size());
    for (PlainRow& row : rows)
    {
        // Comparing with the last kept row is enough, since duplicates were pushed directly behind
        // their main row and pupil codes differ. The week's 3,200 + 800 + 1,000 = 5,000 rows fold
        // to 4,000.
        if (!folded.empty() && folded.back().code == row.code)
        {
            PlainRow& keep = folded.back();
            // The main row has no email, so the first duplicate that has one supplies it. Its own
            // points of 6.4 are not negative and stay.
            if (keep.email.empty())
                keep.email = row.email;
            if (keep.point < 0)
                keep.point = row.point;
            continue;
        }
        folded.push_back(std::move(row));
    }
    return folded.size();
}

void PupilSelectionRef(benchmark::State& state)
{
    Week week;
    // The same week read once into plain structs.
    std::vector<PlainPupil> pupils;
    const sqlTable& p = *week.lessons.GetTableEleve();
    for (int r = 0; r < p.GetNbRows(); ++r)
    {
        PlainPupil pupil{p.GetCellByName("Code_Eleve", r).ToStdWstring(),
                         p.GetCellByName("Nom_Eleve", r).ToStdWstring(),
                         p.GetCellByName("Prenom_Eleve", r).ToStdWstring(),
                         p.GetCellByName("Sexe", r).ToStdWstring(),
                         p.GetCellByName("An", r).ToStdWstring(),
                         p.GetCellByName("Numero_Adherent", r).ToStdWstring(),
                         {}};
        // The 0 turns off wxSplit's escape character, so the text is cut at each comma.
        for (const wxString& s : wxSplit(p.GetCellByName("lstCodeHoraire", r), ',', 0))
            pupil.slots.push_back(static_cast<int32_t>(std::wcstol(s.wc_str(), nullptr, 10)));
        pupils.push_back(std::move(pupil));
    }
    std::unordered_map<std::wstring, PlainMember> members;
    const sqlTable& m = *week.lessons.GetTableEleveBrisalp();
    // The address is stored already composed, so the reference spends no time on joining its
    // parts.
    for (int r = 0; r < m.GetNbRows(); ++r)
        members.emplace(m.GetCellByName("Code_eleve", r).ToStdWstring(),
                        PlainMember{m.GetCellByName("numero open", r).ToStdWstring(),
                                    m.GetCellByName("Sexe", r).ToStdWstring(), L"2012", L"74000 Annecy (FRA)",
                                    m.GetCellIntByName("Point_open_Dorvo", r),
                                    m.GetCellIntByName("Point_open_Rusk", r)});
    std::unordered_map<std::wstring, std::vector<PlainDuplicate>> duplicates;
    const sqlTable& d = *week.lessons.GetTableDoublons();
    // Groups duplicates by the pupil they refer to, in table order; RefSelection's choice of the
    // last origin depends on that order.
    for (int r = 0; r < d.GetNbRows(); ++r)
        duplicates[d.GetCellByName("Code_Eleve_Ref", r).ToStdWstring()].push_back(
            {d.GetCellByName("Code_Eleve_Ref", r).ToStdWstring(), d.GetCellByName("Email", r).ToStdWstring(), L"Thones",
             d.GetCellDoubleByName("Point", r), d.GetCellIntByName("Code_Eleve_Org", r)});

    for (auto _ : state)
        benchmark::DoNotOptimize(RefSelection(week.all, pupils, members, duplicates));
}

} // namespace

BENCHMARK(PupilSelectionOurs)->Name("PupilSelection4000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PupilSelectionRef)->Name("PupilSelection4000/ref")->Unit(benchmark::kMillisecond);
