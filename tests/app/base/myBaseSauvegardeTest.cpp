// The competition backup on SQLite and on the test MariaDB: the text written
// for a small event byte for byte, the restore as an event of its own (one
// transaction: a refused row leaves nothing), the reader's warnings and
// refusals, the ski-school origin question, and the copy of timing records
// from one event into another.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "advCharset.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlCURLTestSupport.h"
#include "sqlRecord.h"

namespace myBaseSauvegardeTesting
{
using Texts = std::vector<wxString>;

// The statements of a small event 12: two races (the second without codex,
// with a transfer file and without management code), a run each, five
// competitors (texts holding a quote, a separator, a line end and blanks),
// twenty passages, the transfer rows with passwords, the race's discipline,
// category grid and categories.
::testing::AssertionResult RunAll(CompetitionDatabase& db, const std::vector<wxString>& statements)
{
    for (const wxString& sql : statements)
        if (auto result = db.Run({sql}); !result)
            return result;
    return ::testing::AssertionSuccess();
}

std::vector<wxString> SmallEvent()
{
    static const char* const statements[] = {
        "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle, Facteur_f, Ordre) "
        "Values ('ALP', 'KVB', '2027', 'SL', 'Slalom', 730.5, 1)",
        "Insert Into Grille_Categorie (Code_activite, Code_entite, Code_saison, Code, Libelle, Officiel) "
        "Values ('ALP', 'KVB', '2027', 'G1', 'Grille', 'N')",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Libelle, An_min, An_max, "
        "Sexe, Type, Ordre) Values ('ALP', 'KVB', '2027', 'G1', 'U16', 'Moins de 16', 2011, 2012, 'T', 'C', 2)",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Libelle, An_min, An_max, "
        "Sexe, Type, Ordre) Values ('ALP', 'KVB', '2027', 'G1', 'U14', 'Moins de 14', 2013, 2014, 'T', 'C', 1)",
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_origine, Nom, Station, "
        "Date_debut) Values (12, 'ALP', 'KVB', '2027', 'KVB', 'Coupe d''hiver', 'Les Crêtes', '2026-12-19')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie, Code_categorie, Code_gestion, Sexe, Codex, Fichier_transfert, "
        "Nombre_de_manche, Date_epreuve) Values (12, 1, 'ALP', 'KVB', '2027', 'SL', 'G1', 'U14', 3, 'F', 'CX1', "
        "'FT1', 1, '2026-12-19')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Fichier_transfert, Nombre_de_manche) "
        "Values (12, 2, 'ALP', 'KVB', '2027', 'SL', 'G1', 'U16', 'M', 'FT2', 1)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter, "
        "Nom_traceur) Values (12, 1, 1, 1, 'Traceur')",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) "
        "Values (12, 2, 1, 0)",
        "Insert Into Epreuve_Transfert (Code_evenement, Code_epreuve, Mot_de_passe, Declaration_accident) "
        "Values (12, 1, 'secret', 'N')",
        "Insert Into Evenement_Transfert (Code_evenement, Mot_de_passe) Values (12, 'secret2')",
        "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, Point) "
        "Values (12, 'C1', 1, 1, 'O''Brien;--', 'Ann', 'F', 2013, 12.5)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An) "
        "Values (12, 'C2', 1, 2, 'a|b', 'Zoé', 'F', 2014)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An) "
        "Values (12, 'C3', 2, 3, 'Ligne\nsuite', 'Luc', 'M', 2011)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An) "
        "Values (12, 'C4', 2, 4, 'Tab\tici', 'Marc\\', 'M', 2012)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Sexe) "
        "Values (12, 'C5', 2, 5, 'Dupont', 'M')",
    };
    static std::vector<wxString> all;
    if (all.empty())
    {
        for (const char* sql : statements)
            all.push_back(wxString::FromUTF8(sql));
        // Twenty passages of run 1: starts and finishes of bibs 1 to 5, two
        // of them timed twice, and intermediates.
        for (int seq = 1; seq <= 20; ++seq)
            all.push_back(wxString::Format("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, "
                                           "Dossard, Heure, Origine) Values (12, 1, %d, %d, '%d', %d, '%s')",
                                           seq, seq % 3 == 0 ? 1 : (seq % 2 ? 0 : -1), 1 + seq % 5,
                                           36000000 + seq * 1234, seq % 3 == 0 ? "1" : (seq % 2 ? "D" : "A")));
    }
    return all;
}

class SauvegardeTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        base->SetActiveSaison("2027");
    }
    ::testing::AssertionResult Store(const std::vector<wxString>& statements)
    {
        for (const wxString& sql : statements)
            if (auto result = db->Run({sql}); !result)
                return result;
        return ::testing::AssertionSuccess();
    }
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }

    // The backup of the event as the bytes written in the encoding.
    std::string Write(int event, wxFontEncoding encoding = wxFONTENCODING_CP1252, bool* ok = nullptr)
    {
        wxMemoryOutputStream memory;
        const bool written = base->WriteSauvegarde(memory, encoding, event, wxString());
        if (ok)
            *ok = written;
        std::string bytes(memory.GetSize(), '\0');
        memory.CopyTo(bytes.data(), bytes.size());
        return bytes;
    }
    int Read(const std::string& bytes, bool readOnly = false, bool askOrigin = false,
             wxFontEncoding encoding = wxFONTENCODING_CP1252)
    {
        wxMemoryInputStream input(bytes.data(), bytes.size());
        return base->ReadSauvegarde(input, encoding, readOnly, askOrigin);
    }
    bool SinkHas(const wxString& text, int type) const
    {
        for (const auto& line : sink.lines)
            if (line.first == text && line.second == type)
                return true;
        return false;
    }
    // The counts of every table, to show that nothing was written.
    std::map<wxString, int> AllCounts() const
    {
        std::map<wxString, int> counts;
        for (int t = 0; t < base->GetNbTables(); ++t)
        {
            const wxString name = base->GetTableByIndex(t)->GetName();
            if (!name.StartsWith("@") && base->GetTableByIndex(t)->GetNbColumns() > 0)
                counts[name] = Count("Select Count(*) From " + name);
        }
        return counts;
    }
};

