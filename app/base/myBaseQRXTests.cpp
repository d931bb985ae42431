// The ski-school network's results beyond times: the star tests judged on
// three criteria, and the forerunners' handicap result that fixes the
// reference time and its limits for the instructors who open a course.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <wx/defs.h>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Centred both ways.
constexpr int kStarCentred = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL;

// The leading decimal digits of a text as a number (0 without any), held
// at the 32-bit limit.
int32_t LeadingDigits(const wxString& text)
{
    // The sum is 64 bits wide so that one more digit on a value within the 32-bit limit cannot
    // overflow before the test. "12A7" gives 12, "99999999999" gives INT32_MAX.
    int64_t value = 0;
    for (size_t i = 0; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        if ((value = value * 10 + (text[i].GetValue() - '0')) > INT32_MAX)
            return INT32_MAX;
    return static_cast<int32_t>(value);
}

// A decimal text ("8.01", "5,5") as a number; 0 when it is none.
double DecimalOf(wxString text)
{
    // ToCDouble expects a point whatever the user's locale, hence the replaced comma. It also
    // refuses trailing text, so "5,5" gives 5.5 but "8 pts" gives 0.
    text.Trim(true).Trim(false);
    text.Replace(",", ".");
    double value = 0;
    return text.ToCDouble(&value) ? value : 0;
}

// Tps x 100 / (H + 100), cut toward zero; -1 for no time or a handicap at
// -100 or below.
int32_t BaseTime(int32_t time, double handicap)
{
    // The handicap test keeps the divisor above zero. A time of 50000 with handicap 25 becomes
    // 50000 x 100 / 125 = 40000: the higher the handicap, the lower the base time.
    if (!sqlChrono::IsTime(time) || handicap <= -100)
        return -1;
    return static_cast<int32_t>(std::trunc(time * 100.0 / (handicap + 100)));
}

int AddOuvreurColumn(sqlTable& table, const wxString& name, int type, const wxString& format)
{
    // A column that already exists is returned as it is, without applying the type or format asked
    // for, so a repeated calculation on the same table adds no second set.
    int column = table.GetIndexColumn(name);
    if (column >= 0)
        return column;
    switch (type)
    {
    case sqlTypeLong: column = table.AddColumnLong(name); break;
    case sqlTypeDouble: column = table.AddColumnDouble(name); break;
    case sqlTypeChrono: column = table.AddColumnChrono(name); break;
    default: column = table.AddColumnChar(name); break;
    }
    if (!format.empty())
        table.SetColumnFormat(column, format);
    return column;
}
} // namespace

// ================================================================ star tests

void myBase::CalculObtentionVarka(sqlTable* table)
{
    // The first criterion column doubles as the "already done" mark: a second call on the same
    // table returns here and does not refresh the results.
    if (!advTools::Assert(table != nullptr) || table->GetIndexColumn("@CRITERE_VARKA1") >= 0)
        return;
    int criteria[3];
    for (int j = 0; j < 3; ++j)
    {
        criteria[j] = table->AddColumnChar(wxString::Format("@CRITERE_VARKA%d", j + 1), 12);
        table->SetColumnLabel(criteria[j], wxString::FromUTF8("Critère ") + advString::FromInt(j + 1));
    }
    const int award = table->AddColumnChar("@OBTENTION_VARKA", 12);
    table->SetColumnLabel(award, "Obtention");
    for (int column : {criteria[0], criteria[1], criteria[2], award})
        table->SetColumnAlignment(column, kStarCentred);

    const wxString discipline = GetCodeDiscipline();
    const bool gold = discipline == "VKOR";
    const bool star = gold || discipline == "VKARGENT";
    // The two upper stars take their marks from the second penalty text, every other level from
    // the first. Each character of it is the mark of one criterion.
    const int marksColumn = table->GetIndexColumn(star ? "Penalite2" : "Penalite1");
    const int medal = table->GetIndexColumn("Medaille1");
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        wxString marks = marksColumn >= 0 ? table->GetCell(marksColumn, r) : wxString();
        if (star)
        {
            // At least one character must be there, because a medal already won overwrites
            // marks[0] below.
            if (marks.empty())
                marks = "N";
            const wxString won = medal >= 0 ? table->GetCell(medal, r) : wxString();
            // Gold asks for exactly "Acquis Or", silver for any text that begins with "Acquis".
            // The medal replaces the first mark only: "NAA" becomes "AAA" and earns the star,
            // "NNA" becomes "ANA" and does not.
            if (gold ? won == "Acquis Or" : won.StartsWith("Acquis"))
                marks[0] = 'A';
        }
        for (size_t j = 0; j < 3 && j < marks.length(); ++j)
            table->SetCell(criteria[j], r, GetLibelleAcquisition(marks.Mid(j, 1)));
        // The verdict needs all three marks: "AAN" gives "NON", while a shorter text such as "AA"
        // leaves the award cell unset.
        if (marks == "AAA")
            table->SetCell(award, r, "OUI");
        else if (marks.length() == 3)
            table->SetCell(award, r, "NON");
    }
}

