// The pages of the competitor window: the list page with its registration
// grid (columns per activity and database, layout saved per activity, only
// the bib editable and only in bib mode, a typed bib marking its row with
// state 3, bit value 4 of the registration state toggled by a click), the address
// page, and the identity, information and tools pages, which hold the
// controls the window reads (their own commands come with their pages'
// work). The rules are myConcurrentRules'; the pages bind events and draw.
//
// Main thread only.
#pragma once

#include <vector>

#include "advGrid.h"
#include "advHook.h"
#include "advPanel.h"

#include "myConcurrentChecks.h"
#include "myConcurrentList.h"

class advAutoCompleteFrame;
class advAutoCompleteFrameCoureur;
class advContext;
class advMessage;
class myBase;
class panelConcurrentGrid;
class wxGridEvent;
class wxGridRangeSelectEvent;
class wxFocusEvent;
class wxKeyEvent;
class sqlTable;

class advGridConcurrent : public advGrid
{
public:
    // The record's parent is the list page.
    explicit advGridConcurrent(const advContext& context);
    ~advGridConcurrent() override;

    panelConcurrentGrid* GetPage() const { return m_page; }
    // Whether the cell of the shown table may be edited now: the bib, in bib
    // mode only.
    bool CanEdit(int row, int col);
    // Toggles bit value 4 of the row's registration state, in memory and in the
    // database; false when the row or the column is missing or the write
    // fails (memory unchanged then).
    bool ToggleEtatInscription(int row);
    // A cell of the shown table changed: a row in state 0 goes to state 3.
    void MarkChanged(int row);
    // The registration list's entries (myConcurrentList::ContextMenu: what
    // is shown and enabled follows the database, the activity, the
    // selection and closed registrations), a separator, then the grid's own
    // items. Delete, reload and the column change are done here; the other
    // entries travel up to the window.
    void AppendContextMenu(wxMenu* menu) override;
    // The facts the menu is built from.
    myConcurrentList::MenuFacts GetMenuFacts();

    // ---- Decoration, licence check and commands (panelConcurrentTransfer.cpp) ----
    // The licence check's dialog over the grid on the answer (the
    // competition setup library installs it; none: no dialog).
    using LicenceDialogFunction = void (*)(wxWindow* parent, sqlTable* answer);
    using LicenceDialogHook = advHook<struct advGridConcurrentLicenceDialogTag, LicenceDialogFunction>;
    // Binds the decoration, the label tooltip and the grid's commands.
    void BindTransferCommands();
    // Code and name bold and coloured by their warning (races of "KVB" and
    // "FIS"), the bib bold in bib mode, the registration state as the house
    // icon; a selected cell left as drawn. The race's entity is read once
    // per load of the rows.
    void OnCellContext(wxGridEvent& event);
    void OnColLabelContext(wxGridEvent& event);
    void OnLabelEnter(wxGridEvent& event);
    void OnLabelLeave(wxGridEvent& event);
    // The online licence check of the selected rows, its dialog, then the
    // letters written to the loaded rows of the same codes.
    void OnVerifLicencesKVB(wxCommandEvent& event);

private:
    void OnSelectCell(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnEditorShown(wxGridEvent& event);

    panelConcurrentGrid* m_page = nullptr;
    // The decoration's race entity, read again after each load.
    wxString m_entity;
    bool m_entityKnown = false;
    wxBitmap m_house, m_information;
};

class panelConcurrentGrid : public advPanel
{
public:
    explicit panelConcurrentGrid(const advContext& context);

    advGridConcurrent* GetGrid() const { return m_grid; }
    // The row of the shown table whose values are the current registration;
    // -1 while a new one is typed.
    int GetCurrentRow() const { return m_selected; }
    // True while the list is read again: the grid's own cell selections
    // then wait for the reload's last one.
    bool IsReloading() const { return m_reloading; }
    // The competition database object of the page's window; null when none.
    myBase* GetBase() const;
    // True while the window's bib tool bar is shown.
    bool IsDossardBarShown() const;

