// Identity verification and code adoption without window, on SQLite and the
// test MariaDB: the markers by reference kind (licence, instructor, circuit
// member), licence problems kept, blanks, unknown codes, the rights gate;
// the adoption of a member (same code, another code renamed in every result
// table, a code already registered refused, the better points, a member
// adopted once); the points update from the club site (HTTPS test server)
// and the palmares address; the grid's warning colours and licence letters.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentIdentity.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testRegistrations.h"

namespace
{
namespace cc = myConcurrentChecks;
namespace identity = myConcurrentIdentity;
using myConcurrentList::Outcome;

// Fixture for the tests that run once per engine. It seeds event 5 with ten registrations, each
// built for one outcome against the reference tables: KVB codes are looked up in Coureur by the
// whole code, MON7 in Moniteur by Matric 7, QRX55 in Brisalp by Code 55. The tests call the
// identity functions on the table given by Shown(), then compare that table with the database,
// since both have to hold the same result.
class ConcurrentIdentityTest : public RegistrationsTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override
    {
        // Static because an initializer_list does not own its elements: the returned copy points
        // to the array behind this object, which has to outlive the call. The ten Resultat rows
        // are counted in the confirmation texts below, so adding a row means changing these texts.
        // KVB99, QRX56 and MONabc have no reference row on purpose.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite) Values (5, 'ALP')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Date_epreuve) Values "
            "(5, 1, 'ALP', 'KVB', '2022-01-15')",
            "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance) Values "
            "('KVB10', 'DUPONT', 'Jean', 'M', '2000-05-01'), ('KVB11', 'DURAND', 'Marc', 'M', '1999-01-01'), "
            "('KVB12', 'DUPONT', 'Jean', 'M', '2000-05-01')",
            "Insert Into Moniteur (Matric, Nom, Prenom, Sexe, Naissance, Ecole, Diplome, Qrx) Values "
            "('7', 'MARTIN', 'Paul', 'M', '1980-03-01', 'ESF Sept', 'D1', 'C1'), "
            "('8', 'LEROY', 'Eva', 'F', '1985-01-01', 'ESF Huit', 'D2', 'C2'), "
            "('9', 'MARTIN', 'Paul', 'M', '1980-03-01', 'ESF Neuf', 'D3', 'C3')",
            "Insert Into Brisalp (Code, Nom, Prenom, Sexe, Naissance) Values ('55', 'BLANC', 'Zoe', 'F', "
            "'2012-02-02')",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An, Modif_manuel, Comite, Point) "
            "Values (5, 'KVB10', 'DUPONX', 'Jean', 'F', 2000, Null, 'SA', 12.5), "
            "(5, 'MON7', 'MARTIX', 'Paul', 'F', 1980, Null, 'SA', Null), "
            "(5, 'KVB11', 'AUTRE', 'Marc', 'M', 1999, 'D', 'SA', 8), "
            "(5, 'MON8', 'LEROY', 'Eva', 'F', 1985, 'd', 'SA', Null), "
            "(5, 'KVB12', ' DUPONT', 'Jean', 'M', 2000, Null, 'SA', Null), "
            "(5, 'MON9', ' MARTIN ', 'Paul', 'M', 1980, 'X', 'SA', Null), "
            "(5, 'KVB99', 'INCONNU', 'Yves', 'M', 2000, Null, 'SA', Null), "
            "(5, 'QRX56', 'ABSENT', 'Zoe', 'F', 2012, Null, 'SA', Null), "
            "(5, 'MONabc', 'LETTRES', 'Zoe', 'F', 2012, Null, 'SA', Null), "
            "(5, 'QRX55', 'BLANC', 'Zoe', 'F', 2011, Null, 'MB', Null)",
            "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur) Values (5, 1, 'KVB10')",
            "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Ville) Values (5, 'KVB10', 'Lyon')"};
        return statements;
    }
    // Selection of the whole shown table, as the row indexes 0 to 9 with the rows seeded above.
    std::vector<int> All()
    {
        std::vector<int> rows;
        for (int row = 0; row < Shown().GetNbRows(); ++row)
            rows.push_back(row);
        return rows;
    }
    wxString Stored(const wxString& code, const wxString& column)
    {
        std::unique_ptr<sqlTable> found(db->engine->SelectTable(
            "Select " + column + " From Resultat Where Code_evenement = 5 And Code_coureur = '" + code + "'"));
        return found && found->GetNbRows() == 1 ? found->GetCell(0, 0, wxString(), "<null>") : "<none>";
    }
    // The same lookup for a number: -1 means the points are null, -2 that the code does not have
    // exactly one row. Neither can be mistaken for the points used in these tests.
    double Points(const wxString& code)
    {
        std::unique_ptr<sqlTable> found(db->engine->SelectTable(
            "Select Point From Resultat Where Code_evenement = 5 And Code_coureur = '" + code + "'"));
        return found && found->GetNbRows() == 1 ? found->GetCellDouble(0, 0, -1.0) : -2.0;
    }
    // A circuit member of the club site's table.
    int Member(sqlTable& members, const char* key, const char* code, const char* point)
    {
        // The returned index is what AdoptCodeCoureur takes as the member to adopt. It holds only
        // until rows are removed from the table.
        const int row = members.AddRow();
        members.SetCellByName("Key_Open", row, key);
        members.SetCellByName("Code_coureur", row, code);
        members.SetCellByName("Nom", row, "MEMBRE");
        members.SetCellByName("Prenom", row, "Zoe");
        members.SetCellByName("Sexe", row, "F");
        members.SetCellByName("An", row, "2011");
        // A null pointer leaves the cell as AddRow made it, which gives the case of a member
        // without points.
        if (point)
            members.SetCellByName("Point", row, point);
        return row;
    }
};
} // namespace

