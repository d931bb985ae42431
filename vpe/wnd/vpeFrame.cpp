/*
 * Builds the preview window around one vpeEditor, with toolbars, rulers, a status bar and the
 * menus that drive it. Toolbar buttons, accelerators and menu items arrive as command ids, are
 * turned back into command numbers by CommandOf and carried out by RunCommand, which mostly
 * forwards them to the editor. The editor reports back through its own events, and OnEditorEvent
 * passes these to the rulers, page control, status bar and dialogs. Parts may be absent, so most
 * methods test their pointer first, and DoLayout places whatever exists. The editor object must
 * exist before Create makes the rulers and status bar, which are tied to it.
 */
#include "vpeFrame.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "advAuiFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advPrompt.h"
#include "advSearchCtrl.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "vpeContainer.h"
#include "vpeEditor.h"
#include "vpeFrameParts.h"
#include "vpeObject.h"
#include "vpeReportConfig.h"
#include "vpeTemplateLink.h"

using namespace vpeFrameRules;

wxIMPLEMENT_DYNAMIC_CLASS(vpeFrame, advFrame);

namespace
{
// Reserves one block of ids on first use and keeps it for the life of the program, so all frames
// share the same ids. The subtraction treats the value from ReserveIds as the last id of the
// block: if 50 commands were reserved and it returned 1049, the first id would be 1049 - 50 + 1 =
// 1000.
int FirstCommandId()
{
    static const int first = advTools::ReserveIds(vpeFrame::CMD_COUNT) - vpeFrame::CMD_COUNT + 1;
    return first;
}

// Default print path, used by SavePrinter when no PrintRunner is hooked in. The last argument of
// Print asks for the print dialog, so a false result may mean that the user cancelled.
// GetLastError tells that apart from a real failure.
wxPrinterError ToolkitPrint(wxWindow* parent, wxPrintDialogData& data, wxPrintout& printout)
{
    wxPrinter printer(&data);
    if (printer.Print(parent, &printout, true))
        return wxPRINTER_NO_ERROR;
    return wxPrinter::GetLastError();
}
} // namespace

// Inverse of CommandOf. With a first id of 1000, command 3 becomes id 1003.
int vpeFrame::CommandId(int command)
{
    return FirstCommandId() + command;
}

// Returns -1 for an id outside the reserved block, so foreign ids can be passed in. With a first
// id of 1000 and 50 commands, 1003 gives 3, while 999 and 1050 both give -1.
int vpeFrame::CommandOf(int id)
{
    const int command = id - FirstCommandId();
    return command >= 0 && command < CMD_COUNT ? command : -1;
}

vpeFrame::vpeFrame()
{
    // Toolbar clicks, accelerators and popup menu items all arrive as wxEVT_MENU, so this one
    // binding over the whole id block covers them.
    Bind(wxEVT_MENU, &vpeFrame::OnCommand, this, CommandId(0), CommandId(CMD_COUNT - 1));
    Bind(wxEVT_TOOL_DROPDOWN, &vpeFrame::OnToolDropDown, this);
    Bind(wxEVT_SIZE, &vpeFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &vpeFrame::OnClose, this);
    Bind(wxEVT_PAINT, &vpeFrame::OnPaint, this);
    // Neither this handler nor the next one calls Skip, so the default background erase and the
    // default handling of a left click do not run for the frame.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
    // These types are held as plain wxEventType values. Wrapping each in a wxEventTypeTag gives
    // Bind the event class it needs, and OnEditorEvent then tells them apart by type.
    for (wxEventType type : {ZOOM_CHANGED, PAGE_CHANGED, MOUSE_MOVED, SCROLL_HORIZONTAL, SCROLL_VERTICAL, PROGRESS_OPEN,
                             PROGRESS_STEP, PROGRESS_CLOSE, OBJECT_FOCUS, SELECTION_CHANGED})
        Bind(wxEventTypeTag<wxCommandEvent>(type), &vpeFrame::OnEditorEvent, this);
}

vpeFrame::~vpeFrame()
{
    // An editor made but never created is no child of the frame.
    if (m_editor && !m_editor->GetHandle())
        delete m_editor;
}

// Second step of construction, after the constructor has bound the handlers. The order matters:
// window first, then editor, then the optional parts chosen by the style flags, then one layout
// over all of them. A false result can leave a window behind, so the caller must dispose of the
// frame as NewMaximized does.
bool vpeFrame::Create(const advContext& context)
{
    advContext record(context);
    record.SetName(context.GetName("vpeFrame"));
    if (!CreateFromContext(record))
        return false;
    m_flags = FlagsFromStyle(context.GetStyleEx(-1));
    const wxString icon = context.GetIcon().empty() ? wxString("./res/vpe32x32_preview.png") : context.GetIcon();
    advBitmap::SetWindowIcon(this, advBitmap(icon, wxBITMAP_TYPE_PNG));
    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_RETURN, CommandId(CMD_SEARCH)),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F3, CommandId(CMD_SEARCH_NEXT)),
        wxAcceleratorEntry(wxACCEL_SHIFT, WXK_F3, CommandId(CMD_SEARCH_PREVIOUS)),
    };
    // Return works across the whole frame, which is why CMD_SEARCH goes through SearchIfBoxFocused
    // and does nothing while the focus is elsewhere.
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    // Reuses an editor that the caller obtained and configured through GetEditor before Create.
    // The handle test then avoids creating its window twice.
    GetEditor(true);
    if (!m_editor->GetHandle())
    {
        advContext editorRecord;
        editorRecord.SetParent(this);
        if (!m_editor->Create(editorRecord))
            return false;
    }
    if (m_editor->GetDocumentMode() == 1)
        m_editor->SetViewScales(120, 10, 1000, 10, 100);

    if ((m_flags & FLAG_TOOLBAR) && !CreateToolBarNavigation())
        return false;
    if ((m_flags & FLAG_TOOLBAR_LAYER) && !ShowToolBarLayer(true))
        return false;
    if ((m_flags & FLAG_RULER_HORZ) && !ShowRulerHorizontal(true))
        return false;
    if ((m_flags & FLAG_RULER_VERT) && !ShowRulerVertical(true))
        return false;
    if (m_flags & FLAG_STATUS)
    {
        m_status = new vpeStatusBar(this);
        if (!m_status->GetHandle())
            return false;
        m_status->SetEditor(m_editor);
    }
    DoLayout();
    return true;
}

