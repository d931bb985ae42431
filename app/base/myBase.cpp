// The competition database object: construction and copy, the schema read
// after connection, the column presentation and the column helpers.
#include "myBase.h"

#include <cstdint>
#include <vector>

#include <wx/datetime.h>

#include "advAppServices.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL: centred both ways.
constexpr int kCentred = 2304;

// One presentation entry: a column's label, width, format or centring.
struct Presentation
{
    // Null in the competitions list, whose entries are applied to one table the caller already
    // has; Apply does not read this field.
    const char* table;
    // The bare column name in kPresentation, the name with its "Evenement." or "Epreuve." prefix
    // in the competitions list. It has to match the column's name, as the index is looked up with
    // it.
    const char* column;
    // UTF-8 text, decoded as such when applied, so that accented titles come out right.
    const char* label;  // none: keep
    int width;          // 0: keep
    const char* format; // none: keep
    bool centred;
};

// The presentation every grid and export of a table shows, table by table in
// the order they are set.
const Presentation kPresentation[] = {
    {"Resultat", "Code_coureur", "Code", 0, nullptr, false},
    {"Resultat", "Nom", nullptr, 18, nullptr, false},
    {"Resultat", "Prenom", "Prénom", 15, nullptr, false},
    {"Resultat", "Sexe", "S.", 2, nullptr, true},
    {"Resultat", "An", nullptr, 0, nullptr, true},
    {"Resultat", "Nation", nullptr, 5, nullptr, true},
    {"Resultat", "Comite", "CS", 3, nullptr, true},
    {"Resultat", "Club", nullptr, 16, nullptr, true},
    {"Resultat", "Categ", "Cat.", 6, nullptr, true},
    {"Resultat", "Centre", nullptr, 6, nullptr, false},
    {"Resultat", "Critere", "Critère", 0, nullptr, false},
    {"Resultat", "Modif_manuel", "Pb.Lic", 10, nullptr, true},
    {"Resultat", "Niveau", nullptr, 15, nullptr, true},
    {"Resultat", "Ordre_niveau", "Niv.", 5, nullptr, true},
    {"Resultat", "Etat_inscription", "Hébergement", 12, nullptr, true},

    {"Coureur", "Code_coureur", "Code", 0, nullptr, false},
    {"Coureur", "Nom", nullptr, 30, nullptr, false},
    {"Coureur", "Prenom", "Prénom", 15, nullptr, false},
    {"Coureur", "Sexe", "S.", 0, nullptr, true},
    {"Coureur", "Naissance", nullptr, 10, "%2D/%2M/%4Y", true},
    {"Coureur", "Code_nation", "Nation", 6, nullptr, false},
    {"Coureur", "Club", nullptr, 14, nullptr, false},
    {"Coureur", "Code_comite", "CS", 3, nullptr, true},
    {"Coureur", "Code_club", "N°Club", 5, nullptr, true},
    {"Coureur", "Date_validite", "D.Validité", 12, nullptr, false},

    {"Moniteur", "Matric", "Code", 0, nullptr, false},
    {"Moniteur", "MatricKVB", "C.KVB", 0, nullptr, false},
    {"Moniteur", "Nom", nullptr, 16, nullptr, false},
    {"Moniteur", "Prenom", "Prénom", 12, nullptr, false},
    {"Moniteur", "Sexe", "S.", 0, nullptr, true},
    {"Moniteur", "Naissance", nullptr, 10, nullptr, true},
    {"Moniteur", "Diplome", "DA", 0, nullptr, false},
    {"Moniteur", "Diplome_nordique", "DN", 0, nullptr, false},
    {"Moniteur", "Ecole", "Q.R.X.", 18, nullptr, false},
    {"Moniteur", "Statut", nullptr, 6, nullptr, false},

    {"Categorie_Coureur", "Code", nullptr, 4, nullptr, false},
    {"Categorie_Coureur", "Libelle", "Libellé", 20, nullptr, false},

    {"Categorie", "Code", nullptr, 8, nullptr, false},
    {"Categorie", "Libelle", "Libellé", 30, nullptr, false},
    {"Categorie", "An_min", "Min", 5, nullptr, false},
    {"Categorie", "An_max", "Max", 5, nullptr, false},
    {"Categorie", "Sexe", "S.", 0, nullptr, false},
    {"Categorie", "Type", "T.", 0, nullptr, false},

    {"Sexe", "Code", nullptr, 4, nullptr, false},
    {"Sexe", "Libelle", "Libellé", 30, nullptr, false},

    {"Activite", "Libelle", nullptr, 30, nullptr, false},
    {"Entite", "Libelle", nullptr, 30, nullptr, false},
    {"Saison", "Libelle", nullptr, 30, nullptr, false},
    {"Origine", "Libelle", nullptr, 30, nullptr, false},
    {"Type_Calendrier", "Libelle", nullptr, 30, nullptr, false},

    {"Nation", "Code", nullptr, 5, nullptr, false},
    {"Nation", "Libelle", "Nom", 30, nullptr, false},

    {"Comite", "Numero", "Numéro", 0, "%#02ld", false},

    {"Club", "Matric", "Matric.", 0, nullptr, false},
    {"Club", "Code_comite", "Cr.", 0, nullptr, false},
    {"Club", "Numero_comite", "n°Cr.", 0, nullptr, false},
    {"Club", "Code_club", "n°Club", 0, nullptr, false},
    {"Club", "Nom_reduit", "Nom Réduit", 15, nullptr, false},
    {"Club", "Nom_complet", "Nom Complet", 30, nullptr, false},
    {"Club", "Code_postal", "C.P.", 0, nullptr, false},

    {"Epreuve", "Code_epreuve", "Epreuve", 10, nullptr, true},
    {"Epreuve", "Code_discipline", "Discipline", 14, nullptr, true},
    {"Epreuve", "Code_niveau", "Niveau", 14, nullptr, true},
    {"Epreuve", "Code_regroupement", "Regroupement", 14, nullptr, true},
    {"Epreuve", "Code_categorie", "Catégorie", 12, nullptr, true},
    {"Epreuve", "Sexe", nullptr, 5, nullptr, true},
    {"Epreuve", "Distance", nullptr, 10, nullptr, true},
    {"Epreuve", "Fichier_transfert", "Codex", 12, nullptr, true},
    {"Epreuve", "Codex_obligatoire", "Homologable", 12, nullptr, true},
    {"Epreuve", "Penalite_appliquee", "Pénalité", 10, nullptr, false},

    {"Epreuve_Alpine_Manche_Ouvreur", "Info", "Dossard", 0, nullptr, false},
    {"Epreuve_Alpine_Manche_Ouvreur", "Club", "Q.R.X.", 0, nullptr, false},

    {"Tremplin", "Code", nullptr, 8, nullptr, false},
    {"Tremplin", "Nom", nullptr, 25, nullptr, false},
    {"Tremplin", "Lieu", nullptr, 20, nullptr, false},
    {"Tremplin", "Certificat_KVB", "Cert.KVB", 8, nullptr, false},
    {"Tremplin", "Certificat_FIS", "Cert.FIS", 8, nullptr, false},
    {"Tremplin", "P", nullptr, 4, "%.1lf", false},
    {"Tremplin", "K", nullptr, 4, "%.1lf", false},
    {"Tremplin", "HS", nullptr, 4, "%.1lf", false},
    {"Tremplin", "Compensation_elan", "Cp.Elan", 6, "%.4lf", false},
    {"Tremplin", "Compensation_vent_face", "Vent Face", 6, "%.4lf", false},
    {"Tremplin", "Compensation_vent_arriere", "Vent Arr.", 6, "%.4lf", false},

    {"Tremplin_Compensation", "Plateforme", nullptr, 10, nullptr, false},
    {"Tremplin_Compensation", "Distance", nullptr, 10, nullptr, false},

    {"Resultat_Journal", "Date_action", "Date", 24, nullptr, false},
    {"Resultat_Journal", "Code_coureur", "Code", 0, nullptr, false},
    {"Resultat_Journal", "Identite", "Identité", 0, nullptr, false},
    {"Resultat_Journal", "Type_action", "Action", 0, nullptr, false},
};