// Runs the verification on the ten rows with the last argument false, which marks differences
// without correcting them. MON7 differs from Moniteur in name (MARTIX, MARTIN) and in sex (F, M)
// and gets the single marker "S", whereas the same two differences on licence KVB10 give "I".
TEST_P(ConcurrentIdentityTest, VerificationMarksEachReferenceKind)
{
    struct Case
    {
        const char* code;
        const char* marker; // after the verification ("" for none)
    };
    const Case cases[] = {
        {"KVB10", "I"}, // licence: name and sex differ
        {"MON7", "S"},  // instructor: the same, the sex wins
        {"KVB11", "D"}, // a licence problem is kept
        {"MON8", ""},   // an instructor is re-marked
        {"KVB12", "I"}, // blanks count for a licence
        {"MON9", ""},   // ... not for an instructor
        {"KVB99", "?"}, {"QRX56", "?"}, {"MONabc", "?"},
        {"QRX55", "A"}, // a member born another year
    };
    EXPECT_EQ(identity::VerifyIdentities(page, Shown(), All(), false), Outcome::Done);
    // Fatal, because the next check reads the first entry.
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Confirmation de la vérification des Identités pour les 10 concurrents sélectionnés ? "));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // The marker is checked in the shown table and in the database. No marker is an empty text
        // on screen but a null in Resultat: MON8 goes from "d" to null, MON9 from "X" to null.
        EXPECT_EQ(Shown().GetCellByName("Modif_manuel", Row(c.code)), c.marker);
        EXPECT_EQ(Stored(c.code, "Modif_manuel"), *c.marker ? wxString(c.marker) : wxString("<null>"));
    }
    // A verification changes no identity.
    EXPECT_EQ(Stored("KVB11", "Nom"), "AUTRE");
    // The sex stays wrong although it is what the marker "S" reports.
    EXPECT_EQ(Stored("MON7", "Sexe"), "F");
}