// Returns a shown, maximised frame, or null when creation fails.
vpeFrame* vpeFrame::NewMaximized(const advContext& context)
{
    auto* frame = new vpeFrame();
    // The mode must be set before Create, which reads it to decide whether to set the view scales.
    // This call also makes the editor object, still without a window.
    frame->GetEditor(true)->SetDocumentMode(1);
    if (!frame->Create(context))
    {
        // A frame that already has a window must go through Destroy, which lets wxWidgets finish
        // its pending events. One without a window can be deleted directly.
        if (frame->GetHandle())
            frame->Destroy();
        else
            delete frame;
        return nullptr;
    }
    frame->Show();
    frame->Maximize();
    frame->SetFocus();
    return frame;
}

// Makes the object only; its window comes later, in Create. With create false the result may be
// null, so callers that merely query the editor have to test it.
vpeEditor* vpeFrame::GetEditor(bool create)
{
    if (!m_editor && create)
        m_editor = new vpeEditor(1, 1);
    return m_editor;
}

// ---------------------------------------------------------------- parts

bool vpeFrame::CreateToolBarNavigation()
{
    // A second navigation bar would overwrite the pointers to the first one and its controls, so
    // the call is refused while one exists.
    if (!advTools::Assert(m_toolBar == nullptr))
        return false;
    auto* bar = new vpeToolBarNavigation(this);
    advContext record;
    record.SetParent(this).SetStyle(wxTB_FLAT | wxTB_HORIZONTAL).SetName("vpeToolBarNavigation");
    if (!bar->CreateFromContext(record))
    {
        delete bar;
        return false;
    }
    m_toolBar = bar;
    // Each tool gets the id of its command, so a click reaches RunCommand with no further binding.
    // The help texts hold accented letters, hence the conversion from UTF-8.
    const auto tool = [bar](int command, const char* help, const char* icon, wxItemKind kind = wxITEM_NORMAL) {
        bar->AddToolBitmap(CommandId(command), wxString(), advBitmap::Icon(icon), wxString::FromUTF8(help), kind);
    };
    tool(CMD_EXPORT_MENU, "Imprimer - Enregistrer", "vpe32x32_print.png", wxITEM_DROPDOWN);
    bar->AddSeparator();
    tool(CMD_ZOOM_PAGE, "Pleine page", "vpe32x32_zoom_fit_page.png");
    tool(CMD_ZOOM_HEIGHT, "Echelle à hauteur de page", "vpe32x32_zoom_fit_height.png");
    tool(CMD_ZOOM_WIDTH, "Echelle à largeur de page", "vpe32x32_zoom_fit_width.png");
    tool(CMD_ZOOM_IN, "Agrandissement", "vpe32x32_zoom_fit_inc.png");
    tool(CMD_ZOOM_OUT, "Réduction", "vpe32x32_zoom_fit_dec.png");
    bar->AddSeparator();
    bar->AddControl(new wxStaticText(bar, wxID_ANY, "Page ", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT));
    auto* spin = new advSpinCtrl();
    advContext spinRecord;
    // The upper limit of 9999 is provisional: UpdatePageControl replaces it with the real page
    // count.
    spinRecord.SetParent(bar)
        .SetId(CommandId(CMD_PAGE_SPIN))
        .SetSize(wxSize(50, -1))
        .SetStyle(wxSP_ARROW_KEYS | wxALIGN_RIGHT)
        .SetMin(1)
        .SetMax(9999);
    if (!spin->CreateFromContext(spinRecord))
    {
        delete spin;
        return false;
    }
    m_pageSpin = spin;
    // Typing and spinning are handled apart because they carry different data: a text that may not
    // be a page number, and a position.
    m_pageSpin->Bind(wxEVT_TEXT, &vpeFrame::OnPageText, this);
    m_pageSpin->Bind(wxEVT_SPINCTRL, &vpeFrame::OnPageSpin, this);
    bar->AddControl(m_pageSpin);
    tool(CMD_PAGE_FIRST, "Première page", "vpe32x32_page_first.png");
    tool(CMD_PAGE_PREVIOUS, "Page précédente", "vpe32x32_page_previous.png");
    tool(CMD_PAGE_NEXT, "Page suivante", "vpe32x32_page_next.png");
    tool(CMD_PAGE_LAST, "Dernière Page", "vpe32x32_page_last.png");
    bar->AddSeparator();

    auto* box = new advSearchCtrl();
    advContext boxRecord;
    boxRecord.SetParent(bar).SetId(CommandId(CMD_SEARCH_BOX)).SetSize(wxSize(200, -1));
    if (!box->CreateFromContext(boxRecord))
    {
        delete box;
        return false;
    }
    m_searchBox = box;
    m_searchBox->SetDescriptiveText("Recherche ...");
    m_searchMenu = new wxMenu();
    m_searchMenu->AppendRadioItem(CommandId(CMD_SEARCH_BODY), wxString::FromUTF8("Recherche limitée au 'Body' "));
    m_searchMenu->AppendRadioItem(CommandId(CMD_SEARCH_DOCUMENT),
                                  wxString::FromUTF8("Recherche appliquée au Document entier"));
    // The separator also splits the radio items into two groups. Without it all four would form
    // one group, and checking the 'begins' item would uncheck the 'body' item.
    m_searchMenu->AppendSeparator();
    m_searchMenu->AppendRadioItem(CommandId(CMD_SEARCH_BEGINS), wxString::FromUTF8("Texte commençant par ..."));
    m_searchMenu->AppendRadioItem(CommandId(CMD_SEARCH_CONTAINS), "Texte incluant ...");
    m_searchMenu->Check(CommandId(CMD_SEARCH_BODY), true);
    m_searchMenu->Check(CommandId(CMD_SEARCH_BEGINS), true);
    m_searchBox->SetMenu(m_searchMenu);
    // Covers a search started from the control itself; the Return accelerator reaches the same
    // Search method through RunCommand.
    m_searchBox->Bind(wxEVT_SEARCH, [this](wxCommandEvent&) { Search(); });
    bar->AddControl(m_searchBox);
    tool(CMD_SEARCH_CASE, "Respecter la casse", "vpe32x32_uppercase.png", wxITEM_CHECK);
    tool(CMD_SEARCH_NEXT, "Recherche suivante (F3)", "vpe32_search_next.png");
    tool(CMD_SEARCH_PREVIOUS, "Recherche précédente (Shift-F3)", "vpe32_search_prev.png");
    bar->AddSeparator();
    tool(CMD_CONFIG, "Configuration", "32x32_config.png");
    tool(CMD_MODE, "Mode", "vpe32x32_mode.png", wxITEM_DROPDOWN);
    tool(CMD_REFRESH, "Rafraîchissement", "vpe32x32_refresh.png");
    bar->AddStretchableSpace();
    tool(CMD_CLOSE, "Fin de Visualisation", "vpe32x32_close.png");
    // Realize must follow the last added tool or control, since it is what lays out the bar.
    bar->Realize();
    SetToolBar(bar);
    return true;
}