// The text of a backup with the machine part of Key_hdd (third field) made
// "M", CR LF kept.
std::string MaskMachine(std::string bytes)
{
    const size_t key = bytes.find("/276/");
    if (key == std::string::npos)
        return bytes;
    const size_t from = key + 5, to = bytes.find('/', from);
    if (to != std::string::npos)
        bytes.replace(from, to - from, "M");
    return bytes;
}

// The backup of the small event as the format's rules give it, checked line
// by line against them: the header; one block per table that has rows, in
// the writer's order, its header announcing the rows; each row the values'
// canonical texts each followed by "|" (nothing for a null; "%f" for a
// double; dates "YYYY/MM/DD"), "|" as 0x08 and a line feed as 0x14, a tab
// and a backslash as they are; Windows-1252 bytes ("\xEA", "\xE9"); every
// line ending in CR LF; Key_hdd "<program version>/276/<machine>/" (no
// program version in the tests, the machine masked "M"); the transfer
// passwords empty.
const char* const kGolden = "\\{KVB-NEVAR-SAV-v1}\\\r\n"
                            "\\{Evenement}\\1\r\n"
                            "12|ALP|KVB|2027|KVB|||||Coupe d'hiver||Les Cr\xEAtes||||||||||/276/M/||2026/12/19||||\r\n"
                            "\\{Epreuve}\\2\r\n"
                            "12|1|ALP|KVB|2027||SL|||G1||U14||3|F|||2026/12/19|||1|||||||FT1|CX1||||||\r\n"
                            "12|2|ALP|KVB|2027||SL|||G1||U16|||M||||||1|||||||FT2|||||||\r\n"
                            "\\{Epreuve_Alpine_Manche}\\2\r\n"
                            "12|1|1|1||Traceur||||||||||||||\r\n"
                            "12|2|1|0||||||||||||||||\r\n"
                            "\\{Resultat}\\5\r\n"
                            "12|C1|1|1|||O'Brien;--|Ann|F|2013||||||||12.500000||||||||||||||||||||||\r\n"
                            "12|C2|1|2|||a\x08"
                            "b|Zo\xE9|F|2014||||||||||||||||||||||||||||||\r\n"
                            "12|C3|2|3|||Ligne\x14suite|Luc|M|2011||||||||||||||||||||||||||||||\r\n"
                            "12|C4|2|4|||Tab\x09ici|Marc\\|M|2012||||||||||||||||||||||||||||||\r\n"
                            "12|C5|2|5|||Dupont||M|||||||||||||||||||||||||||||||\r\n"
                            "\\{Resultat_Chrono}\\20\r\n"
                            "12|1|1|0|2||36001234|D||||||\r\n"
                            "12|1|2|-1|3||36002468|A||||||\r\n"
                            "12|1|3|1|4||36003702|1||||||\r\n"
                            "12|1|4|-1|5||36004936|A||||||\r\n"
                            "12|1|5|0|1||36006170|D||||||\r\n"
                            "12|1|6|1|2||36007404|1||||||\r\n"
                            "12|1|7|0|3||36008638|D||||||\r\n"
                            "12|1|8|-1|4||36009872|A||||||\r\n"
                            "12|1|9|1|5||36011106|1||||||\r\n"
                            "12|1|10|-1|1||36012340|A||||||\r\n"
                            "12|1|11|0|2||36013574|D||||||\r\n"
                            "12|1|12|1|3||36014808|1||||||\r\n"
                            "12|1|13|0|4||36016042|D||||||\r\n"
                            "12|1|14|-1|5||36017276|A||||||\r\n"
                            "12|1|15|1|1||36018510|1||||||\r\n"
                            "12|1|16|-1|2||36019744|A||||||\r\n"
                            "12|1|17|0|3||36020978|D||||||\r\n"
                            "12|1|18|1|4||36022212|1||||||\r\n"
                            "12|1|19|0|5||36023446|D||||||\r\n"
                            "12|1|20|-1|1||36024680|A||||||\r\n"
                            "\\{Discipline}\\1\r\n"
                            "ALP|KVB|2027|SL|Slalom||730.500000|1||||||\r\n"
                            "\\{Grille_Categorie}\\1\r\n"
                            "ALP|KVB|2027|G1|Grille|N|||\r\n"
                            "\\{Categorie}\\2\r\n"
                            "ALP|KVB|2027|G1|U14|Moins de 14|2013|2014|T|C|1|||\r\n"
                            "ALP|KVB|2027|G1|U16|Moins de 16|2011|2012|T|C|2|||\r\n"
                            "\\{Evenement_Transfert}\\1\r\n"
                            "12||\r\n"
                            "\\{Epreuve_Transfert}\\1\r\n"
                            "12|1||N||\r\n";

} // namespace myBaseSauvegardeTesting
using namespace myBaseSauvegardeTesting;

