// The update procedure: version document, signed download, staged
// installation.
#include "advUpdate.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <cjson/cJSON.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "sqlCURL.h"

namespace
{
// Asks a server for the newest version of the program, downloads the archive, checks it and
// replaces the installed files. Run drives the steps in a fixed order: version document, user's
// consent, download, size check, Ed25519 signature, unpacking, then Install. Nothing is unpacked
// before VerifySignature has accepted the file. Install works in two phases, copying every file
// beside its target and then renaming, so that a failure midway can go back to the previous files.
// The public key is the one state shared between calls, and a mutex guards it.
const wxString CAPTION = L"Information Téléchargement";
// Both suffixes are appended to the full target path, so the staged and the set-aside file lie in
// the target's own folder and a rename never has to cross file systems.
const char* const STAGED = ".autoupdate-new";
const char* const PREVIOUS = ".autoupdate-old";
// Update archives are read whole to be checked.
const std::streamoff MAX_UPDATE_BYTES = std::streamoff(1) << 30;

// Held for each read and write of g_publicKey.
std::mutex g_keyMutex;
std::string g_publicKey; // empty: the built-in key

// One component of a version: its number and what follows it ("0u" -> 0, "u").
struct VersionPart
{
    unsigned long long number = 0;
    wxString suffix;
};

// Cuts a version at its dots: "2.10.0u" gives (2, ""), (10, ""), (0, "u"). Surrounding spaces are
// dropped first, and a component without leading digits has number 0 and its whole text as suffix.
std::vector<VersionPart> SplitVersion(const wxString& version)
{
    std::vector<VersionPart> parts;
    // The '\0' escape character turns off wxSplit's backslash handling, so a backslash stays
    // ordinary text.
    for (const wxString& text : wxSplit(version.Strip(wxString::both), '.', '\0'))
    {
        VersionPart part;
        size_t i = 0;
        // The limit is tested before each digit, so the number stays below 1000000000000 and
        // cannot overflow; digits beyond that fall into the suffix.
        while (i < text.length() && text[i] >= '0' && text[i] <= '9' && part.number < 100000000000ULL)
            part.number = part.number * 10 + (text[i++] - '0');
        part.suffix = text.Mid(i);
        parts.push_back(part);
    }
    return parts;
}

// Removes a temporary folder when the procedure leaves.
struct TempFolder
{
    wxString path;
    // Runs on every way out of Run, early returns included. An empty path means that no folder was
    // obtained, and nothing is removed.
    ~TempFolder()
    {
        if (!path.empty())
            advTools::RemoveFolder(path);
    }
};

bool ReadWhole(const wxString& path, std::string& bytes)
{
    // Opening at the end makes tellg return the file size, hence the seek back to the start before
    // reading.
    std::ifstream in(advCharset::ToUTF8(path), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_UPDATE_BYTES)
        return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

// Returns the permission bits with setuid, setgid and sticky, or -1 when stat fails, which Install
// takes as having no mode to carry over.
int ModeOf(const wxString& path)
{
    struct stat st;
    return ::stat(advCharset::ToUTF8(path).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool Rename(const wxString& from, const wxString& to)
{
    return ::rename(advCharset::ToUTF8(from).c_str(), advCharset::ToUTF8(to).c_str()) == 0;
}

std::filesystem::path Native(const wxString& path) { return std::filesystem::path(advCharset::ToUTF8(path)); }

// Errors are ignored on purpose: it serves for clean-up, where a file already gone is no failure.
void Remove(const wxString& path)
{
    std::error_code ignored;
    std::filesystem::remove(Native(path), ignored);
}

bool Exists(const wxString& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link whose destination is missing still counts as
    // existing and gets set aside like a file.
    return ::lstat(advCharset::ToUTF8(path).c_str(), &st) == 0;
}
} // namespace

// The key whose private part signs the maker's update files.
const char* const advUpdate::BUILT_IN_PUBLIC_KEY = "-----BEGIN PUBLIC KEY-----\n"
                                                   "MCowBQYDK2VwAyEAOH2Jp+qTDeN3t791pZY7QiWI5425WwGuQQuePYY7Q94=\n"
                                                   "-----END PUBLIC KEY-----\n";

// ---------------------------------------------------------------- versions and names

int advUpdate::CompareVersions(const wxString& a, const wxString& b)
{
    // Components are compared from left to right, number before suffix, and the first difference
    // decides. "1.9" against "1.10" gives -1 because 9 < 10, where a text comparison would say the
    // opposite.
    const std::vector<VersionPart> left = SplitVersion(a);
    const std::vector<VersionPart> right = SplitVersion(b);
    const size_t n = std::max(left.size(), right.size());
    for (size_t i = 0; i < n; ++i)
    {
        // A missing component counts as 0 with no suffix: "2" equals "2.0", while "2.0u" is newer
        // than "2.0" because an empty suffix sorts first.
        const VersionPart l = i < left.size() ? left[i] : VersionPart();
        const VersionPart r = i < right.size() ? right[i] : VersionPart();
        if (l.number != r.number)
            return l.number < r.number ? -1 : 1;
        const int suffix = l.suffix.compare(r.suffix);
        if (suffix != 0)
            return suffix < 0 ? -1 : 1;
    }
    return 0;
}

bool advUpdate::IsArchiveName(const wxString& name)
{
    // The name must have something before ".zip", in either letter case, and may not begin with a
    // dot.
    if (name.length() <= 4 || name.length() > 200 || !name.Lower().EndsWith(".zip") || name.StartsWith("."))
        return false;
    for (wxUniChar c : name)
    {
        // Without slashes, spaces or percent signs the name stays a single path component, and Run
        // can append it to both the temporary folder and the download address without escaping.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool advUpdate::IsInstallerName(const wxString& name) { return name.Lower().EndsWith(".exe"); }

// ---------------------------------------------------------------- signature

void advUpdate::SetPublicKey(const std::string& pem)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    // An empty text brings the built-in key back.
    g_publicKey = pem;
}

std::string advUpdate::GetPublicKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    // Returns a copy made under the lock, so a verification in progress keeps its key even if
    // SetPublicKey is called meanwhile.
    return g_publicKey.empty() ? std::string(BUILT_IN_PUBLIC_KEY) : g_publicKey;
}

bool advUpdate::VerifySignature(const wxString& path, const std::string& signature, wxString& error)
{
    std::string raw = signature;
    // An Ed25519 signature is exactly 64 bytes. Any other length is taken as Base64, in which 64
    // bytes take 88 characters with padding, so the usual encoded form is not mistaken for a raw
    // one.
    if (raw.size() != 64)
    {
        size_t length = 0;
        advTools::Bytes decoded = advTools::Base64Decode(signature.data(), signature.size(), length);
        raw.assign(decoded ? reinterpret_cast<const char*>(decoded.get()) : "", decoded ? length : 0);
    }
    if (raw.size() != 64)
    {
        error = "signature illisible";
        return false;
    }
    const std::string pem = GetPublicKey();
    // The BIO reads straight from the memory of pem without copying it; pem is declared first so
    // that it outlives the BIO.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    // The key type is checked explicitly because PEM_read_bio_PUBKEY also loads RSA, EC and other
    // public keys.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
    {
        error = L"clé publique Ed25519 invalide";
        return false;
    }
    std::string bytes;
    if (!ReadWhole(path, bytes))
    {
        error = "fichier illisible";
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument must be null and the message has to be
    // given in one call; this is why the whole file is held in memory. Only a result of 1 means a
    // valid signature; 0 and negative values both count as refusal.
    const bool ok = context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    if (!ok)
        error = "signature invalide";
    return ok;
}

// ---------------------------------------------------------------- installation

bool advUpdate::Install(const wxString& unpacked, const wxArrayString& files, const wxString& folder,
                        advMessage* sink)
{
    // The two flags record how far the swap got for this file, and the rollback relies on them
    // alone.
    struct Item
    {
        wxString target;
        bool replaced = false; // the previous file was set aside
        bool swapped = false;  // the new file is in place
    };
    std::vector<Item> items;
    // The root ends with exactly the separator to cut, so that Mid below yields a relative path.
    // With root "/tmp/u/" and folder "/opt/app", the file "/tmp/u/bin/tool" goes to
    // "/opt/app/bin/tool".
    wxString root = unpacked;
    if (!root.EndsWith("/"))
        root += "/";

    // Stage: every file next to its target, nothing replaced yet.
    bool staged = true;
    for (const wxString& file : files)
    {
        // Precondition: each file lies under the unpacked folder. Otherwise cutting the root's
        // length would produce a meaningless target.
        if (!file.StartsWith(root))
        {
            advTools::Assert(false);
            staged = false;
            break;
        }
        Item item;
        item.target = folder + "/" + file.Mid(root.length());
        // Recorded before the copy is tried, so that removeStaged also deletes a partly written
        // staged file.
        items.push_back(item);
        const wxString target = item.target;
        const wxString stagedPath = target + STAGED;
        std::error_code error;
        const std::filesystem::path stagedNative = Native(stagedPath);
        std::filesystem::create_directories(stagedNative.parent_path(), error);
        // Overwriting is allowed because a staged file may be left from an interrupted
        // installation.
        const bool made = !error && std::filesystem::copy_file(Native(file), stagedNative,
                                                               std::filesystem::copy_options::overwrite_existing,
                                                               error);
        if (!made)
        {
            advMessage::SafeAddLineError(sink, "Erreur Copie " + target);
            staged = false;
            break;
        }
        // The new file keeps the permissions of the one it replaces (an
        // executable stays executable).
        const int mode = ModeOf(target);
        if (mode >= 0)
            ::chmod(advCharset::ToUTF8(stagedPath).c_str(), static_cast<mode_t>(mode));
    }
    // Items already swapped are skipped: their staged file has been renamed and no longer exists
    // under that name.
    auto removeStaged = [&items]() {
        for (const Item& item : items)
            if (!item.swapped)
                Remove(item.target + STAGED);
    };
    if (!staged)
    {
        removeStaged();
        return false;
    }

    // Swap: each previous file set aside, its new one renamed in place.
    bool swapped = true;
    for (Item& item : items)
    {
        if (Exists(item.target))
        {
            // The previous file is renamed rather than deleted, since the rollback needs it until
            // the last file has been swapped.
            if (!Rename(item.target, item.target + PREVIOUS))
            {
                advMessage::SafeAddLineError(sink, "Erreur Copie " + item.target);
                swapped = false;
                break;
            }
            item.replaced = true;
        }
        // Within one folder the rename is a single step, so the target is never seen half written.
        if (!Rename(item.target + STAGED, item.target))
        {
            advMessage::SafeAddLineError(sink, "Erreur Copie " + item.target);
            swapped = false;
            break;
        }
        item.swapped = true;
    }
    if (!swapped)
    {
        // Back to the previous files, last first.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
        {
            // A new file that had no predecessor is deleted, as nothing will be renamed over it.
            if (it->swapped && !it->replaced)
                Remove(it->target);
            // Renaming over the new file replaces it in one step. This also covers the item on
            // which the swap stopped, whose previous file was set aside but whose new one never
            // arrived. A failure is reported and the other files are still restored.
            if (it->replaced && !Rename(it->target + PREVIOUS, it->target))
                advMessage::SafeAddLineError(sink, "Erreur Restauration " + it->target);
        }
        removeStaged();
        return false;
    }
    // The set-aside files go only now that every swap has succeeded; from here there is no way
    // back.
    for (const Item& item : items)
        if (item.replaced)
            Remove(item.target + PREVIOUS);
    return true;
}

// ---------------------------------------------------------------- procedure

advUpdate::Outcome advUpdate::Run(const Settings& settings, advMessage* sink)
{
    // Checked before any request is made, in any letter case.
    if (!settings.server.Lower().StartsWith("https://"))
    {
        advMessage::Report(sink, L"Serveur de mise à jour refusé (HTTPS obligatoire) : " + settings.server);
        return FAILED;
    }
    // One trailing slash is dropped because the paths below start with their own.
    const wxString base = settings.server.EndsWith("/") ? settings.server.Left(settings.server.length() - 1)
                                                        : settings.server;

    const wxString query = "app=" + sqlCURL::UrlEncode(settings.app) + "&os=" + sqlCURL::UrlEncode(settings.platform);
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> answer(
        sqlCURL::JSON_GET(base + "/autoUpdate/Version.php", query, sink, wxString()), &cJSON_Delete);
    if (!answer)
    {
        advMessage::Report(sink, L"Erreur Accès Internet sur le site ...");
        return FAILED;
    }
    const cJSON* version = cJSON_GetObjectItemCaseSensitive(answer.get(), "Version");
    const cJSON* file = cJSON_GetObjectItemCaseSensitive(answer.get(), "File");
    const cJSON* size = cJSON_GetObjectItemCaseSensitive(answer.get(), "Size");
    // "Size" is optional, but when present it must be a sensible number. The upper limit keeps the
    // later conversion to int64_t in range, and below it a double still holds whole numbers
    // exactly.
    const bool sizeOk = !size || (cJSON_IsNumber(size) && size->valuedouble >= 0 && size->valuedouble < 1e15);
    // The three items are looked up before this test; none is used until it has passed.
    if (!cJSON_IsObject(answer.get()) || !cJSON_IsString(version) || !cJSON_IsString(file) || !sizeOk)
    {
        advMessage::Report(sink, L"Erreur Connexion sur le site ...");
        return FAILED;
    }
    // Copied into wxStrings of their own, independent of the cJSON tree.
    const wxString offered = wxString::FromUTF8(version->valuestring);
    const wxString fileName = wxString::FromUTF8(file->valuestring);

    // An older offer ends here as well as an equal one, so the procedure never goes back to a
    // lower version.
    if (CompareVersions(offered, settings.version) <= 0)
    {
        advPrompt::Box("Version " + settings.version + " (" + settings.platform + ")" + L" à jour ...\n" +
                           L"il n'y a pas de version plus récente disponible ...",
                       CAPTION, wxOK | wxICON_INFORMATION);
        return UP_TO_DATE;
    }
    // IsArchiveName would refuse this name too; testing it first gives the user the more precise
    // message.
    if (IsInstallerName(fileName))
    {
        advMessage::Report(sink, L"Installateur Windows refusé sur ce système : " + fileName);
        return FAILED;
    }
    if (!IsArchiveName(fileName))
    {
        advMessage::Report(sink, L"Nom de fichier de mise à jour refusé : " + fileName);
        return FAILED;
    }
    // -1 stands for a size the server did not announce, and the size comparison after the download
    // is then skipped.
    const int64_t expected = size ? static_cast<int64_t>(size->valuedouble) : -1;

    const int answerBox = advPrompt::Box(L"La version " + offered + " (" + settings.platform +
                                             L") plus récente est en ligne !\nVoulez vous l'installer ?",
                                         CAPTION, wxYES_NO | wxICON_WARNING);
    // Declining gives the same outcome as having nothing newer.
    if (answerBox != wxYES)
        return UP_TO_DATE;

    advMessage::SafeShow(sink, true);
    advMessage::SafeAddLine(sink, L"Début du Téléchargement ...", advMESSAGE_PLAIN);
    {
        const sqlCURLParams notice = {
            {"app", settings.app}, {"version", offered}, {"mail", settings.contact}, {"origin", "korvel"}};
        wxString ignored;
        // Only tells the server about the download; neither the answer nor a failure has any
        // effect on the update.
        sqlCURL::GET(base + "/autoUpdate/Download.php", ignored, nullptr, &notice, wxString());
    }
    advMessage::SafeAddLine(sink, L"Récupération du Fichier ...", advMESSAGE_PLAIN);

    // A fresh folder of its own: nothing of the program is touched until the
    // file has proved to be the maker's.
    TempFolder download{advTools::GetTempFolder()};
    if (download.path.empty())
    {
        advMessage::Report(sink, L"Dossier temporaire impossible à créer");
        return FAILED;
    }
    const wxString path = download.path + "/" + fileName;
    const wxString address = base + "/autoUpdate/Data/" + fileName;
    if (!sqlCURL::DownloadFile(address, path, expected, sink))
        return FAILED;
    wxULongLong got = wxFileName::GetSize(path);
    // A cheap test that catches a truncated transfer before the signature is fetched.
    if (expected >= 0 && got != wxULongLong(static_cast<unsigned long long>(expected)))
    {
        advMessage::Report(sink, wxString::Format(L"Taille du fichier incorrecte, fichier supprimé : %s",
                                                  fileName));
        return FAILED;
    }

    wxString signature;
    long status = 0;
    wxString error;
    // The order matters: the signature is fetched, its length is limited, and only then is it
    // verified. The first two failures leave error empty, which is how the message below tells a
    // signature that could not be obtained from one that was refused.
    if (!sqlCURL::GET(address + ".sig", signature, nullptr, nullptr, wxString(), &status) ||
        signature.length() > 4096 ||
        !VerifySignature(path, std::string(signature.Strip(wxString::both).utf8_str()), error))
    {
        if (error.empty())
            error = "signature introuvable";
        Remove(path);
        advMessage::Report(sink, L"Fichier de mise à jour refusé (" + error + L"), fichier supprimé : " + fileName);
        return FAILED;
    }

    // A second folder, so that the archive itself does not lie among the files to install.
    TempFolder unpacked{advTools::GetTempFolder()};
    wxArrayString files;
    // A result of zero is refused too: Install would find nothing to do with an empty list and
    // report success.
    if (unpacked.path.empty() || advTools::Unzip(files, path, unpacked.path, false, false) <= 0)
    {
        advMessage::Report(sink, L"Archive de mise à jour illisible : " + fileName);
        return FAILED;
    }
    // Install has already reported the cause and tried to put the previous files back, so nothing
    // is added here.
    if (!Install(unpacked.path, files, settings.folder, sink))
        return FAILED;
    advMessage::SafeAddLineSuccess(sink, L"Mise à jour installée : version " + offered);
    return INSTALLED;
}