// The value of a cell as a whole number; a null cell counts as `def`.
int32_t CellInt(const sqlTable& table, int column, int row, int32_t def)
{
    // The null test comes first so that a null cell gives `def` whatever its column would convert
    // to; callers here pass 0.
    return table.IsCellNull(column, row) ? def : table.GetCellInt(column, row, def);
}

// The whole number at the start of a text (after blanks): its digits, 0
// without any.
int32_t LeadingInt(const wxString& text)
{
    // Wider than the result, so that one more digit can be added before the limit is tested. "  12
    // s" gives 12, "-5" and "abc" give 0, and "99999999999" stops at INT32_MAX instead of
    // wrapping.
    int64_t value = 0;
    size_t i = 0;
    while (i < text.length() && text[i] == ' ')
        ++i;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i].GetValue() - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}
} // namespace

// ---------------------------------------------------------------- construction

myBase::myBase(sqlEngine* engine) : m_engine(engine), m_saison(GetSaisonSettings())
{
    // The members are set before this runs, so the season is known while the schema is read.
    // Without an engine ReadBase returns at once and the object stays without a schema.
    ReadBase();
}

// The copy shares the engine pointer and takes over the list of database tables, so it neither
// connects nor reads the schema again. The engine must therefore outlive the copies as well as the
// first object.
myBase::myBase(const myBase& other)
    : sqlBase(other, true), m_engine(other.m_engine), m_databaseTables(other.m_databaseTables),
      m_noWrite(other.m_noWrite), m_saison(other.m_saison), m_formatChrono(other.m_formatChrono),
      m_baseTelechargement(other.m_baseTelechargement), m_sites(other.m_sites)
{
}

