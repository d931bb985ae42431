// The week tables turned into the rows of the pupils and courses grids: the
// grids' table forms, the pupil rows (plain and circuit-member form, with the
// duplicates of a member), the course rows of both forms with their day
// columns and totals, the pupils of a set of timetables, the pupils of the
// web form and the search of a circuit member's duplicates.
//
// Text keys (pupil codes, course codes, pupil numbers) are compared in plain
// code-unit order (wxString::compare), the order sqlTable::OrderBy gives a
// text column: the early stops of the sorted walks rely on it.
//
// A course with two timetables on one day keeps both: the day's count is the
// number of distinct pupils of its timetables, Jour<n>_horaire the first
// timetable and Jour<n>_horaires all of them.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "advString.h"
#include "advTools.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "myBaseQRX.h"
#include "myBaseZQW.h"
#include "sqlData.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// A named namespace: the folder's units are also compiled together.
namespace qrxWeek
{
constexpr int kCentred = 2304;
constexpr int kRight = 512;
// No circuit points.
constexpr long kNoPoints = myBaseQRX::kNoPoints;

// One column of a grid as AddGridColumn takes it. It only points at its name and label, so those
// texts must live until the call that uses them is over.
struct GridColumn
{
    const char* name;
    const wchar_t* label;
    char kind; // 't' text, 's' short, 'l' long, 'd' double
    int width;
    int alignment;
};

int AddGridColumn(sqlTable* table, const GridColumn& c)
{
    int index = -1;
    // The kind picks the type of the column's cells, and any letter other than s, l or d gives a
    // text column. The index answered by the table is then used for the label, width and
    // alignment, so the column has to be added first.
    switch (c.kind)
    {
    case 's': index = table->AddColumnShort(c.name); break;
    case 'l': index = table->AddColumnLong(c.name); break;
    case 'd': index = table->AddColumnDouble(c.name); break;
    default: index = table->AddColumnChar(c.name); break;
    }
    table->SetColumnLabel(index, c.label);
    table->SetColumnWidth(index, c.width);
    table->SetColumnAlignment(index, c.alignment);
    return index;
}

wxString Cell(const sqlTable& table, const wxString& column, int row)
{
    return table.GetCellByName(column, row);
}

// The integer of a cell written as text: 0 when null or not a number.
long IntOf(const wxString& text)
{
    long value = 0;
    wxString t = text;
    t.Trim(true).Trim(false);
    return t.ToLong(&value) ? value : 0;
}

// The cell is read as text with a plain integer pattern and then parsed, so integer and text
// columns are both accepted. What does not parse counts as 0, so a caller that must tell a null
// from a zero has to test the cell for null first, as AddRowPrestation does for NombreEleve.
long CellInt(const sqlTable& table, const wxString& column, int row)
{
    return IntOf(table.GetCellByName(column, row, "%-d"));
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// The day number of a date cell (any date kind, or a date text); false when
// it is null or not a date.
bool DayNumberOf(const sqlTable& table, const wxString& column, int row, int& day)
{
    if (table.IsCellNullByName(column, row))
        return false;
    // A date cell of any kind gives its day number directly. Another kind of cell is parsed from
    // its text further down, so a column delivered as text works too. On a false answer `day` is
    // left as the caller set it.
    if (const auto* date = dynamic_cast<const sqlGenericDate*>(table.GetCellDataByName(column, row)))
    {
        day = date->GetDayNumber();
        return true;
    }
    sqlDatetime parsed;
    if (!parsed.SetSQLString(table.GetCellByName(column, row)) || parsed.IsNull())
        return false;
    day = parsed.GetDayNumber();
    return true;
}

// Writes the list form that AnySlot can cut again: 12, 15 and 18 become "12,15,18", and no numbers
// become an empty text.
wxString Joined(const std::vector<int32_t>& numbers)
{
    wxString text;
    for (int32_t n : numbers)
        text += (text.empty() ? "" : ",") + advString::FromInt(n);
    return text;
}

// The timetable number written in [begin, end): digits with blanks around,
// above 0 and within 32 bits; -1 for anything else.
int32_t SlotNumber(const wchar_t* begin, const wchar_t* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // Ten characters are enough for 2147483647, the largest number accepted. Refusing longer texts
    // before the loop also keeps the 64-bit sum below from overflowing. Leading zeros count:
    // "0000000012" is 12, but one more zero makes it -1.
    if (begin == end || end - begin > 10)
        return -1;
    long long value = 0;
    for (const wchar_t* c = begin; c < end; ++c)
    {
        if (*c < L'0' || *c > L'9')
            return -1;
        value = value * 10 + (*c - L'0');
    }
    // Ten digits can still exceed 32 bits, so the range is tested on the wide value before the
    // cast: "2147483648" answers -1, and so does "0".
    return value > 0 && value <= 2147483647LL ? static_cast<int32_t>(value) : -1;
}

// Calls `use` with each timetable number of a list cut at commas; elements
// that are no number are passed over. Stops when `use` answers true.
template <typename Use>
bool AnySlot(const wxString& list, Use use)
{
    const wchar_t* at = list.wc_str();
    const wchar_t* const end = at + list.length();
    // The test is "at most end" so that the element after the last comma is looked at too;
    // stepping past a comma found at the end then leaves the loop. With "12, x,15" the callback
    // gets 12 and 15, and an empty list calls it for nothing.
    while (at <= end)
    {
        const wchar_t* comma = at;
        while (comma < end && *comma != L',')
            ++comma;
        const int32_t slot = SlotNumber(at, comma);
        if (slot > 0 && use(slot))
            return true;
        at = comma + 1;
    }
    return false;
}

// Copies a value through its stored text (null stays null).
void CopyValue(const sqlData* from, sqlData* to)
{
    // The stored text is the common form between two kinds of value, so source and target need not
    // be of the same type. Null is carried over on its own, because a null and an empty text are
    // different values.
    if (!from || !to)
        return;
    if (from->IsNull())
        to->SetNull(true);
    else
        to->Load(from->UnLoad());
}

// Writes the record field from another table's cell, by stored text; a
// field or column that is missing is skipped.
void CopyCell(sqlRecord* record, const wxString& field, const sqlTable& source, const wxString& column, int row)
{
    const int target = record->GetIndex(field);
    const int from = source.GetIndexColumn(column);
    if (target >= 0 && from >= 0)
        CopyValue(source.GetCellData(from, row), record->GetValue(target));
}

void SetIfPresent(sqlRecord* record, const wxString& field, const wxString& text)
{
    // The duplicates table takes its columns from the competition database's Brisalp table, so a
    // field named here may be absent. Its value is then dropped without a message.
    if (record->GetIndex(field) >= 0)
        record->SetByName(field, text);
}
} // namespace qrxWeek

// ---------------------------------------------------------------- table forms

sqlTable* myBaseQRX::NewTableElevesGrid()
{
    static const qrxWeek::GridColumn kColumns[] = {
        {"ID", L"ID", 't', 1, 0},
        {"Code", L"Code", 't', 15, 0},
        {"Identite", L"Identité", 't', 30, 0},
        {"Sexe", L"Sexe", 't', 4, qrxWeek::kCentred},
        {"An", L"An", 't', 4, qrxWeek::kCentred},
        {"Code_brisalp", L"N°Brisalp", 't', 15, 0},
        {"Point", L"P.Local", 'd', 8, qrxWeek::kRight},
        {"Point_net", L"P.Officiel", 'd', 10, qrxWeek::kRight},
        {"Email", L"Email", 't', 18, 0},
        {"Adresse", L"Adresse", 't', 20, 0},
        {"Type", L"Type", 't', 1, 0},
        {"Doublon", L"Doublon", 's', 1, 0},
        {"Code_Eleve_Org", L"Code_Eleve_Org", 'l', 1, 0},
        {"NoMoniteur", L"N°Mon.", 'l', 7, qrxWeek::kCentred},
        {"Moniteur", L"Moniteur", 't', 25, qrxWeek::kCentred},
    };
    auto* table = new sqlTable(wxString());
    for (const qrxWeek::GridColumn& c : kColumns)
        qrxWeek::AddGridColumn(table, c);
    // ID, Type, Doublon and Code_Eleve_Org stay out of this list: they are filled by the row
    // methods for the code to read and are not shown. A column added above must be named here too
    // if the user is to see it.
    table->SetVisibleColumns("Code,Identite,Sexe,An,Code_brisalp,Point,Point_net,NoMoniteur,Moniteur,Email,Adresse");
    return table;
}

// Both forms share the column names, so code that reads the grid by name works with either. What
// differs is some labels and widths, and Code_prestation, a number in the SQL Server form and a
// text in the web form. The table is allocated here and handed to the caller.
sqlTable* myBaseQRX::NewTableCoursGrid(bool sqlServerForm)
{
    auto* table = new sqlTable("Cours");
    const bool s = sqlServerForm;
    const qrxWeek::GridColumn head[] = {
        {"Code_prestation", s ? L"N°Prest" : L"Prestation", s ? 'l' : 't', s ? 10 : 30, 0},
        {"Code_cours", L"Cours", 't', 8, 0},
        {"Code_specialite", L"Spécialité", 't', 10, 0},
        {"Code_niveau", L"Niveau", 't', 20, 0},
        {"Code_langue", s ? L"Langue" : L"Info", 't', s ? 10 : 30, 0},
        {"Code_rdv", L"R.D.V.", 't', 12, 0},
        {"Code_classe_age", s ? L"Cl.Age" : L"Epreuve", 't', 10, 0},
        {"Heure", L"Heure", 't', 10, qrxWeek::kRight},
    };
    for (const qrxWeek::GridColumn& c : head)
        qrxWeek::AddGridColumn(table, c);
    for (int d = 1; d <= 7; ++d)
    {
        // The column description only points at its texts, so both are kept in variables for the
        // length of the call. In the later loops the temporaries do the same job, since they live
        // until the end of the full expression that contains the call.
        const wxString name = wxString::Format("Jour%d", d);
        const wxString label = wxString::Format("J%d", d);
        qrxWeek::AddGridColumn(table, {name.c_str().AsChar(), label.wc_str(), 'l', 8, qrxWeek::kRight});
    }
    qrxWeek::AddGridColumn(table, {"Total", L"Tot.", 'l', 8, qrxWeek::kRight});
    for (int d = 1; d <= 7; ++d)
        qrxWeek::AddGridColumn(table, {wxString::Format("Jour%d_selection", d).c_str().AsChar(), L"", 't', 1, 0});
    qrxWeek::AddGridColumn(table, {"Total_selection", L"", 't', 1, 0});
    for (int d = 1; d <= 7; ++d)
        qrxWeek::AddGridColumn(table, {wxString::Format("Jour%d_horaire", d).c_str().AsChar(), L"", 'l', 1, 0});
    for (int d = 1; d <= 7; ++d)
        qrxWeek::AddGridColumn(table, {wxString::Format("Jour%d_horaires", d).c_str().AsChar(), L"", 't', 1, 0});
    // The selection, timetable and timetable-list columns are left hidden. They carry what belongs
    // to a day's cell, such as the numbers behind its count, next to the figure that is displayed.
    table->SetVisibleColumns("Code_prestation,Code_cours,Code_specialite,Code_niveau,Code_langue,Code_rdv,"
                             "Code_classe_age,Heure,Jour1,Jour2,Jour3,Jour4,Jour5,Jour6,Jour7,Total");
    return table;
}

wxString myBaseQRX::MakeAdresse(const wxString& line1, const wxString& line2, const wxString& line3,
                                const wxString& postCode, const wxString& town, const wxString& country)
{
    // The parts joined by blanks, trimmed, every run of blanks made one.
    wxString text;
    // The 8 extra characters are the most that can be added to the parts: one blank after each of
    // the five parts, then " (" and ")" around the country. The text is therefore built without
    // growing again.
    text.reserve(line1.length() + line2.length() + line3.length() + postCode.length() + town.length() +
                 country.length() + 8);
    for (const wxString* part : {&line1, &line2, &line3, &postCode, &town})
    {
        const wxString& p = *part;
        for (size_t i = 0; i < p.length(); ++i)
        {
            const wxChar c = p[i];
            // A blank is kept only after a character that is not one, which drops leading blanks
            // and shortens runs. "12  rue Haute", two empty lines, "74000", "Annecy" and "FR"
            // become "12 rue Haute 74000 Annecy (FR)".
            if (c != L' ' || (!text.empty() && text.Last() != L' '))
                text += c;
        }
        // The joining blank follows the same rule, so an empty part adds nothing: the text before
        // it already ends with a blank. The one left after the last part is removed below, before
        // the country is added.
        if (!text.empty() && text.Last() != L' ')
            text += L' ';
    }
    if (!text.empty() && text.Last() == L' ')
        text.RemoveLast();
    if (!country.empty())
        text << wxS(" (") << country << L')';
    return text;
}

// ---------------------------------------------------------------- timetable numbers

int32_t myBaseQRX::ParseHoraire(const wxString& text)
{
    return qrxWeek::SlotNumber(text.wc_str(), text.wc_str() + text.length());
}

// True as soon as one text is a timetable number present in the list. Texts that ParseHoraire
// refuses are passed over, so an empty or mistyped entry matches nothing, and two empty lists give
// false.
bool myBaseQRX::HasHoraire(const std::vector<int32_t>& numbers, const wxArrayString& texts)
{
    for (const wxString& text : texts)
    {
        const int32_t slot = ParseHoraire(text);
        if (slot > 0 && std::find(numbers.begin(), numbers.end(), slot) != numbers.end())
            return true;
    }
    return false;
}

const std::unordered_map<int32_t, std::vector<int>>& myBaseQRX::PupilsBySlot()
{
    const sqlTable* pupils = m_eleves.get();
    const int rows = pupils ? pupils->GetNbRows() : -1;
    // The index is kept as long as the table's address and row count are the same. Code that
    // rewrites lstCodeHoraire in place or reorders the rows changes neither, so it cannot count on
    // a rebuild here. The row count of -1 tells "no table" from a table without rows.
    if (pupils == m_slotIndexTable && rows == m_slotIndexRows)
        return m_pupilsBySlot;
    m_pupilsBySlot.clear();
    // The state is recorded before the column is looked up, so a table that lacks lstCodeHoraire
    // is remembered with an empty index and not examined again at each call.
    m_slotIndexTable = pupils;
    m_slotIndexRows = rows;
    const int column = pupils ? pupils->GetIndexColumn("lstCodeHoraire") : -1;
    if (column < 0)
        return m_pupilsBySlot;
    for (int r = 0; r < rows; ++r)
        qrxWeek::AnySlot(pupils->GetCell(column, r), [&](int32_t slot) {
            std::vector<int>& list = m_pupilsBySlot[slot];
            // One entry per pupil row, even when its list names the slot twice.
            if (list.empty() || list.back() != r)
                list.push_back(r);
            // False tells AnySlot to go on: every number of the list has to be indexed, not just
            // the first.
            return false;
        });
    return m_pupilsBySlot;
}

// Counts rows of the pupil table, each once however many of the timetables name it. If timetable
// 12 has rows 0 and 3 and timetable 15 has rows 3 and 5, the answer is 3, not 4. Timetables that
// no pupil row names add nothing.
int myBaseQRX::CountElevesSelection(const std::vector<int32_t>& timetables)
{
    if (!m_eleves || timetables.empty())
        return 0;
    const auto& index = PupilsBySlot();
    std::unordered_set<int> rows;
    for (int32_t slot : timetables)
    {
        const auto found = index.find(slot);
        if (found != index.end())
            rows.insert(found->second.begin(), found->second.end());
    }
    return static_cast<int>(rows.size());
}

// The Lua table maps a timetable number, written as text, to a table with one key per pupil, so
// the count is the number of keys of that inner table. A number of 0 or less, or one without an
// inner table, gives 0.
int myBaseQRX::CountElevesHoraire(int32_t timetable, luaTable& pupils)
{
    const wxString key = advString::FromInt(timetable);
    if (timetable <= 0 || !pupils.IsTable(key))
        return 0;
    luaStackGuard guard(&pupils);
    return pupils.GetTable(key, false).GetNbKeys();
}

int myBaseQRX::CountElevesHoraires(const std::vector<int32_t>& timetables, luaTable& pupils)
{
    if (!pupils.GetState())
        return 0;
    luaStackGuard guard(&pupils);
    // The union of the pupils' keys, made in the record's own state.
    pupils.PushNewTable();
    // The wrapper refers to the new table by its stack position, so it has to be made right after
    // the push, while that table is still on top.
    luaTable all(pupils.GetState(), pupils.GetTop(), false);
    for (int32_t slot : timetables)
    {
        const wxString key = advString::FromInt(slot);
        if (slot <= 0 || !pupils.IsTable(key))
            continue;
        luaTable sub = pupils.GetTable(key, false);
        // Copying the keys into one table is what makes the pupils distinct, since a Lua table
        // holds a key once. Pupils A and B in one timetable and B and C in another leave the three
        // keys A, B and C.
        sub.CopyKeysTo(all);
        // Takes the inner table off the stack again, so that a long list of timetables does not
        // make the stack grow. The wrapper `sub` must not be used after this.
        pupils.Pop(1);
    }
    return all.GetNbKeys();
}

// Builds the comma list of one pupil's timetables, in the order of the booking rows. The rows must
// be sorted by NoEleve as text, where "10" comes before "9": in a table sorted by number, the
// search for "10" would stop at "9" and return nothing. A missing column gives an empty list.
wxString myBaseQRX::GetHorairesEleve(const wxString& pupil, const sqlTable& bookings)
{
    wxString list;
    const int number = bookings.GetIndexColumn("NoEleve");
    const int slot = bookings.GetIndexColumn("IdHoraire");
    if (number < 0 || slot < 0)
        return list;
    for (int r = 0; r < bookings.GetNbRows(); ++r)
    {
        const wxString value = bookings.GetCell(number, r);
        const int order = value.compare(pupil);
        if (order > 0)
            break;
        if (order == 0)
            list += (list.empty() ? "" : ",") + bookings.GetCell(slot, r, "%-d");
    }
    return list;
}

// ---------------------------------------------------------------- pupil rows

// The columns the pupil rows read and write, found once for a run of rows
// (-1 where a table lacks one).
struct myBaseQRX::RowColumns
{
    // pupil rows
    int code, nom, prenom, sexe, an, titre, membership, slots, point, noMon, nomMon, prenomMon;
    // the grid's table
    int id, type, gCode, identite, gSexe, gAn, brisalp, gPoint, gPointNet, email, adresse, doublon, origin, gNoMon,
        moniteur;
    // circuit-member record
    int mSexe, mAnnee, mNumero, mDorvo, mRusk, mA1, mA2, mA3, mPostCode, mTown, mCountry;
    // duplicates
    int dPoint, dEmail, dA1, dA2, dA3, dPostCode, dTown, dCountry, dOrigin;
    bool codeIsText;