    // Remembers the row of the shown table; a selected row becomes the
    // record of Resultat (and its address), -1 empties it keeping the code's
    // origin; then the pages, the banner and the tools follow.
    void SelectRow(int row);
    // Reads the event's competitors again, narrows them to what the web user
    // may see, keeps the sort and selects the same competitor again.
    void ReloadConcurrents();
    // Empties the edited competitor (keeping the code's origin) and the
    // selection.
    void ResetConcurrent();
    // Stores the current registration (myConcurrentList::SaveConcurrent);
    // nothing without a current row. The grid's row and cursor follow.
    bool SaveConcurrent();
    // Deletes the selected registrations (myConcurrentList::DeleteConcurrents)
    // and shows what is left.
    bool DeleteConcurrents();
    // One value for one column of the selected registrations.
    bool ChangeColonne(const wxString& column);
    // The race-ticket step of an addition (myConcurrentChecks).
    bool PrepareTicketCourseCode();
    // Row labels by mode: a second, state column (32 pixels) in bib mode.
    void SetRowLabels();
    // The banner's text: totals, filter, selection and, in bib mode, the
    // bibs given (else, for the ski-school network, where members are
    // searched).
    void RefreshBanner();
    wxString BannerText() const;
    // The main tools enabled by the current competitor and the database.
    void RefreshToolBar();
    // ---- Adding the edited competitor (the rules: myConcurrentChecks) ----
    // The window's checks page: its base, whether that is the local
    // database, the current profile, the message pane, the race-ticket
    // switch and the focus of the identity and address pages.
    myConcurrentChecks::Page ChecksPage();
    // Adds the edited competitor (nothing while a competitor is selected):
    // checks, creation and registration, journal; the new row then current.
    bool AddConcurrent();
    bool CreateCodeConcurrent();
    bool CreateBrisalpMember();
    // Journals an action on the competitor window holding `window`, in
    // `base` (null: the window's).
    static bool AddJournal(wxWindow* window, const wxString& code, const wxString& identity, int action,
                           myBase* base = nullptr);
    // Focus on a control of the identity or address page (nothing without
    // the page or the control).
    void FocusIdentiteControl(const wxString& name);
    void FocusAdresseControl(const wxString& name);
    // The checks of myConcurrentChecks on the window's records; true: go on.
    // CheckCodeCoureur writes what its code needs created once accepted.
    bool CheckCreationFields();
    bool CheckCodeCoureur();
    bool CheckDuplicateCode();
    bool CheckDuplicateDossard();
    bool CheckNumeroTicketCourse(const wxString& code);
    bool CheckTicketCourseFields();
    bool CheckTicketCourseDeletion();
    bool CheckRights(int action);
    bool CheckRightsWebQRX(int action);
    bool CheckRightsWebKVB(int action);

    // ---- Registration imports (panelConcurrentImport.cpp; the work:
    // myConcurrentImport) ----
    // "Collage Spécial": the paste dialog, the pasted lines written, the
    // list read again (also when nothing was pasted; Cancel writes nothing).
    void CollageSpecial();
    // The criterion column to run-1 results; the number of registrations.
    int ConvertCritereClassement();
    int ConvertCriterePoint();
    int ConvertCritereTemps();
    // The grid menu's paste and criterion entries bound to the above (the
    // conversions after "Confirmation Transformation Colonne Critère en
    // Temps").
    void BindImportCommands();

    // ---- Transfers, identities and circuit points (panelConcurrentTransfer.cpp) ----
    // The selected registrations copied into another event of this
    // database, of the ski-school or national web database, or (from a web
    // database) of the local database (myConcurrentTransfer).
    void TransfertEvenement();
    void TransfertWebQRX();
    void TransfertWebKVB();
    void TransfertWebVersLocal();
    // Verification (false) or update (true) of the selected registrations'
    // identities (myConcurrentIdentity).
    void VerifyIdentities(bool update);
    // The selected rows of the grid's shown table, in the grid's order.
    std::vector<int> SelectedRows();
    // The points update of those rows (of every row of Resultat), and the
    // palmares of the first selected row on the club site.
    void UpdatePointsBrisalp(const std::vector<int>& rows);
    void UpdatePointsBrisalpAll();
    void ShowPalmares();

    // The number of rows the filter left (-1: no filter).
    int GetFilterCount() const { return m_filterCount; }
    void SetFilterCount(int count) { m_filterCount = count; }

private:
    advGridConcurrent* m_grid = nullptr;
    int m_selected = -1;
    int m_filterCount = -1;
    bool m_reloading = false;
};

class panelConcurrentAdresse : public advPanel
{
public:
    explicit panelConcurrentAdresse(const advContext& context);
};

// The identity page of the current registration (the record of the window's
// Resultat): the code as its origin and the rest, name, first name, sex,
// year, category, nation, committee, club and distance, moved by the
// layout's validators. Typing in the code, name or first name pops up the
// competitors of the origin's licences while "Ajouter (F4)" is enabled, and
// choosing one registers it; the other fields complete against the
// reference tables and the event's distances. Leaving the sex or the year
// recomputes the category and the distance.
class panelConcurrentIdentite : public advPanel
{
public:
    explicit panelConcurrentIdentite(const advContext& context);
    ~panelConcurrentIdentite() override;
    // The height of the laid-out template (all its rows).
    int GetTemplateHeight();

