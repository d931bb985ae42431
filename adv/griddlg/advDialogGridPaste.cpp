/*
 * Turns clipboard text into a table whose columns the user maps onto named targets before
 * accepting it. The constructor reads the clipboard once and keeps the text, so a change of
 * delimiter or header option parses it again without going back to the clipboard. A click on a
 * column label remembers that column and pops up the targets; the chosen one is written into the
 * paste table. Validation refuses to close the dialog while a column has no target.
 */
#include "advDialogGridPaste.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/radiobut.h>
#include <wx/toolbar.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridPasteModel.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advTemplate.h"
#include "advTools.h"
#include "sqlTable.h"

namespace paste = advGridPasteModel;

// If ReserveIds answers 1256 for a block of 257, first is 1256 - 256 = 1000 and target 3 gets
// 1003.
int advDialogGridPaste::MenuId(int index)
{
    // ReserveIds answers the last identifier of the block.
    static const int first = advTools::ReserveIds(paste::kChoosableTargets) - (paste::kChoosableTargets - 1);
    return first + index;
}

advDialogGridPaste::advDialogGridPaste(const advContext& context)
    : advDialog(context), m_paste(std::make_unique<sqlTable>()), m_targets(std::make_unique<sqlTable>())
{
    SetIcon(advIcon("16x16_paste.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "grid_paste");
    auto* tpl = dynamic_cast<advTemplate*>(GetTemplate(false));
    if (tpl)
    {
        m_header = tpl->GetCheckBox("check_label");
        m_tab = tpl->GetRadioButton("radio_delimiter_tab");
        m_semicolon = tpl->GetRadioButton("radio_delimiter_semicolon");
        m_special = tpl->GetRadioButton("radio_delimiter_special");
        m_grid = tpl->GetGrid("grid_paste");
        m_toolBar = tpl->GetToolBar("tb");
    }

    if (m_header)
    {
        m_header->SetValue(true);
        // Bound on the dialog without an identifier, so a tick of any check box in it parses
        // again.
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ParseClipText(); });
    }
    if (m_tab)
    {
        m_tab->SetValue(true);
        tpl->SetValue("delimiter_special", "|");
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ParseClipText(); });
    }
    if (m_grid)
    {
        m_grid->sortable = false;
        m_grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
        m_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &advDialogGridPaste::OnLabelClick, this);
    }
    if (m_toolBar)
    {
        const auto add = [this](int id, const wxString& label, const char* picture) {
            if (auto* bar = dynamic_cast<advToolBar*>(m_toolBar))
                bar->AddToolBitmap(id, label, advBitmap(picture, wxBITMAP_TYPE_PNG), label);
            else
                m_toolBar->AddTool(id, label, advBitmap(picture, wxBITMAP_TYPE_PNG), label);
        };
        add(wxID_OK, "Valider", "32x32_ok.png");
        m_toolBar->AddStretchableSpace();
        add(wxID_CANCEL, "Quitter", "vpe32x32_close.png");
        m_toolBar->Realize();
    }

    Bind(wxEVT_MENU, &advDialogGridPaste::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_MENU, &advDialogGridPaste::OnTargetChosen, this, MenuId(0), MenuId(paste::kChoosableTargets - 1));
    SetValidateCancelKeys();

    // The targets must be ready before the parse below, which reads m_targets.
    paste::InitTargets(*m_targets);

    // With no grid the clipboard is not opened at all, and Close is reached only after a
    // successful Open.
    if (m_grid && wxTheClipboard->Open())
    {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT))
        {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                m_clipText = data.GetText();
            ParseClipText();
        }
        wxTheClipboard->Close();
    }

    // The preview takes the room left: the caller's size holds, else the
    // stored or default one; the content is laid out inside it.
    const wxSize size = context.GetSize();
    // Both dimensions must be positive for the caller's size to hold: 800 by 0 goes to the size
    // key instead.
    if (size.x > 0 && size.y > 0)
        FitInside();
    else
        SetSizeKey("advDialogGridPaste");
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

advDialogGridPaste::~advDialogGridPaste()
{
    // The grid shows the paste table: it goes first.
    DestroyChildren();
}

void advDialogGridPaste::AddTargetColumn(const wxString& name, const wxString& label)
{
    paste::AddTarget(*m_targets, name, label);
}

int advDialogGridPaste::ShowModal()
{
    ParseClipText();
    return advDialog::ShowModal();
}

// When the parse fails, the grid is not given the table again and the remembered column stays.
// When it succeeds that column is forgotten, because the new table may have fewer columns.
bool advDialogGridPaste::ParseClipText()
{
    if (!m_grid || !paste::Parse(m_clipText, GetDelimiter(), HasHeaderLine(), *m_targets, *m_paste))
        return false;
    m_clickedColumn = -1;
    m_grid->SetTable(m_paste.get(), wxString());
    m_grid->ForceRefreshAll();
    return true;
}

wxChar advDialogGridPaste::GetDelimiter()
{
    auto* tpl = dynamic_cast<advTemplate*>(GetTemplate(false));
    const wxString special = tpl ? tpl->GetValueOr("delimiter_special", wxString()) : wxString();
    return paste::Delimiter(m_semicolon && m_semicolon->GetValue(), m_special && m_special->GetValue(), special);
}

bool advDialogGridPaste::HasHeaderLine() const
{
    return m_header && m_header->GetValue();
}

bool advDialogGridPaste::CheckColumns()
{
    const int column = paste::FirstUnmappedColumn(*m_paste);
    if (column < 0)
        return true;
    advPrompt::Box(paste::UnmappedMessage(column), "Erreur", wxOK | wxICON_ERROR);
    return false;
}

void advDialogGridPaste::OnValidate(wxCommandEvent& /*event*/)
{
    if (CheckColumns())
        EndModal(wxID_OK);
}

void advDialogGridPaste::OnLabelClick(wxGridEvent& event)
{
    // The menu event carries just an identifier, so the column is kept here for OnTargetChosen. A
    // click outside the column labels gives a negative column and opens no menu.
    m_clickedColumn = event.GetCol();
    if (m_clickedColumn < 0)
        return;
    advMenu menu;
    for (const paste::MenuEntry& entry : paste::MenuEntries(*m_targets, *m_paste, m_clickedColumn))
    {
        if (entry.separator)
        {
            menu.AppendSeparator();
            continue;
        }
        // A target past the reserved block is listed with an identifier
        // nothing answers: choosing it changes nothing.
        const int id = entry.choosable ? MenuId(entry.target) : wxID_ANY;
        menu.AppendItem(id, entry.label, entry.label, wxITEM_CHECK)->Check(entry.checked);
    }
    // The menu lives on the stack, which holds because PopupMenu returns once the menu is
    // dismissed; an override must not keep the reference.
    PopupTargetMenu(menu);
}

void advDialogGridPaste::PopupTargetMenu(wxMenu& menu)
{
    PopupMenu(&menu);
}

void advDialogGridPaste::OnTargetChosen(wxCommandEvent& event)
{
    // Reverses MenuId: with a block starting at 1000, identifier 1003 is target 3. The grid is
    // redrawn only if MapColumn accepts the mapping.
    const int target = event.GetId() - MenuId(0);
    if (m_clickedColumn < 0 || !m_grid || !paste::MapColumn(*m_paste, m_clickedColumn, *m_targets, target))
        return;
    m_grid->ForceRefreshAll();
}