// The same ten rows with the last argument true: the identity found in the reference table
// replaces the registration's. Codes without a reference row have to come out with the name they
// had.
TEST_P(ConcurrentIdentityTest, UpdateOverwritesFoundIdentitiesOnly)
{
    EXPECT_EQ(identity::VerifyIdentities(page, Shown(), All(), true), Outcome::Done);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Confirmation de la mise à jour des Identités pour les 10 concurrents sélectionnés ? "));
    // A licence marked "D" keeps it, and still takes its identity.
    EXPECT_EQ(Stored("KVB11", "Modif_manuel"), "D");
    EXPECT_EQ(Stored("KVB11", "Nom"), "DURAND");
    // Coureur holds M where the registration had F; the year is taken from the birth date
    // 2000-05-01.
    EXPECT_EQ(Stored("KVB10", "Sexe"), "M");
    EXPECT_EQ(Stored("KVB10", "An"), "2000");
    // An instructor takes school, diploma and centre.
    EXPECT_EQ(Stored("MON7", "Nom"), "MARTIN");
    // The columns have other names on each side: Ecole goes to Equipe, Diplome to Groupe and Qrx
    // to Centre.
    EXPECT_EQ(Stored("MON7", "Equipe"), "ESF Sept");
    EXPECT_EQ(Stored("MON7", "Groupe"), "D1");
    EXPECT_EQ(Stored("MON7", "Centre"), "C1");
    EXPECT_EQ(Stored("MON7", "An"), "1980");
    // The registration had 2011; the birth date 2012-02-02 in Brisalp gives 2012.
    EXPECT_EQ(Stored("QRX55", "An"), "2012");
    // Unknown codes keep their identity.
    EXPECT_EQ(Stored("KVB99", "Nom"), "INCONNU");
    EXPECT_EQ(Stored("QRX56", "Nom"), "ABSENT");
    EXPECT_EQ(Stored("MONabc", "Nom"), "LETTRES");
    // The grid's table has to follow the database without being loaded again.
    EXPECT_EQ(Shown().GetCellByName("Nom", Row("KVB11")), "DURAND");
}

// Three ways to leave rows alone, in growing order: an empty selection only informs, a refused
// confirmation cancels, and missing rights skip single rows while the others are still written.
TEST_P(ConcurrentIdentityTest, NoSelectionNoAnswerOrNoRightChangeNothing)
{
    EXPECT_EQ(identity::VerifyIdentities(page, Shown(), {}, true), Outcome::Nothing);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Aucune ligne d'inscription sélectionnée !"));
    EXPECT_EQ(prompt.entries.back().caption, wxString::FromUTF8("Information Vérification"));
    // This answer serves one question: the later call in this test sets no new one and is expected
    // to go through.
    prompt.answers = {wxNO};
    EXPECT_EQ(identity::VerifyIdentities(page, Shown(), All(), true), Outcome::Cancelled);
    EXPECT_EQ(Stored("KVB11", "Nom"), "AUTRE");

    // A committee login of another committee: QRX55 (MB) untouched.
    page.database = cc::Database::WebKVB;
    page.local = false;
    page.login.group = "CR";
    page.login.access = "SA";
    // The refused row comes first, to show that it does not stop the loop: KVB11, of committee SA,
    // is still updated after it. The outcome is Done even though one of the two rows was refused.
    EXPECT_EQ(identity::VerifyIdentities(page, Shown(), {Row("QRX55"), Row("KVB11")}, true), Outcome::Done);
    EXPECT_EQ(Stored("QRX55", "An"), "2011");
    EXPECT_EQ(Stored("QRX55", "Modif_manuel"), "<null>");
    EXPECT_EQ(Stored("KVB11", "Nom"), "DURAND");
    EXPECT_EQ(prompt.entries.back().text, "Droit Insuffisant ! ");
}

