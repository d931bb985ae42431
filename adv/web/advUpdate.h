// The program's update from its maker's update server: the version document
// (HTTPS only), the question to the user, the download to a fresh temporary
// file, the check of its Ed25519 signature against the program's publishing
// key before anything is unpacked or moved, the unpacking and the
// installation of every file in one step (or of none). It runs on any thread:
// questions go through advPrompt, lines to the sink; the restart that
// follows belongs to the caller.
#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

class advMessage;

class advUpdate
{
public:
    // What the procedure needs to know of the running program.
    struct Settings
    {
        wxString server;   // base address of the update server ("https://...")
        wxString contact;  // the installation's contact address, sent with the download notice
        wxString app;      // the application name (also the executable's name)
        wxString version;  // the running version
        wxString platform; // the platform name of the requests
        wxString folder;   // the program folder the files are installed into
    };

    enum Outcome
    {
        FAILED,     // a line or a box said why; nothing installed
        UP_TO_DATE, // nothing newer, or the user declined
        INSTALLED   // every file of the update is in place: restart
    };

    // -1, 0 or 1 as `a` is older than, equal to or newer than `b`: numeric
    // components first ("10.0" is newer than "4.0u"), then the suffix of
    // the last one ("4.0u" is newer than "4.0", "4.0b" newer than "4.0a").
    static int CompareVersions(const wxString& a, const wxString& b);

    // An update file name the server may give: a base name of letters,
    // digits, '.', '_' and '-' ending in ".zip" (any case).
    static bool IsArchiveName(const wxString& name);
    // A Windows installer (".exe", any case).
    static bool IsInstallerName(const wxString& name);

    // The public key (PEM, Ed25519) the update files are checked against:
    // the program's own by default. Tests and installations publishing
    // their own updates replace it; an empty text restores the default.
    static void SetPublicKey(const std::string& pem);
    static std::string GetPublicKey();
    // Whether `signature` (the 64 bytes of an Ed25519 signature, or their
    // base64 text) signs the whole file with the public key. `error`
    // receives the reason of a failure.
    static bool VerifySignature(const wxString& path, const std::string& signature, wxString& error);

    // Installs the files unpacked under `unpacked` into `folder` at the same
    // relative paths: every file is first copied next to its target, then
    // each staged copy replaces its target; when one step fails, every
    // target already replaced gets its previous content back and the staged
    // copies go. False with an error line per failure.
    static bool Install(const wxString& unpacked, const wxArrayString& files, const wxString& folder,
                        advMessage* sink);

    // The whole procedure (see the class comment).
    static Outcome Run(const Settings& settings, advMessage* sink);

    // The program's own publishing key.
    static const char* const BUILT_IN_PUBLIC_KEY;
};
