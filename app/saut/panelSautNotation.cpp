/*
 * Scores the jump of one competitor at a time and keeps it in m_sheet. A <bib_next> message loads
 * the competitor; values then come from typing or from devices through <bib_distance> and
 * <bib_note>, and lead to ComputeNote, which reads the controls, computes and shows the result.
 * Save stores the sheet through mySautRun and then announces it on the bus. ReadSheet overwrites
 * the sheet from the controls, so code that changes an input must put it in its field before the
 * next computation.
 */
#include "panelSautNotation.h"

#include <lua.hpp>
#include <wx/checkbox.h>
#include <wx/combobox.h>

#include "advAppFrame.h"
#include "advAuiFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDevice.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "myAuiFrameSaut.h"
#include "mySautRun.h"
#include "panelSautPages.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "vpeEditor.h"
#include "vpeObject.h"

namespace
{
// The field and column arrays share one judge index, A to E, the same one that JudgeIndex is used
// to supply for tablet marks. Their order must stay in step.
const char* const kSautMarkFields[sautScoring::kJudges] = {"note_a", "note_b", "note_c", "note_d", "note_e"};
const char* const kSautDeductionFields[sautScoring::kJudges] = {"note_a_decompte", "note_b_decompte", "note_c_decompte",
                                                                "note_d_decompte", "note_e_decompte"};
const char* const kSautMarkColumns[sautScoring::kJudges] = {"NoteA", "NoteB", "NoteC", "NoteD", "NoteE"};
const char* const kSautInformation = "Information Saut";

wxString SautTrim(const wxString& text)
{
    return wxString(text).Strip(wxString::both);
}

// A ranking cell of one decimal: a tenth column divided by ten, or a mark
// as it is; empty stays empty.
wxString SautCell(const sqlTable& table, const wxString& column, double divisor)
{
    // A missing column is treated like an empty cell. With a divisor of 10 a stored 875 becomes
    // 87.5; marks are passed with a divisor of 1.
    double value = 0;
    if (table.GetIndexColumn(column) < 0 || table.IsCellNullByName(column, 0) ||
        !sautScoring::ParseNumber(table.GetCellByName(column, 0), value))
        return wxString();
    return sautScoring::Text1(value / divisor);
}
} // namespace

// The order matters: LoadRace supplies the gates that FillGates lists and the run number that
// SetReferencePlatform builds its column from. The bus handlers are bound last, so a message
// cannot reach a page whose fields are not ready. Without a bus these steps are left out and no
// competitor gets loaded.
panelSautNotation::panelSautNotation(const advContext& context, myBase* base) : advPanel(context), m_base(base)
{
    m_relay = sautPages::RelayFlag();
    LoadTemplate("./res/res.xml", "root/panel", "name", "saut_notation");
    m_bus = advAppFrame::FindNotificationServer(this);
    if (m_bus)
        LoadRace();
    FillGates();
    if (m_bus)
        SetReferencePlatform();
    // Setting the box from code sends no check box event, so the matching mode is applied by the
    // explicit call that follows.
    if (auto* check = GetTemplateObject<wxCheckBox>("decompte"))
        check->SetValue(true);
    EnableDeductions(true);
    Bind(wxEVT_CHECKBOX, &panelSautNotation::OnCheckBox, this);
    CreateTools();
    BindFields();
    if (m_bus)
    {
        m_bus->BindNotify("<bib_next>", this, &panelSautNotation::OnBibNext);
        m_bus->BindNotify("<bib_distance>", this, &panelSautNotation::OnBibDistance);
        m_bus->BindNotify("<bib_note>", this, &panelSautNotation::OnBibNote);
    }
}

panelSautNotation::~panelSautNotation()
{
    // The bindings refer to this object, so they must go before it does. The bus is looked up
    // again here instead of being taken from m_bus.
    if (advNotificationServer* bus = advAppFrame::FindNotificationServer(this))
        bus->UnbindObject(this);
}

void panelSautNotation::Install()
{
    // The frame is the parent of the page, so the window hierarchy deletes it. The base is passed
    // as a plain pointer that the page does not own, and must stay valid as long as the page uses
    // it.
    myAuiFrameSaut::JudgingPageHook::Set([](myAuiFrameSaut& frame) -> wxWindow* {
        return new panelSautNotation(advContext().SetParent(&frame).SetName("panel_saut_notation"), frame.GetBase());
    });
}

