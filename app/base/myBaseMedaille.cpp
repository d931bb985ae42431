// Medals of the ski-school network's timed tests: the percentage behind the
// forerunners' base time chooses a medal from the discipline's table of
// bounds; a jumping test measures below the base value, a climbing test the
// climbing speed, a speed test only shows the speed.
//
// Percentages are whole numbers computed on integer milliseconds with floor
// division: in floating point a time exactly 14 % behind (57.00 s against
// 50.00 s) came out as 13.999... and earned the medal of 13 %.
#include <atomic>
#include <initializer_list>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
// The forerunners of the loaded event: their base times, stored when they
// changed unless the base does not write (CalculTempsBaseOuvreur keeps to
// the base's no-write flag, which `write` mirrors).
int32_t CalculTempsBaseOuvreurSource(myBase& base, int run, bool percent, bool)
{
    return base.CalculTempsBaseOuvreur(run, percent);
}

// a / b rounded toward minus infinity, for b above 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return a % b != 0 && a < 0 ? q - 1 : q;
}

// Whether the competitor fits a medal row's Info: empty fits everyone;
// otherwise a category, optionally followed by "," and a sex ("T" or none:
// both sexes). A comma in the first position does not split.
bool FitsMedalRow(const wxString& info, const wxString& categ, const wxString& sexe)
{
    if (info.empty())
        return true;
    const int comma = info.Find(',');
    const wxString category = comma > 0 ? info.Left(static_cast<size_t>(comma)) : info;
    const wxString sex = comma > 0 ? info.Mid(static_cast<size_t>(comma) + 1) : wxString("T");
    return categ == category && (sex == "T" || sexe == sex);
}

void ClearCells(sqlTable* table, int row, std::initializer_list<int> columns)
{
    for (const int column : columns)
        table->SetCellNull(column, row);
}

double Bound(const sqlTable* medals, const myBase::MedailleColumns& columns, int m)
{
    return medals->GetCellDouble(columns.borneSup, m, 0.0);
}

// The medal table can be read: it exists with its bound and label.
bool Readable(const sqlTable* medals, const myBase::MedailleColumns& columns)
{
    return medals && columns.borneSup >= 0 && columns.libelle >= 0;
}

void SetMedal(sqlTable* table, int row, const myBase::MedailleColumns& columns, const sqlTable* medals, int m)
{
    table->SetCell(columns.medaille, row, medals->GetCell(columns.libelle, m));
}

// The rule of the discipline on one row.
void ApplyMedalRule(sqlTable* table, int row, const myBase::MedailleColumns& columns, int32_t base,
                    const sqlTable* medals, const wxString& discipline, double distance)
{
    if (discipline == "VITESSE" || discipline == "R")
        myBase::CalculVitesse(table, row, columns, distance);
    else if (discipline == "SAUT")
        myBase::CalculMedailleSaut(table, row, columns, base, medals);
    else if (discipline == "TRACE")
        myBase::CalculMedailleTrace(table, row, columns, medals);
    else
        myBase::CalculMedaillePourcentage(table, row, columns, base, medals, discipline);
}

bool IsSpeed(const wxString& discipline)
{
    return discipline == "VITESSE" || discipline == "R";
}
} // namespace

// ================================================================ columns and rows

myBase::MedailleColumns myBase::GetMedailleColumns(const sqlTable* table, int run, const sqlTable* medals)
{
    MedailleColumns columns;
    if (!advTools::Assert(table != nullptr))
        return columns;
    const auto column = [&](const char* name) { return table->GetIndexColumn(wxString::Format("%s%d", name, run)); };
    columns.tps = column("Tps");
    columns.pts = column("Pts");
    columns.ptsClt = column("PtsClt");
    columns.medaille = column("Medaille");
    columns.categ = table->GetIndexColumn("Categ");
    columns.sexe = table->GetIndexColumn("Sexe");
    advTools::Assert(columns.tps >= 0 && columns.pts >= 0 && columns.ptsClt >= 0 && columns.medaille >= 0);
    if (medals)
    {
        columns.borneSup = medals->GetIndexColumn("Borne_sup");
        columns.libelle = medals->GetIndexColumn("Libelle");
        columns.info = medals->GetIndexColumn("Info");
    }
    return columns;
}

int myBase::CalculMedailles(sqlTable* table, int run, int32_t base, const sqlTable* medals, const wxString& discipline)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    const MedailleColumns columns = GetMedailleColumns(table, run, medals);
    if (columns.tps < 0)
        return table->GetNbRows();
    const double distance = IsSpeed(discipline) ? advTools::ToDouble(GetEpreuveText(L"Montee_maxi"), 0.0) : 0.0;
    for (int r = 0; r < table->GetNbRows(); ++r)
        ApplyMedalRule(table, r, columns, base, medals, discipline, distance);
    return table->GetNbRows();
}

void myBase::CalculMedailleRow(sqlTable* table, int row, int run, int32_t base, const sqlTable* medals,
                               const wxString& discipline)
{
    if (!advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows()))
        return;
    const MedailleColumns columns = GetMedailleColumns(table, run, medals);
    if (columns.tps < 0)
        return;
    const double distance = IsSpeed(discipline) ? advTools::ToDouble(GetEpreuveText(L"Montee_maxi"), 0.0) : 0.0;
    ApplyMedalRule(table, row, columns, base, medals, discipline, distance);
}

