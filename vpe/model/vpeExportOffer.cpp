/*
 * Runs a caller's writer on a path, then reports a failure or offers to open the result.
 * WriteAndOffer drives the rest: a failure passes through FailureReason and ErrorText to an error
 * box, a success through QuestionText to OpenWritten. No state is kept between calls.
 */
#include "vpeExportOffer.h"

#include <wx/filename.h>

#include "advPrompt.h"
#include "advTools.h"

// Works out the cause afterwards by testing the path step by step. The first match wins, and the
// last text remains when nothing else explains the failure.
wxString vpeExportOffer::FailureReason(const wxString& path, bool hasData)
{
    if (path.empty())
        return "aucun nom de fichier";
    const wxFileName name(path);
    if (name.IsDir() || wxFileName::DirExists(path))
        return L"le chemin désigne un dossier";
    const wxString folder = name.GetPath().empty() ? wxString(".") : name.GetPath();
    if (!wxFileName::DirExists(folder))
        return "le dossier " + folder + " n'existe pas";
    if (wxFileName::FileExists(path) ? !wxFileName::IsFileWritable(path) : !wxFileName::IsDirWritable(folder))
        return L"accès refusé";
    if (!hasData)
        return L"aucune donnée à exporter";
    return L"l'écriture a échoué";
}

wxString vpeExportOffer::QuestionText(const wxString& path)
{
    return "Le fichier " + path + L" a été généré. Voulez vous l'éditer ?";
}

wxString vpeExportOffer::ErrorText(const wxString& path, const wxString& reason)
{
    return L"Impossible d'écrire le fichier " + path + " : " + reason;
}

bool vpeExportOffer::OpenWritten(const wxString& path, const wxString& extension)
{
    if (path.empty() || !wxFileName::FileExists(path))
        return false;
    return advTools::OpenFileCommand(path, extension);
}

bool vpeExportOffer::WriteAndOffer(const wxString& path, bool ask, bool hasData, const wxString& extension,
                                   const Writer& write)
{
    // A writer may leave a partial file behind: only its answer counts.
    if (!hasData || path.empty() || !write(path))
    {
        advPrompt::Box(ErrorText(path, FailureReason(path, hasData)), "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    // Declining the offer or failing to open the file still returns true, as the result only
    // concerns the writing.
    if (ask && advPrompt::Box(QuestionText(path), "Confirmation", wxYES_NO | wxICON_INFORMATION) == wxYES)
        OpenWritten(path, extension);
    return true;
}
