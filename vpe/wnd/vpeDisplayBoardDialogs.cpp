/*
 * Runs the two modal dialogs that edit a display board's XML node, and the board commands that
 * open them. Each constructor fills its controls from the node; validation writes them back, saves
 * the application settings and ends the modal loop. Neither dialog queues the device reload
 * itself: it raises a flag, which OpenConfiguration or OpenMessage reads before the dialog is
 * destroyed and acts on afterwards. In each dialog the same CanStore test sets the state of the
 * validate tool and guards the store, so the two agree on what must exist.
 */
#include "vpeDisplayBoardDialogs.h"

#include <algorithm>

#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advString.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "vpeBoardRules.h"
#include "vpeContext.h"
#include "vpeConvert.h"
#include "vpeDisplayBoard.h"

namespace
{
// Entries read from a script's choice table, at most.
constexpr int kMaxChoices = 1024;

advContext BoardDialogRecord(const advContext& context, const char* title, const wxSize& size)
{
    // The changes go to a copy, so the caller's record keeps its own label, style and size.
    advContext copy(context);
    copy.SetLabel(title).SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSizeWH(size.x, size.y);
    return copy;
}

// The template's tool bar gets "Valider" and "Annuler"; Enter validates,
// Escape cancels.
template <class Dialog>
void AddBoardDialogTools(Dialog* dialog, bool canStore)
{
    // A template without this tool bar still gets the two commands bound below.
    if (auto* bar = dialog->template GetTemplateObject<advToolBar>("tb"))
    {
        advDialog::AddValidateCancelTools(bar);
        // The tool has to be added before it can be disabled. Disabling it does not unbind the
        // command, which is why both validation paths test CanStore again.
        bar->EnableTool(wxID_OK, canStore);
    }
    dialog->Bind(wxEVT_MENU, &Dialog::OnValidate, dialog, wxID_OK);
    dialog->Bind(wxEVT_MENU, &advDialog::OnCancel, static_cast<advDialog*>(dialog), wxID_CANCEL);
    static_cast<advDialog*>(dialog)->SetValidateCancelKeys();
    // Fit comes after the tools are added, so that they count in the size, and centring comes
    // last, on the final size.
    dialog->Fit();
    dialog->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void SaveBoardSettings()
{
    if (advApp* app = advApp::GetApp())
        app->SaveXmlSettings();
}

// Queues the reload of the board's device on its docking frame, when the
// board lies in one that has a bus.
void QueueBoardReload(vpeDisplayBoard* board)
{
    luaAppConsole* console = board ? board->GetConsole() : nullptr;
    advAuiFrame* frame = board ? advAuiFrame::FindAuiFrame(board) : nullptr;
    // If any link is missing (board, script host, docking frame or notification server), nothing
    // is queued and the caller is not told.
    if (console && frame && frame->GetNotificationServer())
        frame->PostReloadDevice(console);
}

void SetValidatedText(wxTextCtrl* field, const wxString& text)
{
    if (!field)
        return;
    // The validator has no variable attached: it filters what is typed, while Store reads the
    // field back as text.
    field->SetValidator(wxIntegerValidator<int>());
    // ChangeValue, unlike SetValue, sends no text event, so filling the dialog does not look like
    // an edit by the user.
    field->ChangeValue(text);
}
} // namespace

// ================================================================ configuration

vpeDisplayBoardConfig::vpeDisplayBoardConfig(const advContext& context, wxXmlNode* node, luaAppConsole* console)
    : advDialog(BoardDialogRecord(context, "Configuration Tableau", wxSize(650, -1))), m_node(node), m_console(console)
{
    SetIcon(advIcon("32x32_board.png", wxBITMAP_TYPE_PNG));
    // The template has to be loaded before Fill and CanStore, which look the controls up by name.
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "vpe_display_board_config");
    Fill();
    AddBoardDialogTools(this, CanStore());
}

vpeDisplayBoardConfig::~vpeDisplayBoardConfig() = default;

bool vpeDisplayBoardConfig::CanStore() const
{
    // The controls listed here are the ones required. The delays, the mode, the running time and
    // the finish option may be absent: Store and StoreCode test for them and skip them.
    return m_node && m_console && GetTemplateObject<wxTextCtrl>("row") && GetTemplateObject<wxTextCtrl>("col") &&
           GetTemplateObject<wxComboBox>("target") && GetTemplateObject<wxTextCtrl>("bloc_unit");
}

