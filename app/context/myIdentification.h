// The user's identification on the web databases: the national federation's
// web database (type 1), the mountain federation's central database (type 2)
// and the ski-school network's web database (type 3). What the login dialog
// is filled with and what it leaves behind live in the INI file, group
// "/identification", keys "login", "password" and "remember_password"
// followed by the type; the password only ever protected under the
// installation's key. No window here: the boxes go through advPrompt.
#pragma once

#include <wx/string.h>

class myBaseContext;

class myIdentification
{
public:
    enum Type
    {
        TYPE_KVB = 1,
        TYPE_ZDPL = 2,
        TYPE_QRX = 3
    };
    static constexpr const char* GROUP = "/identification";

    static bool IsType(int type) { return type >= TYPE_KVB && type <= TYPE_QRX; }
    // "Identification K.V.B.", "Identification Z.D.P.L.", "Identification Q.R.X.".
    static wxString GetTitle(int type);
    // The organisation code the dialog takes: "KVB", "ZDPL", "QRX".
    static wxString GetKey(int type);
    // The database context's engine kind of the type.
    static int GetEngineKind(int type);

    // The account page of the type: the federation's registration site +
    // "/login.php?email=" + the login URL-encoded, the publisher's site +
    // "/zdpl", the network's club site + "/resultat/bo/login.php". Empty
    // when that site is not set or not secure (HTTPS; plain HTTP only to
    // this machine).
    static wxString GetAccountUrl(int type, const wxString& login);
    // The registration site of an organisation code ("ZDPL", "XJDT", "QRX",
    // anything else "KVB"): settings "main/identification" "site_zdpl",
    // "site_xjdt", "site_qrx", "site_kvb". Empty when not set.
    static wxString GetRegistrationSite(const wxString& key);

    struct Stored
    {
        wxString login;
        wxString password;
        bool remember = true;
    };
    // What the INI file remembers for the type. A password found in clear
    // (left by an older version) is taken and stored protected at once.
    static Stored Read(int type);
    // The remember flag; ticked: the login and the password (protected);
    // unticked: the stored password is deleted, the login kept. False when
    // the password could not be protected (nothing of it written).
    static bool Write(int type, const wxString& login, const wxString& password, bool remember);

    enum Result
    {
        LOGGED,
        NO_ENGINE,
        BAD_LOGIN,
        BAD_PASSWORD
    };
    // Opens the type's engine when missing, sets its profile to the login
    // and logs in with the password; a wrong account or password shows its
    // box ("Erreur Connexion"). Once logged in, writes what the user asked
    // to remember.
    static Result Login(myBaseContext& context, int type, const wxString& login, const wxString& password,
                        bool remember);

    // The status strip's identification text: "Aucune Identification", or
    // the profile of the first engine logged in (national web, ski-school
    // web, cloud, central) with its group and access. Reads the engines'
    // profile texts only.
    static wxString GetStatusText(myBaseContext& context);
};