// ================================================================ construction

void panelSautNotation::LoadRace()
{
    luaTable payload, reply;
    // With no answer the event and run members keep their initial values.
    if (m_bus->SendNotify("<race_load>", &payload, &reply, false) <= 0)
        return;
    // Read before the nordic row is checked, so that jumps are still saved under the right event
    // and run when the race falls back to its defaults.
    m_event = reply.GetInt("Code_evenement", 1);
    m_run = reply.GetInt("Code_manche", 1);
    luaTable tables = reply.GetTablePinned("tables", false);
    const sqlTable* nordic = tables.GetSqlTable("Epreuve_Nordique");
    if (!nordic || nordic->GetNbRows() == 0)
    {
        // A race without its nordic row keeps the defaults.
        advMessage::Report(advAuiFrame::FindAuiMessage(this),
                           wxString::FromUTF8("Saut Notation : paramètres du saut absents, valeurs par défaut"),
                           advMESSAGE_WARNING);
        return;
    }
    m_race = sautScoring::ReadRace(nordic, tables.GetSqlTable("Tremplin_Compensation"));
}

void panelSautNotation::FillGates()
{
    auto* gate = GetTemplateObject<wxComboBox>("plateforme");
    auto* reference = GetTemplateObject<wxComboBox>("plateforme_ref");
    if (!gate || !reference || !m_race.gates)
        return;
    const sqlTable& gates = *m_race.gates;
    for (int row = 0; row < gates.GetNbRows(); ++row)
    {
        long number = 0;
        // Rows without a whole gate number are left out. The lists use GateText, the same form in
        // which gates are later put into the sheet, so the texts agree.
        if (!sautScoring::ParseWhole(gates.GetCellByName("Plateforme", row), number))
            continue;
        gate->Append(sautScoring::GateText(number));
        reference->Append(sautScoring::GateText(number));
    }
}

void panelSautNotation::SetReferencePlatform()
{
    if (!GetTemplateObject<wxComboBox>("plateforme_ref"))
        return;
    luaTable reply;
    if (m_bus->SendNotify("<ranking_load>", nullptr, &reply, false) <= 0)
        return;
    sqlTable* ranking = reply.GetSqlTable("ranking");
    if (!ranking)
        return;
    // In the start order the window built: the gate of the last jumper
    // that has one.
    ranking->OrderBy(mySautPages::StartRankColumn(m_run));
    const wxString column = wxString::Format("Plateforme%d", m_run);
    if (ranking->GetIndexColumn(column) < 0)
        return;
    // The loop runs to the end, each number found replacing the one before: gates 12, 11 and an
    // empty cell leave 11. If no jumper has a gate, the reference already in the sheet stays.
    for (int row = 0; row < ranking->GetNbRows(); ++row)
    {
        long number = 0;
        if (sautScoring::ParseWhole(ranking->GetCellByName(column, row), number))
            m_sheet.reference = sautScoring::GateText(number);
    }
    SetField("plateforme_ref", m_sheet.reference);
}

void panelSautNotation::CreateTools()
{
    auto* bar = GetTemplateObject<advToolBar>("tb");
    if (!bar)
        return;
    const auto tool = [bar](int id, const char* label, const char* image) {
        const wxString text = wxString::FromUTF8(label);
        bar->AddToolBitmap(id, text, advBitmap(image, wxBITMAP_TYPE_PNG), text);
    };
    // The three identifiers are created at run time, so they must exist before the tools are
    // added. OnTool compares against these same members.
    m_toolAbsent = wxWindow::NewControlId();
    m_toolAbandon = wxWindow::NewControlId();
    m_toolDisqualified = wxWindow::NewControlId();
    tool(wxID_OK, "Enregistrer", "32x32_save.png");
    bar->AddSeparator();
    tool(m_toolAbsent, "Absent", "32x32_stop.png");
    tool(m_toolAbandon, "Abandon", "32x32_stop.png");
    tool(m_toolDisqualified, "Disqualié", "32x32_stop.png");
    bar->AddSeparator();
    tool(wxID_REFRESH, "Rafraîchissement", "32x32_refresh.png");
    bar->Realize();
    // F2 of the window reaches the page as "Enregistrer" too.
    Bind(wxEVT_MENU, &panelSautNotation::OnTool, this);
}