void vpeDisplayBoardConfig::Fill()
{
    if (!m_node)
        return;
    using vpeBoardRules::Setting;
    SetValidatedText(GetTemplateObject<wxTextCtrl>("row"), Setting(m_node, "row", "7"));
    SetValidatedText(GetTemplateObject<wxTextCtrl>("col"), Setting(m_node, "col", "20"));
    if (auto* target = GetTemplateObject<wxComboBox>("target"); target && m_console)
    {
        if (m_console->IsGlobalTable("boardTarget"))
        {
            // Declared before the table, the guard is destroyed after it.
            luaStackGuard guard(m_console->GetState());
            luaTable targets;
            m_console->GetGlobalTable(targets, "boardTarget");
            const int count = std::min(targets.GetCount(), kMaxChoices);
            // Lua arrays start at 1, so the loop includes count. With the cap, a script table of
            // 5000 entries gives 1024 choices.
            for (int i = 1; i <= count; ++i)
                target->Append(targets.GetStringAt(i));
        }
        // Set after the entries are appended, and whether or not the script has the table, so the
        // stored target reaches the combo in both cases.
        target->SetValue(Setting(m_node, "target", wxString()));
    }
    FillCodes("mode", "boardMode", "mode");
    if (auto* running = GetTemplateObject<wxComboBox>("running_time"))
    {
        for (const wxString& label : vpeBoardRules::RunningTimeLabels())
            running->Append(label);
        // The labels must be appended before one can be selected. RunningTimeChoice turns the
        // stored number into a position, and Store goes the other way with RunningTimeValue.
        running->SetSelection(
            vpeBoardRules::RunningTimeChoice(vpeBoardRules::SettingInt(m_node, "running_time", 1000)));
    }
    SetValidatedText(GetTemplateObject<wxTextCtrl>("delay_finish"), Setting(m_node, "delay_finish", "5000"));
    SetValidatedText(GetTemplateObject<wxTextCtrl>("delay_inter"), Setting(m_node, "delay_inter", "3000"));
    SetValidatedText(GetTemplateObject<wxTextCtrl>("delay_list"), Setting(m_node, "delay_list", "10000"));
    SetValidatedText(GetTemplateObject<wxTextCtrl>("bloc_unit"), Setting(m_node, "bloc_unit", "16"));
    FillCodes("option_finish", "boardOptionFinish", "option_finish");
}

// Entry i of the script's table becomes position i - 1 of the combo, and StoreCode relies on that
// when it adds 1 back, so the template's combo must start empty. With the codes "a", "b", "c" and
// "c" stored, i = 3 matches and position 2 is selected.
void vpeDisplayBoardConfig::FillCodes(const char* control, const char* table, const char* attribute)
{
    auto* combo = GetTemplateObject<wxComboBox>(control);
    if (!combo || !m_console || !m_console->IsGlobalTable(table))
        return;
    luaStackGuard guard(m_console->GetState());
    luaTable entries;
    m_console->GetGlobalTable(entries, table);
    const wxString stored = vpeBoardRules::Setting(m_node, attribute, wxString());
    int selected = -1;
    const int count = std::min(entries.GetCount(), kMaxChoices);
    for (int i = 1; i <= count; ++i)
    {
        combo->Append(entries.GetStringOfTableAt(i, "label"));
        // The loop does not stop at a match, so among entries with the same code the last one is
        // selected.
        if (entries.GetStringOfTableAt(i, "code") == stored)
            selected = i - 1;
    }
    // An empty combo has no valid position, not even 0.
    if (combo->GetCount() > 0)
        combo->SetSelection(selected >= 0 ? selected : 0);
}

// The table is read again here, so the code comes from the script's table as it is at validation.
// The script host is used untested because Store has already checked it through CanStore.
void vpeDisplayBoardConfig::StoreCode(const char* control, const char* table, const char* attribute)
{
    auto* combo = GetTemplateObject<wxComboBox>(control);
    // Without a selection or a table the attribute keeps the value it had.
    if (!combo || combo->GetSelection() == wxNOT_FOUND || !m_console->IsGlobalTable(table))
        return;
    luaStackGuard guard(m_console->GetState());
    luaTable entries;
    m_console->GetGlobalTable(entries, table);
    const int entry = combo->GetSelection() + 1;
    if (entries.IsTableAt(entry))
        advXmlDocument::SetAttribute(m_node, attribute, entries.GetStringOfTableAt(entry, "code"));
}

bool vpeDisplayBoardConfig::Store()
{
    // Tested before the first write, so a missing required control leaves the node unchanged
    // rather than half stored.
    if (!CanStore())
        return false;
    for (const char* name : {"row", "col", "bloc_unit", "delay_finish", "delay_inter", "delay_list"})
        if (auto* field = GetTemplateObject<wxTextCtrl>(name))
            advXmlDocument::SetAttribute(m_node, name, field->GetValue());
    advXmlDocument::SetAttribute(m_node, "target", GetTemplateObject<wxComboBox>("target")->GetValue());
    StoreCode("mode", "boardMode", "mode");
    if (auto* running = GetTemplateObject<wxComboBox>("running_time"))
        advXmlDocument::SetAttribute(m_node, "running_time",
                                     advString::FromInt(vpeBoardRules::RunningTimeValue(running->GetSelection())));
    StoreCode("option_finish", "boardOptionFinish", "option_finish");
    // Saved after the last attribute, so that the settings written hold the complete set.
    SaveBoardSettings();
    return true;
}