    // Looks up every position by name, with -1 for a missing table or column. The positions hold
    // only while the tables keep their columns, so this is made after columns are added, and once
    // for a whole run of rows rather than for each row.
    RowColumns(const sqlTable* pupils, const sqlTable* grid, const sqlTable* members, const sqlTable* found)
    {
        const auto in = [](const sqlTable* t, const wchar_t* name) { return t ? t->GetIndexColumn(name) : -1; };
        code = in(pupils, L"Code_Eleve");
        nom = in(pupils, L"Nom_Eleve");
        prenom = in(pupils, L"Prenom_Eleve");
        sexe = in(pupils, L"Sexe");
        an = in(pupils, L"An");
        titre = in(pupils, L"Titre");
        membership = in(pupils, L"Numero_Adherent");
        slots = in(pupils, L"lstCodeHoraire");
        point = in(pupils, L"Point");
        noMon = in(pupils, L"NoMoniteur");
        nomMon = in(pupils, L"NomMoniteur");
        prenomMon = in(pupils, L"PrenomMoniteur");
        id = in(grid, L"ID");
        type = in(grid, L"Type");
        gCode = in(grid, L"Code");
        identite = in(grid, L"Identite");
        gSexe = in(grid, L"Sexe");
        gAn = in(grid, L"An");
        brisalp = in(grid, L"Code_brisalp");
        gPoint = in(grid, L"Point");
        gPointNet = in(grid, L"Point_net");
        email = in(grid, L"Email");
        adresse = in(grid, L"Adresse");
        doublon = in(grid, L"Doublon");
        origin = in(grid, L"Code_Eleve_Org");
        gNoMon = in(grid, L"NoMoniteur");
        moniteur = in(grid, L"Moniteur");
        mSexe = in(members, L"Sexe");
        mAnnee = in(members, L"annee");
        mNumero = in(members, L"numero open");
        mDorvo = in(members, L"Point_open_Dorvo");
        mRusk = in(members, L"Point_open_Rusk");
        mA1 = in(members, L"adresse 1");
        mA2 = in(members, L"adresse 2");
        mA3 = in(members, L"adresse 3");
        mPostCode = in(members, L"code postal");
        mTown = in(members, L"ville");
        mCountry = in(members, L"pays");
        dPoint = in(found, L"Point");
        dEmail = in(found, L"Email");
        dA1 = in(found, L"Adresse1");
        dA2 = in(found, L"Adresse2");
        dA3 = in(found, L"Adresse3");
        dPostCode = in(found, L"Code_postal");
        dTown = in(found, L"Ville");
        dCountry = in(found, L"Pays");
        dOrigin = in(found, L"Code_Eleve_Org");
        const sqlField* column = pupils && code >= 0 ? pupils->GetColumn(code) : nullptr;
        // A missing code column counts as text on purpose: Code then goes straight to At, which
        // answers an empty text for position -1, and the null test and the integer read are never
        // tried with that position.
        codeIsText = !column || column->IsString();
    }
    // The pupil's code as text (an integer code without any display width).
    wxString Code(const sqlTable& pupils, int row) const;
};

namespace qrxWeek
{
const wxString& NoText()
{
    // A static object, so that the functions returning a reference have an empty text to refer to
    // that outlives their call.
    static const wxString empty;
    return empty;
}
// The text of a plain text value, read in place (empty when null); none for
// a value of any other kind.
const wxString* PlainText(sqlData* data)
{
    // Gives null for a value that is not a plain text, which sends the callers to the formatted
    // read. A null text gives the shared empty text instead, so "no plain text" and "no value"
    // stay apart.
    const sqlChar* text = sqlChar::AsPlainText(data);
    if (!text)
        return nullptr;
    return text->IsNull() ? &NoText() : &text->GetText();
}
// A cell of a table, empty for a missing column.
wxString At(const sqlTable& table, int column, int row)
{
    if (column < 0)
        return wxString();
    // A plain text is its own display form: read without formatting.
    if (const wxString* text = PlainText(table.GetCellData(column, row)))
        return *text;
    return table.GetCell(column, row);
}
// The same, read in place when the cell is a plain text; a cell of another
// kind is written into `scratch`.
const wxString& TextAt(const sqlTable& table, int column, int row, wxString& scratch)
{
    if (column < 0)
        return NoText();
    // The reference returned points either into the table's own value or at `scratch`. It is good
    // only until one of them changes, so several texts needed in the same expression each take
    // their own scratch, as the address parts in AddRowEleveBrisalp do.
    if (const wxString* text = PlainText(table.GetCellData(column, row)))
        return *text;
    scratch = table.GetCell(column, row);
    return scratch;
}
// A field of a record, empty for a missing one.
wxString At(const sqlRecord& record, int field, const wxString& pattern = wxString())
{
    return field >= 0 ? record.GetString(field, pattern) : wxString();
}
// The same without pattern, read in place when the field is a plain text
// shown as stored.
const wxString& TextAt(const sqlRecord& record, int field, wxString& scratch)
{
    if (field < 0)
        return NoText();
    const sqlField* f = record.GetField(field);
    // A field with a display format has to go through GetString, because its stored text and its
    // shown text may differ. Only a field without a format can be read in place.
    if (f && f->GetFormat().empty())
        if (const wxString* text = PlainText(record.GetValue(field)))
            return *text;
    scratch = record.GetString(field);
    return scratch;
}
void Put(sqlRecord* record, int field, const wxString& text)
{
    if (field >= 0)
        record->Set(field, text);
}
// The digits of n written backwards from `end` (12 characters are room
// enough); answers where they begin.
wchar_t* DecimalDigits(int n, wchar_t* end)
{
    wchar_t* at = end;
    // The sign is dropped in unsigned arithmetic because the lowest integer has no positive
    // counterpart: -2147483648 becomes 2147483648u. With its minus sign that is 11 characters,
    // which fits the 12 the callers provide. The loop runs at least once, so 0 is written as "0".
    unsigned int v = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    do
    {
        *--at = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0)
        *--at = L'-';
    return at;
}
// Written without the formatted-output machinery (one per grid row).
wxString Decimal(int n)
{
    wchar_t digits[12];
    const wchar_t* at = DecimalDigits(n, digits + 12);
    // The digits carry no terminating zero, so the length is passed along: for -45 the text begins
    // three characters before the end of the buffer and the length is 3.
    return wxString(at, static_cast<size_t>(digits + 12 - at));
}
// A record field given the decimal text of n, in place when it is a plain
// text.
void PutDecimal(sqlRecord* record, int field, int n)
{
    if (field < 0)
        return;
    wchar_t digits[12];
    const wchar_t* at = DecimalDigits(n, digits + 12);
    if (sqlChar* text = sqlChar::AsPlainText(record->GetValue(field)))
        text->LoadWide(at, static_cast<size_t>(digits + 12 - at));
    else
        record->Set(field, wxString(at, static_cast<size_t>(digits + 12 - at)));
}
// A cell copied into a record field: a plain text straight from value to
// value, anything else through its text.
void Copy(const sqlTable& table, int column, int row, sqlRecord* record, int field)
{
    if (field < 0)
        return;
    sqlData* from = column >= 0 ? table.GetCellData(column, row) : nullptr;
    sqlData* to = record->GetValue(field);
    const sqlChar* text = sqlChar::AsPlainText(from);
    // The direct copy needs a plain text on both sides, and this test is also what makes the cast
    // of `to` below valid. When one side is of another kind, the value passes through its
    // displayed text.
    if (text && sqlChar::AsPlainText(to))
    {
        if (text->IsNull())
            to->SetNull(true);
        else
            static_cast<sqlChar*>(to)->Load(text->GetText());
        return;
    }
    record->Set(field, At(table, column, row));
}
// A points field as text: an integer field is written without its display
// format.
wxString PointsText(const sqlRecord& record, int field)
{
    if (field < 0 || record.IsNull(field))
        return wxString();
    const sqlField* f = record.GetField(field);
    if (f && !f->IsString())
        return Decimal(record.GetInt(field, 0));
    return record.GetString(field);
}
// A member's circuit points (CircuitPoints of the two fields' texts); two
// integer fields are compared as they are.
long MemberPoints(const sqlRecord& member, int dorvo, int rusk)
{
    const auto integer = [&](int field) {
        const sqlField* f = field >= 0 ? member.GetField(field) : nullptr;
        return f && !f->IsString();
    };
    if (!integer(dorvo) || !integer(rusk))
        return myBaseQRX::CircuitPoints(PointsText(member, dorvo), PointsText(member, rusk));
    // The lower of the two figures wins, and a null or one above kNoPoints is passed over. With
    // 5230 and 4810 the result is 4810; with a null and 4810 it is 4810 as well. When neither
    // counts the answer is kNoPoints, which callers take as "no points".
    long p = kNoPoints;
    if (!member.IsNull(dorvo) && member.GetInt(dorvo, 0) <= kNoPoints)
        p = member.GetInt(dorvo, 0);
    if (!member.IsNull(rusk) && member.GetInt(rusk, 0) <= p)
        p = member.GetInt(rusk, 0);
    return p;
}
// The year of a date value as "%4Y" writes it; false for any other value
// (or a year "%4Y" would write otherwise than on four digits).
bool YearOf(const sqlData* value, wxString& text)
{
    const auto* date = dynamic_cast<const sqlGenericDate*>(value);
    if (!date || date->IsNull())
        return false;
    const int year = static_cast<int16_t>(date->GetYear());
    // Beyond four digits the quick writing below would not match the pattern, so such a year is
    // left to the formatted read in YearAt. Inside the range leading zeros are written: 987
    // becomes "0987".
    if (year < 0 || year > 9999)
        return false;
    const wchar_t digits[] = {static_cast<wchar_t>(L'0' + year / 1000), static_cast<wchar_t>(L'0' + year / 100 % 10),
                              static_cast<wchar_t>(L'0' + year / 10 % 10), static_cast<wchar_t>(L'0' + year % 10)};
    text.assign(digits, 4);
    return true;
}
wxString YearAt(const sqlRecord& record, int field)
{
    wxString text;
    // YearOf is tried first as the short way for real date values. For a null, another kind of
    // value or an unusual year the general formatting decides the text. A missing field gives an
    // empty text.
    if (field >= 0 && !YearOf(record.GetValue(field), text))
        text = record.GetString(field, wxS("%4Y"));
    return text;
}
wxString YearAt(const sqlTable& table, int column, int row)
{
    wxString text;
    if (column >= 0 && !YearOf(table.GetCellData(column, row), text))
        text = table.GetCell(column, row, wxS("%4Y"));
    return text;
}
// Whether a cell counts as empty for the fold (null, or a text that reads
// empty).
bool IsEmptyCell(const sqlData* cell)
{
    if (cell->IsNull())
        return true;
    if (const sqlChar* text = sqlChar::AsPlainText(const_cast<sqlData*>(cell)))
        return text->GetText().empty();
    // A number's text is never empty (the points columns).
    if (typeid(*cell) == typeid(sqlDouble))
        return false;
    return cell->UnLoad().empty();
}
// Where a text begins and ends once trimmed at both ends as wxString::Trim
// trims (white space of the ASCII range).
void TrimmedRange(const wxString& s, size_t& first, size_t& last)
{
    const auto blank = [](wxUniChar c) { return c.GetValue() < 127 && wxIsspace(c); };
    // Only the two positions are worked out and no trimmed copy is made, as this runs for each
    // booked pupil. A text of blanks ends with both positions equal, which SameMembership reads as
    // blank.
    first = 0;
    last = s.length();
    while (first < last && blank(s[first]))
        ++first;
    while (last > first && blank(s[last - 1]))
        --last;
}
// A membership number that is not blank and equals the circuit number, both
// trimmed.
bool SameMembership(const wxString& membership, const wxString& number)
{
    // Two blank numbers are not a match: a pupil without a membership number must not pass for a
    // circuit member whose number is empty. " 1234 " and "1234" are equal, while "01234" and
    // "1234" are not, since the numbers are compared as text.
    size_t a0, a1, b0, b1;
    TrimmedRange(membership, a0, a1);
    TrimmedRange(number, b0, b1);
    return a1 > a0 && a1 - a0 == b1 - b0 && membership.compare(a0, a1 - a0, number, b0, b1 - b0) == 0;
}
} // namespace qrxWeek

// Where the pupil rows go: appended to the table, or, for the selection,
// folded as they come: a row carrying the code of the table's last row
// only fills that row's empty cells of Identite, Sexe, An, Code_brisalp,
// Point, Point_net, Email and Adresse, in that order, and is not kept.
struct myBaseQRX::RowOutput
{
    sqlTable* table;
    bool fold;
    wxString identity; // reused for each row's identity text

