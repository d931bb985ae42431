/*
 * Builds the race settings dialog as a notebook whose pages depend on the activity: jury first,
 * then a ski-jumping page, a Nordic page or the alpine piste and run pages, and finally ticket and
 * homologation. Pages are made by functions registered by kind, so Install has to run before a
 * dialog is opened; a kind with no maker is logged and left out. The dialog also owns a completion
 * pop-up over the licence table, refilled as the user types in a search field. Saving is passed on
 * to the pages, and the dialog reports one result.
 */
#include "dialogEntete.h"

#include <wx/aui/auibook.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "advAuiWidgets.h"
#include "advAutoCompleteFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advPrompt.h"
#include "advScrolledWindow.h"
#include "advSearchCtrl.h"
#include "advTools.h"
#include "dialogParamKVB.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "panelEpreuveNordique.h"
#include "panelHomologation.h"
#include "panelMancheAlpine.h"
#include "panelOfficiel.h"
#include "panelPisteAlpine.h"
#include "panelTicketCourse.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
const char* const kLicenceColumns = "Code_coureur, Nom, Prenom, Sexe, Naissance, Code_comite, Code_club, Club, "
                                    "Date_validite";

wxString U8(const char* text)
{
    // The literals are UTF-8; the plain wxString constructor would convert them with the current
    // locale and could garble the accents.
    return wxString::FromUTF8(text);
}

wxString RecordText(const sqlRecord* record, const char* column)
{
    return record ? record->GetStringByName(column) : wxString();
}

bool RecordNull(const sqlRecord* record, const char* column)
{
    // A missing record counts as null, so the title drops the optional part without a separate
    // test.
    return !record || record->IsNullByName(column);
}
} // namespace

// The makers share one signature, but only the run page uses the number; the others ignore it. No
// maker is registered here for kSaut, so that page appears only if one is set elsewhere.
void dialogEntete::Install()
{
    Pages::Set(kJury, [](const advContext& context, myBase& base, int) -> wxWindow* {
        return new panelOfficiel(context, &base);
    });
    Pages::Set(kPiste, [](const advContext& context, myBase& base, int) -> wxWindow* {
        return new panelPisteAlpine(context, &base);
    });
    Pages::Set(kManche, [](const advContext& context, myBase& base, int run) -> wxWindow* {
        return new panelMancheAlpine(context, &base, run);
    });
    Pages::Set(kNordique, [](const advContext& context, myBase& base, int) -> wxWindow* {
        return new panelEpreuveNordique(context, &base);
    });
    Pages::Set(kTicket, [](const advContext& context, myBase& base, int) -> wxWindow* {
        return new panelTicketCourse(context, &base);
    });
    Pages::Set(kHomologation, [](const advContext& context, myBase& base, int) -> wxWindow* {
        return new panelHomologation(context, &base);
    });
    // The editor lives on the stack: its pages are destroyed before the caller gets the ShowModal
    // result.
    dialogParamKVB::HeaderHook::Set([](wxWindow* parent, myBase* base) {
        dialogEntete editor(advContext().SetParent(parent), base);
        return editor.ShowModal();
    });
}