// Shared by both rulers. The ruler is taken as a reference to the member pointer, so creation and
// removal update the frame's own field. Asking for the state that already holds changes no part
// and just lays out again.
template <class Ruler>
bool vpeFrame::ShowRuler(Ruler*& ruler, const wxWindow* other, bool show)
{
    if (show && !ruler)
    {
        ruler = new Ruler(this, m_editor);
        if (!ruler->GetHandle())
            return false;
        // The corner stands where both rulers meet.
        if (other && !m_corner)
            m_corner = new vpeRulerCorner(this, m_editor);
    }
    else if (!show && ruler)
    {
        // Hiding either ruler also removes the corner, since it needs both. Showing that ruler
        // again while the other is still there creates a new corner.
        ruler->Destroy();
        ruler = nullptr;
        if (m_corner)
            m_corner->Destroy();
        m_corner = nullptr;
    }
    DoLayout();
    return true;
}

bool vpeFrame::ShowRulerHorizontal(bool show)
{
    return ShowRuler(m_rulerHorz, m_rulerVert, show);
}

bool vpeFrame::ShowRulerVertical(bool show)
{
    return ShowRuler(m_rulerVert, m_rulerHorz, show);
}

// Returns false only when the bar had to be created and that failed.
bool vpeFrame::ShowToolBarNavigation(bool show)
{
    bool done = true;
    if (show && !m_toolBar)
        done = CreateToolBarNavigation();
    else if (!show && m_toolBar)
    {
        // The frame must let go of the bar before it is destroyed, otherwise it would keep a
        // pointer to a dead toolbar.
        SetToolBar(nullptr);
        m_toolBar->Destroy();
        m_toolBar = nullptr;
        // The spin control, search box and search menu go with the bar. Clearing their pointers
        // lets UpdatePageControl, GetSearchText and GetSearchOptions see that they are gone.
        m_pageSpin = nullptr;
        m_searchBox = nullptr;
        m_searchMenu = nullptr;
    }
    DoLayout();
    return done;
}

// The content of this bar comes from the functions in LayerHook, each of which may be unset; the
// bar is then still shown, without their tools or states.
bool vpeFrame::ShowToolBarLayer(bool show)
{
    if (show && !m_toolBarLayer)
    {
        auto* bar = new vpeToolBarLayer();
        advContext record;
        record.SetParent(this).SetStyle(wxTB_FLAT | wxTB_HORIZONTAL).SetName("vpeToolBarLayer");
        if (!bar->CreateFromContext(record))
        {
            delete bar;
            return false;
        }
        m_toolBarLayer = bar;
        const LayerEditor layers = LayerHook::Get();
        // Tools are added before Realize so that it can lay them out, and their states are updated
        // afterwards, on the finished bar.
        if (layers.fillToolBar)
            layers.fillToolBar(this, bar);
        bar->Realize();
        if (layers.updateToolBar)
            layers.updateToolBar(this, bar);
    }
    else if (!show && m_toolBarLayer)
    {
        m_toolBarLayer->Destroy();
        m_toolBarLayer = nullptr;
    }
    DoLayout();
    return true;
}