myBase::~myBase()
{
    // The engine belongs to whoever created it.
    m_engine = nullptr;
}

// ---------------------------------------------------------------- the schema read

void myBase::ReadSchema()
{
    // Emptied first because ReadBase calls this a second time after an upgrade. Table pointers
    // taken before the call must not be used after it.
    RemoveAllTables();
    m_engine->GetBase(this, wxString(), wxString());
    // The names are noted right after the engine filled the base, so this list holds the
    // database's own tables; a table added to the object later is not in it. IsDatabaseTable and
    // GetEventTables rely on that.
    m_databaseTables.clear();
    for (int t = 0; t < GetNbTables(); ++t)
        m_databaseTables.push_back(GetTableByIndex(t)->GetName());
}

bool myBase::IsDatabaseTable(const wxString& name) const
{
    // The comparison is exact, upper and lower case included: "resultat" is not found when the
    // schema says "Resultat".
    for (const wxString& table : m_databaseTables)
        if (table == name)
            return true;
    return false;
}

std::vector<sqlTable*> myBase::GetEventTables() const
{
    // Goes through the noted names and not the tables now present, so working tables added since
    // are left out even when they have a Code_evenement column. A noted table that has been
    // removed is skipped. The order is that of the schema, and the pointers still belong to this
    // base.
    std::vector<sqlTable*> tables;
    for (const wxString& name : m_databaseTables)
        if (sqlTable* table = GetTable(name))
            if (table->GetIndexColumn("Code_evenement") >= 0)
                tables.push_back(table);
    return tables;
}

void myBase::ReadBase()
{
    // The steps below build on each other: schema, upgrade, schema again if the upgrade changed
    // it, column types, then presentation. A presentation set earlier would be lost with the
    // tables a second reading replaces.
    if (!m_engine)
        return;
    ReadSchema();
    bool upgraded = false;
    // A failed upgrade is reported but does not stop the reading: the object goes on with the
    // schema the database has. `upgraded` is tested apart from the answer, so changes made before
    // a failure are read back too.
    if (!UpgradeBase(upgraded))
        MessageErreur(L"Attention la mise à jour de la base de données n'a pas été correctement réalisée !!!");
    if (upgraded)
        ReadSchema();

    // The SQLite schema declares no time or rank types.
    if (m_engine->GetKind() == sqlEngineSQLite)
        if (sqlTable* inter = GetTable("Resultat_Inter"))
        {
            // Columns are looked up before they are changed, so a schema without one of them is
            // accepted. The new types make these columns behave as times, and the next loop does
            // the same for ranks.
            for (const char* name : {"Tps_cumul", "Diff_cumul", "Diff"})
                if (inter->GetIndexColumn(name) >= 0)
                    inter->ChangeColumnByName(name, new sqlChrono());
            for (const char* name : {"Clt_cumul", "Cltc_cumul"})
                if (inter->GetIndexColumn(name) >= 0)
                    inter->ChangeColumnByName(name, new sqlRanking());
        }

    SetColumnsPresentation();

    // Done for each kind of engine, unlike the Resultat_Inter columns above. The table and the
    // column may both be absent.
    if (sqlTable* forerunners = GetTable("Epreuve_Alpine_Manche_Ouvreur"))
        if (forerunners->GetIndexColumn("Base") >= 0)
            forerunners->ChangeColumnByName("Base", new sqlChrono());
}