TEST_P(SauvegardeTest, BackupTextIsTheSameOnEveryEngine)
{
    ASSERT_TRUE(Store(SmallEvent()));
    bool ok = false;
    const std::string bytes = MaskMachine(Write(12, wxFONTENCODING_CP1252, &ok));
    ASSERT_TRUE(ok) << SinkLines(sink);
    // The header, CR LF at every line end and no bare line feed.
    EXPECT_EQ(bytes.rfind("\\{KVB-NEVAR-SAV-v1}\\\r\n", 0), 0u);
    EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
        {
            ++lf;
            crlf += i > 0 && bytes[i - 1] == '\r';
        }
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    // Windows-1252 bytes: "ê" and "é" are one byte each.
    EXPECT_NE(bytes.find("Les Cr\xEAtes|"), std::string::npos);
    EXPECT_NE(bytes.find("|Zo\xE9|"), std::string::npos);
    // Escapes: "|" as 0x08, a line feed as 0x14; a tab and a backslash as
    // they are.
    EXPECT_NE(bytes.find("|a\x08"
                         "b|"),
              std::string::npos);
    EXPECT_NE(bytes.find("|Ligne\x14suite|"), std::string::npos);
    EXPECT_NE(bytes.find("|Tab\tici|Marc\\|"), std::string::npos);
    EXPECT_EQ(bytes, kGolden);
    const std::string golden = advCharset::ToUTF8(advCharset::FromCP1252(bytes));
    SCOPED_TRACE(golden);
    // The blocks, in their order, with their counts.
    const char* const blocks[] = {
        "\\{Evenement}\\1\r\n",        "\\{Epreuve}\\2\r\n",          "\\{Epreuve_Alpine_Manche}\\2\r\n",
        "\\{Resultat}\\5\r\n",         "\\{Resultat_Chrono}\\20\r\n", "\\{Discipline}\\1\r\n",
        "\\{Grille_Categorie}\\1\r\n", "\\{Categorie}\\2\r\n",        "\\{Evenement_Transfert}\\1\r\n",
        "\\{Epreuve_Transfert}\\1\r\n"};
    size_t at = 0;
    for (const char* block : blocks)
    {
        const size_t found = bytes.find(block, at);
        EXPECT_NE(found, std::string::npos) << block;
        if (found != std::string::npos)
            at = found;
    }
    // The event row: its Key_hdd is "<version>/276/<machine>/".
    EXPECT_NE(bytes.find("|/276/M/|"), std::string::npos);
    // Rows by their exact text.
    EXPECT_NE(bytes.find("\r\n12|1|1|1||Traceur||||||||||||||\r\n12|2|1|0||||||||||||||||\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n12|1||N||\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n12||\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n12|1|3|1|4||36003702|1||||||\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nALP|KVB|2027|SL|Slalom||730.500000|1|"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nALP|KVB|2027|G1|U14|Moins de 14|2013|2014|T|C|1|||\r\n"), std::string::npos);

    // The same bytes from the other engine: the fixture's text.
    static std::map<std::string, std::string> texts;
    texts[GetParam()] = bytes;
    if (texts.size() == 2)
    {
        EXPECT_EQ(texts["sqlite"], texts["mariadb"]);
    }
}

TEST_P(SauvegardeTest, RestoreGivesAnEventOfItsOwn)
{
    ASSERT_TRUE(Store(SmallEvent()));
    const std::string bytes = Write(12);
    // The competitors' columns (the times' null is the engine's own form).
    const wxString columns = "Select Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, Point, Categ From "
                             "Resultat Where Code_evenement = ";
    const auto before = Rows(columns + "12 Order By Code_coureur");
    const int first = Read(bytes);
    ASSERT_GT(first, 12) << SinkLines(sink);
    EXPECT_TRUE(
        SinkHas(wxString::Format(wxString::FromUTF8("Importation Course n°%d OK ..."), first), advMESSAGE_SUCCESS));
    const int second = Read(bytes);
    ASSERT_GT(second, first) << SinkLines(sink);

    // Every competitor as written, under the new code.
    auto after = Rows(columns + wxString::Format("%d Order By Code_coureur", first));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(advCharset::ToUTF8(after[i]), advCharset::ToUTF8(before[i]));
    EXPECT_EQ(Rows(wxString::Format("Select Nom From Resultat Where Code_evenement = %d Order By Code_coureur", first)),
              (Texts{"O'Brien;--", "a|b", "Ligne\nsuite", "Tab\tici", "Dupont"}));
    EXPECT_EQ(Count(wxString::Format("Select Count(*) From Resultat_Chrono Where Code_evenement = %d", first)), 20);
    // The race without codex takes its transfer file; no management code
    // becomes 11; passwords are never restored.
    EXPECT_EQ(Rows(wxString::Format("Select Code_epreuve, Codex, Code_gestion From Epreuve Where Code_evenement = %d "
                                    "Order By Code_epreuve",
                                    first)),
              (Texts{"1/CX1/3", "2/FT2/11"}));
    EXPECT_EQ(Rows(wxString::Format("Select Mot_de_passe From Epreuve_Transfert Where Code_evenement = %d", first)),
              (Texts{""}));
    EXPECT_EQ(Rows(wxString::Format("Select Mot_de_passe From Evenement_Transfert Where Code_evenement = %d", first)),
              (Texts{""}));
    // The event's season became a code; reference rows are not doubled.
    EXPECT_EQ(Count("Select Count(*) From Saison Where Code = '2027'"), 1);
    EXPECT_EQ(Count("Select Count(*) From Categorie"), 2);
    EXPECT_EQ(Count("Select Count(*) From Discipline"), 1);
    // The first race is in the record.
    EXPECT_EQ(base->GetRecord("Epreuve")->GetIntByName("Code_evenement", -1), second);
}

// A row the database refuses (two competitors of one key) leaves nothing:
// no event, no reference row.
TEST_P(SauvegardeTest, RefusedRowLeavesNothing)
{
    ASSERT_TRUE(Store(SmallEvent()));
    std::string bytes = Write(12);
    const size_t block = bytes.find("\\{Resultat}\\5\r\n");
    ASSERT_NE(block, std::string::npos);
    const size_t line = block + std::string("\\{Resultat}\\5\r\n").size();
    const std::string first = bytes.substr(line, bytes.find("\r\n", line) + 2 - line);
    bytes.insert(line, first);
    // A reference row that the database lacks, to see it undone too.
    ASSERT_TRUE(Store({"Delete From Categorie Where Code = 'U16'"}));
    const auto counts = AllCounts();
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_EQ(AllCounts(), counts);
    EXPECT_EQ(Count("Select Count(*) From Saison Where Code = '2027'"), 0);
}

TEST_P(SauvegardeTest, OriginQuestionReplacesOrKeeps)
{
    ASSERT_TRUE(Store({"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_local, "
                       "Code_gestion, Nom) Values (30, 'QRX', 'QRX', '2027', 7, 123, 'Origine')",
                       "Insert Into Resultat (Code_evenement, Code_coureur, Nom) Values (30, 'X', 'Avant')",
                       "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_local, "
                       "Code_gestion, Nom) Values (31, 'QRX', 'QRX', '2027', 7, 123, 'Sauvegarde')",
                       "Insert Into Resultat (Code_evenement, Code_coureur, Nom) Values (31, 'Y', 'Apres')",
                       "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_local, "
                       "Code_gestion, Nom) Values (40, 'QRX', 'QRX', '2027', 8, 42, 'Courte')"}));
    const std::string backup = Write(31);
    ASSERT_TRUE(Store({"Delete From Resultat Where Code_evenement = 31", "Delete From Evenement Where Code = 31"}));

    // No: a new event, the origin kept.
    prompt.answers = {wxNO};
    const int kept = Read(backup, false, true);
    EXPECT_GT(kept, 40) << SinkLines(sink);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Information");
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Voulez vous importer les données dans la course d'origine n° 30? \n- OUI pour "
                                 "remplacer la course n°30\n- NON pour la création d'une nouvelle course avec un "
                                 "nouveau numéro"));
    EXPECT_EQ(prompt.entries[0].style, wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
    EXPECT_EQ(Rows("Select Nom From Resultat Where Code_evenement = 30"), (Texts{"Avant"}));

    // Yes: the backup under the origin's code, the origin's rows gone. The
    // newest matching event is the origin now.
    ASSERT_TRUE(Store({wxString::Format("Delete From Resultat Where Code_evenement = %d", kept),
                       wxString::Format("Delete From Evenement Where Code = %d", kept)}));
    prompt.answers = {wxYES};
    EXPECT_EQ(Read(backup, false, true), 30) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Nom From Resultat Where Code_evenement = 30"), (Texts{"Apres"}));
    EXPECT_EQ(Rows("Select Nom From Evenement Where Code = 30"), (Texts{"Sauvegarde"}));

    // Without the question (the ZIP import), or for a management code of
    // two characters, nothing is asked.
    prompt.entries.clear();
    EXPECT_GT(Read(backup, false, false), 40);
    const std::string shortCode = Write(40);
    EXPECT_GT(Read(shortCode, false, true), 40);
    // Nor for an event that is not the ski-school network's.
    ASSERT_TRUE(Store({"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_local, "
                       "Code_gestion, Nom) Values (45, 'ALP', 'KVB', '2027', 7, 123, 'Alpin')"}));
    EXPECT_GT(Read(Write(45), false, true), 45);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_P(SauvegardeTest, UnknownCategoryTakesTheGridsFirstOrAllCategories)
{
    ASSERT_TRUE(Store(SmallEvent()));
    ASSERT_TRUE(Store({"Update Epreuve Set Code_categorie = 'XX' Where Code_evenement = 12 And Code_epreuve = 1",
                       "Update Epreuve Set Code_grille_categorie = 'G2' Where Code_evenement = 12 And "
                       "Code_epreuve = 2"}));
    const int code = Read(Write(12));
    ASSERT_GT(code, 0) << SinkLines(sink);
    EXPECT_EQ(Rows(wxString::Format("Select Code_categorie From Epreuve Where Code_evenement = %d Order By "
                                    "Code_epreuve",
                                    code)),
              (Texts{"U14", "*"}));
    EXPECT_EQ(Rows("Select Libelle, Sexe, Type From Categorie Where Code_grille = 'G2'"),
              (Texts{wxString::FromUTF8("Toutes les Catégories/T/R")}));
}

TEST_P(SauvegardeTest, CopiedPassagesFollowTheTargetsLast)
{
    ASSERT_TRUE(Store(SmallEvent()));
    ASSERT_TRUE(Store({"Insert Into Evenement (Code, Nom) Values (15, 'Cible')",
                       "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, Origine) "
                       "Values (15, 1, 40, 0, '9', 100, 'D')"}));
    int last = 0;
    EXPECT_TRUE(base->CopyResultatChrono(12, 1, -1, 15, 1, last)) << SinkLines(sink);
    const int finishes = Count("Select Count(*) From Resultat_Chrono Where Code_evenement = 12 And Id = -1");
    ASSERT_GT(finishes, 0);
    EXPECT_EQ(last, 40 + finishes);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono Where Code_evenement = 15 And Id = -1 And Origine = 'A' "
                    "And Seq > 40"),
              finishes);
    // The source is left as it was; nothing to copy is no failure.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono Where Code_evenement = 12"), 20);
    EXPECT_TRUE(base->CopyResultatChrono(12, 2, -1, 15, 1, last));
    // A base that does not write stores nothing and answers true.
    base->SetNoWrite(true);
    EXPECT_TRUE(base->CopyResultatChrono(12, 1, 0, 15, 1, last));
    base->SetNoWrite(false);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono Where Code_evenement = 15"), 1 + finishes);
}

