// The update check against the HTTPS test server: version document, signed
// download and the installation of every file in one step, or of none.
#include <filesystem>
#include <fstream>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "advUpdate.h"
#include "sqlCURLTestSupport.h"
#include "testSupport.h"

namespace
{
// A throwaway Ed25519 key pair that signs the fixtures.
class SigningKey
{
public:
    SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

    std::string PublicPem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), m_key.get());
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<size_t>(n));
    }
    // The base64 text of the signature of the bytes.
    std::string Sign(const std::string& bytes) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[64];
        size_t length = sizeof(signature);
        EXPECT_EQ(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()), 1);
        EXPECT_EQ(EVP_DigestSign(context.get(), signature, &length,
                                 reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                  1);
        return advTools::Base64Encode(signature, length);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const wxString& path) { return FileBytes(std::string(path.utf8_str())); }

bool HasLine(const CurlSink& sink, const wxString& part)
{
    for (const auto& [text, type] : sink.lines)
        if (text.Contains(part))
            return true;
    return false;
}

// Files left in the program's temporary folder.
size_t TempEntries()
{
    const wxString tmp = advTools::GetUserDataPath() + "/tmp";
    wxArrayString found;
    if (wxDir::Exists(tmp))
        wxDir::GetAllFiles(tmp, &found);
    return found.size();
}

class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCurlGlobal();
        advUpdate::SetPublicKey(key.PublicPem());
        // The program's temporary folder lives under its data folder: one of
        // this test's own, so that another process running these tests
        // never adds or removes the files it counts.
        previousData = advTools::GetDataPath();
        advTools::SetDataPath(data.path);
    }
    void TearDown() override
    {
        advTools::SetDataPath(previousData);
        advUpdate::SetPublicKey(std::string());
    }

    // The server side under a folder of its own: the version document, the
    // archive (made with the zip tool from `entries`, name -> content) and
    // its signature. Answers the settings pointing at it.
    bool Publish(const std::string& versionJson, const std::string& file,
                 const std::vector<std::pair<std::string, std::string>>& entries, const SigningKey* signer)
    {
        std::string base, files;
        base = RequireService("RT_HTTPS_URL");
        files = RequireService("RT_HTTPS_FILES");
        if (base.empty() || files.empty())
            return false;
        const std::string name = std::filesystem::path(server.Native("x")).parent_path().filename().string();
        const std::string root = files + "/" + name;
        WriteText(root + "/autoUpdate/Version.php", versionJson);
        if (!entries.empty())
        {
            std::filesystem::create_directories(root + "/autoUpdate/Data");
            for (const auto& [entry, content] : entries)
                WriteText(server.Native("content/" + entry), content);
            RunCommand("cd '" + server.Native("content") + "' && zip -q -r '" + root + "/autoUpdate/Data/" + file +
                       "' .");
            const std::string archive = FileBytes(root + "/autoUpdate/Data/" + file);
            EXPECT_FALSE(archive.empty());
            if (signer)
                WriteText(root + "/autoUpdate/Data/" + file + ".sig", signer->Sign(archive) + "\n");
            archiveSize = archive.size();
        }
        settings.server = wxString::FromUTF8(base + "/files/" + name);
        settings.contact = "contact@example.org";
        settings.app = "racetiming";
        settings.version = "4.0u";
        settings.platform = "linux";
        settings.folder = program.path;
        published = root;
        return true;
    }

    SigningKey key;
    TempFolder data{"rt-update-data"};
    wxString previousData;
    TempFolder server{"rt-update-server"};
    TempFolder program{"rt-update-program"};
    advUpdate::Settings settings;
    std::string published;
    size_t archiveSize = 0;
    RecordingPrompt prompt;
    CurlSink sink;
};
} // namespace

TEST(UpdateVersionTest, NumericComponentsThenSuffix)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"4.1", "4.0u", 1},  {"10.0", "4.0u", 1}, {"4.0u", "4.0u", 0}, {"4.0", "4.0u", -1}, {"4.0b", "4.0a", 1},
        {"4.0.1", "4.0", 1}, {"4", "4.0", 0},     {"3.9", "10", -1},   {"", "1", -1},       {" 4.2 ", "4.2", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advUpdate::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateVersionTest, OnlyPlainArchiveNamesAreAccepted)
{
    for (const char* good : {"racetiming-4.1.zip", "UPDATE_4.ZIP", "a.zip"})
        EXPECT_TRUE(advUpdate::IsArchiveName(good)) << good;
    for (const char* bad : {"../x.zip", "a/b.zip", "..\\x.zip", "x.zip.exe", ".zip", "setup.exe", "x y.zip",
                            "x.tar.gz", "", "x.zip\n", "\"x\".zip"})
        EXPECT_FALSE(advUpdate::IsArchiveName(bad)) << bad;
    EXPECT_TRUE(advUpdate::IsInstallerName("Setup.EXE"));
}