namespace myBasePresentation
{
// The competitions list: one row per race joined with its event.
const Presentation kCompetitionList[] = {
    {nullptr, "Epreuve.Date_epreuve", "Date", 10, "%2D/%2M/%4Y", true},
    {nullptr, "Epreuve.Code_epreuve", "Epreuve", 0, nullptr, false},
    {nullptr, "Evenement.Code_activite", "Activité", 0, nullptr, true},
    {nullptr, "Evenement.Code_entite", "Entité", 0, nullptr, false},
    {nullptr, "Evenement.Code_gestion", "Etat.Clt", 0, nullptr, true},
    {nullptr, "Evenement.Code_saison", "Saison", 0, nullptr, true},
    {nullptr, "Evenement.Id_internet", "N°Internet", 10, nullptr, false},
    {nullptr, "Evenement.Code_nation", "Nation", 6, nullptr, false},
    {nullptr, "Evenement.Code_comite", "CS", 3, nullptr, false},
    {nullptr, "Evenement.Code_club", "N°Club", 5, nullptr, true},
    {nullptr, "Evenement.Code_liste", "Liste", 0, nullptr, true},
    {nullptr, "Evenement.Etat_inscription", "Etat.Insc", 12, nullptr, false},
    {nullptr, "Evenement.Reserve", "Hébergement", 12, nullptr, false},
    {nullptr, "Epreuve.Nombre_de_manche", "Manche", 0, nullptr, false},
    {nullptr, "Epreuve.Code_discipline", "Disc.", 5, nullptr, true},
    {nullptr, "Epreuve.Code_grille_categorie", "G.Categ", 0, nullptr, false},
    {nullptr, "Epreuve.Sexe", "S.", 2, nullptr, true},
    {nullptr, "Epreuve.Code_categorie", "Cat.", 10, nullptr, true},
    {nullptr, "Epreuve.Code_regroupement", "Regroup.", 8, nullptr, true},
    {nullptr, "Epreuve.Fichier_transfert", "codeX", 0, nullptr, true},
    {nullptr, "Evenement.Club", "Club", 25, nullptr, false},
    {nullptr, "Evenement.Code", nullptr, 10, nullptr, false},
    {nullptr, "Evenement.Nom", nullptr, 40, nullptr, false},
    {nullptr, "Evenement.Commentaire", nullptr, 50, nullptr, false},
    {nullptr, "Epreuve.Code_activite", nullptr, 0, nullptr, true},
};
// Sets only what the entry gives: a null label or format, a width of 0 and a false `centred` leave
// the column as it was. The index is not checked here, so callers must pass one they found.
void Apply(sqlTable& table, int index, const Presentation& p)
{
    if (p.label)
        table.SetColumnLabel(index, wxString::FromUTF8(p.label));
    if (p.width > 0)
        table.SetColumnWidth(index, p.width);
    if (p.format)
        table.SetColumnFormat(index, p.format);
    if (p.centred)
        table.SetColumnAlignment(index, kCentred);
}
} // namespace myBasePresentation

void myBase::SetColumnsPresentation()
{
    // Absent tables are passed over silently, while an absent column of a table that is there
    // trips the assertion and loses just its own entry. An addition to the list therefore needs a
    // column the schema really has.
    for (const Presentation& p : kPresentation)
    {
        sqlTable* table = GetTable(p.table);
        if (!table)
            continue;
        const wxString column = p.column;
        const int index = table->GetIndexColumn(column);
        // A table of the list may be absent (Tremplin, Tremplin_Compensation
        // and Resultat_Journal in some databases); a column it names belongs
        // to it.
        if (!advTools::Assert(index >= 0))
            continue;
        myBasePresentation::Apply(*table, index, p);
    }
}