void panelSautNotation::BindFields()
{
    // Only these fields act when they lose the focus. The reference gate is not among them; a
    // change to it is picked up the next time ReadSheet runs.
    std::vector<const char*> names = {"plateforme", "vitesse", "longueur"};
    names.insert(names.end(), std::begin(kSautMarkFields), std::end(kSautMarkFields));
    names.insert(names.end(), std::begin(kSautDeductionFields), std::end(kSautDeductionFields));
    // A field the layout does not have is passed over, so a reduced layout still works.
    for (const char* name : names)
        if (auto* window = GetTemplateObject<wxWindow>(name))
            window->Bind(wxEVT_KILL_FOCUS, &panelSautNotation::OnFocusLost, this);
}

// ================================================================ fields

wxString panelSautNotation::GetField(const wxString& name) const
{
    auto* layout = dynamic_cast<advTemplate*>(GetLayout());
    return layout ? layout->GetValueOr(name, wxString()) : wxString();
}

void panelSautNotation::SetField(const wxString& name, const wxString& text)
{
    // Goes by name through the layout, so a call for a field it lacks has no window to be checked
    // for here.
    if (auto* layout = dynamic_cast<advTemplate*>(GetLayout()))
        layout->SetValue(name, text);
}

void panelSautNotation::SetDisplay(const wxString& name, const wxString& text)
{
    auto* layout = dynamic_cast<advTemplate*>(GetLayout());
    wxObject* object = layout ? layout->GetObjectByName(name) : nullptr;
    // A display may be a drawn editor, whose text sits in its first text object, or an ordinary
    // control. The editor has to be refitted and repainted after a change of label; an editor
    // without a text object is left alone.
    if (auto* editor = dynamic_cast<vpeEditor*>(object))
    {
        if (auto* shown = dynamic_cast<vpeObjectText*>(editor->GetObjectText(0)))
        {
            shown->SetLabel(text);
            editor->FitInside();
            editor->Refresh();
        }
        return;
    }
    if (object)
        advTemplate::SetValueOfObject(object, text);
}

wxString panelSautNotation::GetDisplayText(const wxString& name) const
{
    auto* layout = dynamic_cast<advTemplate*>(GetLayout());
    wxObject* object = layout ? layout->GetObjectByName(name) : nullptr;
    if (auto* editor = dynamic_cast<vpeEditor*>(object))
    {
        auto* shown = dynamic_cast<vpeObjectText*>(editor->GetObjectText(0));
        return shown ? shown->GetText() : wxString();
    }
    return object ? advTemplate::GetValueOfObject(object) : wxString();
}

void panelSautNotation::ReadSheet()
{
    // A field absent from the layout leaves the sheet's value as it is instead of blanking it.
    // Values loaded from the ranking therefore survive in a layout that does not show them.
    const auto read = [this](const char* name, wxString& into) {
        if (GetTemplateObject<wxWindow>(name))
            into = GetField(name);
    };
    read("plateforme", m_sheet.gate);
    read("plateforme_ref", m_sheet.reference);
    read("vitesse", m_sheet.speed);
    read("longueur", m_sheet.length);
    for (int judge = 0; judge < sautScoring::kJudges; ++judge)
    {
        read(kSautMarkFields[judge], m_sheet.marks[judge]);
        read(kSautDeductionFields[judge], m_sheet.deductions[judge]);
    }
    if (auto* check = GetTemplateObject<wxCheckBox>("decompte"))
        m_sheet.deductionMode = check->GetValue();
}

void panelSautNotation::ShowSheet()
{
    // Marks and deductions are both written back, since one column is typed and the other follows
    // from it. Gate, speed and length are not, so whoever changes those in the sheet sets their
    // fields too.
    for (int judge = 0; judge < sautScoring::kJudges; ++judge)
    {
        SetField(kSautMarkFields[judge], m_sheet.marks[judge]);
        SetField(kSautDeductionFields[judge], m_sheet.deductions[judge]);
    }
    SetDisplay("note_compensation", m_sheet.compensation);
    SetDisplay("note_longueur", m_sheet.distance);
    SetDisplay("note_style", m_sheet.style);
    SetDisplay("note", m_sheet.note);
}