// Takes adoption through its two paths, the registration keeping its code and the registration
// getting the member's code, then through the refusal. Lower points are the better ones, as 10
// against 12.5 shows.
TEST_P(ConcurrentIdentityTest, AdoptionRenamesWholeOrRefuses)
{
    sqlTable& members = *base->GetTableBrisalpWebClub();
    // Starts from an empty member table, so that it holds the rows added by this test and no
    // others.
    members.RemoveAllRows();
    // The same code: the row only, the better points.
    const int same = Member(members, "k", "QRX55", "10");
    EXPECT_TRUE(identity::AdoptCodeCoureur(page, Shown(), Row("QRX55"), members, same));
    EXPECT_EQ(Stored("QRX55", "Nom"), "MEMBRE");
    // QRX55 had null points, so the member's 10 is taken.
    EXPECT_EQ(Points("QRX55"), 10.0);

    // Another code: every result table of the event follows.
    const int other = Member(members, "k", "QRX77", "10");
    EXPECT_TRUE(identity::AdoptCodeCoureur(page, Shown(), Row("KVB10"), members, other));
    EXPECT_EQ(Stored("KVB10", "Nom"), "<none>");
    EXPECT_EQ(Points("QRX77"), 10.0) << "12.5 against 10";
    // KVB10 was seeded with one run row and one address row; each must now be found under the new
    // code. The -1 returned when the query gives nothing cannot pass for the expected 1.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Manche Where Code_coureur = 'QRX77'", -1), 1);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Adresse Where Code_coureur = 'QRX77'", -1), 1);
    // The shown row took the new code as well, otherwise it would not be found by it.
    EXPECT_GE(Row("QRX77"), 0);

    // A code the event already holds: refused, nothing changed.
    const int taken = Member(members, "k", "KVB11", "1");
    // Emptied so that the line read below can only come from the refusal.
    sink.lines.clear();
    EXPECT_FALSE(identity::AdoptCodeCoureur(page, Shown(), Row("KVB12"), members, taken));
    EXPECT_EQ(Stored("KVB12", "Nom"), " DUPONT");
    EXPECT_EQ(Stored("KVB11", "Nom"), "AUTRE");
    // Neither side may be half changed: the shown row keeps its name, leading blank included, just
    // like the stored one.
    EXPECT_EQ(Shown().GetCellByName("Nom", Row("KVB12")), " DUPONT");
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_TRUE(sink.lines.back().first.Contains("KVB11")) << sink.lines.back().first;

    // Points: empty against 10 gives 10, 8 against empty keeps 8.
    const std::tuple<const char*, const char*, double> points[] = {{"MON8", "10", 10.0}, {"KVB11", nullptr, 8.0}};
    for (const auto& [code, point, expected] : points)
    {
        const int row = Row(code);
        const int member = Member(members, "k", code, point);
        EXPECT_TRUE(identity::AdoptCodeCoureur(page, Shown(), row, members, member)) << code;
        EXPECT_EQ(Points(code), expected) << code;
    }
}

// Shows how a member is matched and then withdrawn. The key joins name, first name, sex and year
// with bars, and several members may share it: the first match is the one to adopt, and removing
// all the matches keeps the same person from being offered again.
TEST_P(ConcurrentIdentityTest, AMemberIsAdoptedOnce)
{
    sqlTable& members = *base->GetTableBrisalpWebClub();
    members.RemoveAllRows();
    Member(members, "AUTRE|ZOE|F|2011", "QRX90", "3");
    Member(members, "BLANC|ZOE|F|2011", "QRX91", "4");
    Member(members, "BLANC|ZOE|F|2011", "QRX92", "5");
    // The first name is stored as "Zoe" and appears in capitals in the key.
    EXPECT_EQ(identity::IdentityKey(Shown(), Row("QRX55")), "BLANC|ZOE|F|2011");
    std::vector<int> found;
    // The result is the number of rows in the table, not of matches: 3 here with two matches, and
    // 1 further down with none. The matches are in the vector.
    EXPECT_EQ(identity::FindKeyOpen("BLANC|ZOE|F|2011", members, found), 3);
    EXPECT_EQ(found, (std::vector<int>{1, 2}));
    EXPECT_EQ(identity::FirstRow(found), 1);
    // The vector is emptied along with the rows, since its indexes would point to other rows after
    // the removal.
    identity::RemoveRows(members, found);
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(members.GetNbRows(), 1);
    EXPECT_EQ(members.GetCellByName("Code_coureur", 0), "QRX90");
    EXPECT_EQ(identity::FindKeyOpen("blanc|ZOE|F|2011", members, found), 1);
    EXPECT_TRUE(found.empty()) << "case-sensitive";
}

