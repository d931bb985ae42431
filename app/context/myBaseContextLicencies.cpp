// The mountain federation's licensee update: the central database's
// licensees and clubs replace the local ones, as one transaction of the
// local database.
#include <memory>

#include "advAppServices.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// For the time of one pass, the lines an engine reports go to the update's
// sink (else where they went before) and its errors are counted.
class LicenceLineScope : public advMessage
{
public:
    LicenceLineScope(sqlEngine& engine, advMessage* sink)
        : m_engine(engine), m_target(sink ? sink : engine.GetMessage())
    {
        // An engine without a sink of its own writes to the application's:
        // giving it none back keeps that.
        m_previous = engine.GetMessage() == advAppServices::MessageMain() ? nullptr : engine.GetMessage();
        engine.SetMessage(this);
    }
    ~LicenceLineScope() override { m_engine.SetMessage(m_previous); }
    LicenceLineScope(const LicenceLineScope&) = delete;
    LicenceLineScope& operator=(const LicenceLineScope&) = delete;

    int Errors() const { return m_errors; }

    void AddLine(const wxString& text, int type) override
    {
        if (type == advMESSAGE_ERROR)
            ++m_errors;
        advMessage::SafeAddLine(m_target, text, type);
    }
    void AddLines(const wxArrayString& lines) override { advMessage::SafeAddLines(m_target, lines); }
    wxString GetProgression() const override { return advMessage::SafeGetProgression(m_target); }
    void SetProgression(const wxString& text) override { advMessage::SafeSetProgression(m_target, text); }
    void Clear() override {}
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return true; }

private:
    sqlEngine& m_engine;
    advMessage* m_previous = nullptr;
    advMessage* m_target;
    int m_errors = 0;
};

// The cursor of one central select; closed when the pass ends.
class LicenceCursor
{
public:
    LicenceCursor(sqlEngine& engine, const wxString& sql) : m_engine(engine)
    {
        m_id = engine.OpenCursorRecord(sql, &m_record);
    }
    ~LicenceCursor()
    {
        if (m_id >= 0)
            m_engine.CloseCursor(m_id);
    }
    LicenceCursor(const LicenceCursor&) = delete;
    LicenceCursor& operator=(const LicenceCursor&) = delete;

    bool IsOpen() const { return m_id >= 0; }
    const sqlRecord* Next() { return m_engine.Foreach(m_id); }

private:
    sqlEngine& m_engine;
    sqlRecord m_record;
    int m_id = -1;
};

wxString LicenceText(const sqlRecord& row, const char* name) { return row.GetStringByName(name); }

// The licensee's "Coureur" row written into the record; false for a row
// without licence number (skipped).
bool FillLicencie(const sqlRecord& licence, sqlRecord& coureur)
{
    wxString number = LicenceText(licence, "UTI_LICENCE_NUMERO");
    wxString trimmed = number;
    advString::TrimBoth(trimmed);
    if (trimmed.empty())
        return false;
    // Only the trailing blanks go: leading ones are part of the code.
    number.Trim(true);
    coureur.SetNull(-1);
    coureur.SetByName("Code_coureur", "LIC" + number);
    coureur.SetByName("Nom", LicenceText(licence, "UTI_NOM"));
    coureur.SetByName("Prenom", LicenceText(licence, "UTI_PRENOM"));
    coureur.SetByName("Sexe", LicenceText(licence, "UTI_SEXE") == "1" ? "M" : "F");
    // An empty or zero birth date stays null. The date as the server writes
    // it tells the zero date apart, which a date value cannot hold.
    const wxString birthText = LicenceText(licence, "UTI_NAISSANCE_TEXT").Trim(true).Trim(false);
    const sqlData* birth = licence.GetValueByName("UTI_NAISSANCE");
    sqlData* naissance = coureur.GetValueByName("Naissance");
    if (naissance && birth && !birth->IsNull() && !birthText.empty() && birthText != "0000-00-00" &&
        !naissance->Load(birth->UnLoad()))
        naissance->SetNull();
    coureur.SetByName("Club", LicenceText(licence, "Code_club"));
    coureur.SetLongByName("Id_utilisateur", licence.IsNullByName("ID_UTILISATEUR")
                                                ? 0
                                                : licence.GetIntByName("ID_UTILISATEUR"));
    if (!licence.IsNullByName("SURCLASSEMENT"))
        coureur.SetLongByName("Surclassement", licence.GetIntByName("SURCLASSEMENT"));
    coureur.SetByName("Certificat_Medical", LicenceText(licence, "CERTIFICAT_MEDICAL"));
    return true;
}

// The rows of the batch written through the local engine's bulk insert,
// inside the update's transaction; the batch is emptied.
void WriteLicenceBatch(sqlEngine& local, sqlTable& batch, const wxString& columns)
{
    if (batch.GetNbRows() == 0)
        return;
    if (columns.empty())
        local.InsertAllRows(&batch);
    else
        local.InsertAllRows(&batch, columns);
    batch.RemoveAllRows();
}

const char* const kLicenceColumns =
    "Code_coureur,Nom,Prenom,Sexe,Naissance,Club,Id_utilisateur,Surclassement,Certificat_Medical";
} // namespace