TEST(UpdateSignatureTest, DetachedEd25519SignatureOfTheWholeFile)
{
    TempFolder folder;
    SigningKey signer, other;
    WriteText(folder.Native("f.zip"), "the update bytes");
    advUpdate::SetPublicKey(signer.PublicPem());
    wxString error;
    EXPECT_TRUE(advUpdate::VerifySignature(folder.File("f.zip"), signer.Sign("the update bytes"), error)) << error;
    EXPECT_FALSE(advUpdate::VerifySignature(folder.File("f.zip"), other.Sign("the update bytes"), error));
    EXPECT_FALSE(advUpdate::VerifySignature(folder.File("f.zip"), signer.Sign("the update byteS"), error));
    EXPECT_FALSE(advUpdate::VerifySignature(folder.File("f.zip"), "not base64 at all", error));
    EXPECT_FALSE(advUpdate::VerifySignature(folder.File("missing.zip"), signer.Sign(""), error));
    // The built-in key is the default again, and it is a valid Ed25519 key.
    advUpdate::SetPublicKey(std::string());
    EXPECT_EQ(advUpdate::GetPublicKey(), advUpdate::BUILT_IN_PUBLIC_KEY);
    EXPECT_FALSE(advUpdate::VerifySignature(folder.File("f.zip"), signer.Sign("the update bytes"), error));
    EXPECT_EQ(error, "signature invalide");
}

TEST(UpdateInstallTest, AFileThatCannotBeStagedChangesNothing)
{
    TempFolder unpacked, folder;
    WriteText(unpacked.Native("a.txt"), "new a");
    WriteText(unpacked.Native("sub/b.txt"), "new b");
    WriteText(folder.Native("a.txt"), "old a");
    WriteText(folder.Native("sub"), "a file where the folder should be");
    wxArrayString files;
    files.Add(unpacked.File("a.txt"));
    files.Add(unpacked.File("sub/b.txt"));
    CurlSink sink;
    EXPECT_FALSE(advUpdate::Install(unpacked.path, files, folder.path, &sink));
    EXPECT_EQ(ReadText(folder.File("a.txt")), "old a");
    EXPECT_FALSE(wxFileName::FileExists(folder.File("a.txt.autoupdate-new")));
    EXPECT_TRUE(HasLine(sink, "Erreur Copie " + folder.File("sub/b.txt")));

    std::filesystem::remove(folder.Native("sub"));
    EXPECT_TRUE(advUpdate::Install(unpacked.path, files, folder.path, &sink));
    EXPECT_EQ(ReadText(folder.File("a.txt")), "new a");
    EXPECT_EQ(ReadText(folder.File("sub/b.txt")), "new b");
    wxArrayString left;
    wxDir::GetAllFiles(folder.path, &left);
    EXPECT_EQ(left.size(), 2u);
}

TEST_F(UpdateTest, SameVersionIsUpToDate)
{
    if (!Publish(R"({"Version": "4.0u", "File": "u.zip"})", "", {}, nullptr))
        GTEST_SKIP() << "RT_HTTPS_URL / RT_HTTPS_FILES are not set: start the test services (make test does)";
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::UP_TO_DATE);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, L"Information Téléchargement");
    EXPECT_EQ(prompt.entries[0].text, L"Version 4.0u (linux) à jour ...\nil n'y a pas de version plus récente "
                                      L"disponible ...");
}

