// The federation's files through the competition database, on SQLite and on
// the test MariaDB: an event exported as XML (its ranking recomputed first,
// the upload to the test FTPS server), federation XML files imported (an
// event created, a points list, a file of no protocol, the database's own
// exchange form), the licence file with its date protection, the licence
// and points-list zips.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "luaRowCondition.h"
#include "luaXmlTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myXmlProtocol.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "sqlRankingStatus.h"
#include "testMessageLines.h"
#include "testRowConditions.h"

namespace myBaseExchangeTesting
{
using ExchangeRows = std::vector<std::string>;

wxString ExchangeEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

bool ExchangeUploadAccount(myBase::UploadAccount& account)
{
    account.address = ExchangeEnv("RT_FTPS_URL");
    account.user = ExchangeEnv("RT_FTPS_USER");
    account.password = ExchangeEnv("RT_FTPS_PASSWORD");
    return !account.address.empty();
}

// The folders made below the temporary folders' parent. The tests counting
// them make their own folder the data folder first, so that the parent is
// theirs alone (other processes make folders under a shared one).
int TempFolders()
{
    const wxString probe = advTools::GetTempFolder();
    const wxString parent = wxFileName(probe).GetPath();
    advTools::RemoveFolder(probe);
    int count = 0;
    wxDir dir(parent);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&name))
        ++count;
    return count;
}

std::string ExchangeBytes(const wxString& path)
{
    std::string bytes(1 << 20, '\0');
    bytes.resize(advTools::ReadBytes(path, bytes.data(), bytes.size()));
    return bytes;
}

// Event 30: one race of one run, three competitors timed 60, 61 and 63 s,
// stale ranks; the discipline and categories the ranking needs.
std::vector<wxString> EventStatements()
{
    return {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values (30, 'ALP', 'FFS', "
        "'2025', 'Coupe d''hiver')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values (30, 1, "
        "'ALP', 'FFS', '2025', 'SL', 'G', 'U12', 'T', '10KM', 1)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Clt) Values "
        "(30, 'A', 1, 'Zoe', 'a', 'F', 2014, 99), (30, 'B', 2, 'D''Arc;--', 'b', 'M', 2014, 99), "
        "(30, 'C', 3, 'C', 'c', 'M', 2013, 99)",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
        "(30, 1, 'A', 63000), (30, 1, 'B', 60000), (30, 1, 'C', 61000)",
        "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) Values "
        "('ALP', 'FFS', '2025', 'SL', 1010)",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Type, Sexe, An_min, "
        "An_max, Ordre) Values ('ALP', 'FFS', '2025', 'G', 'U12', 'C', 'T', 2010, 2015, 1)",
    };
}

// The protocol list of the tests: an event export, an event import (which
// creates the event the file describes), a points list (which creates
// nothing).
const char* const kProtocols = R"lua(
xmlProtocol = {
  { name = 'EXP', description = 'export.lua', import = { name = 'jamais' },
    export = function() return Code_evenement ~= nil end },
  { name = 'EVT', description = 'evenement.lua', import = { name = 'evenement' },
    export = function() return false end },
  { name = 'LST', description = 'liste.lua', import = { name = 'liste' }, export = function() return false end },
}
)lua";

const char* const kExport = R"lua(
xmlDescription = { name = 'evenement',
  attributes = { { name = 'code' }, { name = 'kvb' } },
  after = function(root) root.attributes = { code = Code_evenement, kvb = tags_kvb } end,
  children = {
    { name = 'nom', field = 'Evenement.Nom' },
    { name = 'coureur', required = '0-99', field = 'Resultat.Nom',
      before = function() local t = base:GetTable('Resultat') t:OrderBy('Clt') return t end },
  } }
)lua";

const char* const kEvenement = R"lua(
xmlDescription = { name = 'evenement',
  before = function()
    base:GetTable('Evenement'):AddRow()
    local races = base:GetTable('Epreuve') races:AddRow()
    races:SetCell('Code_epreuve', 0, 1) races:SetCell('Code_activite', 0, 'ALP') races:SetCell('Nombre_de_manche', 0, 1)
  end,
  after = function() base:InsertBaseEvenement() end,
  children = { { name = 'nom', field = 'Evenement.Nom' } } }
)lua";

const char* const kListe = R"lua(
xmlDescription = { name = 'liste', children = { { name = 'nom', required = '0-99' } } }
)lua";

