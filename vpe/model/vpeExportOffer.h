// What happens around every export of a page document to a file: the
// writer runs; a file that could not be written is reported with its path
// and the reason, and nothing is offered; a written file may be offered for
// opening ("Confirmation", Yes or No), and Yes hands it to the desktop's
// opener as one argument, never through a shell. The questions go through
// advPrompt, the opening through advTools' launcher, so the rules run (and
// are tested) without any window.
#pragma once

#include <functional>

#include <wx/string.h>

namespace vpeExportOffer
{
// Writes the file; true when it was written.
using Writer = std::function<bool(const wxString& path)>;

// Why a writer gave up on the path, as the error names it: no file name, a
// missing folder, a folder or file that cannot be written, nothing to
// write (`hasData` false), else a failed write.
wxString FailureReason(const wxString& path, bool hasData);

// "Le fichier <path> a été généré. Voulez vous l'éditer ?" and the error
// "Impossible d'écrire le fichier <path> : <reason>".
wxString QuestionText(const wxString& path);
wxString ErrorText(const wxString& path, const wxString& reason);

// Opens a file that exists with the desktop's program for it; false for a
// missing file or when nothing could be started.
bool OpenWritten(const wxString& path, const wxString& extension);

// Runs the writer (when there is data to write). On failure: the error box
// and false. On success, when `ask`: the question, and Yes opens the file.
// True when the file was written.
bool WriteAndOffer(const wxString& path, bool ask, bool hasData, const wxString& extension, const Writer& write);
} // namespace vpeExportOffer
