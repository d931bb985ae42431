// Settings of the loaded race, the ski school's name and sealed signature,
// a competitor's code change through every result table in one transaction
// and the erase of one run's timing, on SQLite and on the test MariaDB.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"

namespace settingsTest
{
// A stand-in for the installation's key: reversible, and never the typed
// text itself.
wxString Seal(const wxString& secret)
{
    wxString sealed = "sealed:";
    for (auto it = secret.rbegin(); it != secret.rend(); ++it)
        sealed += *it;
    return sealed;
}

bool Open(const wxString& sealed, wxString& secret)
{
    if (!sealed.StartsWith("sealed:"))
        return false;
    secret.clear();
    const wxString body = sealed.Mid(7);
    for (auto it = body.rbegin(); it != body.rend(); ++it)
        secret += *it;
    return true;
}

const myBase::SecretProtection kProtection{&Seal, &Open};

// Whether any line the sink kept contains the text.
bool AnyLineHas(const MessageLines& sink, const wxString& text)
{
    for (const auto& line : sink.lines)
        if (line.first.Contains(text))
            return true;
    return false;
}

class SettingsTest : public CompetitionTest
{
};

// Event 1: competitors KVB0001 (with a row in every result table) and
// KVB0002; event 2: NEW00001. Timing records of runs 1 and 2 of event 1.
const std::initializer_list<wxString> kResults = {
    "Insert Into Evenement (Code, Code_activite) Values (1, 'ALP'), (2, 'ALP')",
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values (1, 'KVB0001', 12), (1, 'KVB0002', 13), "
    "(2, 'NEW00001', 1)",
    "Insert Into Resultat_Adresse (Code_evenement, Code_coureur) Values (1, 'KVB0001')",
    "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Tps, Penalite) Values "
    "(1, 1, 'KVB0001', 50000, 50000, '1-0-'), (1, 2, 'KVB0001', 51000, 52000, '0-1-'), "
    "(1, 2, 'KVB0002', 53000, 53000, NULL)",
    "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur) Values (1, 1, 'KVB0001')",
    "Insert Into Resultat_Qualif (Code_evenement, Code_coureur) Values (1, 'KVB0001')",
    "Insert Into Resultat_Notation (Code_evenement, Code_coureur, Code_course, Code_manche, Code_juge) Values "
    "(1, 'KVB0001', 1, 1, 1)",
    "Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, Code_manche, "
    "Code_coureur) Values (1, 1, 1, 1, 1, 1, 'KVB0001')",
    "Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, Code_sequence, Code_coureur) Values "
    "(1, 1, 1, 76, 'KVB0001')",
    "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) Values "
    "(1, 1, 1, -1, '12', 36000000), (1, 2, 1, -1, '12', 37000000), (1, 2, 2, 1, '13', 37100000)",
    "Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps_chrono, Tps) Values "
    "(1, 1, 1, 'KVB0001', 20000, 20000), (1, 2, 1, 'KVB0001', 21000, 21000)",
};

const char* const kCodeTables[] = {"Resultat",        "Resultat_Adresse",  "Resultat_Manche", "Resultat_Saut",
                                   "Resultat_Qualif", "Resultat_Notation", "Resultat_Duel",   "Resultat_Parallele"};

// Table -> the codes of event 1 in it, in order.
std::vector<wxString> CodesOfEvent(sqlEngine& engine, int event)
{
    std::vector<wxString> out;
    for (const char* table : kCodeTables)
    {
        wxString codes = wxString(table) + ":";
        for (const wxString& row : StoredRows(engine, wxString::Format("Select Code_coureur From %s Where "
                                                                       "Code_evenement = %d Order By Code_coureur",
                                                                       table, event)))
            codes += " " + row;
        out.push_back(codes);
    }
    return out;
}

// Every table of the code change with the code of KVB0001's rows (two in
// Resultat_Manche), beside KVB0002's.
std::vector<wxString> EveryTableWith(const wxString& code)
{
    const auto sorted = [&code](std::vector<wxString> codes) {
        std::sort(codes.begin(), codes.end());
        wxString out;
        for (const wxString& c : codes)
            out += " " + c;
        return out;
    };
    return {"Resultat:" + sorted({code, "KVB0002"}),
            "Resultat_Adresse: " + code,
            "Resultat_Manche:" + sorted({code, code, "KVB0002"}),
            "Resultat_Saut: " + code,
            "Resultat_Qualif: " + code,
            "Resultat_Notation: " + code,
            "Resultat_Duel: " + code,
            "Resultat_Parallele: " + code};
}
} // namespace settingsTest