// The exchange engine of the application, for one case.
class EngineInstalled
{
public:
    EngineInstalled() : m_previous(myBase::XmlEngineHook::Get()) { myXmlProtocol::Install(); }
    ~EngineInstalled() { myBase::SetXmlEngineMaker(m_previous); }
    EngineInstalled(const EngineInstalled&) = delete;
    EngineInstalled& operator=(const EngineInstalled&) = delete;

private:
    myBase::XmlEngineMaker m_previous;
};
} // namespace myBaseExchangeTesting
using namespace myBaseExchangeTesting;

class ExchangeTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sqlRankingStatus::Load();
        for (const wxString& sql : EventStatements())
            ASSERT_TRUE(db->Run({sql})) << sql.utf8_string();
        scripts = std::make_unique<ExchangeFolder>();
        scripts->Script("xmlProtocolDataExange.lua", kProtocols);
        scripts->Script("export.lua", kExport);
        scripts->Script("evenement.lua", kEvenement);
        scripts->Script("liste.lua", kListe);
    }
    void TearDown() override
    {
        scripts.reset();
        CompetitionTest::TearDown();
    }
    ExchangeRows Rows(const wxString& sql) const
    {
        ExchangeRows out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }
    bool Has(const wxString& text, int type) const
    {
        for (const auto& [line, t] : sink.lines)
            if (t == type && line.Contains(text))
                return true;
        return false;
    }
    wxString Document(const wxString& name, const std::string& bytes) const { return scripts->Document(name, bytes); }

    EngineInstalled engine;
    std::unique_ptr<ExchangeFolder> scripts;
    testRowConditions conditions;
};

// The export recomputes the ranking first (the stale 99 ranks are gone from
// the database and from the file's order), hands the scripts their globals,
// and without the upload flag touches no network.
TEST_P(ExchangeTest, ExportRecomputesTheRankingAndWritesTheFile)
{
    const wxString path = scripts->folder.File("evt30.xml");
    ASSERT_TRUE(base->ExportXML(path, 30, true, false)) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Clt From Resultat Where Code_evenement = 30 Order By Code_coureur"),
              (ExchangeRows{"A/3", "B/1", "C/2"}));
    const std::string text = scripts->folder.Read("evt30.xml");
    EXPECT_NE(text.find("<evenement code=\"30\" kvb=\"1\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<nom>Coupe d'hiver</nom>"), std::string::npos) << text;
    const size_t b = text.find("<coureur>D'Arc;--</coureur>"), c = text.find("<coureur>C</coureur>"),
                 a = text.find("<coureur>Zoe</coureur>");
    ASSERT_NE(a, std::string::npos) << text;
    EXPECT_TRUE(b < c && c < a) << text;
    // The caller's own tables are not the copy's.
    EXPECT_EQ(base->GetTable("Resultat")->GetNbRows(), 0);

    ASSERT_TRUE(base->ExportXML(path, 30, false, false)) << SinkLines(sink);
    EXPECT_NE(scripts->folder.Read("evt30.xml").find("kvb=\"0\""), std::string::npos);
}

// A ranking that cannot be stored stops the export: no file, an error line.
TEST_P(ExchangeTest, AFailedRecomputationWritesNoFile)
{
    if (GetParam() == "sqlite")
        ASSERT_TRUE(db->Run({"Create Trigger refuse Before Update On Resultat Begin Select Raise(Abort, 'refused'); "
                             "End"}));
    else
        ASSERT_TRUE(db->Run({"Create Trigger refuse Before Update On Resultat For Each Row Begin Signal Sqlstate "
                             "'45000' Set Message_text = 'refused'; End"}));
    const wxString path = scripts->folder.File("evt30.xml");
    EXPECT_FALSE(base->ExportXML(path, 30, false, false));
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(
        Has(wxString::FromUTF8("Export XML : classement de la compétition n°30 non recalculé"), advMESSAGE_ERROR))
        << SinkLines(sink);
}