void panelSautNotation::ShowError(const wxString& text)
{
    advPrompt::Box(text, kSautInformation, wxOK | wxICON_ERROR);
}

void panelSautNotation::EnableDeductions(bool deductions)
{
    auto* layout = dynamic_cast<advTemplate*>(GetLayout());
    if (!layout)
        return;
    // Just one of the two columns can be typed in at a time: deductions when the mode is on, marks
    // when it is off.
    for (int judge = 0; judge < sautScoring::kJudges; ++judge)
    {
        if (layout->HasObjectName(kSautDeductionFields[judge]))
            layout->EnableWindow(kSautDeductionFields[judge], deductions);
        if (layout->HasObjectName(kSautMarkFields[judge]))
            layout->EnableWindow(kSautMarkFields[judge], !deductions);
    }
    // Kept in step with the enabled column, because Save checks the typed values of the column
    // this flag names.
    m_sheet.deductionMode = deductions;
}

// ================================================================ checks

void panelSautNotation::ComputeNote()
{
    // Reads the controls first, so a value held only in the sheet is lost here if its field shows
    // something else. An error left in the sheet by the computation is not shown at this point;
    // Save reports it.
    ReadSheet();
    sautScoring::ComputeNote(m_race, m_sheet);
    ShowSheet();
}

bool panelSautNotation::CheckNote(const wxString& field)
{
    // True only for an accepted mark, which is put back in its rewritten form. An empty field
    // gives false without a message, so leaving an untouched field does not disturb the user.
    wxString rewritten, message;
    switch (sautScoring::CheckMark(GetField(field), rewritten, message))
    {
    case sautScoring::Check::Empty: return false;
    case sautScoring::Check::Refused: ShowError(message); return false;
    case sautScoring::Check::Accepted: SetField(field, rewritten); return true;
    }
    return false;
}

bool panelSautNotation::CheckLongueur()
{
    // Same contract as CheckNote: only an accepted length lets OnFocusLost go on to compute.
    wxString rewritten, message;
    switch (sautScoring::CheckLength(GetField("longueur"), rewritten, message))
    {
    case sautScoring::Check::Empty: return false;
    case sautScoring::Check::Refused: ShowError(message); return false;
    case sautScoring::Check::Accepted: SetField("longueur", rewritten); return true;
    }
    return false;
}

bool panelSautNotation::FormatVitesse()
{
    wxString rewritten, message;
    switch (sautScoring::CheckSpeed(GetField("vitesse"), rewritten, message))
    {
    // Unlike a mark or a length, an empty speed counts as acceptable.
    case sautScoring::Check::Empty: return true;
    case sautScoring::Check::Refused: ShowError(message); return false;
    case sautScoring::Check::Accepted: SetField("vitesse", rewritten); return true;
    }
    return false;
}

void panelSautNotation::OnFocusLost(wxFocusEvent& event)
{
    event.Skip();
    auto* layout = dynamic_cast<advTemplate*>(GetLayout());
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!layout || !window)
        return;
    // The event carries only the window, so its name is found by searching the layout's objects
    // for that pointer.
    wxString name;
    for (const auto& [objectName, object] : layout->GetObjectNames())
        if (object == window)
            name = objectName;
    // A new gate recomputes at once, while speed is only checked and reformatted. Length and marks
    // must be accepted first, so a refused text does not enter a computation from here.
    if (name == "plateforme")
        ComputeNote();
    else if (name == "vitesse")
        FormatVitesse();
    else if (name == "longueur")
    {
        if (CheckLongueur())
            ComputeNote();
    }
    else if (name.StartsWith("note_") && CheckNote(name))
        ComputeNote();
}

void panelSautNotation::OnCheckBox(wxCommandEvent& event)
{
    // The handler is bound on the whole page and could hear another check box, so the state is
    // read from the deduction box itself. The event's own state serves only when the layout has no
    // such box.
    auto* check = GetTemplateObject<wxCheckBox>("decompte");
    EnableDeductions(check ? check->GetValue() : event.IsChecked());
}

void panelSautNotation::OnTool(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Status 1 stands for a normal jump; the other three tools pass the sqlChrono code of their
    // status. Unknown identifiers are skipped so that other handlers can see them.
    if (id == wxID_OK)
        Save(1);
    else if (id == m_toolAbsent)
        Save(sqlChrono::GetDns());
    else if (id == m_toolAbandon)
        Save(sqlChrono::GetDnf());
    else if (id == m_toolDisqualified)
        Save(sqlChrono::GetDsq());
    else if (id == wxID_REFRESH)
        OnRefreshTablet();
    else
        event.Skip();
}