    // The table's record as a row: the row's index, or -1 when it folded.
    int Add(const RowColumns& c)
    {
        using namespace qrxWeek;
        sqlRecord* record = table->GetRecord();
        // Only the last row is looked at, so rows fold only when those of one code arrive one
        // after the other. The same code met again after another one gets a row of its own.
        const int last = table->GetNbRows() - 1;
        if (fold && last >= 0 && SameCode(c, *record, last))
        {
            for (int column : {c.identite, c.gSexe, c.gAn, c.brisalp, c.gPoint, c.gPointNet, c.email, c.adresse})
            {
                sqlData* into = column >= 0 ? table->GetCellData(column, last) : nullptr;
                // The first value written wins: a later row can fill a gap but cannot replace
                // anything. This gives the member's own data priority over that of the duplicates,
                // which are added after it.
                if (into && IsEmptyCell(into))
                    CopyValue(record->GetValue(column), into);
            }
            return -1;
        }
        return table->AddRow(record);
    }
    // With fold, whether a row of the record's code would fold and find the
    // column already filled (its value is then not needed).
    bool Filled(const RowColumns& c, int column) const
    {
        // The answer depends on the code already in the table's record, so FillRowEleve must have
        // run for the new row before this is asked. Without fold the answer is false, because each
        // row then needs its own value.
        const int last = table->GetNbRows() - 1;
        if (!fold || column < 0 || last < 0 || !SameCode(c, *table->GetRecord(), last))
            return false;
        const sqlData* cell = table->GetCellData(column, last);
        return !cell || !qrxWeek::IsEmptyCell(cell);
    }

private:
    bool SameCode(const RowColumns& c, const sqlRecord& record, int last) const
    {
        wxString a, b;
        return qrxWeek::TextAt(record, c.gCode, a) == qrxWeek::TextAt(*table, c.gCode, last, b);
    }
};

// Must give the same text as the keys of DoublonsByCode and the member codes in
// LoadElevesSelection, because they are matched as text. An integer code is therefore written as
// bare digits, without the padding a display format could add.
wxString myBaseQRX::RowColumns::Code(const sqlTable& pupils, int row) const
{
    if (codeIsText || pupils.IsCellNull(code, row))
        return qrxWeek::At(pupils, code, row);
    return qrxWeek::Decimal(pupils.GetCellInt(code, row));
}

// The form for a single row: nothing is folded, so the row is appended even if the last one has
// the same code. The columns are looked up again at each call, so a run of many rows should share
// one RowColumns as LoadElevesSelection does.
bool myBaseQRX::AddRowEleve(int row, int number, sqlTable* table)
{
    RowOutput out{table, false, wxString()};
    return AddRowEleve(row, number, out, RowColumns(m_eleves.get(), table, m_elevesBrisalp.get(), m_doublons.get()));
}

bool myBaseQRX::AddRowEleveBrisalp(int row, int number, sqlTable* table)
{
    RowOutput out{table, false, wxString()};
    return AddRowEleveBrisalp(row, number, out,
                              RowColumns(m_eleves.get(), table, m_elevesBrisalp.get(), m_doublons.get()));
}

// The columns every form writes: running number, kind, code, identity and
// the instructor.
void myBaseQRX::FillRowEleve(int row, int number, const wxString& kind, RowOutput& out, const RowColumns& c)
{
    using namespace qrxWeek;
    const sqlTable& pupils = *m_eleves;
    sqlRecord* record = out.table->GetRecord();
    // Empties the table's shared record, which still holds the previous row. This method therefore
    // has to come before any other field of the row is set; what was written earlier would be
    // lost.
    record->SetNull(-1, true);
    PutDecimal(record, c.id, number);
    Put(record, c.type, kind);
    if (c.codeIsText)
        Copy(pupils, c.code, row, record, c.gCode);
    else
        Put(record, c.gCode, c.Code(pupils, row));
    wxString scratch;
    // The one scratch can serve both names because the first is copied into `identity` before the
    // second is read. The result has the form "Dupont,Jean", and the comma is there even when a
    // name is empty.
    out.identity = TextAt(pupils, c.nom, row, scratch);
    out.identity += L',';
    out.identity += TextAt(pupils, c.prenom, row, scratch);
    Put(record, c.identite, out.identity);
    // The instructor columns are looked for in the pupil table itself. LoadElevesSoap adds them
    // when they are absent; without them the grid's two instructor fields stay null.
    if (c.noMon >= 0)
    {
        Put(record, c.gNoMon, At(pupils, c.noMon, row));
        Put(record, c.moniteur, At(pupils, c.nomMon, row) + L' ' + At(pupils, c.prenomMon, row));
    }
}

bool myBaseQRX::AddRowEleve(int row, int number, RowOutput& out, const RowColumns& c)
{
    using namespace qrxWeek;
    const sqlTable* pupils = m_eleves.get();
    if (!out.table || !pupils || row < 0 || row >= pupils->GetNbRows())
        return false;
    sqlRecord* record = out.table->GetRecord();
    static const wxString kPlain(wxS("EXT"));
    FillRowEleve(row, number, kPlain, out, c);
    Copy(*pupils, c.sexe, row, record, c.gSexe);
    Copy(*pupils, c.an, row, record, c.gAn);
    out.Add(c);
    // True means that the row was handled, not that the table grew: with fold the data may have
    // gone into the row before it.
    return true;
}

bool myBaseQRX::AddRowEleveBrisalp(int row, int number, RowOutput& out, const RowColumns& c)
{
    using namespace qrxWeek;
    sqlTable* pupils = m_eleves.get();
    const sqlTable* members = m_elevesBrisalp.get();
    sqlTable* table = out.table;
    if (!table || !pupils || !members || row < 0 || row >= pupils->GetNbRows())
        return false;
    // The member's data is read from the record of the member table, not from one of its rows. The
    // caller must have put the right member there first, as LoadElevesSelection does with
    // CopyRowToRecord.
    const sqlRecord& member = *members->GetRecord();
    static const std::vector<int> kNone;
    const std::vector<int>* duplicates = &kNone;
    if (m_doublons)
    {
        // `duplicates` points into the index and is not a copy. That holds because nothing in this
        // method adds rows to the duplicates table, which would lead to a rebuild at the next
        // lookup.
        const auto& index = DoublonsByCode();
        const auto found = index.find(c.Code(*pupils, row));
        if (found != index.end())
            duplicates = &found->second;
    }
    const int count = static_cast<int>(duplicates->size());

    sqlRecord* record = table->GetRecord();
    static const wxString kMember(wxS("BRISALP"));
    // The main row and those of the duplicates start from the same columns, and each is marked
    // with the number of duplicates. The fill empties the record, so this is called again for each
    // duplicate before its own values are set.
    const auto common = [&]() {
        FillRowEleve(row, number, kMember, out, c);
        if (c.doublon >= 0)
            record->SetShort(c.doublon, static_cast<int16_t>(count));
    };
    common();
    wxString s1, s2, s3, s4, s5, s6;
    Put(record, c.gSexe, TextAt(member, c.mSexe, s1));
    Put(record, c.gAn, YearAt(member, c.mAnnee));
    Put(record, c.brisalp, TextAt(member, c.mNumero, s1));
    const long points = MemberPoints(member, c.mDorvo, c.mRusk);
    // Points are held in hundredths: 4810 is written as 48.1. The value also goes back into the
    // pupil's own row, so the pupil table carries the circuit points after this call. Without
    // points both cells are left as they are.
    if (points < kNoPoints)
    {
        if (c.gPoint >= 0)
            record->SetDouble(c.gPoint, points / 100.0);
        if (c.point >= 0)
            pupils->SetCellDouble(c.point, row, points / 100.0);
    }
    Put(record, c.adresse,
        MakeAdresse(TextAt(member, c.mA1, s1), TextAt(member, c.mA2, s2), TextAt(member, c.mA3, s3),
                    TextAt(member, c.mPostCode, s4), TextAt(member, c.mTown, s5), TextAt(member, c.mCountry, s6)));
    const int main = out.Add(c);

    const sqlTable* found = m_doublons.get();
    // Without fold each duplicate becomes a row of its own below the member. With fold it carries
    // the same code as the row just written, so it only fills gaps there. The member's row sets no
    // Email, for instance, so the first duplicate that has one supplies it.
    for (int r : *duplicates)
    {
        common();
        if (c.dPoint >= 0 && c.gPoint >= 0 && !found->IsCellNull(c.dPoint, r))
            record->SetDouble(c.gPoint, found->GetCellDouble(c.dPoint, r));
        Put(record, c.email, TextAt(*found, c.dEmail, r, s1));
        // A row that folds into one with an address needs none.
        if (!out.Filled(c, c.adresse))
            Put(record, c.adresse,
                MakeAdresse(TextAt(*found, c.dA1, r, s1), TextAt(*found, c.dA2, r, s2), TextAt(*found, c.dA3, r, s3),
                            TextAt(*found, c.dPostCode, r, s4), TextAt(*found, c.dTown, r, s5),
                            TextAt(*found, c.dCountry, r, s6)));
        out.Add(c);
        // The pupil's own row keeps the last duplicate's origin (none when
        // it folded into an earlier row).
        if (c.origin >= 0 && main >= 0)
            table->SetCellInt(c.origin, main, c.dOrigin >= 0 ? found->GetCellInt(c.dOrigin, r, 0) : 0);
    }
    return true;
}

// ---------------------------------------------------------------- course rows

bool myBaseQRX::AddRowPrestation(int32_t code, int firstRow, std::unordered_set<int32_t>& done, int firstDay,
                                 sqlTable* table)
{
    const sqlTable* courses = m_prestations.get();
    // `done` holds the courses already treated, so a caller can offer every row of the course
    // table and still get one grid row per course. False means that nothing was added.
    if (!courses || !table || done.count(code))
        return false;
    done.insert(code);
    int target = -1;
    std::vector<int32_t> slots[7];
    wxString counts[7];
    // The walk goes to the end of the table and does not stop at another course, so the rows of
    // one course need not be neighbours. The rows before firstRow are not looked at.
    for (int r = std::max(firstRow, 0); r < courses->GetNbRows(); ++r)
    {
        if (qrxWeek::CellInt(*courses, "Code_Prestation", r) != code)
            continue;
        // The first row of the course supplies the descriptive columns and later ones only add
        // days. The start is written with two digits each, so hour 9 and minute 5 give "09:05".
        if (target < 0)
        {
            sqlRecord* record = table->GetRecord();
            record->SetNull(-1, true);
            record->SetByName("Code_prestation", qrxWeek::Cell(*courses, "Code_Prestation", r));
            record->SetByName("Code_cours", qrxWeek::Cell(*courses, "Code_Cours", r));
            record->SetByName("Code_specialite", qrxWeek::Cell(*courses, "Code_Specialite", r));
            record->SetByName("Code_niveau", qrxWeek::Cell(*courses, "Tous_Niveaux_Ens", r) == "O"
                                                 ? wxString("TOUS")
                                                 : qrxWeek::Cell(*courses, "ListeNiveau", r));
            record->SetByName("Code_langue", qrxWeek::Cell(*courses, "Toutes_Langues", r) == "O"
                                                 ? wxString("TOUS")
                                                 : qrxWeek::Cell(*courses, "ListeLangue", r));
            record->SetByName("Code_rdv", qrxWeek::Cell(*courses, "Code_Rendez_Vous", r));
            record->SetByName("Code_classe_age", qrxWeek::Cell(*courses, "Code_Classe_Age", r));
            record->SetByName("Heure", wxString::Format("%02ld:%02ld", qrxWeek::CellInt(*courses, "HeureDebut", r),
                                                        qrxWeek::CellInt(*courses, "MinuteDebut", r)));
            target = table->AddRow(record);
        }
        int day = 0;
        if (!qrxWeek::DayNumberOf(*courses, "Debut", r, day))
        {
            advTools::Assert(false);
            continue;
        }
        // Day 0 is the first day of the week shown and 6 the last. A row dated before the week is
        // passed over quietly, while one after it also raises the assertion. With firstDay 100,
        // day 103 goes to index 3, the column Jour4.
        const int k = day - firstDay;
        if (!advTools::Assert(k < 7) || k < 0)
            continue;
        const int32_t slot = static_cast<int32_t>(qrxWeek::CellInt(*courses, "Code_Horaire", r));
        // The server's count is taken while the day has no timetable yet, so the first timetable's
        // count stays. It may be "0", which still marks the day as used: the loop below tests the
        // count and not the list.
        if (slots[k].empty())
            counts[k] = courses->IsCellNullByName("NombreEleve", r)
                            ? wxString("0")
                            : advString::FromLong(qrxWeek::CellInt(*courses, "NombreEleve", r));
        if (slot > 0 && std::find(slots[k].begin(), slots[k].end(), slot) == slots[k].end())
            slots[k].push_back(slot);
    }
    if (target < 0)
        return true;
    std::vector<int32_t> all;
    for (int k = 0; k < 7; ++k)
    {
        if (counts[k].empty())
            continue;
        const wxString day = wxString::Format("Jour%d", k + 1);
        // One timetable: the server's count; several: their distinct pupils.
        table->SetCellByName(day, target,
                             slots[k].size() > 1 ? advString::FromInt(CountElevesSelection(slots[k])) : counts[k]);
        if (!slots[k].empty())
        {
            table->SetCellIntByName(day + "_horaire", target, slots[k].front());
            table->SetCellByName(day + "_horaires", target, qrxWeek::Joined(slots[k]));
        }
        all.insert(all.end(), slots[k].begin(), slots[k].end());
    }
    // The total counts the distinct pupils of the whole week and is not the sum of the days: three
    // pupils who come on each of five days give 3, not 15. It is taken from the pupil table, so
    // that table must be loaded first.
    table->SetCellIntByName("Total", target, CountElevesSelection(all));
    return true;
}

// The web counterpart of AddRowPrestation. The rows must be sorted by Code, since the walk stops
// at the first greater one. `row` is moved to the last row of the course, so that a caller
// stepping on by one reaches the next course: with the code on rows 4 to 6, it goes in as 4 and
// comes out as 6.
bool myBaseQRX::AddRowPrestationZQW(const sqlTable& slots, int& row, luaTable& done, int firstDay, sqlTable* table,
                                    luaTable& pupils)
{
    if (!table || row < 0 || row >= slots.GetNbRows())
        return false;
    const wxString code = qrxWeek::Cell(slots, "Code", row);
    if (done.GetBool(code, false))
        return false;
    done.SetBool(code, true);
    int target = -1;
    std::vector<int32_t> days[7];
    for (int l = row; l < slots.GetNbRows(); ++l)
    {
        const wxString other = qrxWeek::Cell(slots, "Code", l);
        const int order = other.compare(code);
        if (order > 0)
        {
            if (l - 1 > row)
                row = l - 1;
            break;
        }
        if (order != 0)
            continue;
        // When the course runs to the end of the table no greater code follows to set `row`, so it
        // is moved here. A course whose only row is the last one leaves it unchanged.
        if (l == slots.GetNbRows() - 1 && l > row)
            row = l;
        if (target < 0)
        {
            sqlRecord* record = table->GetRecord();
            record->SetNull(-1, true);
            record->SetByName("Code_prestation", code);
            record->SetByName("Code_cours", qrxWeek::Cell(slots, "CodeNaturePrestation", l));
            record->SetByName("Code_specialite", qrxWeek::Cell(slots, "CodeSpecialite", l));
            record->SetByName("Code_niveau", qrxWeek::Cell(slots, "CodeNiveauEnseignement", l));
            record->SetByName("Code_langue", qrxWeek::Cell(slots, "Libelle", l));
            record->SetByName("Code_rdv", qrxWeek::Cell(slots, "CodeLieuRendezVous", l));
            record->SetByName("Code_classe_age", qrxWeek::Cell(slots, "CodeEpreuve", l));
            record->SetByName("Heure", slots.GetCellByName("DateHeureDebut", l, "%2h:%2m"));
            // The day cells start at 0 here, whereas AddRowPrestation leaves the days without a
            // course null. The zero also explains why a count of 0 is not written again further
            // down.
            for (int d = 1; d <= 7; ++d)
                record->SetLongByName(wxString::Format("Jour%d", d), 0);
            record->SetLongByName("Total", 0);
            target = table->AddRow(record);
        }
        int day = 0;
        const bool dated = qrxWeek::DayNumberOf(slots, "DateHeureDebut", l, day);
        // Days are numbered from 1 to 7 here, hence the "k - 1" for the list below. A row without
        // a date or outside the week raises the assertion and is left out, but the course keeps
        // its grid row.
        const int k = day - firstDay + 1;
        if (!advTools::Assert(dated && k >= 1 && k <= 7))
            continue;
        const int32_t slot = static_cast<int32_t>(qrxWeek::CellInt(slots, "IdHoraire", l));
        std::vector<int32_t>& list = days[k - 1];
        if (std::find(list.begin(), list.end(), slot) == list.end())
            list.push_back(slot);
    }
    std::vector<int32_t> all;
    for (int k = 0; k < 7; ++k)
    {
        if (days[k].empty())
            continue;
        const wxString day = wxString::Format("Jour%d", k + 1);
        const int count = CountElevesHoraires(days[k], pupils);
        if (count > 0)
            table->SetCellIntByName(day, target, count);
        table->SetCellIntByName(day + "_horaire", target, days[k].front());
        table->SetCellByName(day + "_horaires", target, qrxWeek::Joined(days[k]));
        all.insert(all.end(), days[k].begin(), days[k].end());
    }
    // As in the other form, the week's total is a union: a pupil found under timetables of several
    // days is counted once.
    table->SetCellIntByName("Total", target, CountElevesHoraires(all, pupils));
    return true;
}

// ---------------------------------------------------------------- duplicates

const std::unordered_map<wxString, std::vector<int>>& myBaseQRX::DoublonsByCode()
{
    const sqlTable* found = m_doublons.get();
    const int rows = found ? found->GetNbRows() : -1;
    if (found == m_doublonIndexTable && rows == m_doublonIndexRows)
        return m_doublonsByCode;
    m_doublonsByCode.clear();
    m_doublonIndexTable = found;
    m_doublonIndexRows = rows;
    const int column = found ? found->GetIndexColumn(wxS("Code_Eleve_Ref")) : -1;
    // The keys are written the way RowColumns::Code writes a pupil code, as stored text or bare
    // digits, so that both sides match. Rows without a reference code are left out. The rows of a
    // key are in table order, which decides which duplicate fills a gap first.
    const bool text = column >= 0 && found->GetColumn(column)->IsString();
    for (int r = 0; column >= 0 && r < rows; ++r)
        if (!found->IsCellNull(column, r))
            m_doublonsByCode[text ? qrxWeek::At(*found, column, r) : qrxWeek::Decimal(found->GetCellInt(column, r))]
                .push_back(r);
    return m_doublonsByCode;
}

// The rows are copied out of the index, so the caller's list stays intact if duplicates are added
// later and the index is built again. The old content of `rows` is lost in each case, even when 0
// is returned.
int myBaseQRX::GetDoublons(const wxString& code, std::vector<int>& rows)
{
    rows.clear();
    if (!m_doublons)
        return 0;
    const auto& index = DoublonsByCode();
    const auto found = index.find(code);
    if (found != index.end())
        rows = found->second;
    return static_cast<int>(rows.size());
}

sqlTable* myBaseQRX::NewTableDoublons(const sqlTable& brisalp)
{
    auto* table = new sqlTable(brisalp, false, true, true, true);
    // These three columns are added only where the circuit table lacks them. The two pupil codes
    // are added without a test: Code_Eleve_Ref is the member for whom the duplicate was found,
    // Code_Eleve_Org the pupil it came from.
    if (table->GetIndexColumn("Code_qrx") < 0)
        table->AddColumnChar("Code_qrx");
    if (table->GetIndexColumn("Point") < 0)
        table->AddColumnDouble("Point");
    if (table->GetIndexColumn("Email") < 0)
        table->AddColumnChar("Email");
    table->AddColumnLong("Code_Eleve_Ref");
    table->AddColumnLong("Code_Eleve_Org");
    return table;
}

bool myBaseQRX::ResetTableDoublons()
{
    // A table that exists is only emptied and keeps its columns. The competition database is asked
    // just the first time, and false means that it has no Brisalp table to take the columns from.
    if (m_doublons)
    {
        m_doublons->RemoveAllRows();
        return true;
    }
    const CompetitionDatabase db = GetCompetitionDatabase();
    const sqlTable* brisalp = db.base ? db.base->GetTable("Brisalp") : nullptr;
    if (!brisalp)
        return false;
    SetTableDoublons(NewTableDoublons(*brisalp));
    return true;
}

// Searches three places for people with the member's name, sex and birth year but another number:
// the members and registrations of the lessons database, then the circuit table of the competition
// database. The finds are appended to the duplicates table, so ResetTableDoublons has to come
// first for a fresh search.
bool myBaseQRX::FindDoublons(int row)
{
    if (!m_engine || !m_doublons)
        return false;
    const sqlTable* members = m_elevesBrisalp.get();
    if (!advTools::Assert(members && row >= 0 && row < members->GetNbRows()))
        return false;
    wxString number = qrxWeek::Cell(*members, "numero open", row);
    number.Trim(true);
    // Without a number there is nothing to compare the others with, so the search ends with no
    // finds. That counts as success, not as a failure.
    if (number.empty())
        return true;
    const wxString nom = qrxWeek::Cell(*members, "nom", row);
    const wxString prenom = qrxWeek::Cell(*members, "prenom", row);
    const wxString sexe = qrxWeek::Cell(*members, "Sexe", row);
    const wxString year = members->GetCellByName("annee", row, "%4Y");
    const int32_t code = members->GetCellIntByName("Code_eleve", row, 0);
    // The year is four digits from a date, or no condition at all.
    const auto yearTest = [&](const char* column) {
        // The year goes into the statement unquoted, so anything but digits drops the condition.
        // "1987" gives "And Year(a.Date_Naissance) = 1987", while an empty year widens the search
        // to all birth years.
        return year.empty() || year.find_first_not_of("0123456789") != wxString::npos
                   ? wxString()
                   : wxString("And Year(") + column + ") = " + year;
    };
    // Names go into the statements through Quote, because an apostrophe, as in "D'Arve", would
    // otherwise end the SQL text too early. A condition added here has to do the same.
    const auto q = [](const wxString& text) { return sqlChar::Quote(text); };

    sqlTable* found = m_doublons.get();
    sqlRecord* record = found->GetRecord();
    wxArrayString numbers;
    // The member's own number opens the list, and those found in the first two searches join it.
    // The last search leaves all of them out, so a person already found is not added again from
    // the circuit table. The order of the three searches therefore matters.
    numbers.Add(number);

    if (sqlTable* adherents = GetTable("Adherent"))
    {
        m_engine->SelectIntoTable(adherents,
                                  "Select a.* From Adherent a, Eleve b Where a.Code_Eleve = b.Code_Eleve And "
                                  "a.Numero_Adherent != " +
                                      q(number) +
                                      " And a.Numero_Adherent Is Not Null And len(ltrim(a.Numero_Adherent)) > 0 "
                                      "And b.Nom_Eleve = " +
                                      q(nom) + " And b.Prenom_Eleve = " + q(prenom) +
                                      " And a.Sexe_Adherent = " + q(sexe) + " " + yearTest("a.Date_Naissance"),
                                  true, -1);
        for (int r = 0; r < adherents->GetNbRows(); ++r)
        {
            numbers.Add(qrxWeek::Cell(*adherents, "Numero_Adherent", r));
            // The record is emptied for each find because some fields are set only under a
            // condition: without this, a person without points would show those of the one before.
            record->SetNull(-1, true);
            qrxWeek::CopyCell(record, "Code", *adherents, "Numero_Adherent", r);
            qrxWeek::SetIfPresent(record, "Nom", nom);
            qrxWeek::SetIfPresent(record, "Prenom", prenom);
            qrxWeek::SetIfPresent(record, "Sexe", sexe);
            qrxWeek::CopyCell(record, "Naissance", *adherents, "Date_Naissance", r);
            qrxWeek::CopyCell(record, "Adresse1", *adherents, "Adresse1_Adherent", r);
            qrxWeek::CopyCell(record, "Adresse2", *adherents, "Adresse2_Adherent", r);
            qrxWeek::CopyCell(record, "Adresse3", *adherents, "Adresse3_Adherent", r);
            qrxWeek::CopyCell(record, "Code_postal", *adherents, "Code_Postal_Adherent", r);
            qrxWeek::CopyCell(record, "Ville", *adherents, "Ville_Adherent", r);
            qrxWeek::CopyCell(record, "Pays", *adherents, "Code_Pays_Adherent", r);
            qrxWeek::CopyCell(record, "Code_qrx", *adherents, "Code_Ecole", r);
            const long points = myBaseQRX::CircuitPoints(qrxWeek::Cell(*adherents, "Point_Open_Dorvo", r),
                                                         qrxWeek::Cell(*adherents, "Point_Open_Rusk", r));
            if (points < qrxWeek::kNoPoints)
                qrxWeek::SetIfPresent(record, "Point", wxString::Format("%-.2lf", points / 100.0));
            record->SetLongByName("Code_Eleve_Ref", code);
            // A find among the members has a pupil code of its own, which is kept as its origin.
            // The other two sources name no pupil of the lessons database and store -1.
            record->SetLongByName("Code_Eleve_Org",
                                  static_cast<int32_t>(qrxWeek::CellInt(*adherents, "Code_Eleve", r)));
            found->AddRow(record);
        }
    }

    if (sqlTable* registrations = GetTable("Bris_Alp"))
    {
        m_engine->SelectIntoTable(registrations,
                                  "Select * From Bris_Alp Where Numero_Open != " + q(number) +
                                      " And Nom_Open = " + q(nom) + " And Prenom_Open = " + q(prenom) +
                                      " And Sexe_Open = " + q(sexe) + " " + yearTest("Date_Naissance"),
                                  true, -1);
        for (int r = 0; r < registrations->GetNbRows(); ++r)
        {
            numbers.Add(qrxWeek::Cell(*registrations, "Numero_Open", r));
            record->SetNull(-1, true);
            qrxWeek::CopyCell(record, "Code", *registrations, "Numero_Open", r);
            qrxWeek::CopyCell(record, "Nom", *registrations, "Nom_Open", r);
            qrxWeek::CopyCell(record, "Prenom", *registrations, "Prenom_Open", r);
            qrxWeek::CopyCell(record, "Naissance", *registrations, "Date_Naissance", r);
            qrxWeek::CopyCell(record, "Sexe", *registrations, "Sexe_Open", r);
            qrxWeek::CopyCell(record, "Adresse1", *registrations, "Adresse1_Open", r);
            qrxWeek::CopyCell(record, "Adresse2", *registrations, "Adresse2_Open", r);
            qrxWeek::CopyCell(record, "Adresse3", *registrations, "Adresse3_Open", r);
            qrxWeek::CopyCell(record, "Code_postal", *registrations, "Code_Postal_Open", r);
            qrxWeek::CopyCell(record, "Ville", *registrations, "Ville_Open", r);
            qrxWeek::CopyCell(record, "Pays", *registrations, "Code_Pays_Open", r);
            qrxWeek::CopyCell(record, "Code_qrx", *registrations, "Code_Ecole_Open", r);
            // A registration has one points field only, so an empty text stands in for the second
            // figure of CircuitPoints.
            const long points = myBaseQRX::CircuitPoints(qrxWeek::Cell(*registrations, "Points_Open", r), wxString());
            if (points < qrxWeek::kNoPoints)
                qrxWeek::SetIfPresent(record, "Point", wxString::Format("%-.2lf", points / 100.0));
            record->SetLongByName("Code_Eleve_Ref", code);
            record->SetLongByName("Code_Eleve_Org", -1);
            found->AddRow(record);
        }
    }

    const CompetitionDatabase db = GetCompetitionDatabase();
    sqlTable* circuit = db.engine && db.base ? db.base->GetTable("Brisalp") : nullptr;
    if (circuit)
    {
        // The list cannot be empty, because the member's own number is in it from the start. That
        // matters, as "Not in ()" is not valid SQL.
        wxString list;
        for (const wxString& n : numbers)
            list += (list.empty() ? "" : ",") + q(n);
        // Year() is the server's on MySQL/MariaDB and a registered function
        // on SQLite.
        db.engine->SelectIntoTable(circuit,
                                   "Select * From Brisalp Where Code Not in (" + list + ") And Nom = " + q(nom) +
                                       " And Prenom = " + q(prenom) + " And Sexe = " + q(sexe) + " " +
                                       yearTest("Naissance"),
                                   true, -1);
        for (int r = 0; r < circuit->GetNbRows(); ++r)
        {
            record->SetNull(-1, true);
            // An empty row is added first and then filled from the whole circuit row. The two code
            // columns are set after that copy, as they exist only in the duplicates table.
            const int added = found->AddRow(record);
            found->SetRowFromRow(added, circuit->GetRow(r), circuit, wxString());
            found->SetCellIntByName("Code_Eleve_Ref", added, code);
            found->SetCellIntByName("Code_Eleve_Org", added, -1);
        }
    }
    return true;
}

// ---------------------------------------------------------------- pupils of a selection

void myBaseQRX::LoadElevesSelection(const std::vector<int32_t>& timetables, sqlTable* table)
{
    using namespace qrxWeek;
    if (!advTools::Assert(table != nullptr))
        return;
    // The grid's rows of the last selection lend their memory to the new ones.
    const sqlMatrix::Refill refill(table->GetMatrix());
    sqlTable* pupils = m_eleves.get();
    sqlTable* members = m_elevesBrisalp.get();
    if (!pupils || !members || timetables.empty())
        return;
    const RowColumns c(pupils, table, members, m_doublons.get());
    // The pupil rows booked on one of the timetables.
    std::vector<char> booked(static_cast<size_t>(pupils->GetNbRows()), 0);
    const auto& bySlot = PupilsBySlot();
    for (int32_t slot : timetables)
    {
        const auto found = bySlot.find(slot);
        if (found != bySlot.end())
            for (int r : found->second)
                booked[static_cast<size_t>(r)] = 1;
    }
    // The first member of each pupil code.
    std::unordered_map<wxString, int> memberOf;
    const int memberCode = members->GetIndexColumn(wxS("Code_eleve"));
    const sqlField* memberColumn = members->GetColumn(memberCode);
    for (int r = 0; memberCode >= 0 && r < members->GetNbRows(); ++r)
        memberOf.emplace(memberColumn->IsString() ? members->GetCell(memberCode, r)
                                                  : members->GetCell(memberCode, r, wxS("%-d")),
                         r);

    // Rows of one code, one after the other, become the first of them as
    // they are written.
    RowOutput out{table, true, wxString()};
    // This is the record that AddRowEleveBrisalp reads its member from, so it has to be filled
    // before that call.
    sqlRecord* member = members->GetRecord();
    int counter = 0;
    wxString codeText, membershipText, numberText;
    for (int i = 0; i < pupils->GetNbRows(); ++i)
    {
        if (!booked[static_cast<size_t>(i)])
            continue;
        // An integer code is written into `codeText` and a text code may be read in place. The
        // reference serves for the lookup of this turn only.
        const wxString& code = c.codeIsText ? TextAt(*pupils, c.code, i, codeText) : (codeText = c.Code(*pupils, i));
        // In the SQL Server form the sex is first derived from the title. A member found below
        // replaces it with the circuit's value, so the order of the two steps decides which one
        // stays.
        if (m_engine && c.sexe >= 0)
            pupils->SetCell(c.sexe, i, GetSexeFromTitre(At(*pupils, c.titre, i)));
        // Without this, a pupil who has no member row would be compared with the number of the
        // previous pupil's member.
        member->SetNull(-1, true);
        const auto found = memberOf.find(code);
        if (found != memberOf.end())
        {
            if (c.sexe >= 0)
                pupils->SetCell(c.sexe, i, At(*members, c.mSexe, found->second));
            if (c.an >= 0)
                pupils->SetCell(c.an, i, YearAt(*members, c.mAnnee, found->second));
            members->CopyRowToRecord(found->second, member);
        }
        // The number grows with each booked row, including those that fold. Booked rows with codes
        // A, A and B are numbered 1, 2 and 3, and the grid keeps rows 1 and 3, so the ID column
        // can have gaps.
        ++counter;
        // Both numbers trimmed: a circuit number stored with trailing blanks
        // is still the pupil's membership.
        if (SameMembership(TextAt(*pupils, c.membership, i, membershipText), TextAt(*member, c.mNumero, numberText)))
            AddRowEleveBrisalp(i, counter, out, c);
        else
            AddRowEleve(i, counter, out, c);
    }
}

// ---------------------------------------------------------------- pupils of the web form

void myBaseQRX::LoadElevesSoap(sqlTable* pairs)
{
    if (!advTools::Assert(pairs != nullptr))
        return;
    // The kinds of course in the order of their first row, each with its
    // slots from the last row to the first; every pair is used.
    std::vector<std::pair<wxString, std::vector<int32_t>>> kinds;
    // Maps a code to its position in `kinds` and not to the element itself, because the vector may
    // move its elements when it grows.
    std::unordered_map<wxString, size_t> kindAt;
    for (int r = 0; r < pairs->GetNbRows(); ++r)
    {
        const wxString code = qrxWeek::Cell(*pairs, "Code", r);
        // The size is the position the new kind will take, and it is used only if the code was not
        // there yet. For a known code emplace changes nothing and `at` leads to the earlier
        // position.
        const auto [at, added] = kindAt.emplace(code, kinds.size());
        if (added)
            kinds.push_back({code, {}});
        kinds[at->second].second.push_back(pairs->GetCellIntByName("IdHoraire", r, 0));
    }
    // The pairs have been copied into `kinds` by now. The caller's table comes back without rows
    // and must be filled again before another call.
    pairs->RemoveAllRows();

    // Each later answer goes before the earlier ones.
    std::vector<std::unique_ptr<sqlTable>> answers;
    for (auto& [code, slots] : kinds)
    {
        std::reverse(slots.begin(), slots.end());
        if (m_web)
            answers.emplace_back(m_web->FindElevesHoraires(code, slots));
    }
    std::unique_ptr<sqlTable> bookings;
    // Walking the answers backwards puts the last kind's bookings first: kinds A, B and C give the
    // rows of C, then B, then A. This order lasts through the stable sort below, so it decides the
    // order of a pupil's timetables and which instructor is met first.
    for (auto it = answers.rbegin(); it != answers.rend(); ++it)
    {
        if (!bookings)
            bookings = std::make_unique<sqlTable>(**it, false, false, false, true);
        bookings->AddRows(it->get());
    }

    // Bookings and identities in pupil-number order, walked by index; a
    // pupil's bookings keep their order.
    const auto sortedBy = [](const sqlTable& table, const wxString& column) {
        // Returns the row numbers in sorted order together with the key of each row; the table
        // itself is not touched. The keys are indexed by the original row, so the pair is read as
        // keys[order[i]].
        std::vector<int> order(static_cast<size_t>(table.GetNbRows()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        const int c = table.GetIndexColumn(column);
        std::vector<wxString> keys(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            keys[i] = table.GetCell(c, static_cast<int>(i));
        // The sort must be stable so that equal numbers keep their booking order. The comparison
        // is by text, the same as in the walk below, which would miss bookings if the two orders
        // differed.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        });
        return std::make_pair(order, keys);
    };
    std::unique_ptr<sqlTable> identities;
    std::vector<int> bookingOrder;
    std::vector<wxString> bookingKeys;
    if (!kinds.empty())
    {
        std::vector<int64_t> numbers;
        if (bookings)
        {
            auto sorted = sortedBy(*bookings, "NoEleve");
            bookingOrder = std::move(sorted.first);
            bookingKeys = std::move(sorted.second);
            const wxString* previous = nullptr;
            for (int at : bookingOrder)
            {
                const wxString& key = bookingKeys[static_cast<size_t>(at)];
                // Equal numbers are neighbours after the sort, so comparing with the one before is
                // enough to ask for each pupil once.
                if (previous && *previous == key)
                    continue;
                previous = &key;
                unsigned long long value = 0;
                // The number is parsed as unsigned but stored as signed 64-bit, hence the upper
                // limit. A key that is empty, not a number or too large is left out of the
                // request.
                if (!key.empty() && key.ToULongLong(&value) && value <= 9223372036854775807ULL)
                    numbers.push_back(static_cast<int64_t>(value));
            }
        }
        if (m_web)
            identities.reset(m_web->FindEleves(numbers));
    }

    if (!m_eleves)
        SetTableEleve(SelectEleves(wxString()));
    if (!m_elevesBrisalp)
        SetTableEleveBrisalp(SelectElevesBrisalp(wxString()));
    sqlTable* pupils = m_eleves.get();
    sqlTable* members = m_elevesBrisalp.get();
    // The columns are added once and a later load finds them in place. Their presence is what
    // makes FillRowEleve write the instructor into the grid.
    if (pupils->GetIndexColumn("NoMoniteur") < 0)
    {
        const int number = pupils->AddColumnLong("NoMoniteur");
        const int name = pupils->AddColumnChar("NomMoniteur");
        const int first = pupils->AddColumnChar("PrenomMoniteur");
        for (int c : {number, name, first})
        {
            pupils->SetColumnWidth(c, 10);
            pupils->SetColumnAlignment(c, qrxWeek::kCentred);
        }
    }

    if (identities)
    {
        const auto [order, keys] = sortedBy(*identities, "NoEleve");
        sqlRecord* pupil = pupils->GetRecord();
        sqlRecord* member = members->GetRecord();
        // Identities and bookings are both in number order, so this position only moves forward
        // and the bookings are passed through once for all pupils together.
        size_t next = 0; // the first booking not walked yet
        const wxString* previous = nullptr;
        for (int at : order)
        {
            const wxString& number = keys[static_cast<size_t>(at)];
            // If the service returns a pupil twice, only the first identity makes rows. The
            // bookings were already used up by that one, so a second row would have no timetables.
            if (previous && *previous == number)
                continue;
            previous = &number;
            pupil->SetNull(-1, true);
            pupil->SetByName("Code_Eleve", number);
            pupil->SetByName("Nom_Eleve", qrxWeek::Cell(*identities, "Nom", at));
            pupil->SetByName("Prenom_Eleve", qrxWeek::Cell(*identities, "Prenom", at));
            pupil->SetByName("Sexe", qrxWeek::Cell(*identities, "CodeSexe", at));
            pupil->SetByName("An", identities->GetCellByName("DateNaissance", at, "%4Y"));
            // This pupil's bookings: earlier numbers are passed, a later one
            // ends the walk.
            wxString slots;
            bool instructor = false;
            // Passes over bookings whose number has no identity. With bookings for 10, 12 and 15
            // and identities for 12 and 15, the booking of 10 is skipped here and makes no pupil
            // row.
            while (next < bookingOrder.size() &&
                   bookingKeys[static_cast<size_t>(bookingOrder[next])].compare(number) < 0)
                ++next;
            for (; next < bookingOrder.size(); ++next)
            {
                const int b = bookingOrder[next];
                if (bookingKeys[static_cast<size_t>(b)] != number)
                    break;
                slots += (slots.empty() ? "" : ",") + bookings->GetCellByName("IdHoraire", b, "%-d");
                // The instructor comes from the pupil's first booking with a number that is not
                // blank. All three fields are taken from that same booking, so a number is not
                // paired with another instructor's name.
                if (!instructor && !qrxWeek::Trimmed(qrxWeek::Cell(*bookings, "NoMoniteur", b)).empty())
                {
                    instructor = true;
                    qrxWeek::CopyCell(pupil, "NoMoniteur", *bookings, "NoMoniteur", b);
                    qrxWeek::CopyCell(pupil, "NomMoniteur", *bookings, "NomMoniteur", b);
                    qrxWeek::CopyCell(pupil, "PrenomMoniteur", *bookings, "PrenomMoniteur", b);
                }
            }
            // This comma list is what PupilsBySlot cuts up again to find the pupils of a
            // timetable. A pupil without bookings gets an empty list and is then not found under
            // any timetable.
            pupil->SetByName("lstCodeHoraire", slots);
            pupils->AddRow(pupil);

            member->SetNull(-1, true);
            member->SetByName("Code_eleve", number);
            member->SetByName("nom", qrxWeek::Cell(*identities, "Nom", at));
            member->SetByName("prenom", qrxWeek::Cell(*identities, "Prenom", at));
            member->SetByName("Sexe", qrxWeek::Cell(*identities, "CodeSexe", at));
            // The member's "annee" is a date field here and takes the whole birth date, not only
            // the year. It stays null when the identity has no readable date.
            int born = 0;
            sqlDatetime* year = member->GetDatetimeByName("annee");
            if (year && qrxWeek::DayNumberOf(*identities, "DateNaissance", at, born))
                year->SetDayNumber(born);
            member->SetByName("email", qrxWeek::Cell(*identities, "Courriel", at));
            members->AddRow(member);
        }
    }
    // Only the pupil table is sorted, so its rows no longer run parallel to the member rows added
    // with them. The two are matched by code, as LoadElevesSelection does, and row numbers taken
    // before this sort no longer hold.
    pupils->OrderBy("Nom_Eleve,Prenom_Eleve");
}
