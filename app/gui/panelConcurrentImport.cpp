// The registration imports of the competitor window's pages: paste special
// and the criterion conversions on the list page, the competitor text file
// on the tools page. The work is myConcurrentImport's.
#include <wx/utils.h>

#include "advContext.h"
#include "advDialogGridPaste.h"
#include "advGridMessage.h"
#include "advPrompt.h"
#include "advTemplate.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myConcurrentImport.h"
#include "panelConcurrent.h"

namespace
{
namespace ci = myConcurrentImport;

// The conversions run on Yes only, with the window's event loaded.
int Convert(panelConcurrentGrid& page, ci::Critere kind)
{
    // Returns 0 both for a refusal and for a window without a loaded event, otherwise the result
    // of ConvertCritere. The event is tested first, so the question is not asked when there is
    // nothing to convert.
    myBase* base = page.GetBase();
    if (!base || base->GetCodeEvenement() <= 0)
        return 0;
    if (advPrompt::Box(wxString::FromUTF8("Confirmation Transformation Colonne Critère en Temps"), "Confirmation",
                       wxYES_NO | wxICON_INFORMATION) != wxYES)
        return 0;
    // Created after the answer, so the question itself is shown with the normal pointer. The
    // cursor lasts until the function returns.
    wxBusyCursor busy;
    myConcurrentChecks::Page checks = page.ChecksPage();
    return ci::ConvertCritere(checks, kind);
}
} // namespace

void panelConcurrentGrid::CollageSpecial()
{
    myBase* base = GetBase();
    advContext record;
    record.SetParent(this)
        .SetLabel(wxString::FromUTF8("Collage Spécial : Gestion des Concurrents"))
        .SetSize(wxSize(800, 600))
        .SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    advDialogGridPaste dialog(record);
    // A base that reports 3 heats asks for the targets of 3. One that reports 0 still counts as 1,
    // and no base at all passes 0.
    for (const ci::Target& target : ci::PasteTargets(base ? std::max(1, base->GetNombreDeManche()) : 0))
        dialog.AddTargetColumn(target.name, target.label);
    // The base is tested after the dialog: without one the dialog still opens, but its result is
    // dropped.
    if (dialog.ShowModal() != wxID_OK || !base || !dialog.GetPasteTable())
        return;
    {
        // The inner block ends the busy cursor and the checks page before the list is reloaded.
        wxBusyCursor busy;
        myConcurrentChecks::Page page = ChecksPage();
        ci::PasteRows(page, *dialog.GetPasteTable());
    }
    ReloadConcurrents();
}

int panelConcurrentGrid::ConvertCritereClassement()
{
    return Convert(*this, ci::Critere::Classement);
}

int panelConcurrentGrid::ConvertCriterePoint()
{
    return Convert(*this, ci::Critere::Point);
}

int panelConcurrentGrid::ConvertCritereTemps()
{
    return Convert(*this, ci::Critere::Temps);
}

void panelConcurrentGrid::BindImportCommands()
{
    // The commands are bound on the page itself under the frame's shared ids. The lambdas drop the
    // count returned by the conversions, since a menu handler returns nothing.
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CollageSpecial(); }, ids.collageSpecial);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ConvertCritereClassement(); }, ids.critereClassement);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ConvertCriterePoint(); }, ids.criterePoint);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ConvertCritereTemps(); }, ids.critereTemps);
}

namespace
{
// The page's message grid "message" (none without layout).
advMessage* PageSink(advPanel& panel)
{
    // A dynamic_cast of null gives null, so the single test below covers both a missing layout and
    // a template of another type.
    auto* layout = dynamic_cast<advTemplate*>(panel.GetTemplate(false));
    return layout ? layout->GetGridMessage("message") : nullptr;
}
} // namespace

void panelConcurrentOutils::ExportConcurrents(const wxString& path)
{
    // The base is reached through the frame that holds this page. Without a frame or a base
    // nothing is written and nothing is reported.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    myBase* base = frame ? frame->GetBase() : nullptr;
    if (!base)
        return;
    wxBusyCursor busy;
    ci::ExportConcurrents(*base, path, PageSink(*this));
}

void panelConcurrentOutils::ImportConcurrents(const wxString& path)
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    panelConcurrentGrid* grid = frame ? frame->GetPanelGrid() : nullptr;
    // A grid is found only through a frame, so testing the grid first makes the use of frame here
    // valid.
    if (!grid || !frame->GetBase())
        return;
    // The checks belong to the list page, but their messages are redirected to this page, where
    // the import was started. The sink is null when this page has no layout.
    myConcurrentChecks::Page page = grid->ChecksPage();
    page.sink = PageSink(*this);
    {
        wxBusyCursor busy;
        ci::ImportConcurrents(page, path);
    }
    grid->RefreshToolBar();
}
