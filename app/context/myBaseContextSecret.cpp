// Stored passwords of the settings: kept under AES-256-GCM with a random key
// of the installation, in a file only its owner can read. Values an older
// version left in clear or in its letter cipher are read once and stored
// protected.
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"

namespace
{
constexpr size_t kKeyBytes = 32;
const char* const kProtected = "pwd_protected";

std::mutex g_keyMutex;
wxString g_keyPath;

struct Key
{
    unsigned char bytes[kKeyBytes] = {};
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool ReadAll(int fd, unsigned char* out, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    unsigned char extra;
    return read(fd, &extra, 1) == 0; // exactly the key, nothing after it
}

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return fsync(fd) == 0;
}

void Report(const wxString& text) { advAppServices::ReportLine(text, advMESSAGE_ERROR); }

// The installation's key, made on first use. A key file that others can read
// or that is not exactly a key is refused (never silently replaced: the
// passwords stored under it would be lost).
bool LoadKey(Key& key)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    const wxString path = g_keyPath.empty() ? advTools::GetUserDataPath() + "/secret.key" : g_keyPath;
    const wxScopedCharBuffer name = path.utf8_str();
    int fd = open(name.data(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
    {
        // Written under a temporary name and linked into place only once
        // complete, so that a concurrent first run never reads half a key.
        const wxString temporary = path + wxString::Format(".%d.tmp", static_cast<int>(getpid()));
        const wxScopedCharBuffer tempName = temporary.utf8_str();
        unlink(tempName.data());
        const int out = open(tempName.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0)
        {
            Report(L"Clé de l'installation : création impossible de " + path + " (" + strerror(errno) + ")");
            return false;
        }
        const bool written = RAND_bytes(key.bytes, kKeyBytes) == 1 && WriteAll(out, key.bytes, kKeyBytes);
        close(out);
        const bool linked = written && link(tempName.data(), name.data()) == 0;
        unlink(tempName.data());
        if (linked)
            return true;
        if (!written || errno != EEXIST)
        {
            Report(L"Clé de l'installation : écriture impossible de " + path);
            return false;
        }
        fd = open(name.data(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); // another process made it first
    }
    if (fd < 0)
    {
        Report(L"Clé de l'installation : lecture impossible de " + path + " (" + strerror(errno) + ")");
        return false;
    }
    struct stat info{};
    const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
                    info.st_uid == geteuid() && ReadAll(fd, key.bytes, kKeyBytes);
    close(fd);
    if (!ok)
        Report(L"Clé de l'installation refusée (droits autres que 0600, propriétaire ou taille) : " + path);
    return ok;
}

int LetterOf(wxUniChar c)
{
    const wxUniChar u = wxToupper(c);
    return u >= 'A' && u <= 'Z' ? static_cast<int>(u.GetValue() - 'A') : -1;
}

wxString ShiftLetters(const wxString& text, const wxString& keyText, int direction)
{
    // The key: for each byte b of the key text, the letters 'A' + b / 26 and
    // 'A' + b % 26.
    std::vector<int> key;
    const wxScopedCharBuffer bytes = keyText.ToAscii();
    for (size_t i = 0; i < bytes.length(); ++i)
    {
        const unsigned char b = static_cast<unsigned char>(bytes.data()[i]);
        key.push_back((b / 26) % 26);
        key.push_back(b % 26);
    }
    wxString out;
    size_t k = 0;
    for (const wxUniChar c : text)
    {
        const int letter = LetterOf(c);
        if (letter < 0)
            continue;
        const int shift = key.empty() ? 0 : key[k++ % key.size()];
        out += static_cast<wxChar>('A' + (letter + direction * shift + 26) % 26);
    }
    return out;
}

void SaveSettings(wxXmlNode* node)
{
    // The settings file the node belongs to is the application's.
    if (advXmlDocument* settings = advAppServices::Settings())
        for (wxXmlNode* up = node; up; up = up->GetParent())
            if (up == settings->GetRoot())
            {
                settings->SaveAsAppSettings();
                return;
            }
}
} // namespace

void myBaseContext::SetSecretKeyPath(const wxString& path)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_keyPath = path.Clone();
}

wxString myBaseContext::GetSecretKeyPath()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_keyPath.empty() ? advTools::GetUserDataPath() + "/secret.key" : g_keyPath.Clone();
}

wxString myBaseContext::EncipherLetters(const wxString& text, const wxString& keyText)
{
    return ShiftLetters(text, keyText, 1);
}

wxString myBaseContext::DecipherLetters(const wxString& text, const wxString& keyText)
{
    return ShiftLetters(text, keyText, -1);
}

wxString myBaseContext::ProtectSecret(const wxString& secret)
{
    Key key;
    return LoadKey(key) ? advTools::EncryptSecret(secret, key.bytes) : wxString();
}

bool myBaseContext::UnprotectSecret(const wxString& sealed, wxString& secret)
{
    Key key;
    return LoadKey(key) && advTools::DecryptSecret(sealed, key.bytes, secret);
}

void myBaseContext::InstallSecretProtection()
{
    static const myBase::SecretProtection protection{&ProtectSecret, &UnprotectSecret};
    myBase::SecretProtectionHook::Set(&protection);
}

bool myBaseContext::StorePassword(wxXmlNode* node, const wxString& password)
{
    if (!advTools::Assert(node != nullptr))
        return false;
    if (password.empty())
    {
        node->DeleteAttribute(kProtected);
        advXmlDocument::SetAttribute(node, "pwd", wxString());
        return true;
    }
    const wxString sealed = ProtectSecret(password);
    if (sealed.empty())
        return false;
    advXmlDocument::SetAttribute(node, kProtected, sealed);
    advXmlDocument::SetAttribute(node, "pwd", wxString());
    return true;
}

wxString myBaseContext::ReadPassword(wxXmlNode* node)
{
    if (!node)
        return wxString();
    const wxString sealed = advXmlDocument::GetAttribute(node, kProtected, wxString());
    if (!sealed.empty())
    {
        wxString password;
        if (UnprotectSecret(sealed, password))
            return password;
        Report(L"Mot de passe protégé illisible pour « " + node->GetName() +
               L" » (clé de l'installation différente) : il doit être saisi à nouveau");
        return wxString();
    }
    wxString password = advXmlDocument::GetAttribute(node, "pwd", wxString());
    if (password.empty())
        return password;
    // A value of an older version: in its letter cipher, or in clear.
    if (advXmlDocument::GetAttribute(node, "cipher_pwd", wxString()) == "1")
        password = DecipherLetters(password, advTools::GetDriveIdText());
    if (StorePassword(node, password))
        SaveSettings(node);
    return password;
}

bool myBaseContext::SetCipherPassword(const wxString& flag)
{
    if (!advTools::Assert(m_profile != nullptr))
        return false;
    const wxString password = ReadPassword(m_profile);
    const bool protect = flag == "1" || flag == "True";
    // The password stays protected either way: it is never written back in
    // clear, and nothing of it is lost.
    if (!password.empty() && !StorePassword(m_profile, password))
        return false;
    advXmlDocument::SetAttribute(m_profile, "cipher_pwd", protect ? "1" : "0");
    SaveSettings(m_profile);
    return true;
}