// ================================================================ saving

bool panelSautNotation::Save(int32_t status)
{
    // The competitor is set when <bib_next> loads one; before that there is nobody to save for.
    if (!m_base || m_competitor.empty())
        return false;
    ReadSheet();
    // F2 can arrive while a field still has the focus, before its own check has run, so the values
    // are checked again here. The other statuses skip this, so a half-filled sheet does not
    // prevent marking someone absent.
    if (status == 1)
    {
        // Every typed value is a number of its kind before anything is stored.
        wxString rewritten, message;
        // Only the column being typed is checked. The loop and the two tests after it stop at the
        // first message, so the user sees one error, the earliest. The rewritten texts are not
        // used.
        for (int judge = 0; judge < sautScoring::kJudges && message.empty(); ++judge)
            sautScoring::CheckMark(m_sheet.deductionMode ? m_sheet.deductions[judge] : m_sheet.marks[judge], rewritten,
                                   message);
        if (message.empty())
            sautScoring::CheckLength(m_sheet.length, rewritten, message);
        if (message.empty())
            sautScoring::CheckSpeed(m_sheet.speed, rewritten, message);
        if (!message.empty())
        {
            ShowError(message);
            return false;
        }
    }
    // Computed from the sheet as read above, so a value typed just before saving is included in
    // the note.
    sautScoring::ComputeNote(m_race, m_sheet);
    ShowSheet();
    // A computation error blocks a normal jump only; an absence, abandonment or disqualification
    // is still stored.
    if (status == 1 && !m_sheet.error.empty())
    {
        ShowError(m_sheet.error);
        return false;
    }

    // A normal jump whose note is still empty is ordered with -1 instead of 1, which keeps it
    // apart from a scored one. The other statuses pass their own code.
    const int order = sqlRankingStatus::Order(status == 1 ? (m_sheet.note.empty() ? -1 : 1) : status);
    // Shared by the stored row and the bus message, so both use the same keys and texts.
    // Deductions are left out: OnBibNext rebuilds them from the marks.
    const auto jumpTexts = [this](luaTable& record) {
        record.SetString("plateforme", m_sheet.gate);
        record.SetString("vitesse", m_sheet.speed);
        record.SetString("longueur", m_sheet.length);
        for (int judge = 0; judge < sautScoring::kJudges; ++judge)
            record.SetString(kSautMarkFields[judge], m_sheet.marks[judge]);
        record.SetString("note_compensation", m_sheet.compensation);
        record.SetString("note_longueur", m_sheet.distance);
        record.SetString("note_style", m_sheet.style);
        record.SetString("note", m_sheet.note);
    };
    // For a status other than 1 the row carries only the competitor and the order, with none of
    // the jump's values.
    luaTable row;
    row.SetString("code_coureur", m_competitor);
    row.SetInt("note_ordre", order);
    if (status == 1)
        jumpTexts(row);
    if (!mySautRun::WriteJump(*m_base, m_event, m_run, row))
    {
        ShowError(wxString::FromUTF8("Le saut du dossard ") + m_bib + wxString::FromUTF8(" n'est pas enregistré"));
        return false;
    }
    // Sent only after the write succeeded, so a listener is not told of a jump that was refused.
    // Unlike the stored row, the message carries the jump's texts for every status.
    if (m_bus)
    {
        luaTable payload;
        payload.SetString("key", "<bib_save>");
        payload.SetString("code_coureur", m_competitor);
        payload.SetString("bib", m_bib);
        jumpTexts(payload);
        payload.SetInt("note_ordre", order);
        m_bus->SendNotify("<bib_save>", &payload, nullptr, m_relay);
    }
    return true;
}

// ================================================================ notifications

