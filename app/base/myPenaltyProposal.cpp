/*
 * Turns the records held by a myBase into texts for the penalty dialogs and into the parameter
 * table of a computation. Small readers map a missing record, column or value to an empty text or
 * a given default, so the proposals need few checks of their own. Alpine and Nordic each fill a
 * Fields value, which FillParams later writes out unchanged. Alpine also has the base load the
 * Liste_Discipline row; AdderRows reads that row without loading it, so Alpine has to run first
 * for the same race.
 */
#include "myPenaltyProposal.h"

#include <initializer_list>

#include "advString.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// A column of a record as text; empty when the record, the column or the
// value is missing.
wxString Text(myBase& base, const char* table, const char* column, const wxString& pattern = wxString())
{
    const sqlRecord* record = base.GetRecord(table);
    if (!record || record->GetIndex(column) < 0 || record->IsNullByName(column))
        return wxString();
    return record->GetStringByName(column, pattern);
}

bool IsNull(myBase& base, const char* table, const char* column)
{
    const sqlRecord* record = base.GetRecord(table);
    return !record || record->GetIndex(column) < 0 || record->IsNullByName(column);
}

double Number(myBase& base, const char* table, const char* column, double none)
{
    // IsNull covers a null record too, so record is dereferenced only when it exists and the
    // column holds a value.
    const sqlRecord* record = base.GetRecord(table);
    return IsNull(base, table, column) ? none : record->GetDoubleByName(column);
}

int Integer(myBase& base, const char* table, const char* column, int none)
{
    const sqlRecord* record = base.GetRecord(table);
    return IsNull(base, table, column) ? none : record->GetIntByName(column);
}

// The integer read from a text, as a field's value is read (0 when none).
long LeadingInteger(const wxString& text)
{
    // A sign counts only as the first character, and the scan stops at the first other non-digit:
    // " 12.5" gives 12, "-3a" gives -3, "abc" gives 0.
    long value = 0;
    wxString digits;
    for (wxUniChar c : text.Strip(wxString::both))
    {
        if (!(wxIsdigit(c) || (digits.empty() && (c == '-' || c == '+'))))
            break;
        digits += c;
    }
    digits.ToLong(&value);
    return value;
}

// The cast drops the fraction without rounding: 15.9 becomes "15".
wxString Whole(double value)
{
    return advString::FromLong(static_cast<long>(value));
}

// The fields every dialog shows.
myPenaltyProposal::Fields Common(myBase& base)
{
    myPenaltyProposal::Fields fields;
    fields.niveau = Text(base, "Niveau", "Code") + " (" + Text(base, "Niveau", "Niveau") + ")";
    fields.penalite_calculee = Text(base, "Epreuve", "Penalite_calculee", "%.2lf");
    fields.penalite_appliquee = Text(base, "Epreuve", "Penalite_appliquee", "%.2lf");
    fields.valeur_f = Text(base, "Discipline", "Facteur_f");
    return fields;
}
} // namespace

myPenaltyProposal::Fields myPenaltyProposal::Alpine(myBase& base)
{
    Fields fields = Common(base);
    const wxString entity = Text(base, "Evenement", "Code_entite");
    const wxString activity = Text(base, "Evenement", "Code_activite");
    const wxString discipline = Text(base, "Epreuve", "Code_discipline");
    // Must come before the reads of Liste_Discipline below, which depend on the row it loads; a
    // missing list code is passed as -1.
    base.GetListeDiscipline(Integer(base, "Evenement", "Code_liste", -1), entity, discipline,
                            Text(base, "Epreuve", "Sexe"));
    // These races take the level's stored texts as they are, with a correction of 0, and return
    // before the points list is used.
    if (entity == "KVB" || activity == "TM")
    {
        fields.additif_circuit = Text(base, "Niveau", "Additif_de_circuit");
        fields.penalite_minimale = Text(base, "Niveau", "Pen_min");
        fields.penalite_maximale = Text(base, "Niveau", "Pen_max");
        fields.valeur_correction = "0";
        fields.note_forfaitaire = Text(base, "Niveau", "Note_forfaitaire");
        // A missing run count reads as 0, so a GS race without one does not qualify.
        const bool oneRunGiant =
            discipline == "GS1" || (discipline == "GS" && Integer(base, "Epreuve", "Nombre_de_manche", 0) == 1);
        if (oneRunGiant && !IsNull(base, "Niveau", "Course_min_gs1"))
        {
            const wxString least = Text(base, "Niveau", "Course_min_gs1");
            fields.penalite_minimale = least;
            // Keeps the maximum from falling under the new minimum: with Pen_max "40" and
            // Course_min_gs1 45 both become 45, while "60" stays. An empty maximum reads as 0 and
            // so takes any positive minimum.
            if (LeadingInteger(fields.penalite_maximale) < Number(base, "Niveau", "Course_min_gs1", -1))
                fields.penalite_maximale = least;
        }
        return fields;
    }
    // -1 stands for a missing Maxpoints; only then does the discipline choose the value, 270 being
    // for codes other than DH, SL and GS.
    double note = Number(base, "Liste_Discipline", "Maxpoints", -1);
    if (note == -1)
        note = discipline == "DH" ? 330 : discipline == "SL" ? 165 : discipline == "GS" ? 220 : 270;
    // A missing level counts as 3. Level "2" reads the column Adder2; a level outside 1 to 4, or a
    // null column, leaves the adder at 3.
    const long level = LeadingInteger(Text(base, "Niveau", "Niveau").empty() ? "3" : Text(base, "Niveau", "Niveau"));
    double adder = 3;
    if (level >= 1 && level <= 4)
        adder = Number(base, "Liste_Discipline", wxString::Format("Adder%ld", level).c_str(), 3);
    fields.note_forfaitaire = Whole(note);
    fields.additif_circuit = Whole(adder);
    fields.valeur_correction = Whole(Number(base, "Liste_Discipline", "Zvalue", 0));
    // Null bounds become 15 and 999, and stored ones lose their fraction, unlike in the KVB and TM
    // branch.
    fields.penalite_minimale = Whole(static_cast<long>(Number(base, "Niveau", "Pen_min", 15)));
    fields.penalite_maximale = Whole(static_cast<long>(Number(base, "Niveau", "Pen_max", 999)));
    return fields;
}

