// The ski-school lessons database, in either of its forms: a SQL Server
// database read through ODBC (the engine belongs to the database context),
// or the lessons web service reached through its connector (the web client
// belongs to this object). The active profile is the child of
// "main/database_qrx" named by its "name" attribute.
//
// It also carries the week tables the loaders fill and the school's code,
// name and town.
#pragma once

#include <memory>

#include <wx/string.h>

#include "sqlBase.h"

class myBaseZQW;
class sqlEngine;
class wxXmlNode;

class myBaseQRX : public sqlBase
{
public:
    // With an engine: the SQL Server database's tables (columns only) and
    // the family titles are read. Without: the web client is built from the
    // profile. `schoolCode` is the database context's school code.
    myBaseQRX(wxXmlNode* profile, sqlEngine* engine, const wxString& schoolCode);
    ~myBaseQRX() override;

    // The active profile of the application's settings; null without
    // "main/database_qrx" or when its "name" names no child.
    static wxXmlNode* GetConfigNode();

    wxXmlNode* GetProfile() const { return m_profile; }
    sqlEngine* GetEngine() const { return m_engine; }
    myBaseZQW* GetWebClient() const { return m_web.get(); }
    // The web form: a web client and no SQL Server engine.
    bool IsModeSoap() const;
    // The web client's reference tables (nothing in the SQL Server form).
    void LoadReferenceTables();
    // "M" or "F" by the title's row of "Titre_Familial" (letter case
    // ignored; Type "0" is "M"); "?" without engine or for an unknown title.
    wxString GetSexeFromTitre(const wxString& title) const;

    const wxString& GetCodeEcole() const { return m_codeEcole; }
    const wxString& GetNomEcole() const { return m_nomEcole; }
    const wxString& GetVilleEcole() const { return m_villeEcole; }
    int GetDefaultDay() const { return m_defaultDay; }

    // The week tables (owned; null until a loader fills them).
    sqlTable* GetTablePrestation() const { return m_prestations.get(); }
    sqlTable* GetTableEleve() const { return m_eleves.get(); }
    sqlTable* GetTableEleveBrisalp() const { return m_elevesBrisalp.get(); }
    sqlTable* GetTableDoublons() const { return m_doublons.get(); }

private:
    void LoadTitreFamilial();

    wxXmlNode* m_profile;
    sqlEngine* m_engine;
    std::unique_ptr<myBaseZQW> m_web;
    std::unique_ptr<sqlTable> m_prestations;
    std::unique_ptr<sqlTable> m_eleves;
    std::unique_ptr<sqlTable> m_elevesBrisalp;
    std::unique_ptr<sqlTable> m_doublons;
    wxString m_codeEcole;
    wxString m_nomEcole;
    wxString m_villeEcole;
    int m_defaultDay = 0;
};