void vpeDisplayBoardConfig::OnValidate(wxCommandEvent&)
{
    // Nothing stored: no validation (the tool is disabled), so no reload.
    if (!Store())
        return;
    // The parent may also be the script's window. In that case the flag stays false, as no board
    // is there to queue a reload.
    m_reload = dynamic_cast<vpeDisplayBoard*>(GetParent()) != nullptr;
    EndModal(wxID_OK);
}

// ================================================================ message

vpeDisplayBoardMessage::vpeDisplayBoardMessage(const advContext& context)
    : advDialog(BoardDialogRecord(context, "Configuration Message", wxSize(300, 400))),
      m_board(dynamic_cast<vpeDisplayBoard*>(context.GetParent()))
{
    SetIcon(advIcon("32x32_board.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "vpe_display_board_message");
    // A parent that is not a board leaves m_board null: the controls stay unfilled and CanStore
    // disables the validate tool.
    if (wxXmlNode* node = m_board ? m_board->GetNode() : nullptr)
    {
        if (auto* message = GetTemplateObject<wxTextCtrl>("message"))
            message->ChangeValue(vpeBoardRules::MessageToLines(vpeBoardRules::Setting(node, "message", wxString())));
        for (const char* name : {"color1", "color2", "color3"})
            if (auto* picker = GetTemplateObject<wxColourPickerCtrl>(name))
                picker->SetColour(vpeToColour(vpeContext::StringToColour(vpeBoardRules::Setting(node, name, "red"))));
    }
    AddBoardDialogTools(this, CanStore());
}

vpeDisplayBoardMessage::~vpeDisplayBoardMessage() = default;

bool vpeDisplayBoardMessage::CanStore() const
{
    // All three pickers are required because OnValidate dereferences them without a test.
    return m_board && m_board->GetNode() && GetTemplateObject<wxTextCtrl>("message") &&
           GetTemplateObject<wxColourPickerCtrl>("color1") && GetTemplateObject<wxColourPickerCtrl>("color2") &&
           GetTemplateObject<wxColourPickerCtrl>("color3");
}

void vpeDisplayBoardMessage::OnValidate(wxCommandEvent&)
{
    if (!CanStore())
        return;
    wxXmlNode* node = m_board->GetNode();
    const wxString stored = vpeBoardRules::LinesToMessage(GetTemplateObject<wxTextCtrl>("message")->GetValue());
    advXmlDocument::SetAttribute(node, "message", stored);
    for (const char* name : {"color1", "color2", "color3"})
        advXmlDocument::SetAttribute(
            node, name,
            vpeContext::ColourToString(vpeFromColour(GetTemplateObject<wxColourPickerCtrl>(name)->GetColour())));
    // This is the attribute name that the configuration dialog's mode list also writes, so a
    // message replaces the mode stored in this node.
    advXmlDocument::SetAttribute(node, "mode", "message");
    SaveBoardSettings();
    // EndModal asks the modal loop to stop but does not leave this method. The dialog lives until
    // OpenMessage has read its flag, so the code below may still use its members.
    EndModal(wxID_OK);

    // The script shows the message itself: its device is reloaded once the
    // dialog has returned.
    luaAppConsole* console = m_board->GetConsole();
    if (console && console->IsGlobalTable("templateFieldsMsg"))
    {
        m_reload = true;
        return;
    }
    const std::vector<wxString> rows = vpeBoardRules::MessageRows(stored, m_board->GetColumnCount());
    m_board->MatrixClear();
    // The rows are all written before the single refresh and the single synchronisation that
    // follow.
    for (size_t i = 0; i < rows.size(); ++i)
        m_board->MatrixSetText(rows[i], static_cast<int>(i), 0, false);
    m_board->MatrixRefresh();
    m_board->SynchroAll();
}

// ================================================================ the board's commands

int vpeDisplayBoard::OpenConfiguration()
{
    // Answer and flag are copied out because the dialog is destroyed at the end of the inner
    // block, before the matrix is rebuilt or a reload is queued.
    bool reload = false;
    int answer = wxID_CANCEL;
    {
        vpeDisplayBoardConfig dialog(advContext().SetParent(this), m_node, GetConsole());
        answer = dialog.ShowModal();
        reload = dialog.WantsReload();
    }
    if (answer != wxID_OK)
        return answer;
    // The matrix is rebuilt from the stored values before the reload runs.
    ApplyNode();
    if (reload)
        QueueBoardReload(this);
    return answer;
}

int vpeDisplayBoard::OpenMessage()
{
    bool reload = false;
    int answer = wxID_CANCEL;
    {
        vpeDisplayBoardMessage dialog(advContext().SetParent(this));
        answer = dialog.ShowModal();
        reload = dialog.WantsReload();
    }
    // The answer needs no test: the flag is raised only after a store, so it is still false when
    // the dialog was cancelled.
    if (reload)
        QueueBoardReload(this);
    return answer;
}