bool myBaseContext::UpdateLicenciesZDPL(advMessage* sink)
{
    advMessage::SafeAddLine(sink, wxString::FromUTF8("Mise à jour automatique des Licenciés Z.D.P.L."),
                            advMESSAGE_PLAIN);
    advMessage::SafeAddLine(sink, L"Tentative de connexion à la base Internet de la ZDPL ...", advMESSAGE_PLAIN);
    const auto fail = [sink](const wxString& text) {
        advMessage::SafeAddLineError(sink, text);
        return false;
    };
    if (!OpenCentralZDPL() || !m_central)
        return fail(L"Connexion à la base Internet de la ZDPL Impossible ...");
    advMessage::SafeAddLineSuccess(sink, L"Connexion à la base Internet de la ZDPL OK ...");
    sqlTable* coureur = m_localBase ? m_localBase->GetTable("Coureur") : nullptr;
    sqlTable* clubs = m_localBase ? m_localBase->GetTable("Club_ZDPL") : nullptr;
    if (!advTools::Assert(m_local && coureur && clubs))
        return fail(wxString::FromUTF8("Mise à jour des Licenciés impossible : base locale sans Coureur ou Club_ZDPL"));
    sqlEngine& local = *m_local;
    sqlEngine& central = *m_central;

    // Written in batches; nothing is kept once the transaction ends.
    sqlTable licencies(*coureur, false, true, false, true);
    sqlTable clubRows(*clubs, false, true, false, true);
    LicenceLineScope localLines(local, sink);
    LicenceLineScope centralLines(central, sink);
    const bool began = local.GetTransactionDepth(true) == 0;
    if (began && !local.Begin())
        return fail(wxString::FromUTF8("Mise à jour des Licenciés impossible : transaction refusée"));
    bool ok = true;

    advMessage::SafeAddLine(sink, wxString::FromUTF8("Suppression Eventuelle des anciens Licenciés ..."),
                            advMESSAGE_PLAIN);
    ok = local.Query("Delete From Coureur Where Code_coureur like 'LIC%'");
    const wxString licenceProgress = wxString::FromUTF8("Mise à jour des nouveaux Licenciés n° %-d");
    advMessage::SafeAddLine(sink, wxString::Format(licenceProgress, 0), advMESSAGE_PLAIN);
    int count = 0;
    if (ok)
    {
        LicenceCursor cursor(central, "Select *, Cast(UTI_NAISSANCE As Char(10)) As UTI_NAISSANCE_TEXT From "
                                      "Licences");
        ok = cursor.IsOpen();
        while (ok)
        {
            const sqlRecord* row = cursor.Next();
            if (!row)
                break;
            if (!FillLicencie(*row, *licencies.GetRecord()))
                continue;
            licencies.AddRow(licencies.GetRecord());
            if (++count % kLicenceBatch == 0)
            {
                WriteLicenceBatch(local, licencies, kLicenceColumns);
                advMessage::SafeSetProgression(sink, wxString::Format(licenceProgress, count));
            }
        }
        WriteLicenceBatch(local, licencies, kLicenceColumns);
        advMessage::SafeSetProgression(sink, wxString::Format(licenceProgress, count));
    }

    const wxString clubProgress = wxString::FromUTF8("Mise à jour des Clubs n° %-d");
    int clubCount = 0;
    if (ok && centralLines.Errors() == 0)
    {
        advMessage::SafeAddLine(sink, "Suppression des anciens Clubs ...", advMESSAGE_PLAIN);
        advMessage::SafeAddLine(sink, wxString::Format(clubProgress, 0), advMESSAGE_PLAIN);
        ok = local.Query("Delete From Club_ZDPL");
        LicenceCursor cursor(central, "Select * from Club_ZDPL");
        ok = ok && cursor.IsOpen();
        while (ok)
        {
            const sqlRecord* row = cursor.Next();
            if (!row)
                break;
            clubRows.GetRecord()->SetNull(-1);
            row->CopyToByName(*clubRows.GetRecord());
            clubRows.AddRow(clubRows.GetRecord());
            if (++clubCount % 50 == 0)
            {
                WriteLicenceBatch(local, clubRows, wxString());
                advMessage::SafeSetProgression(sink, wxString::Format(clubProgress, clubCount));
            }
        }
        WriteLicenceBatch(local, clubRows, wxString());
        advMessage::SafeSetProgression(sink, wxString::Format(clubProgress, clubCount));
    }

    // A cursor that stopped on an error reads like one that ended: the
    // central engine's error lines tell them apart.
    const int refused = localLines.Errors();
    ok = ok && refused == 0 && centralLines.Errors() == 0;
    if (began)
    {
        if (ok)
            ok = local.Commit(false);
        if (!ok)
            local.Rollback();
    }
    if (!ok)
    {
        if (refused > 0)
            advMessage::SafeAddLineError(sink, wxString::Format(wxString::FromUTF8("%d erreur(s) d'écriture"), refused));
        return fail(wxString::FromUTF8("Mise à jour des Licenciés et des Clubs annulée : les données locales "
                                       "sont inchangées"));
    }
    advMessage::SafeAddLine(sink, wxString(), advMESSAGE_PLAIN);
    advMessage::SafeAddLineSuccess(sink, wxString::FromUTF8("Traitement Mise à Jour des Licenciés et des Clubs Ok ..."));
    return true;
}
