// The courses page's competitions: a new ski-school competition from a
// node of the competitions tree or from the selected course, and the
// pupils pane's list transferred into it or into an existing competition.
#include <wx/datectrl.h>
#include <wx/timectrl.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advContext.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "dialogChoixDate.h"
#include "myApp.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseQRX.h"
#include "myCoursQRXTransfer.h"
#include "panelCoursQRX.h"
#include "panelEleveQRX.h"
#include "sqlDate.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Looked up again at each call instead of being kept, so callers must test for null each time.
myBaseQRX* Lessons()
{
    myBaseContext* context = myApp::GetContext();
    return context ? context->GetDatabaseQRX() : nullptr;
}
} // namespace

// The returned code tells that the event was created, not that the pupils were transferred: after
// a failed transfer the error is shown and the code is still returned.
int panelCoursQRX::CreateCompetition(wxXmlNode* node)
{
    if (!advTools::Assert(node != nullptr) || !m_base)
        return -1;
    const wxString circuit = advXmlDocument::GetAttributeInherited(node, "circuit");
    wxString discipline = advXmlDocument::GetAttributeInherited(node, "discipline");
    // The attributes may come from a parent node; the default applies only when the inherited
    // look-up finds no discipline either.
    if (discipline.empty())
        discipline = "F";

    dialogChoixDate dialog(advContext().SetParent(this));
    if (dialog.ShowModal() != wxID_OK)
        return -1;
    const wxDateTime day = dialog.GetDatePicker() ? dialog.GetDatePicker()->GetValue() : wxDateTime::Today();
    const wxDateTime time = dialog.GetTimePicker() ? dialog.GetTimePicker()->GetValue() : wxDateTime();
    // A missing time picker or an invalid time gives a start at "00h00"; 9:05 gives "09h05".
    const int hour = time.IsValid() ? time.GetHour() : 0;
    const int minute = time.IsValid() ? time.GetMinute() : 0;
    const int code =
        m_base->CreateEvenementQRX(sqlDate(day), wxString::Format("%02dh%02d", hour, minute), discipline, circuit);
    if (code == -1)
        return -1;
    // No code is passed on: TransfertEleves reads it from the page's Evenement record, so that
    // record must hold the new event at this point.
    if (!TransfertEleves())
    {
        ShowTransferError();
        return code;
    }
    advPrompt::Box(wxString::Format(wxString::FromUTF8("Compétition n°%-d ajoutée ..."), code), "Information",
                   wxOK | wxICON_INFORMATION);
    return code;
}

// Only the Code field of the record is set, which is what TransfertEleves reads; the other fields
// keep their values. No error box is shown here, so the caller has to handle a false result.
bool panelCoursQRX::SetCodeEvenement(int code)
{
    sqlTable* events = m_base ? m_base->GetTable("Evenement") : nullptr;
    if (!advTools::Assert(events != nullptr))
        return false;
    events->GetRecord()->SetLongByName("Code", code);
    return TransfertEleves();
}

bool panelCoursQRX::TransfertEleves()
{
    // Cleared before the checks, so that an empty text after a false result means something was
    // missing before the transfer began. ShowTransferError relies on this to choose its message.
    m_lastError.clear();
    myBaseQRX* lessons = Lessons();
    if (!lessons || !lessons->GetTableEleve() || !lessons->GetTableEleveBrisalp() || !m_base)
        return false;
    advAuiManager* manager = advAuiFrame::FindAuiManager(this);
    const wxAuiPaneInfo& pane = manager ? manager->GetPane(panelEleveQRX::PANE) : wxAuiNullPaneInfo;
    auto* pupils = pane.IsOk() ? dynamic_cast<panelEleveQRX*>(pane.window) : nullptr;
    // The pupils are taken from the pane's grid as it stands, so whatever was last loaded there is
    // what gets transferred.
    const sqlTable* list = pupils && pupils->GetGrid() ? pupils->GetGrid()->GetTable() : nullptr;
    const sqlRecord* event = m_base->GetRecord("Evenement");
    if (!list || !event)
        return false;
    // An Evenement record without code is passed on as 0.
    const int code = event->IsNullByName("Code") ? 0 : event->GetIntByName("Code");
    return myCoursQRX::TransfertEleves(*m_base, *lessons, *list, code, &m_lastError);
}

void panelCoursQRX::ShowTransferError() const
{
    const wxString text = m_lastError.empty()
                              ? wxString::FromUTF8("Transfert des Elèves impossible : pas de liste des élèves "
                                                   "ni de semaine chargée")
                              : m_lastError;
    advPrompt::Box(text, "Erreur", wxOK | wxICON_ERROR);
}

// Several courses may be selected, but only the first selected row names the event and gives its
// specialty. The pupils still come from the whole list of the pupils pane.
bool panelCoursQRX::CreateCompetitionFromCours(const sqlDate& date)
{
    const sqlTable* courses = m_grid ? m_grid->GetTable() : nullptr;
    const wxArrayInt selected = m_grid ? m_grid->GetSelectedRowArray() : wxArrayInt();
    // Without a course the competition would have no name.
    if (!courses || selected.empty())
        return false;
    const int row = selected[0];
    const wxString specialty = courses->GetCellByName("Code_specialite", row);
    // The specialty code serves both as the code and as its label.
    if (!CreateEvenementCours(myCoursQRX::CourseEventName(*courses, row), date.Format("%4Y/%2M/%2D"), specialty,
                              specialty))
        return false;
    // The event has been written by now, so a false from here concerns the transfer alone.
    return TransfertEleves();
}

bool panelCoursQRX::CreateEvenementCours(const wxString& name, const wxString& date, const wxString& specialty,
                                         const wxString& label)
{
    if (!m_base)
        return false;
    // The school's name and town are optional: without a lessons database they are passed as empty
    // texts and the event is still created.
    const myBaseQRX* lessons = Lessons();
    // CreateEvenementCours answers a number, and only a positive one counts as success.
    return m_base->CreateEvenementCours(name, date, specialty, label, lessons ? lessons->GetNomEcole() : wxString(),
                                        lessons ? lessons->GetVilleEcole() : wxString()) > 0;
}

bool panelCoursQRX::CheckDisciplineQRX(const wxString& code, const wxString& label)
{
    return m_base && m_base->CheckDisciplineQRX(code, label);
}

// This look-up and the next two are static, so they can be used without an open page; they hand on
// the lessons database, which may be null.
wxString panelCoursQRX::GetNomMoniteur(const wxString& code)
{
    return myCoursQRX::NomMoniteur(Lessons(), code);
}

wxString panelCoursQRX::GetSexeFromTitre(const wxString& title)
{
    return myCoursQRX::SexeFromTitre(Lessons(), title);
}

int panelCoursQRX::GetValeurNiveauEns(const wxString& level)
{
    return myCoursQRX::ValeurNiveauEns(Lessons(), level);
}

// Works on the table the caller gives and does not touch the lessons database, as
// FindMembreBrisalp below.
bool panelCoursQRX::FindEleve(const wxString& code, sqlTable* week)
{
    return myCoursQRX::FindEleve(code, week);
}

bool panelCoursQRX::FindMembreBrisalp(const wxString& code, sqlTable* members)
{
    return myCoursQRX::FindMembreBrisalp(code, members);
}