// Builds an empty list table whose columns are copies of those of the two sources, events first,
// then races. It is not added to this base: the caller receives a new object and has to take care
// of it. Null when either source is missing.
sqlTable* myBase::CreateTableCompetition() const
{
    const sqlTable* events = GetTable("Evenement");
    const sqlTable* races = GetTable("Epreuve");
    if (!events || !races)
        return nullptr;
    auto* list = new sqlTable("Competition");
    for (const sqlTable* source : {events, races})
    {
        // The prefix keeps apart columns both tables have, such as Code_activite, and gives the
        // names kCompetitionList looks up.
        const wxString prefix = source == events ? "Evenement." : "Epreuve.";
        for (int c = 0; c < source->GetNbColumns(); ++c)
        {
            // A copy, so that renaming and emptying it below leaves the source table's own column
            // untouched.
            auto* field = new sqlField(*source->GetColumn(c));
            // The title stays the column's own name.
            if (field->GetLabel().empty())
                field->SetLabel(field->GetName());
            // Comes after the title was filled in, otherwise the prefix would show in it: an
            // untitled "Nom" keeps the title "Nom" while its name becomes "Evenement.Nom".
            field->SetName(prefix + field->GetName());
            // The copy brought along the value the source column held at that moment; the list
            // starts without one.
            field->SetNull();
            list->AddColumn(field);
        }
    }
    // Without prefix, as it is copied from neither source.
    list->AddColumnLong("Code_bloc");
    for (const Presentation& p : myBasePresentation::kCompetitionList)
    {
        const int index = list->GetIndexColumn(p.column);
        // A column of an older schema may be missing: nothing to present.
        if (index >= 0)
            myBasePresentation::Apply(*list, index, p);
    }
    return list;
}

void myBase::MessageErreur(const wxString& text)
{
    advPrompt::Box(text, "Erreur", wxOK | wxICON_ERROR);
}

// ---------------------------------------------------------------- the clock and the active season

namespace
{

// Where the settings keep the active season.
const char* const kSeasonSection = "option";
// Shared by the reader and the writer below, so that a season remembered is found again.
const char* const kSeasonKey = "soft_saison";

// Trimmed at both ends, so an attribute holding only blanks counts as no season, just like a
// missing attribute or a null node.
wxString StoredSaison(wxXmlNode* option)
{
    wxString season = option ? advXmlDocument::GetAttribute(option, kSeasonKey, wxString()) : wxString();
    return season.Trim(true).Trim(false);
}
} // namespace

// A clock set through ClockHook replaces the system's. Season calculations take the date from
// here, so they follow a set clock too.
wxDateTime myBase::Now()
{
    const Clock clock = ClockHook::Get();
    return clock ? clock() : wxDateTime::Now();
}

// The season is named by the year it ends in: 30 June 2024 gives "2024", 1 July 2024 gives "2025".
// The month is compared with wxDateTime's own constant because its months count from 0.
wxString myBase::GetSaisonOfDate(const wxDateTime& date)
{
    // From 1 July on, the season that ends the next summer.
    return advString::FromInt(date.GetYear() + (date.GetMonth() >= wxDateTime::Jul ? 1 : 0));
}

// A stored season wins over the date. Without settings, section or value the season of today is
// returned, but it is not stored: that is the work of RememberSaisonSettings.
wxString myBase::GetSaisonSettings()
{
    advXmlDocument* settings = advAppServices::Settings();
    const wxString season = StoredSaison(settings ? settings->GetMainNode(kSeasonSection) : nullptr);
    return season.empty() ? GetSaisonOfDate(Now()) : season;
}

// Fills in the season only where none is stored, so a season the user chose is never overwritten.
// True means that a value was written; false covers both a season already there and settings that
// cannot be reached. A myBase already built keeps the season it read.
bool myBase::RememberSaisonSettings()
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* option = settings ? settings->GetMainNode(kSeasonSection, true) : nullptr;
    if (!option || !StoredSaison(option).empty())
        return false;
    advXmlDocument::SetAttribute(option, kSeasonKey, GetSaisonOfDate(Now()));
    return true;
}

// ---------------------------------------------------------------- column helpers