// A character Windows-1252 cannot hold is written "?", with one warning
// giving the count; the clipboard's UTF-8 keeps it.
TEST_P(SauvegardeTest, CharactersOutsideTheSetAreCounted)
{
    ASSERT_TRUE(db->Run({wxString::FromUTF8("Insert Into Evenement (Code, Nom, Station) Values (3, "
                                            "'Ski ? \xC5\x81\xC3\xB3"
                                            "d\xC5\xBA', '\xE2\x82\xAC')")}));
    // The database keeps texts in its own set: only one that keeps these
    // characters can show what the file does with them.
    if (Rows("Select Nom From Evenement Where Code = 3") != Texts{wxString::FromUTF8("Ski ? \xC5\x81\xC3\xB3"
                                                                                     "d\xC5\xBA")})
        GTEST_SKIP() << "the database does not keep characters outside Windows-1252";
    wxMemoryOutputStream memory;
    ASSERT_TRUE(base->WriteSauvegarde(memory, wxFONTENCODING_CP1252, 3, wxString()));
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    EXPECT_NE(bytes.find("|Ski ? ?\xF3"
                         "d?||\x80|"),
              std::string::npos);
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Sauvegarde : 2 caractère(s) hors du jeu Windows-1252 écrit(s) \"?\""),
                        advMESSAGE_WARNING))
        << SinkLines(sink);
    wxMemoryOutputStream utf8;
    ASSERT_TRUE(base->WriteSauvegarde(utf8, wxFONTENCODING_UTF8, 3, wxString()));
    std::string text(utf8.GetSize(), '\0');
    utf8.CopyTo(text.data(), text.size());
    EXPECT_NE(text.find("|Ski ? \xC5\x81\xC3\xB3"
                        "d\xC5\xBA|"),
              std::string::npos);
}