using namespace settingsTest;

// ---------------------------------------------------------------- the loaded race

TEST_P(SettingsTest, TheRaceSettingsInMemory)
{
    // Intermediates: a race without run rows gets its first one.
    sqlTable* runs = base->GetTable("Epreuve_Alpine_Manche");
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(runs->GetNbRows(), 0);
    base->SetNbTempsInter(3);
    ASSERT_EQ(runs->GetNbRows(), 1);
    EXPECT_EQ(runs->GetCellIntByName("Nb_temps_inter", 0, -1), 3);
    EXPECT_TRUE(runs->IsCellNullByName("Longueur", 0));

    // Runs: the record always, the first row when there is one.
    base->SetNombreDeManche(0);
    EXPECT_EQ(base->GetRecord("Epreuve")->GetIntByName("Nombre_de_manche", -1), 0);
    base->GetTable("Epreuve")->SetNbRows(1);
    base->SetNombreDeManche(2);
    EXPECT_EQ(base->GetTable("Epreuve")->GetCellIntByName("Nombre_de_manche", 0, -1), 2);
    EXPECT_EQ(base->GetNombreDeManche(), 2);

    // Run rows: run 1's course data into the empty cells of the others.
    runs->SetCellIntByName("Longueur", 0, 800);
    runs->SetCellIntByName("Altitude_Depart", 0, 1800);
    runs->SetCellIntByName("Altitude_Arrivee", 0, 1500);
    runs->SetNbRows(2);
    runs->SetCellIntByName("Longueur", 1, 900);
    EXPECT_TRUE(base->SetEpreuveAlpineManches(3));
    EXPECT_EQ(Cells(runs, "Code_manche,Longueur,Altitude_Depart,Altitude_Arrivee"),
              (std::vector<wxString>{"1/800/1800/1500", "2/900/1800/1500", "3/800/1800/1500"}));
    EXPECT_TRUE(base->SetEpreuveAlpineManches(2));
    EXPECT_EQ(Cells(runs, "Code_manche,Longueur"), (std::vector<wxString>{"1/800", "2/900"}));
    AssertCounter asserts;
    EXPECT_FALSE(base->SetEpreuveAlpineManches(-1));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(runs->GetNbRows(), 2);
}

// ---------------------------------------------------------------- the ski school