// ================================================================ the four rules

void myBase::CalculMedaillePourcentage(sqlTable* table, int row, const MedailleColumns& columns, int32_t base,
                                       const sqlTable* medals, const wxString& discipline)
{
    const int32_t time = table->GetCellInt(columns.tps, row, -1);
    if (!sqlChrono::IsTime(time) || !sqlChrono::IsTime(base))
    {
        ClearCells(table, row, {columns.pts, columns.ptsClt, columns.medaille});
        return;
    }
    const int64_t v = FloorDiv((int64_t(time) - base) * 100, base);
    int64_t styled = v;
    if (discipline == "C")
        styled = FloorDiv(v * 80, 100);
    else if (discipline == "FUS")
        styled = FloorDiv(v * 115, 100);
    table->SetCellDouble(columns.pts, row, static_cast<double>(v));
    table->SetCellDouble(columns.ptsClt, row, static_cast<double>(styled));
    table->SetCellNull(columns.medaille, row);
    if (!Readable(medals, columns))
        return;
    const wxString categ = table->GetCell(columns.categ, row);
    const wxString sexe = table->GetCell(columns.sexe, row);
    for (int m = 0; m < medals->GetNbRows(); ++m)
    {
        if (Bound(medals, columns, m) < static_cast<double>(v))
            continue;
        if (FitsMedalRow(columns.info >= 0 ? medals->GetCell(columns.info, m) : wxString(), categ, sexe))
        {
            SetMedal(table, row, columns, medals, m);
            return;
        }
    }
}

void myBase::CalculMedailleSaut(sqlTable* table, int row, const MedailleColumns& columns, int32_t base,
                                const sqlTable* medals)
{
    const int32_t result = table->GetCellInt(columns.tps, row, -1);
    if (!sqlChrono::IsTime(result) || !sqlChrono::IsTime(base))
    {
        ClearCells(table, row, {columns.pts, columns.medaille});
        return;
    }
    const int64_t v = FloorDiv((int64_t(base) - result) * 100, base);
    table->SetCellDouble(columns.pts, row, static_cast<double>(v));
    table->SetCellNull(columns.medaille, row);
    if (!Readable(medals, columns))
        return;
    for (int m = 0; m < medals->GetNbRows(); ++m)
        if (Bound(medals, columns, m) >= static_cast<double>(v))
        {
            SetMedal(table, row, columns, medals, m);
            return;
        }
}

void myBase::CalculMedailleTrace(sqlTable* table, int row, const MedailleColumns& columns, const sqlTable* medals)
{
    const int32_t time = table->GetCellInt(columns.tps, row, -1);
    const int64_t climb = Readable(medals, columns) && columns.info >= 0 && medals->GetNbRows() > 0
                              ? advString::LeadingInteger(medals->GetCell(columns.info, 0))
                              : 0;
    if (!sqlChrono::IsTime(time) || climb <= 0 || time < 1000)
    {
        ClearCells(table, row, {columns.pts, columns.ptsClt, columns.medaille});
        return;
    }
    // Whole seconds, then whole metres per hour.
    const int64_t speed = climb * 3600 / (time / 1000);
    table->SetCellDouble(columns.pts, row, static_cast<double>(speed));
    table->SetCellDouble(columns.ptsClt, row, static_cast<double>(speed));
    table->SetCellNull(columns.medaille, row);
    // The largest bound the speed reaches: the table keeps its order for
    // the other rules that read it.
    int chosen = -1;
    for (int m = 0; m < medals->GetNbRows(); ++m)
    {
        const double bound = Bound(medals, columns, m);
        if (bound <= static_cast<double>(speed) && (chosen < 0 || bound > Bound(medals, columns, chosen)))
            chosen = m;
    }
    if (chosen >= 0)
        SetMedal(table, row, columns, medals, chosen);
}

void myBase::CalculVitesse(sqlTable* table, int row, const MedailleColumns& columns, double distance)
{
    const int32_t time = table->GetCellInt(columns.tps, row, -1);
    if (distance <= 0.01 || !sqlChrono::IsTime(time))
    {
        table->SetCellNull(columns.medaille, row);
        return;
    }
    table->SetCell(columns.medaille, row, advTools::FormatDouble("%-.3lf", distance * 3600.0 / time));
}

// ================================================================ the medal step of the ranks

int32_t myBase::GetTempsBaseOuvreur(int run)
{
    const TempsBaseOuvreurSource source = TempsBaseOuvreurHook::Get();
    return (source ? source : CalculTempsBaseOuvreurSource)(*this, run, IsHandicapPourcentage(), !m_noWrite);
}

void myBase::CalculMedaillesRuns(sqlTable* table, int runs)
{
    if (GetCodeEntite() != "QRX")
        return;
    const sqlTable* medals = GetTable("Medaille");
    const wxString discipline = GetCodeDiscipline();
    for (int i = 1; i <= runs; ++i)
        CalculMedailles(table, i, GetTempsBaseOuvreur(i), medals, discipline);
}