// The file that fits a protocol creating an event: its code comes out, its
// ranking is stored, the line names it. A points list creates nothing; a
// file of no protocol fails with the engine's line.
TEST_P(ExchangeTest, ImportsAnEventAListAndRefusesAFileOfNoProtocol)
{
    int code = 0;
    ASSERT_TRUE(base->ImportXMLEvenement(Document("e.xml", "<evenement><nom>Nouvelle</nom></evenement>"), code))
        << SinkLines(sink);
    EXPECT_GT(code, 30);
    EXPECT_EQ(Rows(wxString::Format("Select Nom From Evenement Where Code = %d", code)), ExchangeRows{"Nouvelle"});
    EXPECT_TRUE(Has(wxString::Format(wxString::FromUTF8("Création Evénement n°%d"), code), advMESSAGE_SUCCESS))
        << SinkLines(sink);

    code = 0;
    EXPECT_TRUE(base->ImportXMLEvenement(Document("l.xml", "<liste><nom>x</nom></liste>"), code)) << SinkLines(sink);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(base->ImportXML(Document("l.xml", "<liste><nom>x</nom></liste>"))) << SinkLines(sink);

    code = 0;
    sink.lines.clear();
    EXPECT_FALSE(base->ImportXMLEvenement(Document("x.xml", "<autre/>"), code));
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(sink.lines.empty());
    EXPECT_FALSE(base->ImportXML(Document("x.xml", "<autre/>")));

    // The database's own exchange form keeps its path (the upgrade's).
    const wxString own = Document("own.xml", "<base><table name=\"Type_Calendrier\"><row><Code>C9</Code>"
                                             "<Libelle>neuf</Libelle></row></table></base>");
    {
        myBase::XmlEngineHook::Scope none(nullptr);
        EXPECT_TRUE(base->ImportXML(own)) << SinkLines(sink);
    }
    EXPECT_EQ(Rows("Select Libelle From Type_Calendrier Where Code = 'C9'"), ExchangeRows{"neuf"});
}

// Without an engine installed the federation files are refused with a line.
TEST_P(ExchangeTest, WithoutEngineNothingRuns)
{
    myBase::XmlEngineHook::Scope none(nullptr);
    int code = 0;
    EXPECT_FALSE(base->ImportXMLEvenement(Document("e.xml", "<evenement/>"), code));
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(base->ExportXML(scripts->folder.File("o.xml"), 30, false, false));
    EXPECT_TRUE(Has(wxString::FromUTF8("moteur d'échange XML indisponible"), advMESSAGE_ERROR));
}