RT_ON_EVERY_ENGINE(SauvegardeTest);

// ---------------------------------------------------------------- the reader, on one engine

class SauvegardeReaderTest : public SQLiteCompetitionTest
{
protected:
    int Read(const std::string& text, bool readOnly = true)
    {
        wxMemoryInputStream input(text.data(), text.size());
        return base->ReadSauvegarde(input, wxFONTENCODING_CP1252, readOnly, false);
    }
    bool SinkHas(const wxString& text, int type) const
    {
        for (const auto& line : sink.lines)
            if (line.first == text && line.second == type)
                return true;
        return false;
    }
};

TEST_F(SauvegardeReaderTest, RowLinesAreReadByPosition)
{
    // A header after other characters; a row of blanks and nulls; trimmed
    // values; the escapes; a row with more values than columns and one with
    // fewer; a last line without line end; LF and CR line ends.
    const std::string text = "xx\\{KVB-NEVAR-SAV-v1}\\\r\n"
                             "\\{Resultat}\\3\r\n"
                             "12| abc |1|\x08x\x14y\x15z|\n"
                             "12|  |\r"
                             "12|C3|2|||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||"
                             "||||||||||||||||||||||||||||||||||||||||||||||extra|more|\r\n"
                             "\\{Inconnue}\\2\r\n"
                             "1|2|\r\n"
                             "\\{Epreuve_Transfert}\\1\r\n"
                             "12|1|x|N|";
    EXPECT_EQ(Read(text), -1);
    const sqlTable* results = base->GetTable("Resultat");
    ASSERT_EQ(results->GetNbRows(), 3) << SinkLines(sink);
    EXPECT_EQ(results->GetCellByName("Code_coureur", 0), "abc");
    EXPECT_EQ(results->GetCellByName("Code_epreuve", 0), "1");
    EXPECT_TRUE(results->IsCellNullByName("Code_coureur", 1));
    EXPECT_EQ(results->GetCellByName("Code_coureur", 2), "C3");
    EXPECT_EQ(results->GetCellByName("Code_epreuve", 2), "2");
    const sqlTable* transfers = base->GetTable("Epreuve_Transfert");
    ASSERT_EQ(transfers->GetNbRows(), 1);
    EXPECT_EQ(transfers->GetCellByName("Declaration_accident", 0), "N");
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Table Inconnue non présente dans la base ..."), advMESSAGE_WARNING));
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Enregistrement des paramètres de la course ..."), advMESSAGE_PLAIN));

    // The row line's third value: the escapes come back.
    const std::string escaped = "\\{KVB-NEVAR-SAV-v1}\\\r\n\\{Resultat}\\1\r\n12|C1|1|7|1|\x08x\x14y\x15z|\r\n";
    EXPECT_EQ(Read(escaped), -1);
    EXPECT_EQ(base->GetTable("Resultat")->GetCellByName("Reserve", 0), "|x\ny\rz");
}

TEST_F(SauvegardeReaderTest, CountsThatDifferAreWarned)
{
    // A row of nulls only is counted but not written: the reader warns.
    const std::string text = "\\{KVB-NEVAR-SAV-v1}\\\r\n\\{Resultat}\\3\r\n12|C1|\r\n12|C2|\r\n";
    EXPECT_EQ(Read(text), -1);
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Table Resultat : 2 ligne(s) lue(s) contre 3 ligne(s) attendue(s) ! "),
                        advMESSAGE_WARNING))
        << SinkLines(sink);
}

TEST_F(SauvegardeReaderTest, NotABackupChangesNothing)
{
    const auto before = StoredRows(*db->engine, "Select Count(*) From Evenement");
    EXPECT_EQ(Read("\\{Evenement}\\1\r\n5|ALP|\r\n", false), -1);
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Les données ne proviennent pas d'un fichier de sauvegarde valide !"),
                        advMESSAGE_ERROR));
    EXPECT_EQ(Read("", false), -1);
    // No event row: -1 and nothing written.
    EXPECT_EQ(Read("\\{KVB-NEVAR-SAV-v1}\\\r\n\\{Resultat}\\1\r\n12|C1|\r\n", false), -1);
    EXPECT_EQ(StoredRows(*db->engine, "Select Count(*) From Evenement"), before);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat", -1), 0);
}