bool myBase::AddColumnCodeEpreuve(sqlTable* competitors, sqlTable* races, sqlTable* categories)
{
    // Works in two steps: the races are first gathered with the birth years of their category,
    // then each competitor gets the code of the first race that accepts him. This way the
    // categories are searched once per race and not once per competitor.
    if (!advTools::Assert(competitors != nullptr && races != nullptr && categories != nullptr))
        return false;
    // A table that already holds the stored race (a copy of Resultat) gets
    // it replaced: a second column of the name would never be read.
    int target = competitors->GetIndexColumn("Code_epreuve");
    if (target < 0)
        target = competitors->AddColumn(new sqlField(new sqlLong(), "Code_epreuve"));
    competitors->SetColumnLabel(target, "Epreuve");
    competitors->SetColumnWidth(target, 5);

    struct Race
    {
        int32_t code;
        // With both bounds at -1, a race whose category is not found accepts no birth year from 0
        // up, so it takes no competitor.
        int32_t min = -1;
        int32_t max = -1;
        wxString sexe;
        wxString distance;
    };
    std::vector<Race> list;
    const int raceCode = races->GetIndexColumn("Code_epreuve");
    const int raceCategory = races->GetIndexColumn("Code_categorie");
    const int raceSexe = races->GetIndexColumn("Sexe");
    const int raceDistance = races->GetIndexColumn("Distance");
    const int categoryCode = categories->GetIndexColumn("Code");
    const int categoryMin = categories->GetIndexColumn("An_min");
    const int categoryMax = categories->GetIndexColumn("An_max");
    if (!advTools::Assert(raceCode >= 0 && raceCategory >= 0 && raceSexe >= 0 && raceDistance >= 0 &&
                          categoryCode >= 0 && categoryMin >= 0 && categoryMax >= 0))
        return false;
    for (int r = 0; r < races->GetNbRows(); ++r)
    {
        Race race;
        race.code = races->GetCellInt(raceCode, r, 0);
        race.sexe = races->GetCell(raceSexe, r);
        race.distance = races->GetCell(raceDistance, r);
        const wxString category = races->GetCell(raceCategory, r);
        // The first row with the code gives the bounds; further rows with the same code are not
        // looked at. A null bound counts as 0.
        for (int c = 0; c < categories->GetNbRows(); ++c)
            if (categories->GetCell(categoryCode, c) == category)
            {
                race.min = CellInt(*categories, categoryMin, c, 0);
                race.max = CellInt(*categories, categoryMax, c, 0);
                break;
            }
        list.push_back(race);
    }

    const int an = competitors->GetIndexColumn("An");
    const int sexe = competitors->GetIndexColumn("Sexe");
    const int distance = competitors->GetIndexColumn("Distance");
    for (int row = 0; row < competitors->GetNbRows(); ++row)
    {
        // Columns the competitors' table lacks are replaced by neutral values: year 0, no sex, no
        // distance. Such a competitor can still match a race that sets no condition there.
        const int32_t year = an >= 0 ? CellInt(*competitors, an, row, 0) : 0;
        const wxString sex = sexe >= 0 ? competitors->GetCell(sexe, row) : wxString();
        const wxString dist = distance >= 0 ? competitors->GetCell(distance, row) : wxString();
        // Stays -1 when no race fits, so that the cell tells "no race" from a real code.
        int32_t code = -1;
        // The order of the races decides when several fit. "T" accepts either sex and an empty
        // distance any distance. With race 1 for "M" 2008 to 2009 and race 2 for "T" 2006 to 2009,
        // a boy of 2008 gets 1 and a girl of 2008 gets 2.
        for (const Race& race : list)
            if (race.min <= year && year <= race.max && (race.sexe == sex || race.sexe == "T") &&
                (race.distance.empty() || race.distance == dist))
            {
                code = race.code;
                break;
            }
        competitors->SetCellInt(target, row, code);
    }
    return true;
}

// Joins surname and first name with one blank into a new column of width 20. The texts are copied
// once: later changes to Nom or Prenom do not reach Identite. No existing Identite column is
// looked for, so it is meant for a table that has none.
bool myBase::AddColumnIdentite(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    const int target = table->AddColumnChar("Identite", 20);
    table->SetColumnLabel(target, L"Identité");
    const int nom = table->GetIndexColumn("Nom");
    const int prenom = table->GetIndexColumn("Prenom");
    if (!advTools::Assert(target >= 0 && nom >= 0 && prenom >= 0))
        return false;
    for (int row = 0; row < table->GetNbRows(); ++row)
        table->SetCell(target, row, table->GetCell(nom, row) + " " + table->GetCell(prenom, row));
    return true;
}