TEST_P(ConcurrentIdentityTest, PointsUpdateFromTheClubSite)
{
    const char* https = std::getenv("RT_HTTPS_URL");
    const char* files = std::getenv("RT_HTTPS_FILES");
    // Both are needed: the address to ask and the directory whose files that server delivers.
    // Without them the test is skipped, not failed.
    if (!https || !files)
        GTEST_SKIP() << "no HTTPS test server";
    const char* authority = std::getenv("RT_TEST_CA");
    // Static state of sqlCURL, shared with the tests that run after this one; the last line of the
    // test sets it back to empty.
    sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
    // The process number keeps test runs that go on at the same time from sharing a directory.
    const wxString name = wxString::Format("rt-points-%d", static_cast<int>(getpid()));
    const wxString path = wxString::FromUTF8(files) + "/" + name;
    wxFileName::Mkdir(path + "/resultat/echange", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Declared before the services object that points to it, so it is destroyed after it.
    advXmlDocument settings;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "main");
    auto* club = new wxXmlNode(root, wxXML_ELEMENT_NODE, "club_qrx");
    club->AddAttribute("server", wxString::FromUTF8(https) + "/files/" + name);
    settings.SetRoot(root);
    TestAppServices app;
    app.settings = &settings;
    // Replaces the file the server delivers. The temporary wxFFile is closed at the end of the
    // statement, so the whole answer is on disk before the request that follows.
    const auto reply = [&path](const std::string& json) {
        wxFFile(path + "/resultat/echange/brisalp.php", "w").Write(wxString::FromUTF8(json));
    };

    // Answers that change nothing: not JSON, errors, an odd row, missing.
    for (const char* bad : {"not json", R"({"erreur":1,"msg_erreur":["x"]})", "[1,2]"})
    {
        reply(bad);
        EXPECT_FALSE(identity::UpdatePointsBrisalp(page, Shown(), {Row("QRX55")})) << bad;
        EXPECT_EQ(Stored("QRX55", "Nom"), "BLANC");
    }
    // The first entry fits QRX55. The bare 3 is an odd element to be skipped without losing the
    // rest. The last entry has the key of KVB10 as registered, spelling DUPONX included, and
    // brings the code QRX78, so this update also renames.
    reply(R"({"erreur":0,"brisalp":[{"Key_Open":"BLANC|ZOE|F|2011","Code_coureur":"QRX55","Nom":"BLANC",)"
          R"("Prenom":"Zoe","Sexe":"F","An":"2011","Pts":"7.5"}, 3,)"
          R"({"Key_Open":"DUPONX|JEAN|F|2000","Code_coureur":"QRX78","Nom":"DUPONT","Prenom":"Jean","Sexe":"F",)"
          R"("An":"2000","Pts":""}]})");
    // True although KVB99 has no member in the answer: a registration without a match is left
    // alone and is not a failure.
    EXPECT_TRUE(identity::UpdatePointsBrisalp(page, Shown(), {Row("QRX55"), Row("KVB10"), Row("KVB99")}));
    EXPECT_EQ(Points("QRX55"), 7.5);
    EXPECT_EQ(Points("QRX78"), 12.5) << "an empty member value keeps the registration's";
    EXPECT_EQ(Stored("QRX78", "Nom"), "DUPONT");
    EXPECT_EQ(Stored("KVB99", "Nom"), "INCONNU");
    wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    sqlCURL::SetCertificateAuthority(wxString());
}

RT_ON_EVERY_ENGINE(ConcurrentIdentityTest);

