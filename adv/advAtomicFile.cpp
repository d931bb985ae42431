#include "advAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

namespace
{
// Closes a descriptor and removes the temporary file unless released.
class TempFileGuard
{
public:
    TempFileGuard(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
    ~TempFileGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    int Fd() const { return m_fd; }
    // Closes the descriptor; the result of close() matters for files on
    // network file systems, where a late write error shows up there.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void Keep() { m_name.clear(); }

private:
    int m_fd;
    std::string m_name;
};

bool Fail(wxString* error, const wxString& what, const std::string& name, int err)
{
    if (error)
        *error = wxString::Format("advAtomicFile::Write : %s %s (%s)", what, wxString(name.c_str(), *wxConvFileName),
                                  wxSysErrorMsgStr(err));
    return false;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Appends everything written to a string; grows geometrically, where the
// window library's memory stream may copy its whole buffer on each write.
class StringOutputStream : public wxOutputStream
{
public:
    std::string bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        bytes.append(static_cast<const char*>(buffer), size);
        return size;
    }
};

// A name beside the target that no other writer uses: process id, a
// per-process counter and the clock, retried while it exists.
int CreateTemp(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        name = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)) + "_" +
               std::to_string(static_cast<unsigned long long>(ticks) % 1000000ULL);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}
} // namespace

bool advAtomicFile::Write(const wxString& path, const void* data, size_t size, wxString* error)
{
    if (path.empty())
    {
        if (error)
            *error = "advAtomicFile::Write : nom de fichier vide";
        return false;
    }
    std::string target(path.fn_str());

    // Replace what a symbolic link points to, not the link itself.
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        if (char* resolved = ::realpath(target.c_str(), nullptr))
        {
            target = resolved;
            std::free(resolved);
        }
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;

    std::string tempName;
    const int fd = CreateTemp(target, tempName);
    if (fd < 0)
        return Fail(error, L"impossible de créer le fichier temporaire de", target, errno);
    TempFileGuard temp(fd, tempName);

    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0)
        return Fail(error, L"impossible de reprendre les droits de", target, errno);

    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0)
    {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(error, L"écriture impossible dans", tempName, errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return Fail(error, L"écriture sur disque impossible de", tempName, errno);
    if (!temp.Close())
        return Fail(error, L"fermeture impossible de", tempName, errno);
    if (::rename(tempName.c_str(), target.c_str()) != 0)
        return Fail(error, L"remplacement impossible de", target, errno);
    temp.Keep();

    // Make the rename itself durable. Some file systems refuse fsync on a
    // folder; the content is in place either way.
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool advAtomicFile::Write(const wxString& path, const std::function<bool(wxOutputStream&)>& produce, wxString* error)
{
    StringOutputStream out;
    if (!produce(out) || !out.IsOk())
    {
        if (error)
            *error = "advAtomicFile::Write : contenu non produit pour " + path;
        return false;
    }
    return Write(path, out.bytes, error);
}