// The frame takes charge of the given bar and destroys the one it replaces. Passing null removes
// the current bar. Passing the bar already in place returns false at once, because going on would
// destroy the very bar that was handed in.
bool vpeFrame::SetToolBarUser(wxToolBar* toolBar)
{
    if (toolBar == m_toolBarUser)
        return false;
    if (m_toolBarUser)
        m_toolBarUser->Destroy();
    m_toolBarUser = toolBar;
    if (m_toolBarUser)
        m_toolBarUser->Realize();
    DoLayout();
    return true;
}

// Greys or enables only the mode button; the editor's current mode stays as it is.
void vpeFrame::EnableEditorMode(bool enable)
{
    if (m_toolBar)
        m_toolBar->EnableTool(CommandId(CMD_MODE), enable);
}

// Collects which parts exist and how much room the bars want, lets ComputeLayout work out the
// rectangles and applies them. It is called whenever a part appears, disappears or the frame is
// resized, so it has to cope with any mix of parts, including none.
void vpeFrame::DoLayout()
{
    if (!GetHandle())
        return;
    LayoutParts parts;
    parts.client = GetClientSize();
    parts.rulerHorz = m_rulerHorz != nullptr;
    parts.rulerVert = m_rulerVert != nullptr;
    parts.status = m_status != nullptr;
    if (m_toolBarLayer)
        parts.layerBarHeight = m_toolBarLayer->GetBestSize().y;
    // A hidden user bar keeps its pointer but takes no width.
    if (m_toolBarUser && m_toolBarUser->IsShown())
        parts.userBarWidth = m_toolBarUser->GetBestSize().x;
    // The namespace must be spelled out: inside a window class, plain Layout names the member
    // function of wxWindow.
    const vpeFrameRules::Layout layout = ComputeLayout(parts);
    if (m_corner)
        m_corner->SetSize(layout.corner);
    if (m_rulerHorz)
        m_rulerHorz->SetSize(layout.rulerHorz);
    if (m_rulerVert)
        m_rulerVert->SetSize(layout.rulerVert);
    if (m_editor && m_editor->GetHandle())
        m_editor->SetSize(layout.editor);
    if (m_toolBar)
    {
        m_toolBar->Refresh();
        m_toolBar->Update();
    }
    if (m_toolBarLayer)
    {
        m_toolBarLayer->SetSize(0, 0, parts.client.x, parts.layerBarHeight);
        m_toolBarLayer->Refresh();
        m_toolBarLayer->Update();
    }
    if (m_toolBarUser && m_toolBarUser->IsShown())
    {
        m_toolBarUser->SetSize(0, layout.area.y, parts.userBarWidth, layout.area.height);
        m_toolBarUser->Refresh();
        m_toolBarUser->Update();
    }
    // Comes after the editor has its new size, so that the virtual size is updated against the
    // final window and not the previous one.
    if (m_editor && m_editor->IsCreated())
        m_editor->UpdateVirtualSize(true);
    if (m_status)
    {
        m_status->SetSize(layout.status);
        m_status->Refresh();
    }
}

// ---------------------------------------------------------------- progress and status

void vpeFrame::OpenProgressBar(const wxString& text, int range)
{
    if (m_status)
        m_status->OpenProgress(text, range);
}

void vpeFrame::SetProgressBar(int value, const wxString& text)
{
    if (m_status)
        m_status->SetProgress(value, text);
}

// The frame is repainted even when there is no status bar to close the progress in.
void vpeFrame::CloseProgressBar(const wxString& text)
{
    if (m_status)
        m_status->CloseProgress(text);
    Refresh();
}

void vpeFrame::SetStatusMessage(const wxString& text)
{
    if (m_status)
        m_status->SetMessage(text);
}

// ---------------------------------------------------------------- commands

void vpeFrame::PopupAtMouse(wxMenu* menu)
{
    PopupMenu(menu, ScreenToClient(wxGetMousePosition()));
    delete menu;
}

// Carries out one command number as given by CommandOf. The -1 for an unknown id matches no case
// and does nothing. Commands that work without an editor, or test for it themselves, come first;
// those in the second switch use it directly and rely on the check between the two.
void vpeFrame::RunCommand(int command)
{
    // Export commands fill the end of the command range, offset by CMD_EXPORT_FIRST.
    // BuildExportMenu adds that offset and this subtraction takes it away again, giving back the
    // EXPORT_ value.
    if (command >= CMD_EXPORT_FIRST && command < CMD_COUNT)
    {
        const int exportCommand = command - CMD_EXPORT_FIRST;
        if (exportCommand == EXPORT_PRINT)
            SavePrinter();
        else
            Export(exportCommand);
        return;
    }
    switch (command)
    {
    case CMD_EXPORT_MENU: PopupAtMouse(BuildExportMenu()); return;
    case CMD_MODE: PopupAtMouse(BuildModeMenu()); return;
    case CMD_SEARCH: SearchIfBoxFocused(); return;
    case CMD_SEARCH_NEXT: SearchNext(); return;
    case CMD_SEARCH_PREVIOUS: SearchPrevious(); return;
    case CMD_REFRESH:
        Refresh();
        // Update forces the repaint now instead of at the next idle moment.
        Update();
        return;
    // Sends a close event, so the process and dialogs are dealt with in OnClose.
    case CMD_CLOSE: Close(false); return;
    case CMD_MODE_LAYER: ChooseLayer(); return;
    default: break;
    }
    if (!m_editor)
        return;
    switch (command)
    {
    case CMD_ZOOM_PAGE: m_editor->ZoomFitPage(); break;
    case CMD_ZOOM_HEIGHT: m_editor->ZoomFitHeight(); break;
    case CMD_ZOOM_WIDTH: m_editor->ZoomFitWidth(); break;
    case CMD_ZOOM_IN: m_editor->SetZoom(m_editor->GetZoom() + m_editor->GetZoomStep()); break;
    case CMD_ZOOM_OUT: m_editor->SetZoom(m_editor->GetZoom() - m_editor->GetZoomStep()); break;
    case CMD_PAGE_FIRST: m_editor->FirstPage(); break;
    case CMD_PAGE_PREVIOUS: m_editor->PreviousPage(); break;
    case CMD_PAGE_NEXT: m_editor->NextPage(); break;
    case CMD_PAGE_LAST: m_editor->LastPage(); break;
    case CMD_CONFIG:
        if (wxDialog* dialog = m_editor->GetDialogConfig(true))
        {
            // The hook may be unset, in which case the dialog is shown as it stands. It is not
            // modal, so the preview stays usable beside it.
            if (const ConfigFill fill = ConfigFillHook::Get())
                fill(dialog, m_editor);
            dialog->Show();
        }
        break;
    case CMD_MODE_PREVIEW:
        m_editor->SetMode(vpeMODE_PREVIEW, true);
        // The layer bar belongs to editing, so returning to the preview removes it.
        if (m_toolBarLayer)
            ShowToolBarLayer(false);
        break;
    case CMD_MODE_EDIT:
        m_editor->SetMode(vpeMODE_EDIT, true);
        // An empty group sets no layer, unlike EditLayer, which names the group of the layer to
        // edit.
        m_editor->SetEditableGroup(wxString());
        break;
    default: break;
    }
}

