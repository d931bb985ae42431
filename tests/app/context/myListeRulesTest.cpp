// The ranking lists without window: the published listing parsed (fields,
// white space, short and trailing-separator records, garbage), filtered by
// entity and activity, fetched from the HTTPS test server (a status of 500
// and a stall give a message and nothing), listed file names checked; and,
// on SQLite and the test MariaDB, the lists of an event's ranking type, the
// event's list found by its text and written as a bound value.
#include <chrono>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myListeRules.h"
#include "sqlCURLTestSupport.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
namespace lr = myListeRules;

const char* const kTwoRecords = "2022;5;L05.zip;KVB;ALPIN;01/07/2021;30/06/2022;01/07/2021<br />"
                                "2022;6;L06.zip;FIS;FOND;01/07/2021;30/06/2022;02/07/2021";
} // namespace

TEST(ListeRules, ParsesRecordsAndTheirListCode)
{
    sqlTable full;
    EXPECT_EQ(lr::ParseListing(kTwoRecords, full), 2);
    EXPECT_EQ(full.GetNbColumns(), 9);
    EXPECT_EQ(full.GetCellIntByName("Liste", 0), 522);
    EXPECT_EQ(full.GetCellIntByName("Liste", 1), 622);
    EXPECT_EQ(full.GetCellByName("Fichier", 1), "L06.zip");
    EXPECT_EQ(full.GetColumnLabelByName("Date_depos"), wxString::FromUTF8("D.Dépôt"));

    struct Case
    {
        const char* text;
        int rows;
    } cases[] = {
        // Seven fields and a final ";": the empty last one is dropped.
        {"2022;5;L.zip;KVB;ALPIN;a;b;", 0},
        // Five fields and four ";": eight fields, three dates empty.
        {"2022;5;L.zip;KVB;ALPIN;;;;", 1},
        {"2022;5;L.zip;KVB;ALPIN;;;", 0},
        {"  <br /> <br />", 0},
        {"<html><body>Erreur 404</body></html>", 0},
        {"\x01\x02;;;;;;;;;;", 1},
    };
    for (const Case& c : cases)
    {
        sqlTable table;
        EXPECT_EQ(lr::ParseListing(c.text, table), c.rows) << c.text;
    }
    // White space around fields and separators changes nothing; a season
    // or number that is no number counts 0.
    sqlTable spaced;
    ASSERT_EQ(lr::ParseListing("  2022 ; 5 ;  L05.zip ; KVB ;ALPIN ; 01/07/2021;30/06/2022 ;01/07/2021 <br />"
                               "abcd;x5;F.zip;KVB;ALPIN;;;",
                               spaced),
              1);
    EXPECT_EQ(spaced.GetCellByName("Fichier", 0), "L05.zip");
    EXPECT_EQ(spaced.GetCellIntByName("Liste", 0), 522);
    sqlTable garbage;
    ASSERT_EQ(lr::ParseListing("saison;x5;F.zip;KVB;ALPIN;;;;", garbage), 1);
    EXPECT_EQ(garbage.GetCellIntByName("Liste", 0), 0);
    EXPECT_EQ(lr::LeadingInteger(" -12ab"), -12);
}

