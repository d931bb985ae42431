// Replacing a file's whole content so that a crash or a kill at any moment
// leaves either the old content or the new one, never a mixture or nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <wx/stream.h>
#include <wx/string.h>

class advAtomicFile
{
public:
    // The streaming form, for content that arrives piece by piece (a
    // download): a new file beside `path` receives the pieces and Commit
    // puts it in place as Write does. Destroyed without a successful
    // Commit, the new file is removed and `path` is untouched.
    explicit advAtomicFile(const wxString& path);
    ~advAtomicFile();
    advAtomicFile(const advAtomicFile&) = delete;
    advAtomicFile& operator=(const advAtomicFile&) = delete;

    // False when the new file could not be made.
    bool IsOpen() const { return m_fd >= 0; }
    // Writes the bytes whole; false (and every later step too) on failure.
    bool Append(const void* data, size_t size);
    // Flushes the new file, renames it over `path` and flushes the folder.
    // False, with the reason of the first failed step in `error` (when
    // given), when anything failed since the file was opened.
    bool Commit(wxString* error = nullptr);

    // Writes the bytes to a new file beside `path` (same folder, so the
    // final rename stays on one file system), flushes it to the disk, then
    // renames it over `path` and flushes the folder. A symbolic link is
    // followed: its target is replaced, the link stays. An existing file
    // keeps its permission bits; a new one gets 0666 less the umask.
    // On failure the file at `path` is untouched, the temporary file is
    // removed, `error` (when given) receives the reason and the result is
    // false.
    static bool Write(const wxString& path, const void* data, size_t size, wxString* error = nullptr);
    static bool Write(const wxString& path, const std::string& bytes, wxString* error = nullptr)
    {
        return Write(path, bytes.data(), bytes.size(), error);
    }
    // Lets `produce` write the whole content to a stream held in memory (a
    // document's or a configuration's own Save), then writes it as above.
    // False, and nothing written, when `produce` fails.
    static bool Write(const wxString& path, const std::function<bool(wxOutputStream&)>& produce,
                      wxString* error = nullptr);

private:
    bool Fail(const wxString& what, const std::string& name, int err);

    std::string m_target;
    std::string m_tempName;
    int m_fd = -1;
    wxString m_error;
};