// ================================================================ forerunners

void myBase::CalculHandicapOuvreur(sqlTable* table, int run, bool sameHandicap)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const wxString r = advString::FromInt(run);
    // The format comes from the first run's column whichever run is being calculated.
    const wxString timeFormat = table->GetColumnFormatByName("Tps1");

    // 1. The result table and the columns of the forerunners.
    auto* info = new sqlTable("@OUVREUR_INFO");
    const int infoBib = info->AddColumnChar("Dossard");
    const int infoIdentity = info->AddColumnChar("Identite");
    const int infoTime = AddOuvreurColumn(*info, "Tps", sqlTypeChrono, timeFormat);
    const int infoHandicap = AddOuvreurColumn(*info, "Handicap", sqlTypeDouble, "%-.0lf");
    const int infoBase = AddOuvreurColumn(*info, "Tps_base", sqlTypeChrono, timeFormat);
    const int info13 = AddOuvreurColumn(*info, "Tps_13", sqlTypeChrono, timeFormat);
    const int info15 = AddOuvreurColumn(*info, "Tps_15", sqlTypeChrono, timeFormat);
    // The table joins the base before any result is known, so the early returns below leave it
    // there with its record unfilled. The function goes on writing through its own pointer.
    AddTable(info);

    const int cs = AddOuvreurColumn(*table, "CS", sqlTypeLong, wxString());
    const int diplome = AddOuvreurColumn(*table, "Diplome", sqlTypeChar, wxString());
    const int handicap = AddOuvreurColumn(*table, "Handicap", sqlTypeDouble, wxString());
    const int base = AddOuvreurColumn(*table, "Tps_base", sqlTypeChrono, timeFormat + "%-nt");
    const int best = AddOuvreurColumn(*table, "Best_Tps_base", sqlTypeChar, wxString());
    const int percent = AddOuvreurColumn(*table, "Pourcentage", sqlTypeDouble, "%.2lf%%");
    const int group = AddOuvreurColumn(*table, "Groupe_ouvreur", sqlTypeChar, wxString());
    const int performance = AddOuvreurColumn(*table, "Performance", sqlTypeDouble, wxString());
    const int code = table->GetIndexColumn("Code_coureur");
    const int time = table->GetIndexColumn("Tps" + r);
    const int centre = table->GetIndexColumn("Centre");
    const int equipe = table->GetIndexColumn("Equipe");
    const int niveau = table->GetIndexColumn("Niveau");
    const int ordre = table->GetIndexColumn("Ordre_niveau");
    // The rank column is tested although its index is not kept, because the sort below names it.
    // Centre, Equipe, Niveau and Ordre_niveau may be missing and are tested where they are used.
    if (!advTools::Assert(code >= 0 && time >= 0 && table->GetIndexColumn("Clt" + r) >= 0))
        return;

    // 2. The instructors, their diploma, school, team, handicap, base time.
    const sqlTable* instructors = GetTable("Moniteur");
    const sqlTable* forerunners = GetTable("Ouvreur");
    // No increment in the loop header: removing a row brings the next one to the same index, so
    // only a row that is kept moves on.
    for (int row = 0; row < table->GetNbRows();)
    {
        // The columns may hold the results of an earlier run, and the later steps take a non-null
        // handicap or base time as freshly calculated.
        for (int column : {cs, handicap, base, best, diplome, percent, group, performance})
            table->SetCellNull(column, row);
        const wxString text = table->GetCell(code, row);
        const wxString prefix = text.Left(3);
        // Any prefix but "MON" and "KVB" leaves -1, and the row is dropped as no instructor.
        // "MON0123" gives 123 directly, while a "KVB" number is first turned into an instructor
        // number by GetMatricMoniteur. "MON" without digits gives 0 and keeps its row.
        int n = -1;
        if (prefix == "MON")
            n = LeadingDigits(text.Mid(3));
        else if (prefix == "KVB")
            n = GetMatricMoniteur(LeadingDigits(text.Mid(3)));
        if (n < 0)
        {
            table->RemoveRowAt(row);
            continue;
        }
        table->SetCellInt(cs, row, n);
        if (instructors && LoadMoniteur(n))
        {
            const sqlRecord* record = instructors->GetRecord();
            // The record is used only if it carries the number asked for, so that one instructor's
            // diploma and school are not written on another's row.
            if (LeadingDigits(record->GetStringByName("Matric")) == n)
            {
                const wxString alpine = record->GetStringByName("Diplome");
                table->SetCell(diplome, row, alpine.empty() ? record->GetStringByName("Diplome_nordique") : alpine);
                if (centre >= 0)
                    table->SetCell(centre, row, record->GetStringByName("Qrx"));
                if (equipe >= 0)
                    table->SetCell(equipe, row, record->GetStringByName("Ecole"));
            }
        }
        if (forerunners && GetOuvreur(n))
        {
            const sqlRecord* record = forerunners->GetRecord();
            if (!record->IsNullByName("Code") && !record->IsNullByName("Handicap_alpin"))
            {
                const double h = record->GetDoubleByName("Handicap_alpin", 0);
                table->SetCellDouble(handicap, row, h);
                // The handicap is stored in any case, but from 8.01 up it yields no base time
                // here: 8.00 does, 8.01 does not. Such a forerunner can become the reference only
                // through the common handicap or a forced level below.
                if (h < 8.01)
                    if (const int32_t b = BaseTime(table->GetCellInt(time, row, -1), h); b >= 0)
                        table->SetCellInt(base, row, b);
            }
        }
        ++row;
    }

    // 3-4. By rank then handicap; performance behind the best time.
    table->OrderBy("Clt" + r + " ASC, Handicap DESC");
    // Counted after the removals and the sort; no row moves from here on, so row numbers such as
    // the reference stay valid. At equal rank the higher handicap, which gives the lower base
    // time, comes first.
    const int rows = table->GetNbRows();
    if (rows > 0 && sqlChrono::IsTime(table->GetCellInt(time, 0, -1)))
    {
        // Held as a double so that the quotient keeps its decimals: 51000 behind 50000 gives a
        // performance of 2.
        const double first = table->GetCellInt(time, 0, -1);
        for (int row = 0; row < rows; ++row)
            if (const int32_t t = table->GetCellInt(time, row, -1); sqlChrono::IsTime(t))
                table->SetCellDouble(performance, row, (t / first - 1) * 100);
    }

    // 5. One handicap for all: the smallest of the timed forerunners.
    if (sameHandicap)
    {
        // 999.99 means that none was found. Handicaps of 3, 6 and 10 all become 3; a forerunner
        // without a time neither sets the minimum nor receives it. This comes after the sort,
        // which needs the individual handicaps.
        double least = 999.99;
        for (int row = 0; row < rows; ++row)
            if (!table->IsCellNull(handicap, row) && sqlChrono::IsTime(table->GetCellInt(time, row, -1)))
                least = std::min(least, table->GetCellDouble(handicap, row, 999.99));
        if (least < 999.99)
            for (int row = 0; row < rows; ++row)
            {
                const int32_t t = table->GetCellInt(time, row, -1);
                if (table->IsCellNull(handicap, row) || !sqlChrono::IsTime(t))
                    continue;
                table->SetCellDouble(handicap, row, least);
                // Base times are recalculated for each timed row with a handicap, including those
                // left out by the 8.01 limit above.
                table->SetCellInt(base, row, BaseTime(t, least));
            }
    }

    // 6-7. The reference: the forced one, else the first base time.
    const wxString discipline = GetCodeDiscipline();
    // The factor divides the percentages and multiplies the margins of the limit times, so both
    // agree: with 0.8 the 13 % limit lies at 1.104 times the base time, and 10.4 / 0.8 is 13
    // again.
    const double f = discipline == "F" || discipline == "GS" ? 0.8 : 1.0;
    int reference = -1;
    bool forced = false;
    for (int row = 0; row < rows && niveau >= 0; ++row)
    {
        const wxString level = table->GetCell(niveau, row);
        // "FORCE1" holds for run 1 only and "FORCE2" for run 2 only; any other text that begins
        // with "FORCE" holds for every run. With several forced rows the first in rank order wins.
        if (level.StartsWith("FORCE") && !(level == "FORCE1" && run != 1) && !(level == "FORCE2" && run != 2))
        {
            reference = row;
            forced = true;
            break;
        }
    }
    if (forced && ordre >= 0 && !table->GetCell(ordre, reference).empty())
    {
        // The text in Ordre_niveau replaces the forerunner's own or common handicap, without the
        // 8.01 limit. One that is not a number counts as 0, which makes the base time equal to the
        // time.
        const double h = DecimalOf(table->GetCell(ordre, reference));
        table->SetCellDouble(handicap, reference, h);
        if (const int32_t b = BaseTime(table->GetCellInt(time, reference, -1), h); b >= 0)
            table->SetCellInt(base, reference, b);
    }
    // Rank order decides, not the smallest base time: a better-ranked forerunner stays the
    // reference even if a later one has a lower base time.
    for (int row = 0; row < rows && !forced; ++row)
        if (sqlChrono::IsTime(table->GetCellInt(base, row, -1)))
        {
            reference = row;
            break;
        }
    // A forced reference without a base time measures nothing: no
    // division by zero, no limit times of 0.
    const int32_t b = reference >= 0 ? table->GetCellInt(base, reference, -1) : -1;
    if (!sqlChrono::IsTime(b))
        return;

    // 8-9. Percentages, groups, the published reference.
    table->SetCell(best, reference, "X");
    for (int row = 0; row < rows; ++row)
        if (const int32_t t = table->GetCellInt(time, row, -1); sqlChrono::IsTime(t))
        {
            // Against a base time of 50000, a time of 56000 is 12 % with factor 1 and falls in the
            // group, but 15 % with factor 0.8 and does not. A time below the base gives a negative
            // percentage and also belongs to the group.
            const double p = (static_cast<double>(t) / b - 1) * 100 / f;
            table->SetCellDouble(percent, row, p);
            if (p <= 13)
                table->SetCell(group, row, "Gr.6");
        }
    // The result goes into the table's record; no row is added, so readers must look there.
    sqlRecord* record = info->GetRecord();
    record->Set(infoBib, table->GetCellByName("Dossard", reference));
    record->Set(infoIdentity, table->GetCellByName("Identite", reference));
    record->SetLong(infoTime, table->GetCellInt(time, reference, -1));
    if (!table->IsCellNull(handicap, reference))
        record->SetDouble(infoHandicap, table->GetCellDouble(handicap, reference, 0));
    record->SetLong(infoBase, b);
    // Both limits are cut toward zero, not rounded: a base time of 48123 with factor 1 gives 54378
    // (from 54378.99) and 55341 (from 55341.45).
    record->SetLong(info13, static_cast<int32_t>(std::trunc((1 + 0.13 * f) * b)));
    record->SetLong(info15, static_cast<int32_t>(std::trunc((1 + 0.15 * f) * b)));
}