dialogEntete::dialogEntete(const advContext& context, myBase* base) : m_base(base)
{
    // Copied because the caller's context is const, while the size and style are set here.
    advContext own(context);
    own.SetSize(advTools::GetDisplaySizeRatio(context.GetParent(), 3, 4, 800, 480));
    own.SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateFromContext(own);
    SetIcon(advIcon("32x32_kvb.png", wxBITMAP_TYPE_PNG));
    SetEscapeCloses(false);

    m_completion = new advAutoCompleteFrame(advContext().SetParent(this));
    if (sqlTable* licences = m_base ? m_base->GetTable("Coureur") : nullptr)
    {
        licences->SetVisibleColumns(kLicenceColumns);
        m_completion->SetTable(licences, wxString());
    }

    m_notebook = new advAuiNotebook(advContext().SetParent(this).SetStyle(
        wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON));
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [](wxAuiNotebookEvent& event) { event.Skip(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND);
    SetSizer(sizer);

    // Without a base the dialog still opens, with an empty notebook.
    if (m_base)
    {
        const wxString activity = m_base->GetCodeActivite();
        const sqlRecord* race = m_base->GetRecord("Epreuve");
        // A missing race record or a null code falls back to 1.
        const int raceCode = race && !race->IsNullByName("Code_epreuve") ? race->GetIntByName("Code_epreuve", 1) : 1;
        AddPage(kJury, "Jury", "./res/32x32_team3.png", 0);
        // Jumping is tested before Nordic, so an activity that met both tests would get the
        // jumping page.
        if (myBase::IsActiviteSaut(activity))
            AddPage(kSaut, U8("Paramètres"), "./res/32x32_options.png", raceCode);
        else if (myBase::IsActiviteNordique(activity))
            AddPage(kNordique, U8("Paramètres"), "./res/32x32_options.png", raceCode);
        else
        {
            AddPage(kPiste, "Piste", "./res/32x32_slope.png", 0);
            // Taken from the pages really added: with jury at 0 and piste at 1 the first run is at
            // 2, and it still fits if one of those was left out. SetNbManche does nothing while
            // this index is negative.
            m_firstRun = static_cast<int>(m_notebook->GetPageCount());
            for (int run = 1; run <= m_base->GetNombreDeManche(); ++run)
                AddPage(kManche, wxString::Format("Manche %d", run), "./res/32x32_start.png", run);
        }
        AddPage(kTicket, "Ticket Course", "./res/32x32_journal.png", 0);
        AddPage(kHomologation, "Homologation", "./res/32x32_homologation.png", 0);
    }
    Layout();

    UpdateTitle();
    Centre(wxBOTH);

    m_completion->Bind(advEVT_AUTOCOMPLETE, &dialogEntete::OnSearchCoureur, this);
    if (advGrid* grid = m_completion->GetGrid())
        grid->Bind(GRID_CELL_CONTEXT, &dialogEntete::OnGridCellContext, this);
    m_completion->SetActive(true);
}

dialogEntete::~dialogEntete()
{
    // The pages' search fields let the pop-up go before the children are destroyed.
    if (m_notebook)
        for (size_t i = m_notebook->GetPageCount(); i-- > 0;)
            m_notebook->DeletePage(i);
}

// Dereferences m_base without a test, so callers must have checked it, as the constructor and
// SetNbManche do. False means that no page was added.
bool dialogEntete::AddPage(const wxString& kind, const wxString& caption, const wxString& bitmap, int number,
                           int index)
{
    const PageMaker make = Pages::Get(kind);
    if (!make)
    {
        wxLogInfo("%s", U8("En-tête : page '") + kind + "' non disponible");
        return false;
    }
    wxWindow* page = make(advContext().SetParent(this), *m_base, number);
    if (!page)
        return false;
    const advBitmap picture(bitmap, wxBITMAP_TYPE_PNG);
    // A negative index, or one at or past the end, appends the page; InsertPage gets only
    // positions that already exist.
    if (index < 0 || index >= static_cast<int>(m_notebook->GetPageCount()))
        m_notebook->AddPage(page, caption, false, picture);
    else
        m_notebook->InsertPage(static_cast<size_t>(index), page, caption, false, picture);
    return true;
}

int dialogEntete::FirstRunIndex() const
{
    return m_firstRun;
}

int dialogEntete::GetNbManche() const
{
    int runs = 0;
    // Counted by page type rather than read from the base, so the result is what the notebook
    // holds now, even if the base already has another number of runs.
    for (size_t i = 0; m_notebook && i < m_notebook->GetPageCount(); ++i)
        if (dynamic_cast<panelMancheAlpine*>(m_notebook->GetPage(i)))
            ++runs;
    return runs;
}

void dialogEntete::SetNbManche(int n)
{
    // Zero or a negative number is treated as one run, so a call does not remove the last run
    // page.
    if (n <= 0)
        n = 1;
    if (m_firstRun < 0 || !m_base)
        return;
    int c = GetNbManche();
    while (c > n)
    {
        // Removes the last run first: with the first run at 2 and three runs, going down to one
        // deletes index 4, then 3, and keeps 2.
        m_notebook->DeletePage(static_cast<size_t>(m_firstRun + c - 1));
        --c;
    }
    // New runs go right after the existing ones, before the ticket page: with the first run at 2
    // and one run, going up to three inserts at 3 and 4. Each new page is filled at once, and only
    // if AddPage succeeded, since otherwise that index would be another page.
    for (int k = c + 1; k <= n; ++k)
        if (AddPage(kManche, wxString::Format("Manche %d", k), "./res/32x32_start.png", k, m_firstRun + k - 1))
            m_notebook->GetPage(static_cast<size_t>(m_firstRun + k - 1))->TransferDataToWindow();
}

void dialogEntete::UpdateTitle()
{
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    const sqlRecord* race = m_base ? m_base->GetRecord("Epreuve") : nullptr;
    // Code 12, activity A, entity B, discipline C, list 3 and station S give "Paramètres Course
    // n°12 : A-B-C (Liste Support = 3) / S". Null parts vanish with their separator, but the " : "
    // stays even without an activity.
    wxString title = U8("Paramètres Course");
    const wxString code = RecordText(event, "Code");
    if (!code.empty())
        title += U8(" n°") + code;
    title += " : " + RecordText(event, "Code_activite");
    if (!RecordNull(event, "Code_entite"))
        title += "-" + RecordText(event, "Code_entite");
    if (!RecordNull(race, "Code_discipline"))
        title += "-" + RecordText(race, "Code_discipline");
    if (!RecordNull(event, "Code_liste"))
        title += " (Liste Support = " + RecordText(event, "Code_liste") + ")";
    if (!RecordNull(event, "Station"))
        title += " / " + RecordText(event, "Station");
    if (!RecordNull(race, "Date_epreuve"))
        title += " le " + RecordText(race, "Date_epreuve");
    SetTitle(title);
}

void dialogEntete::OnSearchCoureur(wxCommandEvent& event)
{
    if (!m_completion || !m_base)
        return;
    const wxString text = event.GetString();
    // An emptied field closes the pop-up instead of searching for every licence.
    if (text.empty())
    {
        m_completion->Hide();
        return;
    }
    wxBusyCursor busy;
    m_completion->SetBusy(true);
    auto* owner = dynamic_cast<advSearchCtrl*>(m_completion->GetOwner());
    // The search runs on the column of the field being typed in; without such an owner it uses the
    // licence code.
    const wxString column = owner ? owner->GetAutoCompleteColumn() : wxString("Code_coureur");
    myHeaderRules::FillLicences(*m_base, column, text, m_limit);
    if (sqlTable* licences = m_base->GetTable("Coureur"))
        m_completion->SetTable(licences, m_completion->GetColumn());
    if (!m_completion->IsShown())
        m_completion->Popup();
    m_completion->SetBusy(false);
}

void dialogEntete::OnGridCellContext(wxGridEvent& event)
{
    auto* context = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    // Selected cells keep their selection colours, and negative rows, which wxGrid uses for
    // headers, are passed over.
    if (!context || event.GetRow() < 0 || context->isSelected || !m_base)
        return;
    const sqlTable* licences = m_base->GetTable("Coureur");
    // Licences from before the active season stand out in white on a red gradient.
    if (licences && myHeaderRules::IsLicenceEarlierSeason(*licences, event.GetRow(), m_base->GetActiveSaison()))
    {
        context->bkColorStart = wxColour(192, 0, 0);
        context->bkColorEnd = wxColour(128, 0, 0);
        context->bkDirection = wxLEFT;
        context->textColor = wxColour(255, 255, 255);
    }
}

bool dialogEntete::Save()
{
    wxBusyCursor busy;
    bool ok = true;
    for (size_t i = 0; m_notebook && i < m_notebook->GetPageCount(); ++i)
    {
        wxWindow* page = m_notebook->GetPage(i);
        // Stays false for a page that is neither of the two known types, so such a page makes the
        // whole save fail.
        bool saved = false;
        if (auto* panel = dynamic_cast<advPanel*>(page))
            saved = panel->Save();
        else if (auto* scrolled = dynamic_cast<advScrolledWindow*>(page))
            saved = scrolled->Save();
        // A failure does not stop the loop: the remaining pages are still saved, and those already
        // saved are not undone here.
        if (!advTools::Assert(saved))
            ok = false;
    }
    if (!ok)
        return false;
    advPrompt::Box(U8("Enregistrement Effectué avec success ..."), "Information", wxOK | wxICON_INFORMATION | wxCENTRE);
    return true;
}
