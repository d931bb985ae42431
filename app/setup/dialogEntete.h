// The competition header editor "Paramètres Course": one notebook page per
// part of the header, by activity: "Jury" always, then the ski-jumping page
// ("SAUT", "CN"), the cross-country page (the other nordic activities) or
// the alpine slope and one page per run, then "Ticket Course" and
// "Homologation". Pages are made by the makers registered by kind
// (`Pages`); a kind without maker is left out with one log line. The editor
// owns the completion pop-up of licensed competitors its pages attach their
// search fields to, and saves every page in notebook order. Escape does not
// close it. Main thread only.
#pragma once

#include <functional>

#include "advDialog.h"
#include "advHook.h"

class advAuiNotebook;
class advAutoCompleteFrame;
class myBase;
class wxGridEvent;

class dialogEntete : public advDialog
{
public:
    // A page of the editor over its base; `number` is the run of a run page,
    // the race of the settings pages (the current race), else 0. The page's
    // parent is the context's.
    using PageMaker = std::function<wxWindow*(const advContext& context, myBase& base, int number)>;
    using Pages = advHookMap<struct dialogEntetePagesTag, wxString, PageMaker>;

    // The page kinds.
    static constexpr const char* kJury = "jury";
    static constexpr const char* kSaut = "saut";
    static constexpr const char* kNordique = "nordique";
    static constexpr const char* kPiste = "piste_alpine";
    static constexpr const char* kManche = "manche_alpine";
    static constexpr const char* kTicket = "ticket_course";
    static constexpr const char* kHomologation = "homologation";

    // Registers the jury, slope, run, cross-country, race-ticket and
    // homologation pages and opens the editor from the
    // federation setup dialog's "Entête" tool.
    static void Install();

    // The parent and the base (the opener's, with its event and races loaded).
    dialogEntete(const advContext& context, myBase* base);
    ~dialogEntete() override;

    // Every page saved in notebook order; the success box when all did.
    bool Save() override;

    advAutoCompleteFrame* GetAutoCompleteFrame() const { return m_completion; }
    myBase* GetBase() const { return m_base; }
    advAuiNotebook* GetNotebook() const { return m_notebook; }

    // The number of run pages.
    int GetNbManche() const;
    // Adds or removes run pages so that there are n (at least 1).
    void SetNbManche(int n);
    void UpdateTitle();

    void OnSearchCoureur(wxCommandEvent& event);
    void OnGridCellContext(wxGridEvent& event);

private:
    // The page of the kind added (unselected) at `index` (-1: last); false
    // for a kind without maker.
    bool AddPage(const wxString& kind, const wxString& caption, const wxString& bitmap, int number, int index = -1);
    // The notebook index of run 1's page.
    int FirstRunIndex() const;

    myBase* m_base = nullptr;
    advAuiNotebook* m_notebook = nullptr;
    advAutoCompleteFrame* m_completion = nullptr;
    int m_limit = 30;
    // Where run 1's page goes: after the slope page.
    int m_firstRun = -1;
};