TEST_F(SauvegardeReaderTest, NewerSchemaIsRefused)
{
    // Key_hdd is the event's 22nd column.
    const std::string text =
        "\\{KVB-NEVAR-SAV-v1}\\\r\n\\{Evenement}\\1\r\n5|ALP|KVB|2027|" + std::string(17, '|') + "4.0u/999/3 abc/|\r\n";
    EXPECT_EQ(Read(text, false), -1);
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Version de base du fichier 999 différente de la version de la base 276 : "
                                           "importation impossible ..."),
                        advMESSAGE_ERROR))
        << SinkLines(sink);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Evenement", -1), 0);
}

TEST_F(SauvegardeReaderTest, LiveTimesAreReadButNotRestored)
{
    const std::string text = "\\{KVB-NEVAR-SAV-v1}\\\r\n\\{Evenement}\\1\r\n5|ALP|KVB|2027|\r\n"
                             "\\{Resultat_Time}\\1\r\n5|1|2|3|4|\r\n";
    const int code = Read(text, false);
    ASSERT_GT(code, 0) << SinkLines(sink);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Time", -1), 0);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Saison Where Code = '2027'", -1), 1);
}

TEST_F(SauvegardeReaderTest, UnknownEventIsNotWritten)
{
    wxMemoryOutputStream memory;
    EXPECT_FALSE(base->WriteSauvegarde(memory, wxFONTENCODING_CP1252, 77, wxString()));
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, "\\{KVB-NEVAR-SAV-v1}\\\r\n");
    EXPECT_TRUE(SinkHas("Code Evenement 77 Inexistant ...", advMESSAGE_ERROR));
}

// ---------------------------------------------------------------- files, archives, tables

namespace myBaseSauvegardeTesting
{
// A sink that the user cancels when the progress reaches a line count.
class CancellingSink : public MessageLines
{
public:
    void SetProgression(const wxString& text) override
    {
        progress.push_back(text);
        if (!cancelAt.empty() && text.EndsWith(" " + cancelAt))
            cancelled = true;
    }
    void SetCancelled(bool value) override { cancelled = value; }
    bool IsRunning() const override { return !cancelled; }

    std::vector<wxString> progress;
    wxString cancelAt;
    bool cancelled = false;
};

std::string ReadFileBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SauvegardeFileTest : public SQLiteCompetitionTest
{
protected:
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        base->SetActiveSaison("2027");
        db->engine->SetMessage(&lines);
    }
    bool Has(const wxString& text, int type) const
    {
        for (const auto& line : lines.lines)
            if (line.first == text && line.second == type)
                return true;
        return false;
    }
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    // The program's data folder, and so its temporary folder, in this case's
    // folder until the case ends.
    void OwnTempFolder()
    {
        const wxString data = folder.File("data");
        ASSERT_TRUE(wxMkdir(data));
        m_data.emplace(data);
    }

    CancellingSink lines;

private:
    std::optional<DataFolder> m_data;
};
} // namespace myBaseSauvegardeTesting
using namespace myBaseSauvegardeTesting;

TEST_F(SauvegardeFileTest, SavedFileRestoresAndUnknownEventLeavesNoFile)
{
    ASSERT_TRUE(RunAll(*db, SmallEvent()));
    const wxString path = folder.File("sos12.sav");
    ASSERT_TRUE(base->SaveSauvegardeFile(path, 12, false, true, wxString())) << SinkLines(lines);
    EXPECT_TRUE(Has("Sauvegarde OK : " + path, advMESSAGE_SUCCESS));
    EXPECT_TRUE(myBase::IsFichierSauvegarde(path));
    const int code = base->LoadSauvegardeFile(path, false, true);
    EXPECT_GT(code, 12) << SinkLines(lines);
    EXPECT_EQ(Count(wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", code)), 5);
    // Read-only: the tables hold the backup, nothing is stored.
    const int events = Count("Select Count(*) From Evenement");
    EXPECT_EQ(base->LoadSauvegardeFile(path, true, false), -1);
    EXPECT_EQ(base->GetTable("Resultat")->GetNbRows(), 5);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), events);

    const wxString unknown = folder.File("sos77.sav");
    EXPECT_FALSE(base->SaveSauvegardeFile(unknown, 77, false, true, wxString()));
    EXPECT_TRUE(Has("Code Evenement 77 Inexistant ...", advMESSAGE_ERROR));
    EXPECT_FALSE(wxFileExists(unknown));
    EXPECT_FALSE(base->SaveSauvegardeFile(folder.File("absent/x.sav"), 12, false, true, wxString()));
    EXPECT_TRUE(Has("Ouverture Impossible du fichier " + folder.File("absent/x.sav") + " ...", advMESSAGE_ERROR));
    EXPECT_EQ(base->LoadSauvegardeFile(folder.File("absent.sav"), false, false), -1);
    EXPECT_TRUE(Has("Lecture du fichier " + folder.File("absent.sav") + " Impossible !", advMESSAGE_ERROR));
}

TEST_F(SauvegardeFileTest, ZipOfThreeEventsRestoresThree)
{
    ASSERT_TRUE(RunAll(*db, SmallEvent()));
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Code_activite, Nom) Values (13, 'ALP', 'Treize')",
                         "Insert Into Evenement (Code, Code_activite, Nom) Values (14, 'ALP', 'Quatorze')"}));
    OwnTempFolder();
    const auto before = UserTempEntries();
    const wxString zip = folder.File("sos12.zip");
    ASSERT_TRUE(base->SaveSauvegardeZIP(zip, {12, 13, 14})) << SinkLines(lines);
    EXPECT_TRUE(Has("Sauvegardes " + zip + " ok ...", advMESSAGE_SUCCESS));
    EXPECT_EQ(UserTempEntries(), before);
    ASSERT_TRUE(base->ImportSauvegardeZIP(zip)) << SinkLines(lines);
    EXPECT_TRUE(Has("Import ZIP OK ...", advMESSAGE_SUCCESS));
    EXPECT_EQ(Rows("Select Nom From Evenement Where Code > 14 Order By Code"),
              (Texts{"Coupe d'hiver", "Treize", "Quatorze"}));
    EXPECT_EQ(UserTempEntries(), before);

    // An unknown event is named, the others are still zipped.
    EXPECT_FALSE(base->SaveSauvegardeZIP(zip, {13, 99}));
    EXPECT_TRUE(
        Has(wxString::FromUTF8("Sauvegardes ") + zip + wxString::FromUTF8(" : course(s) non sauvegardée(s) : 99"),
            advMESSAGE_ERROR))
        << SinkLines(lines);
    ASSERT_TRUE(base->ImportSauvegardeZIP(zip));
    EXPECT_EQ(Count("Select Count(*) From Evenement Where Nom = 'Treize'"), 3);
    // Nothing to zip: an error line, no archive.
    EXPECT_FALSE(base->SaveSauvegardeZIP(folder.File("vide.zip"), {99}));
    EXPECT_FALSE(wxFileExists(folder.File("vide.zip")));
    EXPECT_EQ(UserTempEntries(), before);
}