bool myBase::AddColumnOrdreCategorie(sqlTable* table, sqlTable* categories)
{
    if (!advTools::Assert(table != nullptr && categories != nullptr))
        return false;
    // An existing column is used again, so the method can be repeated after rows or categories
    // have changed; each row is then written afresh.
    int target = table->GetIndexColumn("Ordre_Categorie");
    if (target < 0)
        target = table->AddColumnLong("Ordre_Categorie");
    if (!advTools::Assert(target >= 0))
        return false;
    const int categ = table->GetIndexColumn("Categ");
    const int code = categories->GetIndexColumn("Code");
    const int ordre = categories->GetIndexColumn("Ordre");
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        const wxString category = categ >= 0 ? table->GetCell(categ, row) : wxString();
        // An unknown category gives a null cell, whereas a known category whose order is null
        // gives 0. The two cases therefore stay distinguishable.
        const int found = code >= 0 ? categories->GetIndexRowByName("Code", category) : -1;
        if (found >= 0 && ordre >= 0)
            table->SetCellInt(target, row, CellInt(*categories, ordre, found, 0));
        else
            table->SetCellNull(target, row);
    }
    return true;
}

// Adds a score column and its two rank columns, named after it: "Note" brings "Note", "Note_Clt"
// and "Note_Cltc". A table that already has the score column is left alone and the answer is
// false, so a second call does not double them.
bool myBase::AddColumnsNotationClt(sqlTable* table, const wxString& name, const wxString& format)
{
    if (!advTools::Assert(table != nullptr) || table->GetIndexColumn(name) >= 0)
        return false;
    const int score = table->AddColumnDouble(name);
    table->SetColumnWidth(score, 3);
    table->SetColumnFormat(score, format);
    const int clt = table->AddColumnRanking(name + "_Clt");
    table->SetColumnLabel(clt, "Clt");
    table->SetColumnWidth(clt, 3);
    // The rank columns borrow the formats of the table's own Clt and Cltc columns as they are now,
    // so those should be set before this call.
    table->SetColumnFormat(clt, table->GetColumnFormatByName("Clt"));
    const int cltc = table->AddColumnRanking(name + "_Cltc");
    table->SetColumnLabel(cltc, "Cltc");
    table->SetColumnWidth(cltc, 3);
    table->SetColumnFormat(cltc, table->GetColumnFormatByName("Cltc"));
    return true;
}

// Takes the time format from the discipline's record when entity and discipline are given,
// otherwise from the activity, and sets it on the result tables. The format of the differences is
// derived from the same one, so times and gaps are shown with matching precision.
void myBase::SetBaseFormatChrono(const wxString& activity, const wxString& entity, const wxString& discipline)
{
    wxString format;
    // The order of the conditions matters: the discipline is loaded for the active season first,
    // and its record is read only when that succeeded.
    if (!entity.empty() && !discipline.empty() && LoadDiscipline(activity, entity, m_saison, discipline))
        if (const sqlRecord* record = GetRecord("Discipline"))
            if (record->GetIndex("Format_temps") >= 0)
                format = record->GetStringByName("Format_temps");
    // A format shorter than two characters counts as none, which also covers the case where no
    // discipline was loaded.
    if (format.length() < 2)
        format = GetFormatChronoActivite(activity);
    const wxString diff = sqlChrono::GetDiffFormat(format);

    // Tables and columns that are absent are passed over, so the same lists serve schemas that
    // lack some of them.
    const auto apply = [this](const char* name, std::initializer_list<const char*> times,
                              std::initializer_list<const char*> diffs, const wxString& timeFormat,
                              const wxString& diffFormat) {
        sqlTable* table = GetTable(name);
        if (!table)
            return;
        for (const char* column : times)
            if (table->GetIndexColumn(column) >= 0)
                table->SetColumnFormatByName(column, timeFormat);
        for (const char* column : diffs)
            if (table->GetIndexColumn(column) >= 0)
                table->SetColumnFormatByName(column, diffFormat);
    };
    apply("Resultat", {"Tps_chrono", "Tps", "Tps_best"}, {"Diff_chrono", "Diff"}, format, diff);
    apply("Resultat_Manche", {"Tps_chrono", "Tps", "Tps_penalite", "Tps_bonus"}, {"Diff_chrono", "Diff"}, format,
          diff);
    apply("Resultat_Inter", {"Tps_chrono", "Tps", "Tps_cumul"}, {"Diff", "Diff_cumul"}, format, diff);
}