// Lets the hooked chooser fill in a reference and a file, then starts editing. No editor, no hook
// or a chooser that returns false leaves the current mode untouched.
void vpeFrame::ChooseLayer()
{
    const LayerEditor layers = LayerHook::Get();
    wxString reference, file;
    if (!m_editor || !layers.choose || !layers.choose(this, reference, file))
        return;
    EditLayer(reference, file);
}

// Remembers reference and file for a later SaveLayer, then puts the editor in edit mode on that
// layer's group. An invalid reference is refused before any state changes, so a layer already
// being edited stays current.
bool vpeFrame::EditLayer(const wxString& reference, const wxString& file)
{
    if (!m_editor || !vpeReportConfig::IsLayerReference(reference))
        return false;
    m_layerReference = reference;
    m_layerFile = file;
    m_editor->SetMode(vpeMODE_EDIT, true);
    // One form of the reference for the edit group, the saved id and the
    // report's group, so that a saved layer is edited again.
    m_editor->SetEditableGroup(vpeReportConfig::LayerGroup(reference));
    if (!m_toolBarLayer)
        ShowToolBarLayer(true);
    return true;
}

// Writes the images of the layer being edited to its file. It needs an earlier successful
// EditLayer, which supplies the reference and, through the editor's editable group, the objects to
// save. Both outcomes of the write are told to the user in a message box.
bool vpeFrame::SaveLayer()
{
    if (!advTools::Assert(m_editor && !m_layerFile.empty() && !m_layerReference.empty()))
        return false;
    m_layerReference = vpeReportConfig::NormaliseLayerReference(m_layerReference);
    wxString path;
    // Both checks must pass before anything is written. The resolved path is what gets written to,
    // while the messages show the file name as it was given.
    if (!advTools::Assert(vpeReportConfig::IsLayerReference(m_layerReference) &&
                          advTools::ResolveEditionFile(m_layerFile, path)))
    {
        advPrompt::Box(wxString::FromUTF8("Fichier de Calque refusé (hors de ./edition/) : ") + m_layerFile, "Erreur",
                       wxOK | wxICON_ERROR);
        return false;
    }
    std::vector<vpeReportConfig::LayerImage> images;
    if (advTemplateConsole* layout = m_editor->GetTemplate(false))
    {
        std::vector<vpeObject*> objects;
        m_editor->GetObjectsOfGroup(layout->GetGroupId(m_editor->GetEditableGroup()), objects);
        // Only objects that are of the image class and also report the image type are saved; a
        // derived class reporting another type is left out, as are the other kinds of object in
        // the group.
        for (vpeObject* object : objects)
            if (auto* image = dynamic_cast<vpeObjectImage*>(object); image && object->GetType() == vpeOBJECT_IMAGE)
                images.push_back(
                    {image->GetRect(), image->GetImageName(), image->GetImageAdjust(), image->GetBackgroundMode()});
    }
    wxString reason;
    if (!vpeReportConfig::SaveLayerFile(path, m_layerReference, images, reason))
    {
        advPrompt::Box(wxString::FromUTF8("Enregistrement du Calque '") + m_layerReference + "' dans le fichier " +
                           m_layerFile + " impossible : " + reason,
                       "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    advPrompt::Box(wxString::FromUTF8("Enregistrement du Calque '") + m_layerReference + "' dans le fichier " +
                       m_layerFile + " Ok ...",
                   "Information", wxOK | wxICON_INFORMATION);
    return true;
}

// Builds the menu from the ExportMenu table. The caller owns the result, and deleting it also
// deletes its items and submenus.
wxMenu* vpeFrame::BuildExportMenu()
{
    auto* menu = new wxMenu();
    wxMenu* submenu = nullptr;
    for (const MenuEntry& entry : ExportMenu())
    {
        const wxString label(entry.label), help(entry.help);
        // These two entries open a submenu and are no commands themselves, so they get no command
        // id. The level 1 entries that follow go into the latest submenu, so the order of the
        // table decides where they land.
        if (entry.command == EXPORT_SUBMENU_XLSX || entry.command == EXPORT_SUBMENU_CSV)
        {
            submenu = new wxMenu();
            auto* item = new wxMenuItem(menu, wxID_ANY, label, help, wxITEM_NORMAL, submenu);
            item->SetBitmap(advBitmap::Icon(entry.icon));
            menu->Append(item);
            continue;
        }
        wxMenu* into = entry.level == 1 && submenu ? submenu : menu;
        auto* item = new wxMenuItem(into, CommandId(CMD_EXPORT_FIRST + entry.command), label, help);
        item->SetBitmap(advBitmap::Icon(entry.icon));
        into->Append(item);
    }
    return menu;
}

// Shows the current mode as the checked radio item. Without an editor the value is -1, which
// equals no choice.
wxMenu* vpeFrame::BuildModeMenu()
{
    auto* menu = new wxMenu();
    const int checked = m_editor ? CheckedMode(m_editor->GetMode(), m_editor->GetEditableGroup()) : -1;
    // The MODE_ value serves as the index here, so this array must keep the same order as those
    // constants.
    const int commands[] = {CMD_MODE_PREVIEW, CMD_MODE_LAYER, CMD_MODE_EDIT};
    for (int choice = MODE_PREVIEW; choice <= MODE_EDIT; ++choice)
    {
        menu->AppendRadioItem(CommandId(commands[choice]), ModeLabel(choice));
        // A radio group starts with its first item checked: set each state.
        menu->Check(CommandId(commands[choice]), choice == checked);
    }
    return menu;
}

void vpeFrame::Export(int exportCommand)
{
    // An empty title marks a command that has no file to save, and nothing happens for it. The
    // same goes for a cancelled file dialog.
    const SaveDialogText text = SaveDialogFor(exportCommand);
    if (text.title.empty())
        return;
    wxString path;
    if (!advPrompt::Get().SaveFileChoice(this, text.title, text.filter, path))
        return;
    // Set after the file dialog is closed, so the wait cursor lasts just for the export and ends
    // when the method returns.
    wxBusyCursor busy;
    if (!m_editor)
        return;
    switch (exportCommand)
    {
    case EXPORT_PDF: m_editor->ExportPDF(path, true); break;
    case EXPORT_XLSX_REPORT: m_editor->ExportXLSXReport(path, true); break;
    case EXPORT_XLSX_GRID: m_editor->ExportXLSXGrid(path, true); break;
    case EXPORT_XLSX_COMPLETE: m_editor->ExportXLSXComplete(path, true); break;
    case EXPORT_CSV_GRID: m_editor->ExportCSVGrid(path, true); break;
    case EXPORT_CSV_COMPLETE: m_editor->ExportCSVComplete(path, true); break;
    default: break;
    }
}

// ---------------------------------------------------------------- page control

void vpeFrame::ShowPage(int page)
{
    if (m_editor && page != m_editor->GetPagePreview())
        m_editor->SetPagePreview(page);
}

// PageFromText decides whether the text names a page and whether the control must be corrected. No
// result, as the rule may give for unfinished input, leaves the page as it is. Without an editor
// the page count is taken as 0.
void vpeFrame::PageTyped(const wxString& text)
{
    const auto choice = PageFromText(text, m_editor ? m_editor->GetPageCount() : 0);
    if (!choice)
        return;
    if (choice->setControl && m_pageSpin)
    {
        // SetValue can raise a text event of its own. The flag makes OnPageText and OnPageSpin
        // ignore it, so a correction is not taken for user input.
        m_settingPage = true;
        m_pageSpin->SetValue(choice->page);
        m_settingPage = false;
    }
    ShowPage(choice->page);
}

void vpeFrame::PageSpun(int position)
{
    const auto choice = PageFromSpin(position, m_editor ? m_editor->GetPageCount() : 0);
    if (!choice)
        return;
    if (choice->setControl && m_pageSpin)
    {
        m_settingPage = true;
        m_pageSpin->SetValue(choice->page);
        m_settingPage = false;
    }
    ShowPage(choice->page);
}

// Brings the page control in line with the editor, on each PAGE_CHANGED event. The flag is held
// throughout, so these changes do not come back as page requests.
void vpeFrame::UpdatePageControl()
{
    if (!m_pageSpin || !m_editor)
        return;
    m_settingPage = true;
    // An empty document still gets the range 1 to 1, as a count of 0 would put the maximum below
    // the minimum.
    const int count = std::max(m_editor->GetPageCount(), 1);
    // The range is set before the value. If a document grows from 5 to 12 pages and page 8 is
    // shown, setting 8 first would be limited to 5.
    if (m_pageSpin->GetMax() != count || m_pageSpin->GetMin() != 1)
        m_pageSpin->SetRange(1, count);
    if (m_pageSpin->GetValue() != m_editor->GetPagePreview())
        m_pageSpin->SetValue(m_editor->GetPagePreview());
    m_settingPage = false;
}

void vpeFrame::OnPageText(wxCommandEvent& event)
{
    if (!m_settingPage)
        PageTyped(event.GetString());
}

void vpeFrame::OnPageSpin(wxSpinEvent& event)
{
    if (!m_settingPage)
        PageSpun(event.GetPosition());
}

// ---------------------------------------------------------------- printing

wxPrintData vpeFrame::MakePrintData() const
{
    wxPrintData data;
    if (!m_editor)
        return data;
    const PrintPaper paper = PaperForPrinting(m_editor->GetPaperSize());
    data.SetPaperId(static_cast<wxPaperSize>(paper.paperId));
    // An explicit size, in millimetres, is needed only when the paper matches no standard id.
    if (paper.paperId == wxPAPER_NONE)
        data.SetPaperSize(paper.sizeMM);
    data.SetOrientation(m_editor->GetPaperOrientation() == 2 ? wxLANDSCAPE : wxPORTRAIT);
    return data;
}

// Prints the whole document by default, though the dialog may narrow the range. A hooked
// PrintRunner replaces the toolkit's printing entirely.
void vpeFrame::SavePrinter()
{
    wxPrintDialogData dialogData(MakePrintData());
    const int count = m_editor ? m_editor->GetPageCount() : 0;
    dialogData.SetMinPage(1);
    dialogData.SetMaxPage(count);
    dialogData.SetFromPage(1);
    dialogData.SetToPage(count);
    dialogData.SetAllPages(true);
    vpePrintout printout(this);
    const PrintRunner run = PrintHook::Get();
    const wxPrinterError result = run ? run(this, dialogData, printout) : ToolkitPrint(this, dialogData, printout);
    // A cancelled print has its own result code and is passed over without a message.
    if (result == wxPRINTER_ERROR)
        wxLogError("There was a problem printing. Perhaps your current printer is not set correctly?");
}

// Asks the editor at each call instead of keeping a copy, and gives 0 when the frame or its editor
// is absent, so HasPage then rejects every page.
int vpePrintout::PageCount() const
{
    vpeEditor* editor = m_frame ? m_frame->GetEditor(false) : nullptr;
    return editor ? editor->GetPageCount() : 0;
}

bool vpePrintout::OnBeginDocument(int startPage, int endPage)
{
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

// Pages count from 1: with 3 pages, 1 to 3 are accepted, 0 and 4 are not.
bool vpePrintout::HasPage(int page)
{
    return page >= 1 && page <= PageCount();
}

// Returning false makes wxWidgets cancel the job, which happens when there is nothing to draw on
// or from.
bool vpePrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    vpeEditor* editor = m_frame ? m_frame->GetEditor(false) : nullptr;
    if (!dc || !editor)
        return false;
    editor->DrawPageOn(*dc, page);
    return true;
}

void vpePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    const int count = PageCount();
    *minPage = 1;
    *maxPage = count;
    *pageFrom = 1;
    *pageTo = count;
}