// The upload sends the written file, byte for byte, under its own name; a
// server the client does not trust gets nothing, the local file stays, and
// no line shows the password.
TEST_P(ExchangeTest, UploadSendsTheFileUnderItsName)
{
    std::string url;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", url);
    EnsureCurlGlobal();
    myBase::UploadAccountHook::Scope account(&ExchangeUploadAccount);
    ASSERT_TRUE(wxFileName::Mkdir(scripts->folder.File("local"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString path = scripts->folder.File("local/evt30.xml");
    ASSERT_TRUE(base->ExportXML(path, 30, false, true)) << SinkLines(sink);
    const wxString remote = ExchangeEnv("RT_FTPS_ROOT") + "/evt30.xml";
    EXPECT_EQ(ExchangeBytes(remote), ExchangeBytes(path));
    EXPECT_NE(ExchangeBytes(remote).find("encoding=\"UTF-8\""), std::string::npos);
    wxRemoveFile(remote);

    sqlCURL::SetCertificateAuthority(wxString());
    const wxString other = scripts->folder.File("evt31.xml");
    EXPECT_FALSE(base->ExportXML(other, 30, false, true));
    EnsureCurlGlobal();
    EXPECT_TRUE(wxFileExists(other));
    EXPECT_FALSE(wxFileExists(ExchangeEnv("RT_FTPS_ROOT") + "/evt31.xml"));
    bool curlLine = false;
    for (const auto& [line, type] : sink.lines)
    {
        curlLine = curlLine || (type == advMESSAGE_ERROR && line.StartsWith("sqlCURL::FTP : "));
        EXPECT_FALSE(line.Contains(ExchangeEnv("RT_FTPS_PASSWORD"))) << line;
    }
    EXPECT_TRUE(curlLine) << SinkLines(sink);

    // No account configured: refused with a line, nothing sent.
    myBase::UploadAccountHook::Scope none(nullptr);
    EXPECT_FALSE(base->ExportXML(other, 30, false, true));
}

// A points-list zip: names lower-cased, the first file whose name holds
// "import" and ends in ".xml" imported, the temporary folder removed. A
// refused name, an archive whose only entry would leave its folder, a zip
// without such a file and a file of no protocol answer false with a line.
TEST_P(ExchangeTest, PointsListZips)
{
    myBase::SetDataFolder(folder.path);
    DataFolder ownTemporaryFolders{folder.path};
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("import"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const auto zip = [&](const wxString& name, const std::vector<std::pair<wxString, std::string>>& entries) {
        wxArrayString files;
        for (const auto& [entry, text] : entries)
        {
            const wxString path = scripts->folder.File(entry);
            wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            EXPECT_EQ(advTools::WriteBytes(path, text.data(), text.size()), text.size());
            files.Add(entry);
        }
        // Entries named as passed, relative to the working folder.
        EXPECT_TRUE(advTools::ZipFiles(folder.File("import/" + name), files, wxString(), true));
    };
    zip("FIS-2027.zip", {{"Liste.XML", "<autre/>"}, {"IMPORT_FIS.XML", "<liste><nom>x</nom></liste>"}});
    const int folders = TempFolders();
    EXPECT_TRUE(base->ImportListeZIP("FIS-2027.zip")) << SinkLines(sink);
    EXPECT_TRUE(
        Has(wxString::FromUTF8("Importation Liste import_fis.xml éffectuée avec success !"), advMESSAGE_SUCCESS))
        << SinkLines(sink);
    EXPECT_EQ(TempFolders(), folders);

    EXPECT_FALSE(base->ImportListeZIP("../FIS-2027.zip"));
    EXPECT_FALSE(base->ImportListeZIP("a/FIS-2027.zip"));
    EXPECT_TRUE(Has(wxString::FromUTF8("Nom de liste refusé : a/FIS-2027.zip"), advMESSAGE_ERROR));

    zip("sortie.zip", {{"sub/../import_x.xml", "<liste/>"}});
    EXPECT_FALSE(base->ImportListeZIP("sortie.zip"));
    EXPECT_TRUE(Has(wxString::FromUTF8("Erreur lors de la décompression du Fichier ZIP ./import/sortie.zip ..."),
                    advMESSAGE_ERROR))
        << SinkLines(sink);

    zip("aucun.zip", {{"liste.xml", "<liste/>"}});
    EXPECT_FALSE(base->ImportListeZIP("aucun.zip"));
    zip("autre.zip", {{"import_autre.xml", "<autre/>"}});
    EXPECT_FALSE(base->ImportListeZIP("autre.zip"));
    EXPECT_TRUE(Has("Importation Liste import_autre.xml impossible ...", advMESSAGE_ERROR));
    EXPECT_EQ(TempFolders(), folders);
}

RT_ON_EVERY_ENGINE(ExchangeTest);

// ---------------------------------------------------------------- licences

namespace myBaseExchangeTesting
{
// A licence line laid out as Coureur's columns: code, name, first name,
// sex, birth date, nation, committee, club number, club, validity,
// synchronisation, info.
std::string Licence(const std::string& code, const std::string& name, const std::string& validity,
                    const std::string& sync)
{
    return code + ";" + name + ";P;M;;FRA;AL;12;;" + validity + ";" + sync + ";\r\n";
}
} // namespace myBaseExchangeTesting

class LicenceTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->Run({"Insert Into Club (Matric, Nom_reduit) Values (12, 'SC Cimes')",
                             "Insert Into Coureur (Code_coureur, Nom, Date_synchronisation) Values "
                             "('OLD', 'Ancien', '2026-03-10 00:00:00'), ('EQ', 'Egal', '2026-03-10 00:00:00'), "
                             "('ND', 'Sans date', Null)"}));
    }
    ExchangeRows Rows(const wxString& sql) const
    {
        ExchangeRows out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }
    wxString File(const wxString& name, const std::string& text) const
    {
        const wxString path = folder.File(name);
        EXPECT_TRUE(advTools::WriteBytes(path, text.data(), text.size()) == text.size());
        return path;
    }
};

// An older file leaves the stored competitor; an equal date updates it; a
// stored row without date is updated; a new one without validity takes the
// synchronisation date; a line of one field is skipped; club names come
// from Club; a name made to break a statement is stored as it is (a ";"
// cannot be in a field of this file: it ends the field).
TEST_P(LicenceTest, TheDateProtectsNewerRows)
{
    const std::string text = Licence("OLD", "Plus vieux", "", "2026/03/09") +
                             Licence("EQ", "Meme jour", "", "2026/03/10") +
                             Licence("ND", "Date enfin", "2027/06/30", "2026/01/01") + "SEUL\r\n" +
                             Licence("NEW", "x') Or (1=1) --", "", "2026/04/01") + "   \r\n";
    ASSERT_TRUE(base->ImportLicencies(File("lic.txt", text), 0, wxString())) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Nom, Club, Date_validite From Coureur Order By Code_coureur"),
              (ExchangeRows{"EQ/Meme jour/SC Cimes/2026/03/10", "ND/Date enfin/SC Cimes/2027/06/30",
                            "NEW/x') Or (1=1) --/SC Cimes/2026/04/01", "OLD/Ancien//"}));
    EXPECT_EQ(Rows("Select Count(*) From Coureur Where Code_coureur = 'SEUL'"), ExchangeRows{"0"});
}

