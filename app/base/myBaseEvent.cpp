// Loading an event: the event, its races and runs, the reference rows the
// race names, and every result, into the base's tables, which everything
// else then reads; and the slopestyle set-up table built from the event's
// parameters.
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Drops a result table's row maps, then (after its load) gives it the maps
// through which its rows are found.
void ResetRowMaps(sqlTable* table)
{
    if (table)
        table->RemoveAllRowMaps();
}

void AddRowMaps(sqlTable* table, std::initializer_list<const char*> maps)
{
    if (table)
        for (const char* map : maps)
            table->AddRowMap(map);
}

// The event's races. An event without race names no reference rows: the
// record must not keep those of the event loaded before.
void LoadRaces(myBase& base, int event, int race)
{
    sqlTable* races = base.LoadEpreuve(event, race);
    if (races && races->GetNbRows() == 0)
        races->GetRecord()->SetNull(-1, true);
}

// The hill of a jumping race (the loaded nordic race's) and its gate table.
void LoadHill(myBase& base, const wxString& activity, const wxString& discipline)
{
    if (activity == "SAUT" || (activity == "CN" && discipline == "S"))
    {
        const sqlRecord* nordic = base.GetRecord("Epreuve_Nordique");
        const wxString hill = nordic ? nordic->GetStringByName("Piste") : wxString();
        base.GetTremplin(hill);
        base.LoadTremplinCompensation(hill);
    }
}

// The competitors and their jumps, with their row maps.
void LoadResultatsSaut(myBase& base, int event)
{
    sqlTable* resultat = base.GetTable("Resultat");
    sqlTable* saut = base.GetTable("Resultat_Saut");
    ResetRowMaps(resultat);
    ResetRowMaps(saut);
    base.LoadResultat(event);
    AddRowMaps(resultat, {"Code_coureur", "Dossard"});
    base.LoadResultatSaut(event, 0);
    AddRowMaps(saut, {"Code_coureur,Code_manche"});
}

wxString RaceCode(const myBase& base, const char* column)
{
    const sqlRecord* record = base.GetRecord("Epreuve");
    return record ? record->GetStringByName(column) : wxString();
}
} // namespace

void myBase::LoadEvenementData(int event, int race, int run)
{
    LoadEvenement(event);
    LoadRaces(*this, event, race);

    LoadTableEpreuve("Evenement_Officiel", event, 1);
    LoadEvenementParametre(event, 1);
    LoadEpreuveTransfert(event);

    const auto code = [this](const char* column) { return RaceCode(*this, column); };
    const wxString activity = code("Code_activite");
    const wxString entity = code("Code_entite");
    const wxString season = code("Code_saison");
    const wxString discipline = code("Code_discipline");
    const wxString level = code("Code_niveau");
    const wxString grouping = code("Code_regroupement");
    const wxString grid = code("Code_grille_categorie");

    GetGrilleCategorie(activity, entity, season, grid, true);
    LoadCategorie(activity, entity, season, grid);
    LoadSexe(true);
    LoadNation();
    LoadComite();
    LoadQrx();
    LoadDiscipline(activity, entity, season, discipline, true);

    const sqlRecord* disciplineRecord = GetRecord("Discipline");
    m_formatChrono = disciplineRecord ? disciplineRecord->GetStringByName("Format_temps") : wxString();
    if (m_formatChrono.length() < 2)
        m_formatChrono = GetFormatChronoActivite(activity);

    // One grouping row and one level row: those of this race, not those of
    // every race loaded into the base before.
    for (const char* name : {"Regroupement", "Niveau"})
        if (sqlTable* table = GetTable(name))
            table->RemoveAllRows();
    GetRegroupement(activity, entity, season, grouping, true);
    GetNiveau(activity, entity, season, level, true);

    LoadEpreuveAlpine(event, race);
    LoadEpreuveNordique(event, race);
    const sqlTable* runs = LoadEpreuveAlpineManche(event, race, 0);
    LoadEpreuveAlpineMancheOuvreur(event, race, run);

    LoadMedaille(discipline, season);

    if (runs && runs->GetNbRows() > 0)
        LoadTablePiste(runs->GetCellIntByName("Code_piste", 0, 0), "ALP");

    LoadHill(*this, activity, discipline);

    sqlTable* manche = GetTable("Resultat_Manche");
    sqlTable* inter = GetTable("Resultat_Inter");
    sqlTable* chrono = GetTable("Resultat_Chrono");
    for (sqlTable* table : {manche, inter, chrono})
        ResetRowMaps(table);
    LoadResultatsSaut(*this, event);
    LoadResultatManche(event, 0);
    AddRowMaps(manche, {"Code_coureur,Code_manche"});
    LoadResultatInter(event, 0, 0);
    AddRowMaps(inter, {"Code_coureur,Code_manche,Code_inter"});
    LoadResultatChrono(event, run);
    AddRowMaps(chrono, {"Id,Dossard"});
    LoadResultatAdresse(event);
}

void myBase::LoadEvenementDataSaut(int event)
{
    LoadEvenement(event);
    LoadRaces(*this, event, 0);
    LoadEpreuveNordique(event, 0);
    LoadHill(*this, RaceCode(*this, "Code_activite"), RaceCode(*this, "Code_discipline"));
    LoadResultatsSaut(*this, event);
}

void myBase::LoadInfoNotationSlopestyle(sqlTable* table, int race)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const int nbManche = table->AddColumnLong("Nb_manche");
    const int nbJuge = table->AddColumnLong("Nb_juge");
    const int cltManche = table->AddColumnLong("Type_clt_manche");
    const int totalManche = table->AddColumnChar("Type_total_manche", 1);
    const int cltCourse = table->AddColumnLong("Type_clt_course");
    const int qualification = table->AddColumnChar("Qualification", 1);
    const int cut = table->AddColumnChar("Cut", 1);
    const int label = table->AddColumnChar("LabelCourse", 1);

    LoadEvenementParametre(GetCodeEvenement(), race);
    const int courses = GetEvenementParametreInt("NB_COURSE", 1);
    sqlRecord* record = table->GetRecord();
    for (int k = 1; k <= courses; ++k)
    {
        const auto key = [k](const char* suffix) { return wxString::Format("C%d%s", k, suffix); };
        record->SetLong(nbManche, GetEvenementParametreInt(key("_NB_MANCHE"), 2));
        record->SetLong(nbJuge, GetEvenementParametreInt(key("_NB_JUGE"), 5));
        record->SetLong(cltManche, GetEvenementParametreInt(key("_TYPE_CLT_RUN"), 0));
        record->Set(totalManche, GetEvenementParametre(key("_TYPE_TOTAL_RUN"), wxString()));
        record->SetLong(cltCourse, GetEvenementParametreInt(key("_TYPE_CLT_COURSE"), 2));
        record->Set(qualification, GetEvenementParametre(key("_QUALIFICATION"), "F"));
        record->Set(cut, GetEvenementParametre(key("_CUT"), wxString()));
        record->Set(label,
                    GetEvenementParametre(key("_LABEL"), wxString::FromUTF8("Course n°") + advString::FromInt(k)));
        table->AddRow(record);
    }
}