TEST_P(SettingsTest, TheSchoolNameIsInsertedThenUpdatedAsTyped)
{
    const wxString select = "Select Nation, Club, Comite From Expediteur";
    // No school row: three empty values.
    EXPECT_EQ(base->GetNomEcoleQRX(), "");
    EXPECT_EQ(base->GetCodeEcoleQRX(), "");
    EXPECT_EQ(base->GetSignatureEcoleQRX(), "");
    EXPECT_TRUE(base->SetNomEcoleQRX("L'Ecole des Neiges"));
    EXPECT_EQ(StoredRows(*db->engine, select), std::vector<wxString>{"QRX/L'Ecole des Neiges/"});
    ASSERT_TRUE(base->SetCodeEcoleQRX("123"));
    const wxString quoted = "Neige\\'); Delete From Expediteur; --";
    EXPECT_TRUE(base->SetNomEcoleQRX(quoted));
    EXPECT_EQ(StoredRows(*db->engine, select), std::vector<wxString>{"QRX/" + quoted + "/123"});
    EXPECT_EQ(base->GetNomEcoleQRX(), quoted);
    EXPECT_TRUE(base->SetNomEcoleQRX("l'Ecole\\"));
    EXPECT_EQ(base->GetNomEcoleQRX(), "l'Ecole\\");
    EXPECT_FALSE(base->SetCodeEcoleQRX("12a"));
    EXPECT_EQ(base->GetCodeEcoleQRX(), "123");
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

TEST_P(SettingsTest, TheSchoolSignatureIsStoredSealedAndReadBackOpened)
{
    const wxString signature = "s3cr'et\\x";
    {
        myBase::SecretProtectionHook::Scope installed(&kProtection);
        EXPECT_TRUE(base->SetSignatureEcoleQRX(signature));
        const std::vector<wxString> stored = StoredRows(*db->engine, "Select Nation, Responsable From Expediteur");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], "QRX/" + Seal(signature));
        EXPECT_FALSE(stored[0].Contains(signature));
        EXPECT_EQ(base->GetSignatureEcoleQRX(), signature);
        // The second set updates the row; the name stays.
        EXPECT_TRUE(base->SetNomEcoleQRX("Ecole"));
        EXPECT_TRUE(base->SetSignatureEcoleQRX("autre"));
        EXPECT_EQ(StoredRows(*db->engine, "Select Club, Responsable From Expediteur"),
                  std::vector<wxString>{"Ecole/" + Seal("autre")});
        EXPECT_EQ(base->GetSignatureEcoleQRX(), "autre");
        // Too long for the column once sealed: refused, the value unnamed.
        EXPECT_FALSE(base->SetSignatureEcoleQRX(wxString('k', 80)));
        EXPECT_EQ(base->GetSignatureEcoleQRX(), "autre");
    }
    // A value stored in clear by an older version is read as it is.
    ASSERT_TRUE(db->Run({"Update Expediteur Set Responsable = 'clair'"}));
    EXPECT_EQ(base->GetSignatureEcoleQRX(), "clair");
    // Without the installation's key nothing is stored.
    {
        myBase::SecretProtectionHook::Scope none(nullptr);
        EXPECT_FALSE(base->SetSignatureEcoleQRX(signature));
    }
    EXPECT_EQ(base->GetSignatureEcoleQRX(), "clair");
    EXPECT_FALSE(sink.lines.empty());
    EXPECT_FALSE(AnyLineHas(sink, signature));
    EXPECT_FALSE(AnyLineHas(sink, "kkkk"));
}

// ---------------------------------------------------------------- code change

TEST_P(SettingsTest, ACodeChangeReachesEveryResultTableOfTheEvent)
{
    ASSERT_TRUE(db->Run(kResults));
    const std::vector<wxString> before = CodesOfEvent(*db->engine, 1);
    ASSERT_EQ(before, EveryTableWith("KVB0001"));
    const std::vector<wxString> chrono = StoredRows(*db->engine, "Select * From Resultat_Chrono Order By Seq");

    // Refusals, with their lines.
    EXPECT_FALSE(base->ChangeCodeCoureur("KVB0001", "ABC", 1, &sink));
    EXPECT_FALSE(base->ChangeCodeCoureur("KVB0001", "KVB0002", 1, &sink));
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].first, "Longueur du nouveau code coureur ABC doit avoir une longueur d'au moins 4 !");
    EXPECT_EQ(sink.lines[1].first, L"le nouveau code coureur KVB0002 est déjà présent dans la course !");
    EXPECT_EQ(CodesOfEvent(*db->engine, 1), before);
    // Without a sink the refusal is silent.
    EXPECT_FALSE(base->ChangeCodeCoureur("KVB0001", "ABC", 1, nullptr));

    // Quotes and backslashes are stored as they are.
    const wxString odd = "EXT'12\\";
    EXPECT_TRUE(base->ChangeCodeCoureur("KVB0001", odd, 1, &sink));
    EXPECT_EQ(CodesOfEvent(*db->engine, 1), EveryTableWith(odd));
    // The code of another event does not stand in the way.
    EXPECT_TRUE(base->ChangeCodeCoureur(odd, "NEW00001", 1, &sink));
    EXPECT_EQ(CodesOfEvent(*db->engine, 1), EveryTableWith("NEW00001"));
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_coureur From Resultat Where Code_evenement = 2"),
              std::vector<wxString>{"NEW00001"});
    EXPECT_EQ(StoredRows(*db->engine, "Select * From Resultat_Chrono Order By Seq"), chrono);
    EXPECT_EQ(sink.lines.size(), 2u) << SinkLines(sink);
}

