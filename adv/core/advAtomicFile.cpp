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

advAtomicFile::advAtomicFile(const wxString& path)
{
    if (path.empty())
    {
        m_error = "advAtomicFile::Write : nom de fichier vide";
        return;
    }
    m_target = std::string(path.fn_str());

    // Replace what a symbolic link points to, not the link itself.
    struct stat st{};
    if (::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        if (char* resolved = ::realpath(m_target.c_str(), nullptr))
        {
            m_target = resolved;
            std::free(resolved);
        }
    }
    const bool exists = ::stat(m_target.c_str(), &st) == 0;

    m_fd = CreateTemp(m_target, m_tempName);
    if (m_fd < 0)
    {
        m_tempName.clear();
        Fail(L"impossible de créer le fichier temporaire de", m_target, errno);
        return;
    }
    if (exists && ::fchmod(m_fd, st.st_mode & 07777) != 0)
        Fail(L"impossible de reprendre les droits de", m_target, errno);
}

advAtomicFile::~advAtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempName.empty())
        ::unlink(m_tempName.c_str());
}

bool advAtomicFile::Fail(const wxString& what, const std::string& name, int err)
{
    if (m_error.empty())
        m_error = wxString::Format("advAtomicFile::Write : %s %s (%s)", what, wxString(name.c_str(), *wxConvFileName),
                                   wxSysErrorMsgStr(err));
    return false;
}

bool advAtomicFile::Append(const void* data, size_t size)
{
    if (m_fd < 0 || !m_error.empty())
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(L"écriture impossible dans", m_tempName, errno);
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool advAtomicFile::Commit(wxString* error)
{
    if (m_fd >= 0 && m_error.empty())
    {
        const bool synced = ::fsync(m_fd) == 0;
        const int err = errno;
        // The result of close() matters for files on network file systems,
        // where a late write error shows up there.
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced)
            Fail(L"écriture sur disque impossible de", m_tempName, err);
        else if (!closed)
            Fail(L"fermeture impossible de", m_tempName, errno);
        else if (::rename(m_tempName.c_str(), m_target.c_str()) != 0)
            Fail(L"remplacement impossible de", m_target, errno);
        else
        {
            m_tempName.clear();
            // Make the rename itself durable. Some file systems refuse fsync
            // on a folder; the content is in place either way.
            const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0)
            {
                ::fsync(dir);
                ::close(dir);
            }
            return true;
        }
    }
    if (error)
        *error = m_error;
    return false;
}

bool advAtomicFile::Write(const wxString& path, const void* data, size_t size, wxString* error)
{
    advAtomicFile file(path);
    file.Append(data, size);
    return file.Commit(error);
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