// Lines skipped at the head and an info text, as the table import asks.
TEST_P(LicenceTest, SkippedLinesAndInfo)
{
    const std::string text = "titre;x\r\n" + Licence("NEW", "Nouveau", "", "2026/04/01");
    ASSERT_TRUE(base->ImportLicencies(File("lic.txt", text), 1, "MAJ")) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Info From Coureur Where Code_coureur In ('NEW', 'titre')"),
              ExchangeRows{"NEW/MAJ"});
    EXPECT_FALSE(base->ImportLicencies(folder.File("absent.txt"), 0, wxString()));
}

// The zip's first file is imported, both are deleted with their folder,
// and the settings take today's date; a failure writes none.
TEST_P(LicenceTest, TheZipImportsItsFirstFileAndDatesTheSettings)
{
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main/>"));
    TestAppServices app(&sink);
    app.settings = &settings;
    const myBase::Clock previousClock = myBase::SetClock([] { return wxDateTime(17, wxDateTime::Dec, 2026, 9); });
    const wxString first = File("a.txt", Licence("NEW", "Premier", "", "2026/04/01"));
    const wxString second = File("b.txt", Licence("NEW2", "Second", "", "2026/04/01"));
    const wxString zip = folder.File("MAJ-COUREUR.zip");
    wxArrayString files;
    files.Add(first);
    files.Add(second);
    ASSERT_TRUE(advTools::ZipFiles(zip, files, wxString(), false));
    DataFolder ownTemporaryFolders{folder.path};
    const int folders = TempFolders();
    ASSERT_TRUE(base->ImportLicenciesZIP(zip)) << SinkLines(sink);
    EXPECT_EQ(TempFolders(), folders);
    EXPECT_TRUE(wxFileExists(zip));
    EXPECT_EQ(Rows("Select Code_coureur From Coureur Where Code_coureur Like 'NEW%'"), ExchangeRows{"NEW"});
    EXPECT_EQ(settings.GetMainAttribute("telechargement_licence", "date"), "2026/12/17");

    // A zip whose file cannot be read: no date.
    wxXmlNode* node = settings.GetMainNode("telechargement_licence");
    ASSERT_NE(node, nullptr);
    advXmlDocument::SetAttribute(node, "date", "avant");
    const wxString empty = folder.File("vide.zip");
    ASSERT_TRUE(advTools::WriteBytes(empty, "PK", 2) == 2);
    EXPECT_FALSE(base->ImportLicenciesZIP(empty));
    EXPECT_EQ(settings.GetMainAttribute("telechargement_licence", "date"), "avant");
    EXPECT_EQ(TempFolders(), folders);
    myBase::SetClock(previousClock);
}

// A cancel keeps the lines written before it (their batch committed) and
// refreshes no club name.
TEST_P(LicenceTest, ACancelKeepsWhatWasWritten)
{
    std::string text;
    for (int i = 1; i <= 1000; ++i)
        text += Licence("K" + std::to_string(i), "Nom", "", "2026/04/01");
    const wxString path = File("lic.txt", text);
    CancelAfterFirstProgression stop;
    db->engine->SetMessage(&stop);
    EXPECT_FALSE(base->ImportLicencies(path, 0, wxString()));
    db->engine->SetMessage(&sink);
    EXPECT_EQ(Rows("Select Count(*), Count(Club) From Coureur Where Code_coureur Like 'K%'"), ExchangeRows{"200/0"});
    bool warned = false;
    for (const auto& [line, type] : stop.lines)
        warned = warned || (type == advMESSAGE_WARNING && line == wxString::FromUTF8("Traitement Annulé ..."));
    EXPECT_TRUE(warned) << SinkLines(stop);
}

// The table import's "Coureur" road is the licence reader: its skipped
// lines and info text; an empty birth date stays null; a file that is not
// Windows-1252 is read as such, byte for byte, and nothing is lost.
TEST_P(LicenceTest, TheTableImportOfCoureurReadsLicences)
{
    const std::string text =
        "entete;x\r\n" + Licence("CSV1", "Csv", "", "2026/04/01") + Licence("CSV2", "Zo\xC3\xA9\x81", "", "2026/04/01");
    ASSERT_TRUE(base->ImportTableCSV("Coureur", File("c.csv", text), ';', 1, wxString(), "CSV")) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Info, Naissance, Club From Coureur Where Code_coureur Like 'CSV%' Order By "
                   "Code_coureur"),
              (ExchangeRows{"CSV1/CSV//SC Cimes", "CSV2/CSV//SC Cimes"}));
    const ExchangeRows names = Rows("Select Nom From Coureur Where Code_coureur = 'CSV2'");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(wxString::FromUTF8(names[0]).Left(4), wxString::FromUTF8("ZoÃ©"));
    EXPECT_EQ(wxString::FromUTF8(names[0]).length(), 5u);
}

RT_ON_EVERY_ENGINE(LicenceTest);
