/*
 * Lets the user pick or name the layer to edit, and runs the tool bar used on it. Install places
 * the three entry points in the frame's hook, which is how the frame reaches them. The list shown
 * and the entry chosen are matched by position only, so ChoiceList and Choose both build on
 * SettingsEntries and its order. Tool clicks act on the frame's current editor, except saving,
 * which goes to the frame itself.
 */
#include "vpeLayerEditor.h"

#include <wx/textdlg.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advBitmap.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeReportConfig.h"

namespace vpeLayerEditor
{
namespace
{
const char* const kNewLayer = "Nouveau Calque ...";

// Collects the layer elements in document order; missing settings or a missing node give an empty
// list. The nodes still belong to the settings document, so they must not be kept or deleted by
// the caller.
std::vector<wxXmlNode*> SettingsEntries()
{
    std::vector<wxXmlNode*> entries;
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* layers = settings ? settings->FindNode("main/edition/layers") : nullptr;
    for (wxXmlNode* entry = layers ? layers->GetChildren() : nullptr; entry; entry = entry->GetNext())
        if (entry->GetType() == wxXML_ELEMENT_NODE && entry->GetName() == "layer")
            entries.push_back(entry);
    return entries;
}

// Leaves the answer untouched when the dialog is cancelled.
bool ToolkitReferenceEntry(wxWindow* parent, wxString& answer)
{
    wxTextEntryDialog dialog(parent, wxString::FromUTF8("Calque Réf."),
                             wxString::FromUTF8("Référence pour le nouveau Calque "), wxString(),
                             wxOK | wxCANCEL | wxCENTRE);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    answer = dialog.GetValue();
    return true;
}

// Returns false in every case, so that Choose can report and fail in one statement.
bool Refused(const wxString& reference)
{
    advPrompt::Box(wxString::FromUTF8("Référence de Calque refusée (lettres, chiffres, '_', '-' et espace "
                                      "seulement) : ") +
                       reference,
                   "Calque", wxOK | wxICON_ERROR);
    return false;
}
} // namespace

int ToolId(Tool tool)
{
    // The block is reserved once, on the first call, and the result is taken as its last
    // identifier: if 1006 comes back for 7 tools, the first is 1006 - 7 + 1 = 1000 and TOOL_SAVE
    // gets 1006.
    static const int first = advTools::ReserveIds(TOOL_COUNT) - TOOL_COUNT + 1;
    return first + tool;
}

wxArrayString ChoiceList()
{
    wxArrayString choices;
    for (wxXmlNode* entry : SettingsEntries())
        choices.Add(advXmlDocument::GetAttribute(entry, "id") + " (" +
                    advXmlDocument::GetAttribute(entry, "file", vpeReportConfig::kLayerFileOfficial) + ")");
    // Has to stay last: Choose takes the index after the settings entries as a new layer.
    choices.Add(kNewLayer);
    return choices;
}

// Both results may already be written when this returns false, so they count only after true.
bool Choose(vpeFrame* frame, wxString& reference, wxString& file)
{
    const std::vector<wxXmlNode*> entries = SettingsEntries();
    const int chosen = advPrompt::SingleChoice(wxString::FromUTF8("Choix du Calque ..."), "Calque", ChoiceList(), 0);
    if (chosen < 0)
        return false;
    // With three entries, indices 0 to 2 are existing layers and 3 is the new one.
    if (static_cast<size_t>(chosen) < entries.size())
    {
        reference = advXmlDocument::GetAttribute(entries[static_cast<size_t>(chosen)], "id");
        file = advXmlDocument::GetAttribute(entries[static_cast<size_t>(chosen)], "file",
                                            vpeReportConfig::kLayerFileOfficial);
    }
    else
    {
        const ReferenceEntry ask = ReferenceEntryHook::Get();
        wxString answer;
        if (!(ask ? ask(frame, answer) : ToolkitReferenceEntry(frame, answer)))
            return false;
        // Outer blanks are dropped before the checks, so an answer made of blanks ends as empty
        // and is treated like a cancellation, without a message.
        reference = answer.Strip(wxString::both);
        file = vpeReportConfig::kLayerFilePersonal;
    }
    if (reference.empty())
        return false;
    // The reference goes into group names and generated code.
    if (!vpeReportConfig::IsLayerReference(reference))
        return Refused(reference);
    // Only the success of the resolution matters here; the caller receives the file as it was
    // written, not this path.
    wxString path;
    if (!advTools::ResolveEditionFile(file, path))
    {
        advTools::Assert(false);
        advPrompt::Box(wxString::FromUTF8("Fichier de Calque refusé (hors de ./edition/) : ") + file, "Calque",
                       wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

void FillToolBar(vpeFrame* frame, vpeToolBarLayer* bar)
{
    if (!frame || !bar)
        return;
    const auto tool = [bar](Tool id, const char* help, const char* icon) {
        bar->AddToolBitmap(ToolId(id), wxString(), advBitmap(icon, wxBITMAP_TYPE_PNG), wxString::FromUTF8(help));
    };
    tool(TOOL_ADD, "Ajout d'une nouvelle Image", "32x32_list_add.png");
    tool(TOOL_REMOVE, "Suppression Image(s)", "32x32_list_remove.png");
    bar->AddSeparator();
    tool(TOOL_ALIGN_LEFT, "Alignement à gauche", "vpe32x32_align_left.png");
    tool(TOOL_ALIGN_RIGHT, "Alignement à droite", "vpe32x32_align_right.png");
    tool(TOOL_ALIGN_TOP, "Alignement haut", "vpe32x32_align_top.png");
    tool(TOOL_ALIGN_BOTTOM, "Alignement bas", "vpe32x32_align_bottom.png");
    bar->AddSeparator();
    tool(TOOL_SAVE, "Enregistrement du Calque", "32x32_save.png");
    // One handler serves the whole bar. It keeps the frame pointer, so the frame must live as long
    // as the bar can send events.
    bar->Bind(wxEVT_TOOL, [frame](wxCommandEvent& event) {
        // Looked up at each click, without creating one, so the handler never holds an outdated
        // editor.
        vpeEditor* editor = frame->GetEditor(false);
        const int id = event.GetId();
        // Tested before the editor, as saving is the frame's job; without an editor the remaining
        // tools do nothing.
        if (id == ToolId(TOOL_SAVE))
            frame->SaveLayer();
        else if (!editor)
            return;
        else if (id == ToolId(TOOL_ADD))
            editor->SetMode(vpeMODE_INSERT_IMAGE, true);
        else if (id == ToolId(TOOL_REMOVE))
            editor->DeleteSelectedObjects();
        else if (id == ToolId(TOOL_ALIGN_LEFT))
            editor->AlignLeft();
        else if (id == ToolId(TOOL_ALIGN_RIGHT))
            editor->AlignRight();
        else if (id == ToolId(TOOL_ALIGN_TOP))
            editor->AlignTop();
        else if (id == ToolId(TOOL_ALIGN_BOTTOM))
            editor->AlignBottom();
        else
            event.Skip();
    });
}

// With nothing selected removal and alignment are off, with one object only removal is on, and
// from two objects on all five are. Adding and saving are not touched here.
void UpdateToolBar(vpeFrame* frame, vpeToolBarLayer* bar)
{
    vpeEditor* editor = frame ? frame->GetEditor(false) : nullptr;
    if (!editor || !bar)
        return;
    const int selected = editor->GetSelectedCount();
    bar->EnableTool(ToolId(TOOL_REMOVE), selected >= 1);
    for (Tool tool : {TOOL_ALIGN_LEFT, TOOL_ALIGN_RIGHT, TOOL_ALIGN_TOP, TOOL_ALIGN_BOTTOM})
        bar->EnableTool(ToolId(tool), selected >= 2);
}

void Install()
{
    // The functions are matched to LayerEditor's members by position, so their order must follow
    // choose, fillToolBar, updateToolBar.
    vpeFrame::LayerHook::Set(vpeFrame::LayerEditor{&Choose, &FillToolBar, &UpdateToolBar});
}
} // namespace vpeLayerEditor