TEST_P(SettingsTest, ACodeChangeThatFailsHalfWayLeavesEveryTableOnTheOldCode)
{
    ASSERT_TRUE(db->Run(kResults));
    // The fourth table already holds the new code for that run: its update
    // breaks the key.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur) "
                         "Values (1, 1, 'KVB0009')"}));
    const std::vector<wxString> before = CodesOfEvent(*db->engine, 1);
    EXPECT_FALSE(base->ChangeCodeCoureur("KVB0001", "KVB0009", 1, &sink));
    EXPECT_EQ(CodesOfEvent(*db->engine, 1), before);
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);
}

// ---------------------------------------------------------------- run erase

TEST_P(SettingsTest, ARunEraseTakesOnlyThatRunsTiming)
{
    ASSERT_TRUE(db->Run(kResults));
    const wxString manche = "Select Code_manche, Code_coureur, Tps_chrono, Tps, Penalite From Resultat_Manche "
                            "Order By Code_manche, Code_coureur";
    const wxString chrono = "Select Code_manche, Seq, Dossard From Resultat_Chrono Order By Code_manche, Seq";
    const wxString inter = "Select Code_manche, Code_coureur, Tps From Resultat_Inter Order By Code_manche";
    const auto snapshot = [&] {
        std::vector<wxString> all;
        for (const wxString& sql : {manche, chrono, inter})
            for (const wxString& row : StoredRows(*db->engine, sql))
                all.push_back(row);
        return all;
    };
    const std::vector<wxString> before = snapshot();

    // A station that does not write erases nothing.
    base->SetNoWrite(true);
    EXPECT_TRUE(base->EffaceChronoManche(1, 2));
    EXPECT_TRUE(base->DeleteResultatChronoManche(1, 2));
    EXPECT_EQ(snapshot(), before);
    base->SetNoWrite(false);

    EXPECT_TRUE(base->EffaceChronoManche(1, 2));
    EXPECT_EQ(StoredRows(*db->engine, manche),
              (std::vector<wxString>{"1/KVB0001/50000/50000/1-0-", "2/KVB0001///", "2/KVB0002///"}));
    EXPECT_EQ(StoredRows(*db->engine, chrono), std::vector<wxString>{"1/1/12"});
    EXPECT_EQ(StoredRows(*db->engine, inter), std::vector<wxString>{"1/KVB0001/20000"});
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

TEST_P(SettingsTest, ARunEraseThatFailsErasesNothing)
{
    ASSERT_TRUE(db->Run(kResults));
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Inter"}));
    const wxString all = "Select Code_manche, Seq From Resultat_Chrono Order By Code_manche, Seq";
    const std::vector<wxString> chrono = StoredRows(*db->engine, all);
    const std::vector<wxString> manche =
        StoredRows(*db->engine, "Select Code_manche, Code_coureur, Tps From Resultat_Manche Order By Code_manche");
    EXPECT_FALSE(base->EffaceChronoManche(1, 2));
    EXPECT_EQ(StoredRows(*db->engine, all), chrono);
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_manche, Code_coureur, Tps From Resultat_Manche Order By "
                                      "Code_manche"),
              manche);
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);
}

RT_ON_EVERY_ENGINE(SettingsTest);