bool panelSautNotation::OnBibNext(const wxString& key, luaTable* payload, luaTable*)
{
    // The message only names a bib; the competitor's data is then requested with <bib_load>.
    if (key != "<bib_next>" || !payload || !m_bus)
        return false;
    const wxString bib = SautTrim(mySautRun::PayloadText(*payload, "bib"));
    if (bib.empty())
        return false;
    luaTable request, reply;
    request.SetString("bib", bib);
    if (m_bus->SendNotify("<bib_load>", &request, &reply, m_relay) <= 0)
        return false;
    const sqlTable* ranking = reply.GetSqlTable("ranking");
    // Anything but a single row is refused before a member changes, so an unknown bib leaves the
    // current jumper on the page.
    if (!ranking || ranking->GetNbRows() != 1)
        return false;

    // The competitor code identifies the jump when it is saved, while the bib is what later device
    // messages are compared with.
    m_competitor = ranking->GetCellByName("Code_coureur", 0);
    m_bib = ranking->GetCellByName("Dossard", 0);
    SetDisplay("title", m_bib + " - " + ranking->GetCellByName("Identite", 0));
    // Columns are named per run: in run 2 the length comes from Longueur2. Speed and length are
    // stored in tenths, so 1255 is shown as 125.5.
    const wxString run = advString::FromInt(m_run);
    m_sheet.speed = SautCell(*ranking, "Vitesse" + run, 10.0);
    m_sheet.length = SautCell(*ranking, "Longueur" + run, 10.0);
    // Both go into their fields as well, because the ReadSheet below would otherwise bring back
    // the previous jumper's values.
    SetField("vitesse", m_sheet.speed);
    SetField("longueur", m_sheet.length);
    long gate = 0;
    // A jumper without a gate of his own leaves the field alone, so the gate of the jumper before
    // him is carried over.
    if (sautScoring::ParseWhole(ranking->GetCellByName("Plateforme" + run, 0), gate))
    {
        m_sheet.gate = sautScoring::GateText(gate);
        SetField("plateforme", m_sheet.gate);
    }
    // Must come before the marks are loaded. The mark fields still show the previous jumper, and
    // reading them afterwards would overwrite the new marks.
    ReadSheet();
    for (int judge = 0; judge < sautScoring::kJudges; ++judge)
        m_sheet.marks[judge] = SautCell(*ranking, kSautMarkColumns[judge] + run, 1.0);
    // Only marks are stored, so the deductions are derived from them. ShowSheet then has to fill
    // the fields before ComputeNote reads them again.
    sautScoring::SetDeductionsFromMarks(m_sheet);
    ShowSheet();
    ComputeNote();
    return true;
}

bool panelSautNotation::OnBibDistance(const wxString& key, luaTable* payload, luaTable*)
{
    if (key != "<bib_distance>" || !payload)
        return false;
    // A distance for another bib is ignored, so a late measurement does not land on the current
    // jumper. Testing m_bib first matters: with nobody loaded, a message without a bib would
    // otherwise match.
    if (m_bib.empty() || SautTrim(mySautRun::PayloadText(*payload, "bib")) != m_bib)
        return false;
    const wxString distance = mySautRun::PayloadText(*payload, "distance");
    double value = 0;
    if (!sautScoring::ParseNumber(distance, value))
    {
        advMessage::Report(advAuiFrame::FindAuiMessage(this),
                           wxString::FromUTF8("Saut Notation : longueur reçue non numérique : ") + distance,
                           advMESSAGE_WARNING);
        return false;
    }
    // Written to the field, not the sheet, because ComputeNote starts by reading the fields.
    SetField("longueur", sautScoring::Text1(value));
    ComputeNote();
    return true;
}

