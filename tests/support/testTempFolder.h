// A private folder for tests and benchmarks that write files: fresh under the
// system's temporary folder, removed with everything in it at the end.
// Header-only, so that the benchmarks use it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/string.h>

// Makes a folder the working directory for its lifetime, and the one before
// it again at the end however the case ends: the cases after it find the
// resources from the working directory.
class WorkingFolder
{
public:
    explicit WorkingFolder(const wxString& folder) : m_previous(wxGetCwd()), m_ok(wxSetWorkingDirectory(folder)) {}
    ~WorkingFolder() { wxSetWorkingDirectory(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    bool IsOk() const { return m_ok; }

private:
    wxString m_previous;
    bool m_ok;
};

class TempFolder
{
public:
    explicit TempFolder(const char* prefix = "rt-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_native = pattern;
        path = wxString::FromUTF8(m_native);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_native.empty())
            std::filesystem::remove_all(m_native, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A name in the folder, as a text for the program's operations, as a
    // file name (UTF-8 bytes) for the system's and the standard library's,
    // and as a path.
    wxString File(const wxString& name) const { return path + "/" + name; }
    std::string Native(const std::string& name) const { return m_native + "/" + name; }
    std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(m_native) / name; }
    const std::string& Native() const { return m_native; }

    // A file's bytes, written or read whole.
    wxString Write(const wxString& name, const std::string& bytes) const
    {
        std::ofstream(File(name).utf8_string(), std::ios::binary) << bytes;
        return File(name);
    }
    std::string Read(const wxString& name) const
    {
        std::ifstream in(File(name).utf8_string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The files directly in the folder.
    size_t Count() const
    {
        wxArrayString files;
        return wxDir::GetAllFiles(path, &files, wxEmptyString, wxDIR_FILES);
    }
    // Removes the files (at any depth) matching the pattern; how many there were.
    size_t RemoveFiles(const wxString& pattern) const
    {
        wxArrayString files;
        wxDir::GetAllFiles(path, &files, pattern);
        for (const wxString& file : files)
            wxRemoveFile(file);
        return files.size();
    }

    // The folder itself.
    wxString path;

private:
    std::string m_native;
};