// An entry that is no backup gives the reader's error and the others are
// restored; an entry that would leave the extraction folder is refused.
TEST_F(SauvegardeFileTest, ZipWithForeignEntries)
{
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Code_activite, Nom) Values (13, 'ALP', 'Treize')"}));
    ASSERT_TRUE(base->SaveSauvegardeFile(folder.File("sos13.sav"), 13, false, true, wxString()));
    ASSERT_TRUE(advTools::WriteBytes(folder.File("notes.txt"), "rien", 4) == 4);
    const wxString zip = folder.File("mixte.zip");
    wxArrayString entries;
    entries.Add(folder.File("notes.txt"));
    entries.Add(folder.File("sos13.sav"));
    ASSERT_TRUE(advTools::ZipFiles(zip, entries, advTools::BACKUP_ARCHIVE_COMMENT, false));
    OwnTempFolder();
    const auto before = UserTempEntries();
    EXPECT_TRUE(base->ImportSauvegardeZIP(zip));
    EXPECT_TRUE(Has(wxString::FromUTF8("Les données ne proviennent pas d'un fichier de sauvegarde valide !"),
                    advMESSAGE_ERROR));
    EXPECT_EQ(Count("Select Count(*) From Evenement Where Nom = 'Treize'"), 2);
    EXPECT_EQ(UserTempEntries(), before);
    EXPECT_FALSE(base->ImportSauvegardeZIP(folder.File("absent.zip")));
}

TEST_F(SauvegardeFileTest, CsvLinesAreWrittenInBatches)
{
    wxString text = "Code;Libelle\r\n";
    for (int i = 1; i <= 120; ++i)
    {
        text += wxString::Format("C%03d ; Ligne %d;ignored\r\n", i, i);
        if (i % 40 == 0)
            text += "   \r\n";
    }
    text += "O'Brien;--;x\r\n";
    ASSERT_TRUE(advTools::WriteFile(folder.File("t.csv"), text));
    ASSERT_TRUE(db->Run({"Insert Into Type_Calendrier (Code, Libelle) Values ('C001', 'avant')"}));
    lines.progress.clear();
    ASSERT_TRUE(base->ImportTableCSV("Type_Calendrier", folder.File("t.csv"), ';', 1, "Where Code = ?", "", nullptr) ==
                false);
    // The condition's values are bound; no values, no statement.
    sqlRecord values;
    values.AddField(new sqlField(new sqlChar(sqlTypeText, "LOCAL"), "p1"));
    ASSERT_TRUE(base->ImportTableCSV("Type_Calendrier", folder.File("t.csv"), ';', 1, "Where Code = ?", "", &values))
        << SinkLines(lines);
    EXPECT_EQ(Count("Select Count(*) From Type_Calendrier Where Code = 'LOCAL'"), 0);
    EXPECT_EQ(Count("Select Count(*) From Type_Calendrier Where Code Like 'C%'"), 120);
    EXPECT_EQ(Rows("Select Libelle From Type_Calendrier Where Code = 'C001'"), (Texts{"Ligne 1"}));
    EXPECT_EQ(Rows("Select Libelle From Type_Calendrier Where Code = 'O''Brien'"), (Texts{"--"}));
    // 1 skipped + 121 lines: progress at 50, 100 and at the end.
    EXPECT_EQ(lines.progress, (Texts{"Lecture Fichier : " + folder.File("t.csv") + " : Ligne 0",
                                     "Lecture Fichier : " + folder.File("t.csv") + " : Ligne 50",
                                     "Lecture Fichier : " + folder.File("t.csv") + " : Ligne 100",
                                     "Lecture Fichier : " + folder.File("t.csv") + " : Ligne 122"}));
}

TEST_F(SauvegardeFileTest, CsvCancelledLeavesTheTableAsBefore)
{
    wxString text;
    for (int i = 1; i <= 120; ++i)
        text += wxString::Format("K%03d;L%d\r\n", i, i);
    ASSERT_TRUE(advTools::WriteFile(folder.File("t.csv"), text));
    const auto before = Rows("Select Code, Libelle From Type_Calendrier Order By Code");
    lines.cancelAt = "50";
    EXPECT_FALSE(
        base->ImportTableCSV("Type_Calendrier", folder.File("t.csv"), ';', 0, "Where Code <> ''", "", nullptr));
    EXPECT_TRUE(Has(wxString::FromUTF8("Traitement Annulé ..."), advMESSAGE_WARNING));
    EXPECT_EQ(Rows("Select Code, Libelle From Type_Calendrier Order By Code"), before);
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);
}