TEST_F(UpdateTest, NewerSignedArchiveIsInstalledWhole)
{
    WriteText(program.Native("racetiming"), "old program");
    std::filesystem::permissions(program.Native("racetiming"), std::filesystem::perms(0755));
    WriteText(program.Native("res/kept.txt"), "kept");
    if (!Publish(R"({"Version": "10.0", "File": "racetiming-10.0.zip", "Size": SIZE})", "racetiming-10.0.zip",
                 {{"racetiming", "new program"}, {"res/new.txt", "new resource"}}, &key))
        GTEST_SKIP() << "RT_HTTPS_URL / RT_HTTPS_FILES are not set: start the test services (make test does)";
    WriteText(published + "/autoUpdate/Version.php",
              R"({"Version": "10.0", "File": "racetiming-10.0.zip", "Size": )" + std::to_string(archiveSize) + "}");
    const size_t tempBefore = TempEntries();

    prompt.answers = {wxNO};
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::UP_TO_DATE);
    EXPECT_EQ(ReadText(program.File("racetiming")), "old program");

    prompt.answers = {wxYES};
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::INSTALLED);
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, L"La version 10.0 (linux) plus récente est en ligne !\nVoulez vous "
                                      L"l'installer ?");
    EXPECT_EQ(prompt.entries[1].style & wxYES_NO, wxYES_NO);
    EXPECT_EQ(ReadText(program.File("racetiming")), "new program");
    EXPECT_EQ(ReadText(program.File("res/new.txt")), "new resource");
    EXPECT_EQ(ReadText(program.File("res/kept.txt")), "kept");
    EXPECT_EQ(std::filesystem::status(program.Native("racetiming")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));
    EXPECT_TRUE(HasLine(sink, L"Début du Téléchargement ..."));
    EXPECT_TRUE(HasLine(sink, L"Récupération du Fichier ..."));
    EXPECT_EQ(TempEntries(), tempBefore);
}

TEST_F(UpdateTest, WrongSizeOrBadSignatureDeletesTheFileAndChangesNothing)
{
    WriteText(program.Native("racetiming"), "old program");
    SigningKey stranger;
    if (!Publish(R"({"Version": "4.1", "File": "u.zip"})", "u.zip", {{"racetiming", "new program"}}, &stranger))
        GTEST_SKIP() << "RT_HTTPS_URL / RT_HTTPS_FILES are not set: start the test services (make test does)";
    const size_t tempBefore = TempEntries();
    prompt.answers = {wxYES, wxYES, wxYES};
    // Signed, but not by the publishing key.
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::FAILED);
    EXPECT_TRUE(HasLine(sink, L"fichier supprimé : u.zip"));
    // No signature at all.
    std::filesystem::remove(published + "/autoUpdate/Data/u.zip.sig");
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::FAILED);
    // The size the document announces is not the file's.
    WriteText(published + "/autoUpdate/Version.php",
              R"({"Version": "4.1", "File": "u.zip", "Size": )" + std::to_string(archiveSize + 1) + "}");
    WriteText(published + "/autoUpdate/Data/u.zip.sig", key.Sign(FileBytes(published + "/autoUpdate/Data/u.zip")));
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::FAILED);
    EXPECT_TRUE(HasLine(sink, "size expected error"));

    EXPECT_EQ(ReadText(program.File("racetiming")), "old program");
    wxArrayString left;
    wxDir::GetAllFiles(program.path, &left);
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(TempEntries(), tempBefore);
}

TEST_F(UpdateTest, RefusedAnswersGiveALine)
{
    struct Case
    {
        const char* json;
        const wchar_t* line;
    } cases[] = {
        {"{not json", L"Erreur Accès Internet sur le site ..."},
        {R"({"Version": "4.1"})", L"Erreur Connexion sur le site ..."},
        {R"({"File": "u.zip"})", L"Erreur Connexion sur le site ..."},
        {R"({"Version": "4.1", "File": "u.zip", "Size": "12"})", L"Erreur Connexion sur le site ..."},
        {R"({"Version": "4.1", "File": "../u.zip"})", L"Nom de fichier de mise à jour refusé : ../u.zip"},
        {R"({"Version": "4.1", "File": "setup.EXE"})", L"Installateur Windows refusé sur ce système : setup.EXE"},
    };
    if (!Publish("{}", "", {}, nullptr))
        GTEST_SKIP() << "RT_HTTPS_URL / RT_HTTPS_FILES are not set: start the test services (make test does)";
    for (const Case& c : cases)
    {
        WriteText(published + "/autoUpdate/Version.php", c.json);
        sink.lines.clear();
        EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::FAILED) << c.json;
        EXPECT_TRUE(HasLine(sink, c.line)) << c.json;
    }
    EXPECT_TRUE(prompt.entries.empty());

    settings.server.Replace("https://", "http://");
    sink.lines.clear();
    EXPECT_EQ(advUpdate::Run(settings, &sink), advUpdate::FAILED);
    EXPECT_TRUE(HasLine(sink, L"HTTPS obligatoire"));
}