// Spreads a run's penalty text over one column per stage and adds up the total. For run 2 with 4
// stages, "1/0/2" gives Pena1_2 = 1, Pena2_2 = 0, Pena3_2 = 2, a null Pena4_2 and Pena_total_2 =
// 3. The columns must already exist in the table.
void myBase::SplitPenalite(sqlTable* table, int row, const wxString& activity, int run, int stages)
{
    if (stages <= 0 || !advTools::Assert(table != nullptr))
        return;
    const wxString suffix = advString::FromInt(run);
    wxString text = table->GetCellByName("Penalite" + suffix, row);
    // Cleared before the text is split, so that stages the new text does not mention keep no value
    // from an earlier one.
    for (int i = 1; i <= stages; ++i)
        table->SetCellNullByName(wxString::Format("Pena%d_%d", i, run), row);
    wxArrayString pieces;
    // Either separator is accepted for any activity: the other one is first changed into the one
    // the text is split at.
    if (activity == "BIATH")
    {
        text.Replace("/", "-");
        advString::Split(pieces, text, '-', advString::TRIM_BOTH);
    }
    else
    {
        text.Replace("-", "/");
        advString::Split(pieces, text, '/', advString::TRIM_BOTH);
    }
    int32_t total = 0;
    for (int i = 1; i <= stages; ++i)
    {
        // A stage without a piece, or with an empty one, stays null and not 0: "1//2" leaves the
        // second stage null. Pieces beyond the number of stages are neither stored nor counted.
        if (static_cast<size_t>(i) > pieces.size() || pieces[static_cast<size_t>(i - 1)].empty())
            continue;
        const int32_t value = LeadingInt(pieces[static_cast<size_t>(i - 1)]);
        table->SetCellIntByName(wxString::Format("Pena%d_%d", i, run), row, value);
        total += value;
    }
    // Written even when no stage had a value; the total is then 0, not null.
    table->SetCellIntByName("Pena_total_" + suffix, row, total);
}

int myBase::SetColumnsChronoInv(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    int count = 0;
    // Both conditions are needed: the type leaves out text or number columns whose name begins
    // with "Tps", and the name leaves out the differences, which are times too. The answer is the
    // number of columns changed.
    for (int c = 0; c < table->GetNbColumns(); ++c)
        if (table->GetColumnType(c) == sqlTypeChrono && table->GetColumnName(c).StartsWith("Tps"))
        {
            table->ChangeColumn(c, new sqlChronoInv());
            ++count;
        }
    return count;
}

// Stores the list code of the current event in the database, then in the record and the first row
// held in memory. An empty code is accepted and changes nothing. The answer is false for a code
// that is no 32-bit whole number or when the query fails.
bool myBase::SetEvenementCodeListe(const wxString& code)
{
    if (code.empty())
        return true;
    // The range is tested because long has 64 bits on some platforms: "4294967296" would convert
    // there, then be cut by the cast to int32_t.
    long value = 0;
    // The list code is written as a number: anything else is refused.
    if (!advString::IsInteger(code, true) || !code.ToLong(&value) || value < INT32_MIN || value > INT32_MAX)
        return false;
    sqlTable* table = GetTable("Evenement");
    if (!advTools::Assert(table != nullptr && m_engine != nullptr))
        return false;
    sqlRecord* record = table->GetRecord();
    // Only converted numbers enter the statement, not the text received. The event is the one the
    // table's record holds, so that record must be loaded beforehand.
    const bool ok = m_engine->Query(wxString::Format("Update Evenement Set Code_liste = %ld Where Code = %d", value,
                                                     record->GetIntByName("Code", 0)));
    record->SetLongByName("Code_liste", static_cast<int32_t>(value));
    // The first row is taken to be the current event's; a table without rows has just its record
    // updated.
    if (table->GetNbRows() > 0)
        table->SetCellIntByName("Code_liste", 0, static_cast<int32_t>(value));
    return ok;
}