TEST(ListeRules, FiltersByEntityAndActivity)
{
    sqlTable full;
    sqlTable shown;
    lr::ParseListing(kTwoRecords, full);
    struct Case
    {
        const char* entity;
        const char* activity;
        std::vector<wxString> files;
    } cases[] = {
        {"KVB", "", {"L05.zip"}},
        {"FIS", "NORDIQUE", {"L06.zip"}},
        {"", "(toutes les activités)", {"L05.zip", "L06.zip"}},
        {"", "(x", {"L05.zip", "L06.zip"}},
        {"kvb", "", {}},
        {"", "FOND", {"L06.zip"}},
        {"KVB", "NORDIQUE", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(lr::FilterListes(full, shown, c.entity, wxString::FromUTF8(c.activity)), 2);
        std::vector<wxString> files;
        for (int row = 0; row < shown.GetNbRows(); ++row)
            files.push_back(shown.GetCellByName("Fichier", row));
        EXPECT_EQ(files, c.files) << c.entity << "/" << c.activity;
    }
    // The nordic row keeps its own activity.
    lr::FilterListes(full, shown, "FIS", "NORDIQUE");
    EXPECT_EQ(shown.GetCellByName("Activite", 0), "FOND");
}

TEST(ListeRules, ListedFileNamesArePlainZips)
{
    for (const char* name : {"L05.zip", "liste_2022-05.zip", "a.b.zip"})
        EXPECT_TRUE(lr::IsSafeListFile(name)) << name;
    for (const char* name : {"../x.zip", "a/b.zip", "/etc/x.zip", "x.ZIP.exe", ".zip", "a b.zip", "C:x.zip", "x%2f.zip",
                             "x.xml", "a\\b.zip"})
        EXPECT_FALSE(lr::IsSafeListFile(name)) << name;
}

TEST(ListeRules, FetchesTheListingBounded)
{
    const std::string https = RequireService("RT_HTTPS_URL");
    const std::string files = RequireService("RT_HTTPS_FILES");
    if (https.empty() || files.empty())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    EnsureCurlGlobal();
    const wxString folder = wxString::Format("listes-%ld", wxGetProcessId());
    const wxString local = wxString::FromUTF8(files) + "/" + folder + "/course/telecharge/listes";
    ASSERT_TRUE(wxFileName::Mkdir(local, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::string body = kTwoRecords;
    ASSERT_EQ(advTools::WriteBytes(local + "/listes.php", body.data(), body.size()), body.size());
    MessageLines sink;
    wxString text;
    EXPECT_TRUE(lr::FetchListing(wxString::FromUTF8(https) + "/files/" + folder + "/", text, &sink));
    EXPECT_EQ(text, kTwoRecords);

    // A server error: its message, no text.
    EXPECT_FALSE(lr::FetchListing(wxString::FromUTF8(https) + "/status/500?x=", text, &sink));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(sink.lines.empty());
    // A stalled transfer ends at its bound.
    sink.lines.clear();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(lr::FetchListing(wxString::FromUTF8(https) + "/stall?bytes=10&seconds=30&x=", text, &sink, 500));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(sink.lines.empty());
    // A plain address to another machine is refused before any transfer.
    sink.lines.clear();
    EXPECT_FALSE(lr::FetchListing("http://example.invalid/", text, &sink));
    EXPECT_EQ(sink.lines.size(), 1u);
    advTools::RemoveFolder(wxString::FromUTF8(files) + "/" + folder);
}

namespace
{
class ListeChoiceTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override
    {
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite, Code_entite, Code_liste) Values (5, 'QRX', 'QRX', 522)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_discipline, "
            "Code_grille_categorie) Values (5, 1, 'QRX', 'QRX', 'SL', 'G1')",
            "Insert Into Liste (Code_liste, Type_classement, Commentaire, Validfrom) Values "
            "(622, 'FAU', 'Six', '2021-07-01'), (522, 'FAU', 'Cinq', '2021-07-01'), "
            "(422, 'FAU', 'Quatre', '2021-08-01'), (721, 'IAMASU', 'Masters', '2021-07-01'), "
            "(900, 'X'' Or 1=1', 'Injection', '2021-07-01')",
        };
        return statements;
    }
};
} // namespace

TEST_P(ListeChoiceTest, ListsOfTheEventsTypeAndItsListWritten)
{
    LoadRegistrations(*base, 5, "2022");
    const sqlRecord& event = *base->GetTable("Evenement")->GetRecord();
    base->GetTable("Epreuve")->CopyRowToRecord(0);
    const sqlRecord& race = *base->GetTable("Epreuve")->GetRecord();
    base->GetTable("Evenement")->CopyRowToRecord(0);
    // The ski school reads as the national alpine lists.
    EXPECT_EQ(lr::ChoiceType(event, race), "FAU");
    ASSERT_EQ(lr::LoadListes(*base, "FAU"), 3);
    const sqlTable& lists = *base->GetTable("Liste");
    EXPECT_EQ(lists.GetCellByName("Code_liste", 0), "522");
    EXPECT_EQ(lists.GetCellByName("Code_liste", 1), "622");
    EXPECT_EQ(lists.GetCellByName("Code_liste", 2), "422");
    EXPECT_EQ(lists.GetColumnLabelByName("Commentaire"), wxString::FromUTF8("Libellé"));
    EXPECT_EQ(lr::FindListe(lists, "522"), 0);
    EXPECT_EQ(lr::FindListe(lists, "0522"), -1);
    // The type travels bound: a quote in it selects nothing more.
    EXPECT_EQ(lr::LoadListes(*base, "X' Or 1=1"), 1);

    sqlRecord fis;
    fis.AddField(new sqlField(new sqlChar(sqlTypeText, "ALP"), "Code_activite"));
    fis.AddField(new sqlField(new sqlChar(sqlTypeText, "FIS"), "Code_entite"));
    sqlRecord masters;
    masters.AddField(new sqlField(new sqlChar(sqlTypeText, "SL"), "Code_discipline"));
    masters.AddField(new sqlField(new sqlChar(sqlTypeText, "FIS-MAST"), "Code_grille_categorie"));
    EXPECT_EQ(lr::ChoiceType(fis, masters), "IAMASU");

    EXPECT_FALSE(lr::SetCodeListe(*base, ""));
    EXPECT_EQ(db->engine->SelectInt("Select Code_liste From Evenement Where Code = 5", -1), 522);
    EXPECT_TRUE(lr::SetCodeListe(*base, "622"));
    EXPECT_EQ(db->engine->SelectInt("Select Code_liste From Evenement Where Code = 5", -1), 622);
    EXPECT_EQ(base->GetCodeListe(), "622");
}

RT_ON_EVERY_ENGINE(ListeChoiceTest);