// Finds the letter of the judge a tablet is assigned to. The message's signature selects the
// device whose script sent it, and that script's juge_tablette table gives the letter, returned in
// lower case. An empty result means that no assignment was found.
wxString panelSautNotation::TabletJudge(luaTable& payload)
{
    const wxString signature = mySautRun::PayloadText(payload, "signature");
    const wxString tablet = SautTrim(mySautRun::PayloadText(payload, "tablet"));
    if (!m_bus || signature.empty() || tablet.empty())
        return wxString();
    advDeviceContainer& devices = m_bus->GetDevices();
    for (int i = 0; i < devices.GetCount(); ++i)
    {
        luaAppConsole* host = devices.GetDevice(i)->GetLuaHost();
        if (!host || advNotificationServer::MakeSignature(host) != signature)
            continue;
        // The script's table of its tablets: a name or a number to a letter.
        lua_State* state = host->GetState();
        // The stack height is noted so that everything pushed below can be dropped in one step,
        // whichever branch was taken.
        const int top = lua_gettop(state);
        wxString letter;
        long index = 0;
        if (lua_getglobal(state, "juge_tablette") == LUA_TTABLE)
        {
            // Lua keeps text and integer keys apart, so tablet "3" is looked up as the text "3"
            // and then as the number 3. The string is copied before the pop, since Lua guarantees
            // the pointer only while the value is on the stack.
            if (lua_getfield(state, -1, tablet.utf8_str()) == LUA_TSTRING)
                letter = wxString::FromUTF8(lua_tostring(state, -1));
            lua_pop(state, 1);
            if (letter.empty() && sautScoring::ParseWhole(tablet, index) &&
                lua_geti(state, -1, static_cast<lua_Integer>(index)) == LUA_TSTRING)
                letter = wxString::FromUTF8(lua_tostring(state, -1));
        }
        lua_settop(state, top);
        // The first device with the right signature decides, even if it has no letter for the
        // tablet.
        return letter.Lower();
    }
    return wxString();
}

bool panelSautNotation::OnBibNote(const wxString& key, luaTable* payload, luaTable*)
{
    if (key != "<bib_note>" || !payload)
        return false;
    const wxString bib = SautTrim(mySautRun::PayloadText(*payload, "bib"));
    const wxString note = mySautRun::PayloadText(*payload, "note");
    const wxString judge = SautTrim(mySautRun::PayloadText(*payload, "judge"));
    // An incomplete message or one for another bib is dropped silently. The refusals further down
    // concern the current jumper and are reported.
    if (m_bib.empty() || bib != m_bib || note.empty() || judge.empty())
        return false;
    const int index = sautScoring::JudgeIndex(judge);
    double value = 0;
    wxString why;
    // The first failed test supplies the reason. A judge letter must be known, the mark must be
    // valid, and the tablet must be the one assigned to that judge. As the judge is not empty
    // here, an unassigned tablet, which yields an empty letter, cannot match.
    if (index < 0)
        why = "juge " + judge + " inconnu";
    else if (!sautScoring::ParseNumber(note, value) || !sautScoring::IsMark(value))
        why = "note " + note + wxString::FromUTF8(" hors de 0 à 20 par demi-points");
    else if (TabletJudge(*payload) != judge.Lower())
        why = "juge " + judge + wxString::FromUTF8(" non attribué à la tablette ") +
              mySautRun::PayloadText(*payload, "tablet");
    // Returns before the field arrays are used, so the index is known not to be negative below.
    if (!why.empty())
    {
        advMessage::Report(advAuiFrame::FindAuiMessage(this),
                           wxString::FromUTF8("Saut Notation : note de tablette refusée (") + why + ")",
                           advMESSAGE_WARNING);
        return false;
    }
    // Both columns are set, whichever is being typed in, so ComputeNote reads a matching pair in
    // either mode.
    SetField(kSautMarkFields[index], sautScoring::Text1(value));
    SetField(kSautDeductionFields[index], sautScoring::Complement(sautScoring::Text1(value)));
    ComputeNote();
    return true;
}

bool panelSautNotation::OnRefreshTablet()
{
    if (!m_bus)
        return false;
    advDeviceContainer& devices = m_bus->GetDevices();
    // Devices are tried in order until one script runs OnRefreshNotation without failing; a script
    // that fails is passed over for the next. Only the first success is announced, and if there is
    // none the result is false with no message.
    for (int i = 0; i < devices.GetCount(); ++i)
    {
        luaAppConsole* host = devices.GetDevice(i)->GetLuaHost();
        if (!host || !host->IsGlobalFunction("OnRefreshNotation"))
            continue;
        lua_State* state = host->GetState();
        const int top = lua_gettop(state);
        // Pushes the function that PCall then runs with no arguments and no results. Restoring the
        // height afterwards clears whatever a failed call may have left.
        lua_getglobal(state, "OnRefreshNotation");
        const bool ran = host->PCall(0, 0);
        lua_settop(state, top);
        if (!ran)
            continue;
        advPrompt::Box(wxString::FromUTF8("Commande Rafraîchissement Tablette lancée ..."), "Information Saut Notation",
                       wxOK | wxICON_INFORMATION);
        return true;
    }
    return false;
}