// ---------------------------------------------------------------- search

wxString vpeFrame::GetSearchText(bool* caseSensitive) const
{
    const bool respected = m_toolBar && m_toolBar->GetToolState(CommandId(CMD_SEARCH_CASE));
    if (caseSensitive)
        *caseSensitive = respected;
    if (!m_toolBar || !m_searchBox)
        return wxString();
    return SearchForm(m_searchBox->GetValue(), respected);
}

SearchOptions vpeFrame::GetSearchOptions() const
{
    SearchOptions options;
    // Called for the case flag alone; the returned text is dropped.
    GetSearchText(&options.caseSensitive);
    if (m_searchMenu)
    {
        options.bodyOnly = m_searchMenu->IsChecked(CommandId(CMD_SEARCH_BODY));
        options.contains = m_searchMenu->IsChecked(CommandId(CMD_SEARCH_CONTAINS));
    }
    return options;
}

// Walks up from the focused window, because the search control may hold an inner text field that
// has the focus in its place.
bool vpeFrame::SearchBoxHasFocus() const
{
    for (wxWindow* focus = wxWindow::FindFocus(); m_searchBox && focus; focus = focus->GetParent())
        if (focus == m_searchBox)
            return true;
    return false;
}

void vpeFrame::SearchIfBoxFocused()
{
    if (SearchBoxHasFocus())
        Search();
}