TEST_F(SauvegardeFileTest, CsvRefusals)
{
    ASSERT_TRUE(advTools::WriteFile(folder.File("t.csv"), "A;B\r\n"));
    EXPECT_FALSE(base->ImportTableCSV("Inconnue", folder.File("t.csv"), ';', 0, "", "", nullptr));
    EXPECT_TRUE(Has("Erreur : Inconnue n'est pas une table de la base NEVAR !", advMESSAGE_ERROR));
    for (const wxString condition : {"Where 1 = 1; Drop Table Saison", "Where 1 = 1 -- x", "Where /* x */ 1 = 1"})
    {
        EXPECT_FALSE(base->ImportTableCSV("Type_Calendrier", folder.File("t.csv"), ';', 0, condition, "", nullptr));
        EXPECT_EQ(Count("Select Count(*) From Type_Calendrier"), 3);
    }
    EXPECT_FALSE(base->ImportTableCSV("Type_Calendrier", folder.File("absent.csv"), ';', 0, "", "", nullptr));
    EXPECT_TRUE(Has("Lecture du fichier " + folder.File("absent.csv") + " Impossible !", advMESSAGE_ERROR));
    EXPECT_EQ(Count("Select Count(*) From Type_Calendrier"), 3);
}

// The database object's method: the separator as a code or one character,
// the skip flag, the condition with its bound values; a separator of two
// characters is refused.
TEST_F(SauvegardeFileTest, ScriptsImportATable)
{
    ASSERT_TRUE(advTools::WriteFile(folder.File("tab.csv"), "titre\r\nT1\tTab\r\n"));
    ASSERT_TRUE(advTools::WriteFile(folder.File("pv.csv"), "P1;Point-virgule\r\n"));
    std::vector<std::pair<luaLibrary, luaLibraries::Opener>> saved;
    for (luaLibrary kind : {luaLibrary::SqlBase, luaLibrary::CompetitionBase})
        saved.emplace_back(kind, luaLibraries::Get(kind));
    luaDataLibraries::Install();
    myBase::InstallLuaLibrary();
    {
        RecordingSink sinkLua;
        TestConsole console(&sinkLua);
        lua_State* state = console.GetState();
        luaTools::PushSqlBase(state, base.get());
        lua_setglobal(state, "base");
        luaText::Push(state, folder.path);
        lua_setglobal(state, "folder");
        AssertCounter asserts;
        ASSERT_TRUE(console.DoString(
            "tab = base:ImportTableCSV('Type_Calendrier', folder .. '/tab.csv', 9, true) "
            "pv = base:ImportTableCSV('Type_Calendrier', folder .. '/pv.csv', ';', false, 'Where Code = ?', '', "
            "{'LOCAL'}) "
            "ab = base:ImportTableCSV('Type_Calendrier', folder .. '/pv.csv', 'ab') "
            "bad = base:ImportTableCSV('Type_Calendrier', folder .. '/pv.csv', ';', false, 'Where 1=1; Delete From "
            "Saison')"))
            << sinkLua.Text(0).ToStdString();
        EXPECT_TRUE(console.GetGlobalBool("tab", false));
        EXPECT_TRUE(console.GetGlobalBool("pv", false));
        EXPECT_FALSE(console.GetGlobalBool("ab", true));
        EXPECT_FALSE(console.GetGlobalBool("bad", true));
    }
    EXPECT_EQ(Rows("Select Code, Libelle From Type_Calendrier Order By Code"),
              (Texts{"FIS/Calendrier international", "KVB/Calendrier national", "P1/Point-virgule", "T1/Tab"}));
    EXPECT_GT(Count("Select Count(*) From Saison"), 0);
    for (const auto& [kind, opener] : saved)
        luaLibraries::Set(kind, opener);
}

namespace myBaseSauvegardeTesting
{
wxString Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

// The test FTPS server's folder and account.
bool TestUploadAccount(myBase::UploadAccount& account)
{
    account.address = Env("RT_FTPS_URL");
    account.user = Env("RT_FTPS_USER");
    account.password = Env("RT_FTPS_PASSWORD");
    return !account.address.empty();
}
} // namespace myBaseSauvegardeTesting
using namespace myBaseSauvegardeTesting;

// The file lands under its own name in the endpoint's folder; a server the
// client does not trust gets nothing, and the local file stays.
TEST_F(SauvegardeFileTest, UploadSendsTheFileUnderItsName)
{
    std::string url;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", url);
    EnsureCurlGlobal();
    ASSERT_TRUE(RunAll(*db, SmallEvent()));
    myBase::UploadAccountHook::Scope account(&TestUploadAccount);
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("local"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString path = folder.File("local/sos12.sav");
    ASSERT_TRUE(base->SaveSauvegardeFile(path, 12, true, true, "Profil")) << SinkLines(lines);
    EXPECT_TRUE(Has("Sauvegarde et Transfert FTP OK : " + path, advMESSAGE_SUCCESS));
    const std::string remote = ReadFileBytes(Env("RT_FTPS_ROOT") + "/sos12.sav");
    EXPECT_EQ(remote, ReadFileBytes(path));
    EXPECT_NE(remote.find("/276/"), std::string::npos);
    EXPECT_NE(remote.find("/Profil|"), std::string::npos);
    wxRemoveFile(Env("RT_FTPS_ROOT") + "/sos12.sav");

    sqlCURL::SetCertificateAuthority(wxString());
    const wxString other = folder.File("sos13.sav");
    EXPECT_FALSE(base->SaveSauvegardeFile(other, 12, true, true, wxString()));
    EnsureCurlGlobal();
    EXPECT_TRUE(Has("Erreur Sauvegarde ou FTP ...", advMESSAGE_ERROR)) << SinkLines(lines);
    EXPECT_TRUE(wxFileExists(other));
    EXPECT_FALSE(wxFileExists(Env("RT_FTPS_ROOT") + "/sos13.sav"));
    for (const auto& line : lines.lines)
        EXPECT_FALSE(line.first.Contains(Env("RT_FTPS_PASSWORD"))) << line.first;
}
