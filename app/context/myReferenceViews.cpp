/*
 * Keeps a static list with one entry per reference table and derives from it the load statement,
 * the title, the visible columns and the column settings. A caller turns a parameter record into
 * Params, gets an empty private table from NewViewTable and has Load fill it; ApplyColumns then
 * sets how its columns look. Entries are found by exact table name: an unknown one gives an empty
 * result, or an assertion where a table has to be created or loaded. The remaining functions are
 * row rules for the browser, which go by the table's name and by the columns it really has.
 */
#include "myReferenceViews.h"

#include <wx/tokenzr.h>

#include "advString.h"
#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myReferenceViews
{
namespace
{
// Which parameter a condition compares its column with.
enum class Param
{
    // Each value down to Tremplin stands for the Params field that ValueOf returns for it.
    Activite,
    Entite,
    Saison,
    Grille,
    Discipline,
    Tremplin,
    // "Matricule >= 0", written unchanged.
    MatriculePositive
};

// One term of the Where clause. Query joins the terms with And in list order, so a view's rows
// meet the terms whose columns exist.
struct Condition
{
    // Put into the SQL text as it stands, without quoting, so it has to stay a constant of this
    // file and never come from a parameter.
    const char* column;
    Param param;
};

// A column of the visible list with what the view sets on it (null label
// or 0 width: the database model's).
struct Column
{
    // The database name of the column. VisibleColumns and ApplyColumns look it up in the table
    // first and pass over it when it is not there.
    const char* name;
    const char* label;
    int width;
    // A printf-style number format; null leaves the column's format as the table has it.
    const char* format;
};

// What is specific to one table. A new view needs an entry in Views(), and also a look at
// FillNewRow, DetailsOf, DetailsParams and IsReadOnly, which test table names directly.
struct View
{
    // Serves both as the key FindView compares and as the table name Query writes after From.
    const char* name;
    std::vector<Condition> conditions;
    // Empty: every row by the primary key (sqlEngine::TableLoad).
    const char* order;
    // Empty list (no columns): the table's own column set.
    std::vector<Column> columns;
    // The title's texts, each followed by the next of titleParams' values
    // when its flag is set.
    std::vector<std::pair<const char*, bool>> title;
    // Used up in order, one value per flagged text, so it needs as many entries as the title has
    // true flags. A flagged text beyond the last value is shown without one.
    std::vector<Param> titleParams;
};

// Descriptions that several views share. A view that needs something else spells out its own, as
// "Medaille" does with a width of 20 for Libelle instead of 30.
const Column kCode{"Code", nullptr, 10, nullptr};
const Column kLibelle{"Libelle", "Libellé", 30, nullptr};
const Column kOrdre{"Ordre", nullptr, 4, nullptr};
const Column kOfficiel{"Officiel", nullptr, 8, nullptr};

// These two lists are filled at program start and copied when Views() first runs. Views() must
// therefore not be called from a static initializer of another source file, where they could still
// be empty and the views would lose their conditions.
const std::vector<Condition> kActSaiEnt = {
    {"Code_activite", Param::Activite}, {"Code_saison", Param::Saison}, {"Code_entite", Param::Entite}};
// The same three codes plus the grid, for the tables whose rows belong to one grid: "Place_Valeur"
// and "Categorie".
const std::vector<Condition> kActSaiEntGri = {{"Code_activite", Param::Activite},
                                              {"Code_saison", Param::Saison},
                                              {"Code_entite", Param::Entite},
                                              {"Code_grille", Param::Grille}};

// The views in the order the browser compares the names.
const std::vector<View>& Views()
{
    // Built at the first call and constant afterwards, so the View pointers that FindView hands
    // out stay valid while the program runs.
    static const std::vector<View> views = {
        {"Activite", {}, "Order By Code", {kCode, kLibelle}, {{"Table Activite", false}}, {}},
        {"Entite", {}, "Order By Code", {kCode, kLibelle}, {{"Table Entite", false}}, {}},
        {"Saison",
         {},
         "Order By Code",
         {kCode, kLibelle, {"Date_debut", nullptr, 0, nullptr}, {"Date_fin", nullptr, 0, nullptr}},
         {{"Table Saison", false}},
         {}},
        {"Origine", {}, "Order By Code", {kCode, kLibelle}, {{"Table Origine", false}}, {}},
        {"Grille_Point_Place",
         {{"Code_saison", Param::Saison}},
         "Order By Ordre",
         {kOrdre, kCode, kLibelle, kOfficiel},
         {{"Table Grille_Point_Place", false}},
         {}},
        {"Place_Valeur",
         kActSaiEntGri,
         "Order By Place",
         {{"Place", nullptr, 8, nullptr}, {"Point", nullptr, 10, nullptr}},
         {{"Table Place_Valeur", false}},
         {}},
        {"Discipline",
         kActSaiEnt,
         "Order By Ordre",
         {kOrdre,
          kCode,
          {"Code_international", "C.Inter.", 10, nullptr},
          kLibelle,
          kOfficiel,
          {"Facteur_f", "Valeur F", 8, nullptr},
          {"Sexe", "Type", 4, nullptr},
          {"Format_temps", "Format Temps", 25, nullptr}},
         {{"Table Discipline ", false}, {" - Activité ", true}, {" - Entité ", true}, {" - Saison  ", true}},
         {Param::Activite, Param::Entite, Param::Saison}},
        {"Medaille",
         {{"Code_discipline", Param::Discipline}},
         "Order By Borne_sup Asc",
         {{"Borne_sup", "Borne", 10, nullptr}, {"Libelle", "Libellé", 20, nullptr}},
         {{"Table Médaille ", false}, {" - Discipline ", true}},
         {Param::Discipline}},
        {"Grille_Categorie",
         kActSaiEnt,
         "Order By Ordre",
         {kOrdre, kCode, kLibelle, kOfficiel},
         {{"Table Grille_Categorie ", false}, {" - Activité ", true}, {" - Entité ", true}, {" - Saison  ", true}},
         {Param::Activite, Param::Entite, Param::Saison}},
        {"Categorie",
         kActSaiEntGri,
         "Order By Ordre",
         {kOrdre,
          kCode,
          kLibelle,
          {"An_min", "An.Min", 7, nullptr},
          {"An_max", "An.Max", 7, nullptr},
          {"Sexe", nullptr, 4, nullptr},
          {"Type", nullptr, 4, nullptr}},
         {{"Table Categorie ", false},
          {" - Activité ", true},
          {" - Entité ", true},
          {" - Saison  ", true},
          {" - Grille  ", true}},
         {Param::Activite, Param::Entite, Param::Saison, Param::Grille}},
        {"Regroupement",
         kActSaiEnt,
         "Order By Ordre",
         {kOrdre, kCode, kLibelle, kOfficiel},
         {{"Table Regroupement ", false}, {" - Activité ", true}, {" - Entité ", true}, {" - Saison  ", true}},
         {Param::Activite, Param::Entite, Param::Saison}},
        // The columns of "Pistes" depend on the activity (PistesColumns).
        {"Pistes",
         {{"Code_saison", Param::Saison}, {"Code_activite", Param::Activite}, {"Matricule", Param::MatriculePositive}},
         "Order By Matricule",
         {},
         {{"Table Pistes ", false}, {" - Activité ", true}, {" - Saison  ", true}},
         {Param::Activite, Param::Saison}},
        {"Tremplin", {}, "", {}, {{"Table Tremplin", false}}, {}},
        {"Tremplin_Compensation",
         {{"Code_tremplin", Param::Tremplin}},
         "Order By Plateforme Asc",
         {{"Plateforme", nullptr, 0, nullptr}, {"Distance", nullptr, 0, nullptr}},
         {{"Table Tremplin_Compensation ", false}, {" - Code ", true}},
         {Param::Tremplin}},
        {"PointMetre",
         {},
         "",
         {{"Lg_mini", nullptr, 0, nullptr}, {"Lg_maxi", nullptr, 0, nullptr}, {"Valeur", nullptr, 0, nullptr}},
         {{"Table PointMetre", false}},
         {}},
        {"PointMinute",
         {},
         "Order By Ordre",
         {{"Ordre", nullptr, 5, nullptr},
          {"Piste", nullptr, 20, nullptr},
          {"Point", "Pts/Minutes", 10, "%7.0lf"},
          {"Point_sec", "Sec/Pts", 10, "%8.6lf"}},
         {{"Table PointMinute", false}},
         {}},
        {"Ouvreur",
         {},
         "Order By Nom, Prenom",
         {{"Code", nullptr, 0, nullptr},
          {"Nom", nullptr, 0, nullptr},
          {"Prenom", nullptr, 0, nullptr},
          {"Handicap_alpin", "Alpin", 7, nullptr},
          {"Handicap_surf", "Snow", 7, nullptr},
          {"Handicap_sx", "Sx", 7, nullptr},
          {"Handicap_fond", "Fond", 7, nullptr}},
         {{"Table Ouvreur", false}},
         {}},
    };
    return views;
}

const View* FindView(const wxString& name)
{
    for (const View& view : Views())
        if (name == view.name)
            return &view;
    return nullptr;
}

// The accented labels are UTF-8 literals, while the plain wxString constructor converts by the
// current locale. Without this step "Libellé" could come out garbled where the locale is not
// UTF-8.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// Returns a reference into params, so the result may not be kept longer than params itself.
const wxString& ValueOf(const Params& params, Param param)
{
    switch (param)
    {
    case Param::Activite: return params.activite;
    case Param::Entite: return params.entite;
    case Param::Saison: return params.saison;
    case Param::Grille: return params.grille;
    case Param::Discipline: return params.discipline;
    case Param::Tremplin: return params.tremplin;
    // Has no field to return. The switch has no default label, so a compiler that checks enum
    // switches can point at a value added to Param and forgotten here.
    case Param::MatriculePositive: break;
    }
    // Static because the function returns a reference, and a local string would be gone by then.
    static const wxString none;
    return none;
}

// The columns of "Pistes": the three first always; the altitudes, slope
// data and homologations by the activity, compared exactly.
std::vector<Column> PistesColumns(const wxString& activity)
{
    std::vector<Column> columns = {{"Matricule", nullptr, 8, nullptr},
                                   {"Nom_station", "Station", 30, nullptr},
                                   {"Nom_piste", "Piste", 20, nullptr}};
    // The same database column can carry another label in each activity: Altitude_depart is "Alt.
    // Départ" for ALP and "Alt. Maxi" for NOR. An activity that is neither keeps just the three
    // columns above.
    if (activity == "ALP")
        columns.insert(columns.end(), {{"Discipline", nullptr, 8, nullptr},
                                       {"Altitude_depart", "Alt. Départ", 0, nullptr},
                                       {"Altitude_arrivee", "Alt. Arrivée", 0, nullptr},
                                       {"Homologation_fis", "Homolo.FIS", 12, nullptr},
                                       {"Homologation_kvb", "Homolo.KVB", 12, nullptr}});
    else if (activity == "NOR")
        columns.insert(columns.end(), {{"Discipline", nullptr, 8, nullptr},
                                       {"Altitude_depart", "Alt. Maxi", 0, nullptr},
                                       {"Altitude_arrivee", "Alt. Mini", 0, nullptr},
                                       {"Montee_denivele", "Montée Maxi", 0, nullptr},
                                       {"Montee_totale", "Montée Tot", 0, nullptr},
                                       {"Longueur", nullptr, 6, nullptr},
                                       {"Homologation_kvb", nullptr, 12, nullptr}});
    return columns;
}

// Returns a copy, since the "Pistes" list is built on each call. Code that needs a view's columns
// should come through here: the "Pistes" entry in Views() has an empty list, and reading
// view.columns directly would miss its columns.
std::vector<Column> ColumnsOf(const View& view, const Params& params)
{
    return wxString(view.name) == "Pistes" ? PistesColumns(params.activite) : view.columns;
}

// Labels and widths the "Pistes" view sets whatever the activity, on
// columns it may not show.
void ApplyPistesFixed(sqlTable& table)
{
    // ApplyColumns runs this before the activity's own list, so a label or width given there for
    // the same column replaces this one. "Categorie" is in neither activity's list and gets its
    // label only here.
    const std::pair<const char*, const char*> labels[] = {
        {"Nom_station", "Station"}, {"Nom_piste", "Piste"}, {"Categorie", "Catégorie"}};
    for (const auto& [column, label] : labels)
        if (table.GetIndexColumn(column) >= 0)
            table.SetColumnLabelByName(column, U(label));
    const std::pair<const char*, int> widths[] = {{"Matricule", 8},  {"Nom_piste", 20},        {"Nom_station", 30},
                                                  {"Discipline", 8}, {"Homologation_fis", 12}, {"Homologation_kvb", 12},
                                                  {"Longueur", 6}};
    for (const auto& [column, width] : widths)
        if (table.GetIndexColumn(column) >= 0)
            table.SetColumnWidthByName(column, width);
}
} // namespace

Params ReadParams(luaTable& record, const wxString& activeSeason)
{
    Params params;
    params.table = record.GetString("table");
    params.entite = record.GetString("code_entite");
    params.activite = record.GetString("code_activite");
    params.saison = record.GetString("code_saison");
    // The season alone has a fallback. Another missing code stays empty, and Query then compares
    // its column with an empty literal instead of dropping the condition.
    if (params.saison.empty())
        params.saison = activeSeason;
    params.grille = record.GetString("code_grille");
    params.discipline = record.GetString("code_discipline");
    params.tremplin = record.GetString("code_tremplin");
    return params;
}

const std::vector<wxString>& Names()
{
    // Filled by the lambda at the first call; later calls return the same vector, in the order of
    // Views().
    static const std::vector<wxString> names = [] {
        std::vector<wxString> out;
        for (const View& view : Views())
            out.push_back(view.name);
        return out;
    }();
    return names;
}

bool IsView(const wxString& name)
{
    return FindView(name) != nullptr;
}

wxString Query(const Params& params, const sqlTable& shape)
{
    // This lookup has to stay ahead of the statements below: params.table goes into the SQL text
    // without quoting, and only a name equal to one of the list's constants gets past it.
    const View* view = FindView(params.table);
    if (!view)
        return wxString();
    // An empty order marks the views read by primary key. They leave here, before the conditions
    // are looked at, so a condition added to such an entry would have no effect.
    if (!*view->order)
    {
        // Every row by the primary key: the statement of sqlEngine::TableLoad.
        wxString order;
        // Works on a copy without rows because shape is const. OrderByPrimary fills `order`, which
        // ends the statement.
        sqlTable copy(shape, false, true, false, true);
        copy.OrderByPrimary(order, true, false);
        return "Select * From " + params.table + " " + order;
    }
    wxString sql = "Select * from " + params.table;
    // The first condition kept opens with Where and the following ones with And, so leaving out
    // the first one still gives a valid clause. For "Grille_Point_Place" the statement is: Select
    // * from Grille_Point_Place Where Code_saison = (the quoted season) Order By Ordre.
    wxString where;
    for (const Condition& condition : view->conditions)
    {
        // Naming an absent column would make the server reject the whole statement. Skipping the
        // condition lets the view load, only with a wider choice of rows.
        if (shape.GetIndexColumn(condition.column) < 0)
            continue;
        // MatriculePositive is tested first because ValueOf has no value for it.
        const wxString text =
            condition.param == Param::MatriculePositive
                ? wxString(condition.column) + " >= 0"
                : wxString(condition.column) + " = " + sqlChar::Quote(ValueOf(params, condition.param));
        where += (where.empty() ? " Where " : " And ") + text;
    }
    return sql + where + " " + view->order;
}

wxString Title(const Params& params)
{
    const View* view = FindView(params.table);
    if (!view)
        return wxString();
    wxString title;
    // Index of the next value to show, moved on only by a flagged text. For "Medaille" and
    // discipline SL, the first text has no flag and adds no value; the second takes
    // titleParams[0], which gives "Table Médaille  - Discipline SL".
    size_t next = 0;
    for (const auto& [text, withValue] : view->title)
    {
        title += U(text);
        if (withValue && next < view->titleParams.size())
            title += ValueOf(params, view->titleParams[next++]);
    }
    return title;
}

wxString VisibleColumns(const Params& params, const sqlTable& shape)
{
    const View* view = FindView(params.table);
    if (!view)
        return wxString();
    // Stays empty for a view without a column list and also when the shape has none of the listed
    // columns, so a caller cannot tell the two apart from the result.
    wxString list;
    // For "Pistes" the list follows params.activite. ApplyColumns needs the same Params, or the
    // labels would belong to another activity than the columns shown.
    for (const Column& column : ColumnsOf(*view, params))
        if (shape.GetIndexColumn(column.name) >= 0)
            list += (list.empty() ? "" : ", ") + wxString(column.name);
    return list;
}

void ApplyColumns(const Params& params, sqlTable& table)
{
    const View* view = FindView(params.table);
    if (!view)
        return;
    if (params.table == "Pistes")
        ApplyPistesFixed(table);
    for (const Column& column : ColumnsOf(*view, params))
    {
        if (table.GetIndexColumn(column.name) < 0)
            continue;
        // The three settings are independent. "Point" of "PointMinute" gets a label, a width and a
        // format; "Date_debut" of "Saison" gets none of them and looks as the database model says.
        if (column.label)
            table.SetColumnLabelByName(column.name, U(column.label));
        if (column.width > 0)
            table.SetColumnWidthByName(column.name, column.width);
        if (column.format)
            table.SetColumnFormatByName(column.name, column.format);
    }
}

bool IsReadOnly(const wxString& name)
{
    return name == "Ouvreur";
}

std::unique_ptr<sqlTable> NewViewTable(myBase& base, const wxString& name)
{
    // The name is tested before the base is asked, so a table that exists but is no view is
    // refused too. Both cases leave a null pointer for the one assertion below.
    const sqlTable* shared = IsView(name) ? base.GetTable(name) : nullptr;
    // Assert hands its condition back, here and elsewhere in this file, so the check also steers
    // the code: a failed one takes the early return.
    if (!advTools::Assert(shared != nullptr))
        return nullptr;
    return std::make_unique<sqlTable>(*shared, false, true, false, true);
}

bool Load(myBase& base, const Params& params, sqlTable& table)
{
    sqlEngine* engine = base.GetEngine();
    // The table to fill is also the shape, so the conditions fit the columns it really has.
    const wxString sql = Query(params, table);
    // An empty statement means an unknown name. Stopping here is what allows `view` to be used
    // below without a null test.
    if (!advTools::Assert(engine != nullptr && !sql.empty()))
        return false;
    const View* view = FindView(params.table);
    // For a view by primary key the statement built above serves only as the check of the name;
    // TableLoad does the reading.
    if (!*view->order)
        return engine->TableLoad(&table) >= 0;
    // Zero or more is a success, so a view without rows still returns true.
    return engine->SelectIntoTable(&table, sql, true, -1) >= 0;
}

// ---------------------------------------------------------------- browser rules

void FillNewRow(const Params& params, sqlTable& table, int row)
{
    if (!advTools::Assert(row >= 0 && row < table.GetNbRows()))
        return;
    // Skips a column the table lacks, which lets one list of keys serve tables of different
    // shapes: a view without Code_grille simply does not receive the grid.
    const auto set = [&table, row](const char* column, const wxString& value) {
        if (table.GetIndexColumn(column) >= 0)
            table.SetCellByName(column, row, value);
    };
    set("Code_activite", params.activite);
    set("Code_entite", params.entite);
    set("Code_saison", params.saison);
    set("Code_grille", params.grille);
    set("Code_origine", "-");
    // Tests the name the table itself carries, not params.table, so the table passed in has to
    // bear the view's name.
    if (table.GetName() == "Medaille")
        set("Code_discipline", params.discipline);
    if (table.GetName() == "Tremplin_Compensation")
        set("Code_tremplin", params.tremplin);
}

bool IsOfficial(const sqlTable& table, int row)
{
    // The order of the tests matters: the column and the row are checked before the cell is read.
    // A row outside the table is just not official and raises no assertion.
    return table.GetIndexColumn("Officiel") >= 0 && row >= 0 && row < table.GetNbRows() &&
           table.GetCellByName("Officiel", row) == "O";
}

int FirstOfficial(const sqlTable& table, const std::vector<int>& rows)
{
    // The order of `rows` decides, not the position in the table: with 5 and 2 both official and
    // given in that order, the result is 5.
    for (const int row : rows)
        if (IsOfficial(table, row))
            return row;
    return -1;
}

DetailsTool DetailsOf(const wxString& table, const wxString& entite)
{
    if (table == "Grille_Point_Place" || table == "Grille_Categorie")
        return {U("Détails"), "32x32_update.png"};
    // Depends on the entity as well, which DetailsParams does not look at. The caller therefore
    // offers the details command by the result of this function.
    if (table == "Discipline" && entite == "QRX")
        return {U("Médailles"), "32x32_medal_gold.png"};
    if (table == "Tremplin")
        return {"Compensations", "32x32_update.png"};
    return {};
}

bool DetailsParams(const sqlTable& table, int row, luaTable& nested, bool& readOnly)
{
    // Set before the checks so that the failing returns leave a defined value too.
    readOnly = false;
    const wxString name = table.GetName();
    if (!advTools::Assert(row >= 0 && row < table.GetNbRows()))
        return false;
    // An absent column gives empty text, so the nested parameter is empty and no missing column is
    // read.
    const auto cell = [&table, row](const char* column) {
        return table.GetIndexColumn(column) >= 0 ? table.GetCellByName(column, row) : wxString();
    };
    // The codes come from the row, not from the browser's parameters, and the row's own Code
    // becomes the nested code_grille: a row of "Grille_Categorie" with Code "G1" opens "Categorie"
    // for grid "G1".
    if (name == "Grille_Categorie" || name == "Grille_Point_Place")
    {
        nested.SetString("table", name == "Grille_Categorie" ? "Categorie" : "Place_Valeur");
        nested.SetString("code_activite", cell("Code_activite"));
        nested.SetString("code_entite", cell("Code_entite"));
        nested.SetString("code_saison", cell("Code_saison"));
        nested.SetString("code_grille", cell("Code"));
        readOnly = IsOfficial(table, row);
        return true;
    }
    if (name == "Discipline")
    {
        nested.SetString("table", "Medaille");
        nested.SetString("code_discipline", cell("Code"));
        return true;
    }
    if (name == "Tremplin")
    {
        nested.SetString("table", "Tremplin_Compensation");
        nested.SetString("code_tremplin", cell("Code"));
        return true;
    }
    // Reached for a table without details; the failed assertion also supplies the false result.
    return advTools::Assert(false);
}

bool CompleteOuvreur(myBase& base, sqlTable& table, int row)
{
    // The base's own record is the buffer, so whatever it held before is overwritten.
    sqlRecord* record = base.GetRecord("Moniteur");
    if (!record || row < 0 || row >= table.GetNbRows())
        return false;
    // Kept in 64 bits so that it can be compared with INT32_MAX before the cast: 3000000000 skips
    // the load instead of turning into another number.
    const int64_t number = advString::LeadingInteger(table.GetCellByName("Code", row));
    // Cleared before the load, so that a number that loads nothing does not leave the previous
    // instructor's names in the row.
    record->SetNull(-1, true);
    // Beyond the instructors' numbers: nobody.
    if (number >= 0 && number <= INT32_MAX)
        base.LoadMoniteur(static_cast<int>(number), record);
    // Only the names are copied; the handicap columns of the row keep what they hold.
    for (const char* column : {"Nom", "Prenom"})
        if (table.GetIndexColumn(column) >= 0)
            table.SetCellByName(column, row, record->GetStringByName(column));
    return true;
}
} // namespace myReferenceViews