// Starts a new search: drops the old selection and hits, collects the new ones and moves to the
// first. An empty text ends the search and puts the ready message back in the status bar.
void vpeFrame::Search()
{
    if (!m_editor)
        return;
    vpeContainer* document = m_editor->GetContainer();
    document->ClearSelection();
    m_search.Clear();
    const wxString text = GetSearchText();
    // Must be stored before SearchStep runs, which compares it with the box. If they differed,
    // SearchStep would call back into a new search instead of showing the hit.
    m_search.SetLastText(text);
    if (text.empty())
    {
        Refresh();
        SetStatusMessage(ReadyText());
        return;
    }
    // Without a template there is no band to restrict to: every text is searched.
    vpeTemplateLink* link = m_editor->GetEngine()->GetTemplateConsole(false);
    const int body = link ? link->GetGroupId("body") : -1;
    if (m_search.Run(*document, text, GetSearchOptions(), body) > 0)
        SearchStep(1);
    else
    {
        Refresh();
        SetStatusMessage(TextSearch::NotFoundText(text));
    }
}

// Moves by step through the hits already found. When the text in the box has changed since the
// last search, those hits no longer apply: a new search starts if the box has the focus, otherwise
// nothing happens.
void vpeFrame::SearchStep(int step)
{
    if (GetSearchText() != m_search.GetLastText())
    {
        SearchIfBoxFocused();
        return;
    }
    const int id = m_search.Step(step);
    // A negative id means there is no hit to go to, and an id without an object is ignored too.
    vpeObject* object = m_editor && id >= 0 ? m_editor->GetObject(id) : nullptr;
    if (!object)
        return;
    vpeContainer* document = m_editor->GetContainer();
    const int page = document->FindPageOfObject(id);
    // Pages count from 1, so a lower number means no page was found; the object is still selected,
    // without turning the page.
    if (page >= 1)
        ShowPage(page);
    document->SelectObject(object, true, false);
    Refresh();
    SetStatusMessage(m_search.HitText());
}