    // The origin and the rest of Code_coureur in their two controls, then
    // the validators.
    bool TransferDataToWindow() override;
    // Code_coureur from the origin and the code, then the validators.
    bool TransferDataFromWindow() override;
    myBase* GetBase() const;
    // The text of "origine_coureur" (empty without layout).
    wxString ReadOrigine();
    // "Categ" from the sex, the year (0 when no number) and the categories
    // of its list; set even when empty.
    void UpdateCategorie();
    // "Distance" set when exactly one distance of the event's races fits
    // the sex and the category.
    void UpdateDistance();
    // The next competitor search starts afresh.
    void ResetCoureurSearch();
    // "autocomplete_Coureur" of the base (made on first use); null, with an
    // assertion, without a base.
    sqlTable* GetTableAutoCompleteCoureur();
    advAutoCompleteFrame* GetCompletion() const { return m_completion; }
    advAutoCompleteFrameCoureur* GetCompletionCoureur() const { return m_completionCoureur; }

    void OnAutoComplete(wxCommandEvent& event);
    void OnAutoCompleteCoureur(wxCommandEvent& event);
    void OnCompletionSelected(wxCommandEvent& event);
    void OnClubDropDown(wxCommandEvent& event);
    void OnDistanceDropDown(wxCommandEvent& event);
    void OnSexeKillFocus(wxFocusEvent& event);
    void OnAnKillFocus(wxFocusEvent& event);

private:
    // Whether the window's "Ajouter (F4)" tool is enabled.
    bool CanAdd() const;
    wxString TextOf(const wxString& name);

    advAutoCompleteFrame* m_completion = nullptr;
    advAutoCompleteFrameCoureur* m_completionCoureur = nullptr;
};

// The information page: team, group, criterion, centre, instructor, level
// (each with the list of the event's values and their counts, and a
// completion of them), level order and instructor code (digits only).
class panelConcurrentInformation : public advPanel
{
public:
    // The six listed fields, in set-up order.
    static const std::vector<wxString>& SearchFields();

    explicit panelConcurrentInformation(const advContext& context);
    ~panelConcurrentInformation() override;
    myBase* GetBase() const;
    void InitSearchField(const wxString& name);
    // "search_" + name refilled with the event's values and counts.
    void RefreshSearchTable(const wxString& name);
    advAutoCompleteFrame* GetCompletion() const { return m_completion; }

    void OnDropDown(wxCommandEvent& event);
    void OnAutoComplete(wxCommandEvent& event);

private:
    advAutoCompleteFrame* m_completion = nullptr;
};

// A page's layout from "./res/res.xml" once its Lua "driver" is the
// competitor window's base (false outside such a window).
bool LoadPageLayout(advPanel& page, wxWindow* parent, const wxString& layout);

// The tools page (panelConcurrentOutils.cpp): bulk updates of every
// registration, distances, code conversions, race tickets, deletion of
// every registration, over the rules of myConcurrentOutils; the progress
// goes to the layout's message grid "message".
class panelConcurrentOutils : public advPanel
{
public:
    explicit panelConcurrentOutils(const advContext& context);
    // F2, F3, F4 and F10 without Ctrl or Alt run the page's tools (true);
    // any other key is left to others (false).
    bool ProcessKey(wxKeyEvent& event);

    // ---- Competitor text file (panelConcurrentImport.cpp; the work:
    // myConcurrentImport) ----
    // The event of the page's competitor window written to the path.
    void ExportConcurrents(const wxString& path);
    // The file (or a competition backup) read into that event; the list's
    // tools follow.
    void ImportConcurrents(const wxString& path);
    // The competitor window's base; null outside one.
    myBase* GetBase() const;
    // The layout's message grid (may be none).
    advMessage* GetMessage() const;
    // The window's registration grid redrawn.
    void RefreshGrid();

    void UpdateNation();
    void UpdateComite();
    void UpdateClub();
    void UpdateAn();
    void UpdateCategorie();
    void UpdatePoint();
    void UpdateValiditeLicence();
    void UpdateEquipeQRX();
    void UpdateDistance();
    void UpdateGlobalKVB();
    void UpdateGlobalQRX();
    void RemoveAllConcurrents();
    void UpdateAdresse();
    void ConvertCodes(const wxString& from, const wxString& to);
    void ConvertExtToQRX();
    void FixTicketCourse();
    void UnfixTicketCourse();

    // The pop-up menus' command identifiers, reserved once.
    enum MenuItem
    {
        kGlobalKVB,
        kNation,
        kComite,
        kClub,
        kAn,
        kCategorie,
        kPoint,
        kValidite,
        kGlobalQRX,
        kEquipeQRX,
        kKVBtoFIS,
        kFIStoKVB,
        kKVBtoMON,
        kMONtoKVB,
        kMenuItems
    };
    static int MenuId(MenuItem item);

    // The buttons of the competitor text file: the file asked, then
    // ImportConcurrents or ExportConcurrents with its path.
    void OnImport();
    void OnExport();

private:
    void OnClose(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void ShowMenu(const std::vector<int>& items);
    // The bulk update's rule inside the busy cursor, then the grid redrawn.
    template <typename Rule>
    void RunTool(Rule&& rule);
};