// Rules that need no database, hence a plain TEST outside the engine fixture.
TEST(ConcurrentIdentityRulesTest, WarningsPalmaresAndLicenceLetters)
{
    struct Case
    {
        const char* entity;
        const char* code;
        const char* marker;
        identity::Warning warning;
    };
    // An "EXT" code is red whatever its marker. For the other codes "I" and "?" are red, "L" and
    // "d" orange, "X" and no marker give nothing. An event of QRX has no warning even for an "EXT"
    // code, and "kvb" shows that the entity is compared with its case.
    const Case cases[] = {
        {"KVB", "EXT1234", "X", identity::Warning::Red}, {"FIS", "EXT1234", "", identity::Warning::Red},
        {"KVB", "KVB1", "X", identity::Warning::None},   {"KVB", "KVB1", "", identity::Warning::None},
        {"KVB", "KVB1", "d", identity::Warning::Orange}, {"FIS", "KVB1", "L", identity::Warning::Orange},
        {"KVB", "KVB1", "I", identity::Warning::Red},    {"KVB", "KVB1", "?", identity::Warning::Red},
        {"QRX", "EXT1234", "I", identity::Warning::None}, {"kvb", "KVB1", "I", identity::Warning::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(identity::WarningOf(c.entity, c.code, c.marker), c.warning) << c.entity << " " << c.code << " " << c.marker;

    // The key percent-encoded on a fixed https base; anything else refused.
    EXPECT_EQ(identity::PalmaresAddress("https://club.example/", "A#B|C?D/E%F+G|F|2010"),
              "https://club.example/resultat/palmares.php?key_open=A%23B%7CC%3FD%2FE%25F%2BG%7CF%7C2010");
    EXPECT_EQ(identity::PalmaresAddress("http://club.example", "A"), "");
    EXPECT_EQ(identity::PalmaresAddress("", "A"), "");
    EXPECT_EQ(identity::PalmaresAddress("javascript:alert(1)", "A"), "");

    // Letters of the answer's first rows to the registrations of the same
    // codes only.
    sqlTable answer;
    answer.AddColumnChar("Code_coureur");
    answer.AddColumnLong("json_erreurCode");
    // Only the first row of a code counts. KVB1 gets its letter from 310 and ignores 999, KVB2
    // from 300 and ignores 310, and KVB3 starts with a null, so the 320 after it has no effect.
    // GONE has no registration to mark.
    const std::pair<const char*, const char*> rows[] = {
        {"KVB1", "310"}, {"KVB1", "999"}, {"KVB2", "300"}, {"KVB2", "310"}, {"GONE", "320"}, {"GONE", "320"},
        {"KVB3", nullptr}, {"KVB3", "320"}};
    for (const auto& [code, error] : rows)
    {
        const int row = answer.AddRow();
        answer.SetCellByName("Code_coureur", row, code);
        if (error)
            answer.SetCellByName("json_erreurCode", row, error);
    }
    sqlTable registrations;
    registrations.AddColumnChar("Code_coureur");
    registrations.AddColumnChar("Modif_manuel");
    for (const char* code : {"KVB1", "KVB2", "KVB3", "KVB4"})
    {
        const int row = registrations.AddRow();
        registrations.SetCellByName("Code_coureur", row, code);
        // A starting value that no answer gives, so that an untouched row can be recognised: KVB4
        // must still have it at the end.
        registrations.SetCellByName("Modif_manuel", row, "Z");
    }
    // Counts the registrations changed, not the rows or codes of the answer: KVB1, KVB2 and KVB3,
    // the last one being emptied.
    EXPECT_EQ(identity::ApplyLicenceLetters(answer, registrations), 3);
    EXPECT_EQ(registrations.GetCellByName("Modif_manuel", 0), "D");
    EXPECT_EQ(registrations.GetCellByName("Modif_manuel", 1), "-");
    EXPECT_EQ(registrations.GetCellByName("Modif_manuel", 2), "");
    EXPECT_EQ(registrations.GetCellByName("Modif_manuel", 3), "Z");
}