// ---------------------------------------------------------------- events

void vpeFrame::OnCommand(wxCommandEvent& event)
{
    const int command = CommandOf(event.GetId());
    // The search box's menu keeps its own radio states.
    if (command == CMD_SEARCH_BODY || command == CMD_SEARCH_DOCUMENT || command == CMD_SEARCH_BEGINS ||
        command == CMD_SEARCH_CONTAINS || command == CMD_SEARCH_CASE)
    {
        // Skip lets the event travel on, so the menu and the case button are handled by the
        // toolkit. GetSearchOptions reads their states when a search runs.
        event.Skip();
        return;
    }
    RunCommand(command);
}

// Clicking the arrow of a drop-down tool sends this event, while clicking the button sends a menu
// event. Both end in the same RunCommand case and open the same menu.
void vpeFrame::OnToolDropDown(wxCommandEvent& event)
{
    const int command = CommandOf(event.GetId());
    if (command == CMD_EXPORT_MENU || command == CMD_MODE)
        RunCommand(command);
    else
        event.Skip();
}

void vpeFrame::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // A minimised window can report an empty size, for which there is nothing to lay out.
    if (size.x > 0 && size.y > 0)
        DoLayout();
}

void vpeFrame::OnPaint(wxPaintEvent&)
{
    // Nothing is drawn, but the paint DC must be created: it marks the area as painted, and
    // without it Windows would keep sending paint events.
    wxPaintDC dc(this);
}

// Ends the attached process together with the frames that share it, closes the editor's dialogs
// and then lets the normal close go on. The process is detached from each frame before it is
// deleted, so none is left attached to it.
void vpeFrame::OnClose(wxCloseEvent& event)
{
    if (luaAppConsole* process = GetProcess())
    {
        AttachProcess(nullptr, false);
        // The frames of the same process under the same owner go with this
        // one, destroyed once their pending events are handled.
        wxWindow* owner = advAuiFrame::FindAuiFrame(GetParent());
        if (!owner)
            owner = GetParent();
        const wxWindowList& windows = owner ? owner->GetChildren() : wxTopLevelWindows;
        // The frames are gathered first, so the window list is not walked while its members are
        // being destroyed. They are destroyed directly, not closed, so this handler does not run
        // for them and the process is deleted once.
        std::vector<vpeFrame*> siblings;
        for (wxWindow* window : windows)
            if (auto* frame = dynamic_cast<vpeFrame*>(window); frame && frame != this && frame->GetProcess() == process)
                siblings.push_back(frame);
        for (vpeFrame* frame : siblings)
        {
            frame->AttachProcess(nullptr, false);
            frame->Destroy();
        }
        // The process may be running the script that closes this frame.
        if (wxTheApp)
            wxTheApp->CallAfter([process] { delete process; });
        else
            delete process;
    }
    if (m_editor)
        m_editor->DeleteDialogs();
    // Without Skip the default close handler would not run and the window would stay open.
    event.Skip();
}

// Receives what the editor reports and updates the parts concerned. For the progress events, the
// int carries the range on opening and the value on each step.
void vpeFrame::OnEditorEvent(wxCommandEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == PROGRESS_OPEN)
        OpenProgressBar(event.GetString(), event.GetInt());
    else if (type == PROGRESS_STEP)
        SetProgressBar(event.GetInt(), event.GetString());
    else if (type == PROGRESS_CLOSE)
        CloseProgressBar(event.GetString());
    else if (type == ZOOM_CHANGED || type == MOUSE_MOVED)
    {
        if (m_rulerHorz)
            m_rulerHorz->DrawNow();
        if (m_rulerVert)
            m_rulerVert->DrawNow();
        if (m_status)
            m_status->RedrawCell(type == ZOOM_CHANGED ? CELL_ZOOM : CELL_MOUSE);
    }
    else if (type == SCROLL_HORIZONTAL && m_rulerHorz)
        m_rulerHorz->DrawNow();
    else if (type == SCROLL_VERTICAL && m_rulerVert)
        m_rulerVert->DrawNow();
    else if (type == PAGE_CHANGED)
    {
        // The page control follows the editor here, so a page change made by a button or a search
        // shows up in it as well.
        UpdatePageControl();
        if (m_status)
            m_status->RedrawCell(CELL_PAGE);
        if (m_editor)
            m_editor->DrawNow();
    }
    else if (type == OBJECT_FOCUS && m_editor)
    {
        // The event's id field carries the object id here, not a window id. A negative one means
        // no object has the focus, and the property dialog is hidden if there is one.
        const int id = event.GetId();
        vpeObject* object = id >= 0 ? m_editor->GetObject(id) : nullptr;
        if (object)
        {
            if (wxDialog* dialog = m_editor->GetDialogProperty(true))
            {
                const int kind = object->GetType();
                // Text, image and QR code objects pass their id to the hook. Any other kind passes
                // -1, and the dialog is shown all the same.
                const bool filled = kind == vpeOBJECT_TEXT || kind == vpeOBJECT_IMAGE || kind == vpeOBJECT_QRCODE;
                if (const PropertyFill fill = PropertyFillHook::Get())
                    fill(dialog, m_editor, filled ? id : -1);
                dialog->Show();
            }
        }
        else if (wxDialog* dialog = m_editor->GetDialogProperty(false))
            dialog->Hide();
    }
    else if (type == SELECTION_CHANGED && m_toolBarLayer)
    {
        const LayerEditor layers = LayerHook::Get();
        if (layers.updateToolBar)
            layers.updateToolBar(this, m_toolBarLayer);
    }
}