// Leaves additif_circuit and valeur_correction empty; FillParams omits both keys when alpine is
// false.
myPenaltyProposal::Fields myPenaltyProposal::Nordic(myBase& base)
{
    Fields fields = Common(base);
    fields.penalite_minimale = Text(base, "Niveau", "Pen_min");
    fields.penalite_maximale = Text(base, "Niveau", "Pen_max");
    fields.note_forfaitaire = Text(base, "Niveau", "Note_forfaitaire");
    return fields;
}

// Code, entity and discipline bring their own separator, so a missing one leaves no stray dash;
// the other captions stay even when their value is empty.
wxString myPenaltyProposal::Title(myBase& base)
{
    wxString title = wxString::FromUTF8("Paramètres Course");
    const wxString code = Text(base, "Evenement", "Code");
    if (!code.empty())
        title += wxString::FromUTF8(" n°") + code;
    title += " : " + Text(base, "Evenement", "Code_activite");
    if (!IsNull(base, "Evenement", "Code_entite"))
        title += "-" + Text(base, "Evenement", "Code_entite");
    if (!IsNull(base, "Epreuve", "Code_discipline"))
        title += "-" + Text(base, "Epreuve", "Code_discipline");
    title += " / Liste " + Text(base, "Evenement", "Code_liste") + ", Niveau " + Text(base, "Epreuve", "Code_niveau") +
             wxString::FromUTF8(", Catégorie ") + Text(base, "Epreuve", "Code_categorie") + ", Sexe " +
             Text(base, "Epreuve", "Sexe");
    return title;
}

sqlTable* myPenaltyProposal::AdderRows(myBase& base)
{
    auto* table = new sqlTable(wxString());
    // The name is the key SetByName uses below and the label is what is shown: Valeur appears as
    // Additif.
    const struct
    {
        const char* name;
        const char* label;
        int width;
    } columns[] = {{"Disc.", "Disc.", 5},
                   {"Sexe", "Sexe", 4},
                   {"Entité", "Entité", 5},
                   {"Niveau", "Niveau", 7},
                   {"Valeur", "Additif", 6}};
    for (const auto& c : columns)
    {
        const int index = table->AddColumnChar(wxString::FromUTF8(c.name), c.width);
        sqlField* field = table->GetColumn(index);
        field->SetLabel(wxString::FromUTF8(c.label));
        field->SetAlignment(wxALIGN_CENTER);
    }
    // One working record serves all the rows: discipline and sex are set once, and add changes
    // only the other three columns before each AddRow.
    sqlRecord* record = table->GetRecord();
    record->SetByName("Disc.", Text(base, "Epreuve", "Code_discipline"));
    record->SetByName("Sexe", Text(base, "Epreuve", "Sexe"));
    // Telemark still gets a table with its columns, only without rows.
    if (Text(base, "Evenement", "Code_activite") == "TM")
        return table;
    const auto add = [&](const char* entity, const wxString& level, const wxString& value) {
        record->SetByName(wxString::FromUTF8("Entité"), entity);
        record->SetByName("Niveau", level);
        record->SetByName("Valeur", value);
        table->AddRow(record);
    };
    if (Text(base, "Evenement", "Code_entite") == "FIS")
    {
        for (int level = 1; level <= 4; ++level)
            add("FIS", advString::FromInt(level),
                Text(base, "Liste_Discipline", wxString::Format("Adder%d", level).c_str()));
        return table;
    }
    add("KVB", "1", "5");
    add("KVB", "3", "20");
    add("KVB", "4", "20");
    return table;
}

void myPenaltyProposal::FillParams(luaTable& params, const Fields& fields, bool alpine)
{
    params.SetString("valeur_f", fields.valeur_f);
    if (alpine)
        params.SetString("additif_circuit", fields.additif_circuit);
    params.SetString("penalite_minimale", fields.penalite_minimale);
    params.SetString("penalite_maximale", fields.penalite_maximale);
    if (alpine)
        params.SetString("valeur_correction", fields.valeur_correction);
    params.SetString("note_forfaitaire", fields.note_forfaitaire);
    params.SetString("id", "penalite");
}
