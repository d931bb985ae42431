/*
 * Shows competitions in a grid, where one competition can fill several rows, and runs the commands
 * that act on the selected rows or on the cursor row. The panel owns the table, fills it from a
 * navigation node or from a challenge's stored settings, and lends it to the grid, which sorts it
 * and styles its cells. Helpers in myCompetitionList and myCompetitionCommands decide what is
 * queried, drawn or enabled; the code here gathers their input and applies their answer. After a
 * load or a change of view the grid is synchronized first and its event blocks are merged
 * afterwards. Edit, delete, duplicate, lock, import and paste reload the last node, because row
 * numbers do not survive a query while codes do.
 */
#include "panelGridCompetition.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/clipbrd.h>
#include <wx/datectrl.h>
#include <wx/display.h>
#include <wx/numdlg.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/timectrl.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogChoiceRun.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPanelMessage.h"
#include "advPanelNavigationPage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "dialogChoixDate.h"
#include "dialogParamKVB.h"
#include "dialogParamQRX.h"
#include "luaApp.h"
#include "luaTable.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameConcurrent.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myCompetitionList.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// Lets wx create the panel from its class name, which requires a constructor that can be called
// without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(panelGridCompetition, advPanel);

namespace competitionGrid
{
// Column that ties rows together: the races of one competition are separate rows with the same
// code here, so code that works by competition has to remove duplicates or look for the
// neighbouring rows.
const char* const kCode = "Evenement.Code";

// Holder of the season pictures, created on first use and returned by reference so that
// InitImageLists can fill it. It stays empty until then.
std::unique_ptr<advBitmapList>& SeasonImages()
{
    static std::unique_ptr<advBitmapList> list;
    return list;
}

// Same holder for the activity pictures; the two lists are filled independently.
std::unique_ptr<advBitmapList>& ActivityImages()
{
    static std::unique_ptr<advBitmapList> list;
    return list;
}

// The gradient of a selected block cut so that its rows show one run.
void SplitGradient(wxColour& start, wxColour& end, int index, int count)
{
    using myCompetitionList::GradientPart;
    // Both results depend on both original colours, so these are copied before the references are
    // overwritten.
    const wxColour a = start, b = end;
    // Row index runs from cut index to cut index + 1. With count 3, row 0 covers cuts 0 to 1 and
    // row 1 covers cuts 1 to 2, so the end colour of a row is the start colour of the next and no
    // step shows between them.
    start = wxColour(GradientPart(a.Red(), b.Red(), index, count), GradientPart(a.Green(), b.Green(), index, count),
                     GradientPart(a.Blue(), b.Blue(), index, count));
    end = wxColour(GradientPart(a.Red(), b.Red(), index + 1, count),
                   GradientPart(a.Green(), b.Green(), index + 1, count),
                   GradientPart(a.Blue(), b.Blue(), index + 1, count));
}

// Key under which ShowSelectionPane both registers its pane and finds the previous one. It must
// stay the same in both uses or the panes would pile up.
const char* const kSelectionPane = "panel_grid_selection_competitition";

// The list's own makers, used when none is registered under their name.
bool OpenTimingWindow(panelGridCompetition& list, const myTimingLaunch::Choice& choice)
{
    advContext context;
    context.SetLabel(choice.title).SetStyle(panelGridCompetition::FrameStyle());
    auto* frame =
        new myAuiFrameChrono(context, choice.code, choice.run, choice.mode, choice.readOnly, true, nullptr, nullptr);
    // The application object gets the display the list is on, so that it can place the new window
    // there. Without an application object the frame is simply shown.
    if (advApp* app = advApp::GetApp())
        app->ShowFrame(frame, wxDisplay::GetFromWindow(&list));
    else
        frame->Show();
    // Init follows the showing of the frame in both branches, and its outcome does not influence
    // the returned value.
    frame->Init();
    return true;
}

bool OpenSelection(panelGridCompetition& list, const myTimingLaunch::Choice& choice)
{
    // For this window the chosen competition's code serves as the challenge number.
    return list.ShowSelectionPane(choice.code);
}

bool OpenCompetitors(panelGridCompetition& list, const myTimingLaunch::Choice& choice)
{
    // The main frame is preferred as opener; a list living outside it falls back to its own
    // top-level window.
    wxWindow* opener = myApp::GetFrameMain();
    if (!opener)
        opener = wxGetTopLevelParent(&list);
    return myAuiFrameConcurrent::OpenFromList(opener, choice.code) != nullptr;
}

// A maker registered through the hook wins over the built-in one of the same name, so another part
// of the program can replace a window. Unknown names give a null maker, which callers have to test
// before the call.
panelGridCompetition::WindowMaker FindMaker(const wxString& name)
{
    if (panelGridCompetition::WindowMaker maker = panelGridCompetition::WindowMakerHook::Get(name))
        return maker;
    if (name == myTimingLaunch::kMakerTiming)
        return OpenTimingWindow;
    if (name == myTimingLaunch::kMakerSelection)
        return OpenSelection;
    if (name == panelGridCompetition::kMakerConcurrent)
        return OpenCompetitors;
    // The two parameter dialogs look up the application database when the maker is called, not
    // when it is found.
    if (name == "param_kvb")
        return [](panelGridCompetition& list, const myTimingLaunch::Choice& choice) {
            return dialogParamKVB::OpenFromList(&list, myApp::GetAppBase(), choice.code, choice.activity);
        };
    if (name == "param_qrx")
        return [](panelGridCompetition& list, const myTimingLaunch::Choice& choice) {
            return dialogParamQRX::OpenFromList(&list, myApp::GetAppBase(), choice.code);
        };
    return nullptr;
}
} // namespace competitionGrid

using namespace competitionGrid;
namespace commands = myCompetitionCommands;

// ---------------------------------------------------------------- advGridCompetition

advGridCompetition::advGridCompetition(const advContext& context) : advGrid(context)
{
    m_lockYellow.Load("16x16_lock_yellow.png", wxBITMAP_TYPE_PNG);
    m_ok.Load("16x16_ok.png", wxBITMAP_TYPE_PNG);
    m_lock.Load("16x16_lock.png", wxBITMAP_TYPE_PNG);
    m_information.Load("vpe16x16_information.png", wxBITMAP_TYPE_PNG);
    // These handlers adjust the drawing context of a cell or label through the object carried by
    // the event; the table itself is not changed for display purposes.
    Bind(GRID_CELL_CONTEXT, &advGridCompetition::OnCellContext, this);
    Bind(GRID_COL_LABEL_CONTEXT, &advGridCompetition::OnColLabelContext, this, GetId());
    Bind(wxEVT_GRID_COL_SORT, &advGridCompetition::OnColSort, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &advGridCompetition::OnCellLeftClick, this);
}

advGridCompetition::~advGridCompetition() = default;

// Returns each selected competition once, in the order of its first selected row. Selected rows
// with codes 12, 12 and 15 give 12 and 15. Without a table or a code column the result is empty.
wxArrayInt advGridCompetition::GetSelectedCodes()
{
    wxArrayInt codes;
    const sqlTable* shown = GetTable();
    if (!shown)
        return codes;
    const int column = shown->GetIndexColumn(kCode);
    std::set<int> seen;
    for (int row : GetSelectedRowArray())
    {
        // The row number comes from the grid and is checked against the table before the cell is
        // read; a row without a code stands for no competition.
        if (column < 0 || row >= shown->GetNbRows() || shown->IsCellNull(column, row))
            continue;
        const int code = shown->GetCellInt(column, row);
        // insert reports true only for a code not met before, which removes the duplicates while
        // keeping the row order that the set alone would lose.
        if (seen.insert(code).second)
            codes.push_back(code);
    }
    return codes;
}

// The row is a row of the table now shown. The rights are built anew for each call from the
// context and the given engine, and a missing context or table means no rights.
bool advGridCompetition::HasRowRights(int row, sqlEngine* engine)
{
    myBaseContext* context = myApp::GetContext();
    const sqlTable* shown = GetTable();
    return context && shown && myCompetitionList::HasRowRights(*shown, row, myCompetitionList::RightsOf(*context, engine));
}

// Same path as HasRowRights but with the separate rule for registrations; ToggleRegistration
// relies on it before it writes.
bool advGridCompetition::HasRegistrationRights(int row, sqlEngine* engine)
{
    myBaseContext* context = myApp::GetContext();
    const sqlTable* shown = GetTable();
    return context && shown &&
           myCompetitionList::HasRegistrationRights(*shown, row, myCompetitionList::RightsOf(*context, engine));
}

bool advGridCompetition::IsEventColumn(const wxString& name)
{
    return myCompetitionList::IsEventColumn(name);
}

// Turns the rows of one competition into one tall cell in the columns that describe the event,
// while the race columns keep one cell per row. It has to run again after every change of the
// rows, their order or the columns.
void advGridCompetition::MergeEventBlocks()
{
    sqlTable* shown = GetTable();
    if (!shown)
        return;
    const auto spans = myCompetitionList::MergeBlocks(*shown);
    std::vector<int> columns;
    // The columns are looked up by name each time because the visible set differs between
    // profiles.
    for (int c = 0; c < GetNumberCols(); ++c)
        if (IsEventColumn(GetColName(c)))
            columns.push_back(c);
    // The batch holds back repainting until all cell sizes are set.
    BeginBatch();
    // The spans come from the table, so each is checked against the grid before use: a block at
    // row 3 with 2 rows needs a grid of at least 5 rows. A block that does not fit is left
    // unmerged.
    for (const auto& [row, count] : spans)
        for (int c : columns)
            if (row + count <= GetNumberRows())
                wxGrid::SetCellSize(row, c, count, 1);
    EndBatch();
}

void advGridCompetition::GetBlockSize(int row, int& size, int& above)
{
    // Both results are set before the table is tested, so a caller without a table reads 0 and 0
    // rather than old values.
    size = above = 0;
    if (const sqlTable* shown = GetTable())
        myCompetitionList::GetBlockSize(*shown, row, size, above);
}

// Sorts the table itself through an order built by myCompetitionList, then brings the grid in line
// with it. The grid's own sort is vetoed in OnColSort, so this is the way a click on a column name
// takes effect.
void advGridCompetition::SortCompetitions(int col)
{
    sqlTable* shown = GetTable();
    if (!sortable || !shown || col < 0 || col >= GetNumberCols())
        return;
    // The direction turns only when the column is already sorted ascending: the first click gives
    // ascending, the second descending, the third ascending again. It must be read before
    // SetSortingColumn changes that state.
    const bool descending = IsSortingBy(col) && IsSortOrderAscending();
    shown->OrderBy(myCompetitionList::SortOrder(GetColName(col), descending));
    SynchronizeRowsView(false);
    // The grid wants to know whether the order is ascending, hence the negation.
    SetSortingColumn(col, !descending);
    // The merged cells still describe the old row order at this point.
    MergeEventBlocks();
    ForceRefreshAll();
}

// Flips the registration state of one row through myCompetitionList. It returns false without an
// engine, a table or the right to register, and also when the update itself fails.
bool advGridCompetition::ToggleRegistration(int row)
{
    myBaseContext* context = myApp::GetContext();
    sqlTable* shown = GetTable();
    sqlEngine* engine = context ? context->GetEngine() : nullptr;
    if (!engine || !shown || !HasRegistrationRights(row))
        return false;
    // The current database is recognised by comparing engine pointers, not by its name or profile.
    const bool schoolWeb = engine == context->GetWebQRX(false);
    myBase* local = context->GetLocalBase();
    // The school's code is taken from the local database, and only for the school web; in the
    // other cases an empty text is passed.
    const wxString school = schoolWeb && local ? local->GetCodeEcoleQRX() : wxString();
    if (!myCompetitionList::ToggleRegistration(*engine, *shown, row, schoolWeb, school))
        return false;
    // One cell is redrawn; no query is run again.
    RefreshCell(row, GetColIndex("Evenement.Etat_inscription"));
    return true;
}

void advGridCompetition::PopupContextMenu()
{
    advGrid::PopupContextMenu();
}

// Builds nested menus from a flat list in which kSubMenu opens a level and kEnd closes it. A
// submenu is attached to its parent at its kEnd entry, so the list must close each level it opens.
void advGridCompetition::AppendItems(wxMenu* menu, const std::vector<commands::MenuItem>& items)
{
    // The two stacks move together: menus holds the root plus the open submenus, subMenus the
    // entries that opened them. With one submenu open they hold 2 and 1 elements.
    std::vector<wxMenu*> menus{menu};
    std::vector<const commands::MenuItem*> subMenus;
    for (const commands::MenuItem& item : items)
    {
        wxMenu* current = menus.back();
        switch (item.kind)
        {
        case commands::MenuItem::kSeparator: current->AppendSeparator(); break;
        case commands::MenuItem::kSubMenu:
            menus.push_back(new wxMenu);
            // The pointer refers to an element of the caller's list, which stays unchanged during
            // the loop.
            subMenus.push_back(&item);
            break;
        case commands::MenuItem::kEnd:
            // The root menu belongs to the caller and must stay on the stack, so a kEnd without an
            // open submenu does nothing.
            if (menus.size() > 1)
            {
                // The submenu is popped first so that menus.back() is its parent when it is
                // appended.
                wxMenu* sub = menus.back();
                menus.pop_back();
                const commands::MenuItem* head = subMenus.back();
                subMenus.pop_back();
                wxMenuItem* made = advMenu::AppendTo(menus.back(), wxID_ANY, head->label, head->help, wxITEM_NORMAL,
                                                     sub, advBitmap(head->icon, wxBITMAP_TYPE_PNG));
                made->Enable(head->enabled);
            }
            break;
        case commands::MenuItem::kItem:
            advMenu::AppendTo(current, item.id, item.label, item.help, wxITEM_NORMAL, nullptr,
                              item.icon.empty() ? wxNullBitmap : advBitmap(item.icon, wxBITMAP_TYPE_PNG))
                ->Enable(item.enabled);
            break;
        }
    }
}

// Adds the competition items in front of the grid's standard ones. Entity and activity come from
// the cursor row, while the selection only counts as present or absent.
void advGridCompetition::AppendContextMenu(wxMenu* menu)
{
    myBaseContext* context = myApp::GetContext();
    const sqlTable* shown = GetTable();
    const int row = GetGridCursorRow();
    commands::MenuInput input;
    // Without a valid cursor row the entity and activity stay empty, and the menu is still built.
    if (shown && row >= 0 && row < shown->GetNbRows())
    {
        input.entity = shown->GetCellByName("Evenement.Code_entite", row);
        input.activity = shown->GetCellByName("Evenement.Code_activite", row);
    }
    input.national = context && context->IsNationalGroup();
    input.selection = !GetSelectedRowArray().empty();
    // Only the server part of the address is handed to the menu builder.
    input.clubSite = wxURI(myBaseContext::GetClubSiteQRX()).GetServer();
    AppendItems(menu, commands::ContextMenu(input));
    // The separator is added only if something stands above it, so the menu never starts with one.
    if (menu->GetMenuItemCount() > 0)
        menu->AppendSeparator();
    advGrid::AppendContextMenu(menu);
}

void advGridCompetition::OnColNameClick(int /*labelRow*/, int col)
{
    SortCompetitions(col);
}

// Decides the look of one cell in two steps: LookOf works it out from the table row, the cell
// state and the rights, then the result is copied into the drawing context. Without that context
// or a valid row the cell keeps its standard look.
void advGridCompetition::OnCellContext(wxGridEvent& event)
{
    // The client object may be absent or of another type; the cast then gives null and the handler
    // leaves.
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    const sqlTable* shown = GetTable();
    const int row = event.GetRow();
    if (!c || !shown || row < 0 || row >= shown->GetNbRows())
        return;
    myBaseContext* context = myApp::GetContext();
    const myBase* base = context ? context->GetBase() : nullptr;
    myCompetitionList::CellState state;
    state.column = GetColName(event.GetCol());
    state.text = c->text;
    state.selected = c->isSelected != 0;
    state.activeSeason = base ? &base->GetActiveSaison() : nullptr;
    // Without an application context the default Rights are used. The rights are rebuilt on each
    // call, so a change of login shows at the next drawing.
    const myCompetitionList::CellLook look = myCompetitionList::LookOf(
        *shown, row, state, context ? myCompetitionList::RightsOf(*context, nullptr) : myCompetitionList::Rights());
    // A band style replaces all the colours of the cell. Otherwise a cell belonging to a sliced
    // block gets its share of the existing gradient, provided that an end colour has been set.
    if (look.bandStyle > 0)
    {
        const LabelStyle& style = GetLabelStyle(look.bandStyle);
        c->bkColorStart = style.start;
        c->bkColorEnd = style.end;
        c->bkDirection = style.direction;
        c->textColor = style.text;
    }
    else if (look.sliceCount > 0 && c->bkColorEnd.IsOk())
        SplitGradient(c->bkColorStart, c->bkColorEnd, look.sliceIndex, look.sliceCount);
    // Added to the margin already in the context rather than replacing it.
    c->marginLeft += look.marginLeft;
    if (look.bold)
        c->font.MakeBold();
    c->text = look.text;
    // The picture is optional at each step: the look may name none, the list may not be loaded
    // yet, or it may not hold that name. The cell is then drawn without it.
    if (!look.seasonPicture.empty())
        if (advBitmapList* seasons = panelGridCompetition::GetSeasonImages())
            if (advBitmap* picture = seasons->Get(look.seasonPicture))
                c->bitmaps.Add(*picture, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
    if (look.lockPicture)
        c->bitmaps.Add(m_lockYellow, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL, 16);
    if (look.registration)
    {
        // With the right to register the state is 1 or 0 and the picture sits on the left. Without
        // it the state is -1 and the picture is centred, whatever the registration itself is.
        c->checkState = look.registrationRights ? (look.registrationSet ? 1 : 0) : -1;
        c->bitmaps.Add(look.registrationSet ? m_lock : m_ok,
                       look.registrationRights ? wxALIGN_LEFT : wxALIGN_CENTRE_HORIZONTAL, wxALIGN_CENTRE_VERTICAL, 16);
    }
    if (!look.activityPicture.empty())
        if (advBitmapList* activities = panelGridCompetition::GetActivityImages())
            if (advBitmap* picture = activities->Get(look.activityPicture))
                c->bitmaps.Add(*picture, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
}

// The row counts label rows, and the panel adds a filter row to the name row; testing for 0 keeps
// the information picture out of the others.
void advGridCompetition::OnColLabelContext(wxGridEvent& event)
{
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    if (c && event.GetRow() == 0 && GetColName(event.GetCol()) == kCode)
        c->bitmaps.Add(m_information, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
}

void advGridCompetition::OnColSort(wxGridEvent& event)
{
    // The grid never sorts by itself: a competition's races stay together.
    event.Veto();
}

void advGridCompetition::OnCellLeftClick(wxGridEvent& event)
{
    // A negative row is not a table row. The result of the toggle is not needed here because the
    // cell is refreshed by ToggleRegistration itself.
    if (event.GetRow() >= 0 && GetColName(event.GetCol()) == "Evenement.Etat_inscription")
        ToggleRegistration(event.GetRow());
    // The event goes on in every case, so the click still moves the cursor and the selection.
    event.Skip();
}

// ---------------------------------------------------------------- panelGridCompetition

panelGridCompetition::panelGridCompetition(const advContext& context, int challenge)
    : advPanel(context), m_challenge(challenge)
{
    // A challenge of 1 or more makes this the selection list of that challenge: no command bar,
    // and rows loaded at once. A lower value makes it the ordinary list, which stays without rows
    // until LoadNode runs.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_grid = new advGridCompetition(advContext().SetParent(this).SetId(advGridCompetition::ID_GRID));
    myBaseContext* databases = myApp::GetContext();
    myBase* base = databases ? databases->GetBase() : nullptr;
    // The panel keeps this pointer and deletes it in its destructor.
    m_table = base ? base->CreateTableCompetition() : nullptr;
    // Without a database an empty table takes its place, so the rest of the class can use m_table
    // without testing it.
    if (!m_table)
        m_table = new sqlTable("Competition");
    m_table->SetName("Competition");
    // This column and the next are given their type only where the table has them.
    if (m_table->GetIndexColumn("Evenement.Etat_inscription") >= 0)
        m_table->SetColumnTypeNameByName("Evenement.Etat_inscription", "advBool");
    if (m_table->GetIndexColumn("Evenement.Reserve") >= 0)
        m_table->SetColumnTypeNameByName("Evenement.Reserve", "advBool");
    sizer->Add(m_grid, 1, wxEXPAND);
    if (m_challenge < 1)
    {
        CreateCommandBar();
        sizer->Add(m_toolBar, 0, wxEXPAND);
    }
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    // Starts with the default columns; LoadNode sets those of the profile when it fills the table.
    m_grid->SetTable(m_table, GetColumnList(wxString()));
    m_grid->EnableEditing(false);
    // The filter row takes the height of the first label row.
    m_grid->AddColLabelRow(advGrid::LABEL_FILTER, m_grid->GetColLabelRowSize(0));
    m_grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
    m_grid->AutoSizeRows(false);
    if (m_challenge >= 1)
        LoadSelection();
    SetSizer(sizer);
    // Bound after LoadSelection, so the rows selected while loading do not reach OnRangeSelect and
    // are not saved straight back. Toolbar clicks arrive here as well, because wx uses the same
    // event type for tools and menu items.
    Bind(wxEVT_MENU, &panelGridCompetition::OnMenu, this);
    Bind(wxEVT_GRID_RANGE_SELECTED, &panelGridCompetition::OnRangeSelect, this, advGridCompetition::ID_GRID);
    Bind(GRID_FILTER_CHANGED, &panelGridCompetition::OnFilterChanged, this);
}

panelGridCompetition::~panelGridCompetition()
{
    // The grid shows the table until it goes: take it away first.
    if (m_grid)
        if (advGridTableBase* model = m_grid->GetTableBase())
            model->SetTable(nullptr, wxString());
    // The child windows are destroyed later, by the base class, so the grid outlives the table and
    // must not refer to it any more.
    delete m_table;
}

// Default column order, with the registration state put in front for the two web profiles where it
// is displayed. An empty profile gives the plain list.
wxString panelGridCompetition::GetColumnList(const wxString& profile)
{
    const wxString list = "Evenement.Code, Epreuve.Date_epreuve, Evenement.Nom,Epreuve.Sexe, Epreuve.Code_categorie, "
                          "Evenement.Code_activite, Epreuve.Code_discipline, Epreuve.Code_regroupement,"
                          "Evenement.Station, Evenement.Commentaire ";
    return profile == "web_kvb" || profile == "web_qrx" ? "Evenement.Etat_inscription," + list : list;
}

// Loads each list once; later calls change nothing. The path is relative, so the working directory
// must be the one that holds res when this first runs.
void panelGridCompetition::InitImageLists()
{
    if (!SeasonImages())
    {
        SeasonImages() = std::make_unique<advBitmapList>();
        SeasonImages()->Load("./res/res.xml", "saison", "image", 16, 16);
    }
    if (!ActivityImages())
    {
        ActivityImages() = std::make_unique<advBitmapList>();
        ActivityImages()->Load("./res/res.xml", "activite", "image", 16, 16);
    }
}

// Null until InitImageLists has run. The list remains owned by the static holder, so callers must
// not delete it.
advBitmapList* panelGridCompetition::GetSeasonImages()
{
    return SeasonImages().get();
}

advBitmapList* panelGridCompetition::GetActivityImages()
{
    return ActivityImages().get();
}

// Fills the list from a navigation node: open the node's database, query, then synchronize rows
// and columns. The steps depend on each other, and each early return leaves the rows as they are.
void panelGridCompetition::LoadNode(wxXmlNode* node, bool force, int number)
{
    // Choosing the node already shown costs no query; Reload passes force to get one anyway.
    if (!node || (node == m_node && !force))
        return;
    myBaseContext* context = myApp::GetContext();
    if (!context)
        return;
    // The profile may be set on the node itself or on one of its ancestors.
    const wxString profile = advXmlDocument::GetAttributeInherited(node, "db");
    // The private profile needs a valid school signature. It is checked once more if not yet
    // valid, and a second failure ends the load before the node is remembered.
    if (profile == "web_qrx_private" && !context->IsSignatureOk())
    {
        context->CheckSignatureEcoleQRX(true);
        if (!context->IsSignatureOk())
        {
            advPrompt::Box(wxString::FromUTF8("Signature de l'école incorrecte ou site des clubs du réseau "
                                              "inaccessible."),
                           "Erreur", wxOK | wxICON_ERROR);
            return;
        }
    }
    m_node = node;
    m_number = number;
    // The codes selected before the load are selected again after it.
    const wxArrayInt selected = m_grid->GetSelectedCodes();
    // A profile that cannot be opened keeps the list as it was.
    if (!context->SelectByProfile(profile))
        return;
    // Read after SelectByProfile, because opening a profile can change the current engine.
    sqlEngine* engine = context->GetEngine();
    if (engine)
    {
        // The condition depends on the profile, the school code and the signature, and the
        // statement on the kind of engine. The engine's message object is passed along to NodeSQL.
        const wxString sql = myCompetitionList::NodeSQL(
            node, myCompetitionList::ProfileCondition(profile, context->GetCodeEcoleQRX(), context->IsSignatureOk()),
            *m_table, engine->GetKind(), context->IsCurrentLocal(), engine->GetMessage());
        engine->SelectIntoTable(m_table, sql, true, -1);
    }
    else
        m_table->RemoveAllRows();
    ApplyBandStyle(node);
    // The source rows were replaced, hence the Src form. A sort or a codex search changes only
    // what is viewed and uses SynchronizeRowsView.
    m_grid->SynchronizeRowsSrc(false);
    advGridTableBase* model = m_grid->GetTableBase();
    // The key carries the number of the list, which keeps the settings of several lists apart. It
    // is set before the column widths and attributes are applied.
    model->SetKey(wxString::Format("/%s%d", myAuiFrameMain::PANE_LIST_PREFIX, number));
    // The columns come before the merge, since MergeEventBlocks chooses its columns by their names
    // in the grid.
    model->SetVisibleColumns(GetColumnList(profile));
    m_grid->SynchronizeColumns(false);
    m_grid->MergeEventBlocks();
    model->ApplyColumnWidths();
    model->ApplyColumnAttributes();
    // Codes are used because the same competition may now be on another row. Codes absent from the
    // new result are simply not selected.
    SelectCodes(std::vector<int>(selected.begin(), selected.end()));
    UpdateToolBar();
}

// Runs the last node's query again with its own list number. Before a node has been loaded
// LoadNode returns at once, so a challenge's selection list is not refreshed by this.
void panelGridCompetition::Reload()
{
    LoadNode(m_node, true, m_number);
}

// Builds label style 1 in layers: the present style, then the colours of the art provider, then
// those of the navigation band. OnCellContext draws band rows with the style stored here.
void panelGridCompetition::ApplyBandStyle(wxXmlNode* node)
{
    advGrid::LabelStyle style = m_grid->GetLabelStyle(1);
    if (myArtProvider* art = myApp::GetArtProvider())
    {
        style.text = art->GetColourText();
        style.start = art->GetColourGradientStart();
        style.end = art->GetColourGradientEnd();
    }
    if (wxXmlNode* band = advPanelNavigationPage::FindInheritedStyleBand(node))
    {
        // Each attribute is paired with the colour it overrides. An attribute that is absent or
        // empty leaves the colour of the layer below.
        const std::pair<const char*, wxColour*> colours[] = {
            {"txt_color", &style.text}, {"bk_color_start", &style.start}, {"bk_color_end", &style.end}};
        for (const auto& [attribute, colour] : colours)
        {
            const wxString text = band->GetAttribute(attribute);
            if (!text.empty())
                *colour = advPanelNavigationPage::BandColour(text);
        }
    }
    style.direction = wxSOUTH;
    m_grid->SetLabelStyle(1, style);
}

// Fills the selection list of a challenge from the key and value rows of its matrix: a filter, an
// order and the codes chosen earlier. If a key occurs twice the last row counts.
void panelGridCompetition::LoadSelection()
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = context ? context->GetBase() : nullptr;
    sqlEngine* engine = context ? context->GetEngine() : nullptr;
    wxString filter, order, selection;
    if (sqlTable* matrix = base ? base->LoadEvenementMatrice(m_challenge) : nullptr)
        for (int r = 0; r < matrix->GetNbRows(); ++r)
        {
            const wxString key = matrix->GetCellByName("Cle", r);
            const wxString value = matrix->GetCellByName("Valeur", r);
            if (key == "Evenement_filtre")
                filter = value;
            else if (key == "Evenement_ordre")
                order = value;
            else if (key == "Evenement_selection")
                selection = value;
        }
    // The challenge's condition and order are taken from the local database
    // only (a web database's rows are written by others); the condition
    // must pass the check and the order keeps only known columns.
    if (!context || !context->IsCurrentLocal())
    {
        filter.clear();
        order.clear();
    }
    // The stored filter is added to this condition and does not replace it, so rows with a
    // negative code stay out in all cases.
    wxString condition = "And Ev.Code >= 0 ";
    if (!filter.empty() && engine)
        condition += myCompetitionList::CheckedCondition(filter, *m_table, "Evenement_filtre", engine->GetMessage());
    if (engine)
        engine->SelectIntoTable(
            m_table, myCompetitionList::SelectSQL(condition, myCompetitionList::SafeOrder(order, *m_table), -1,
                                                  engine->GetKind()),
            true, -1);
    else
        m_table->RemoveAllRows();
    m_grid->SynchronizeRowsSrc(false);
    m_grid->MergeEventBlocks();
    m_selection.clear();
    std::vector<int> codes;
    // Parts that are not whole numbers are dropped: "12,abc,15" gives the codes 12 and 15.
    for (const wxString& part : sqlField::SplitList(selection, ','))
    {
        long code = 0;
        if (part.ToLong(&code))
        {
            m_selection.push_back(part);
            codes.push_back(static_cast<int>(code));
        }
    }
    // Selected last, since the rows have to be in the grid before they can be found by code.
    SelectCodes(codes);
}

// Selects all rows of the given competitions in one call. An empty list of codes leaves the
// current selection alone rather than clearing it.
void panelGridCompetition::SelectCodes(const std::vector<int>& codes)
{
    const sqlTable* shown = m_grid->GetTable();
    if (codes.empty() || !shown)
        return;
    const std::set<int> wanted(codes.begin(), codes.end());
    // The column is tested in the loop condition, so a table without codes gives no rows.
    const int column = shown->GetIndexColumn(kCode);
    wxArrayInt rows;
    for (int r = 0; column >= 0 && r < shown->GetNbRows(); ++r)
        if (!shown->IsCellNull(column, r) && wanted.count(shown->GetCellInt(column, r)))
            rows.push_back(r);
    // The flag makes OnRangeSelect ignore the events raised by this selection. Otherwise it would
    // extend the rows again and, for a challenge, write the selection to the database.
    m_inRangeSelect = true;
    m_grid->SelectRows(rows, true);
    m_inRangeSelect = false;
}

// Keeps a competition selected as a whole: choosing or releasing one of its races does the same to
// the others. Afterwards the ordinary list updates its toolbar, while a challenge's list saves the
// new selection.
void panelGridCompetition::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    // Skipped before the early return, so other handlers get the event even when it is ignored
    // here.
    event.Skip();
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    if (m_inRangeSelect || !shown)
        return;
    const int top = event.GetTopRow();
    if (top >= 0 && top < shown->GetNbRows())
    {
        // Changing rows below raises the same event again; without the flag the handler would call
        // itself.
        m_inRangeSelect = true;
        // The event is answered by the state the top row now has. If one race of three was just
        // released, the other two are released as well.
        const bool selected = m_grid->IsRowSelected(top);
        const std::vector<int> rows = myCompetitionList::CompetitionRows(*shown, top);
        wxArrayInt list(rows.begin(), rows.end());
        m_grid->BeginBatch();
        if (selected)
            for (int r : rows)
                m_grid->SelectRowOnce(r, true, false);
        else
            m_grid->DeselectRows(list);
        m_grid->EndBatch();
        m_inRangeSelect = false;
    }
    // The challenge branch also asks for rows in the grid, so an empty list cannot overwrite the
    // stored selection with an empty text.
    if (m_challenge < 1)
    {
        UpdateToolBar();
        if (myAuiFrameMain* frame = myApp::GetFrameMain())
            frame->SelectNavigationNode(m_node);
    }
    else if (m_grid->GetNumberRows() > 0)
        SaveSelection();
}

// Writes the distinct codes as one text, such as "12,15", into the challenge's matrix and shows
// the count in the pane caption. With nothing selected the text is empty, which clears the stored
// selection.
void panelGridCompetition::SaveSelection()
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = context ? context->GetBase() : nullptr;
    sqlEngine* engine = context ? context->GetEngine() : nullptr;
    const sqlTable* matrix = base ? base->GetTable("Evenement_Matrice") : nullptr;
    const wxArrayInt codes = m_grid->GetSelectedCodes();
    wxString text;
    for (int code : codes)
        text += (text.empty() ? "" : ",") + advString::FromInt(code);
    // Without an engine or the matrix table nothing is stored, but the caption is still brought up
    // to date.
    if (engine && matrix)
        myCompetitionList::SaveSelection(*engine, *matrix, m_challenge, text);
    // The panel may live outside a managed layout. GetPane then returns an entry that is not ok,
    // and the caption is left alone.
    wxAuiManager* manager = wxAuiManager::GetManager(this);
    wxAuiPaneInfo* pane = manager ? &manager->GetPane(this) : nullptr;
    if (pane && pane->IsOk())
    {
        pane->Caption(wxString::Format(wxString::FromUTF8("Sélection des Compétitions du Challenge - Combiné : %d/%d"),
                                       m_table->GetNbRows(), static_cast<int>(codes.size())));
        // The caption is only data in the pane entry until the manager lays the panes out again.
        manager->Update();
    }
}

void panelGridCompetition::OnFilterChanged(wxCommandEvent& /*event*/)
{
    // Filtering changes which rows are next to each other, so the old cell sizes no longer fit.
    m_grid->MergeEventBlocks();
    if (myAuiFrameMain* frame = myApp::GetFrameMain())
        frame->SelectNavigationNode(m_node);
}

// Searches only the rows now shown and runs no query. Code 0 is refused silently, while a code
// that is not found is reported to the user.
bool panelGridCompetition::SearchCode(int code)
{
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    if (code == 0 || !shown)
        return false;
    const int row = myCompetitionList::FindCode(*shown, code);
    if (row < 0)
    {
        advPrompt::Box(wxString::Format(wxString::FromUTF8("Compétition n°%d non présente dans cette grille"), code),
                       "Information", wxOK | wxICON_WARNING);
        return false;
    }
    m_grid->SelectRowOnce(row, false, true);
    m_grid->ScrollToRow(row, 0, 3);
    return true;
}

// Narrows the display to the rows that CodexView finds for the text; the source table stays
// loaded. An empty text is refused and so does not restore the full list.
bool panelGridCompetition::SearchCodex(const wxString& text)
{
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    if (text.empty() || !shown)
        return false;
    sqlTable* view = myCompetitionList::CodexView(*shown, text);
    m_grid->GetTableBase()->SetViewTable(view);
    m_grid->SynchronizeRowsView(false);
    if (GetParent())
    {
        // Raises the same event as a filter typed by the user, with the number of rows left. The
        // panel handles it in OnFilterChanged, which merges the blocks of the new view.
        wxCommandEvent changed(GRID_FILTER_CHANGED, GetId());
        changed.SetEventObject(this);
        changed.SetInt(view->GetNbRows());
        ProcessWindowEvent(changed);
    }
    return true;
}

bool panelGridCompetition::FixationTotale()
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = context ? context->GetBase() : nullptr;
    // Collected before the question, which is not asked at all when nothing is selected. No is the
    // default answer, and anything but Yes changes nothing.
    const wxArrayInt codes = m_grid->GetSelectedCodes();
    if (!base || codes.empty() ||
        advPrompt::Box("Confirmation de la Fixation Totale ? ", "Information",
                       wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return false;
    wxBusyCursor busy;
    return base->FixationTotale(std::vector<int>(codes.begin(), codes.end()));
}

void panelGridCompetition::OnMenu(wxCommandEvent& event)
{
    // The grid's own items and the commands of other windows go on.
    if (commands::CommandOf(event.GetId()) == commands::Command::None)
        event.Skip();
    else
        RunCommand(event.GetId());
}

// ---------------------------------------------------------------- starting the timing

long panelGridCompetition::FrameStyle()
{
    // Differs from the usual wx frame style in having no close box and a sunken border.
    return wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxBORDER_SUNKEN |
           wxCLIP_CHILDREN;
}

// Starts the window that suits the selected rows. Choose picks it, Prepare readies the database, a
// dialog asks for the run, and a maker opens it; a refusal at any step returns false and opens
// nothing.
bool panelGridCompetition::StartTiming()
{
    wxBusyCursor busy;
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    const wxArrayInt rows = m_grid ? m_grid->GetSelectedRowArray() : wxArrayInt();
    if (!advTools::Assert(shown != nullptr && !rows.empty()))
        return false;
    // All selected rows are read, because the choice depends on the whole selection and not just
    // on its first row.
    std::vector<myTimingLaunch::Row> selected;
    for (int row : rows)
        selected.push_back(myTimingLaunch::ReadRow(*shown, row));
    myTimingLaunch::Choice choice = myTimingLaunch::Choose(selected);
    if (choice.window == myTimingLaunch::Window::None || choice.code < 0)
        return false;
    // The challenge selection needs no prepared race, so it goes straight to its maker.
    if (choice.window != myTimingLaunch::Window::Selection)
    {
        myBase* base = myApp::GetAppBase();
        if (!base)
            return false;
        if (!myTimingLaunch::Prepare(*base, choice, advAuiFrame::FindAuiMessage(this)))
        {
            // The duplicated bibs listed there are shown with the refusal.
            advAuiFrame::FindAuiMessageFocus(this, true);
            return false;
        }
    }
    // Only the timing window needs a run. Mode is 0 for the base time and 1 otherwise; cancelling
    // the dialog ends the start.
    if (choice.window == myTimingLaunch::Window::Timing)
    {
        advDialogChoiceRun dialog(advContext().SetParent(this), choice.runs);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        choice.run = dialog.GetRun();
        choice.mode = dialog.IsBaseTime() ? 0 : 1;
        choice.readOnly = dialog.IsReadOnly();
    }
    // The window is reached by name, so Choose can ask for one that exists only when another part
    // of the program has registered it.
    const WindowMaker maker = FindMaker(choice.maker);
    if (!maker)
    {
        // A discipline window whose library is not in this program.
        advPrompt::Box(wxString::FromUTF8("Fenêtre \"") + choice.title +
                           wxString::FromUTF8("\" non disponible dans cette version !"),
                       "Information", wxOK | wxICON_INFORMATION | wxCENTRE);
        return false;
    }
    return maker(*this, choice);
}

// Opens the competitors of the competition under the cursor; the selection plays no part. The race
// has to be loaded first, because its discipline decides which window is used.
bool panelGridCompetition::ManageCompetitors()
{
    wxBusyCursor busy;
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    const int row = m_grid ? m_grid->GetGridCursorRow() : -1;
    if (!shown || row < 0 || row >= shown->GetNbRows())
        return false;
    const int code = shown->GetCellIntByName(kCode, row, 0);
    myBase* base = myApp::GetAppBase();
    if (!base)
        return false;
    base->LoadEvenement(code);
    base->LoadEpreuve(code, 0);
    // Both stay empty when the race or its discipline cannot be read, and the ordinary window is
    // then used.
    wxString discipline, sex;
    if (const sqlRecord* race = base->GetRecord("Epreuve"))
        if (base->LoadDisciplineEpreuve(*race))
            if (const sqlRecord* record = base->GetRecord("Discipline"))
            {
                discipline = record->GetStringByName("Code");
                sex = record->GetStringByName("Sexe");
            }
    // These values lead to a plugin window instead of the list's own. A plugin result of -1 counts
    // as failure.
    if (sex == "R" || sex == "P" || discipline == "TE")
    {
        myBaseContext* context = myApp::GetContext();
        return context && context->PluginShowConcurRelais(static_cast<void*>(GetHandle()), code) != -1;
    }
    // Filled by hand rather than by Choose; the built-in maker reads only the code.
    myTimingLaunch::Choice choice;
    choice.code = code;
    choice.title = "Gestion des Concurrents";
    const WindowMaker maker = FindMaker(kMakerConcurrent);
    return maker && maker(*this, choice);
}

// Shows the selection list of a challenge in a floating pane, at most one at a time. An earlier
// pane is removed rather than reused, since a panel keeps the challenge it was built with.
bool panelGridCompetition::ShowSelectionPane(int challenge)
{
    // The main frame's manager comes first; otherwise the one that lays out this list is used.
    myAuiFrameMain* main = myApp::GetFrameMain();
    advAuiManager* manager = main ? main->GetManager() : advAuiFrame::FindAuiManager(this);
    if (!manager)
        return false;
    wxAuiPaneInfo& previous = manager->GetPane(kSelectionPane);
    if (previous.IsOk() && previous.window)
    {
        // The pointer is copied because detaching removes the pane entry that previous refers to.
        // The window must be detached before it is destroyed, so the manager is not left with a
        // dead window.
        wxWindow* window = previous.window;
        manager->DetachWindow(window, true);
        window->Destroy();
    }
    const wxSize display = advTools::GetDisplaySizeTwoThirds(nullptr, 0, 0);
    // Takes two thirds of the given size in each direction, rounded down: 1280 by 720 becomes 853
    // by 480.
    const wxSize size(display.GetWidth() * 2 / 3, display.GetHeight() * 2 / 3);
    wxAuiPaneInfo info;
    info.Name(kSelectionPane)
        .Caption(wxString::FromUTF8("Sélection des Compétitions du Challenge-Combiné"))
        .Float()
        .Show()
        .BestSize(size)
        .FloatingSize(size)
        .Icon(advBitmap(myArtProvider::GetLogoSoft16(), wxBITMAP_TYPE_PNG));
    // A pane is a child of the window its manager lays out.
    wxWindow* parent = manager->GetManagedWindow() ? manager->GetManagedWindow() : static_cast<wxWindow*>(this);
    // The constructor already loads the rows and the stored selection, so no LoadNode call
    // follows.
    auto* selection = new panelGridCompetition(advContext().SetParent(parent), challenge);
    manager->AddPane(selection, info);
    manager->Update();
    return true;
}

// ---------------------------------------------------------------- competition commands

namespace competitionGrid
{
// One entry of the command bar. The texts are UTF-8 and are converted when the bar is built; a
// space has null texts, so its id must be tested before they are used.
struct CommandTool
{
    int id; // -1: a stretching space
    const char* label;
    const char* icon;
    const char* help;
    bool dropDown;
};

// The array order is the order on the bar. An id has to be one that CommandOf knows, otherwise
// OnMenu passes the click on and nothing here runs.
const CommandTool kCommandTools[] = {
    {6001, "Ajouter", "32x32_list_add.png", "Ajout d'une Compétition (F2)", false},
    {6002, "Paramètres", "32x32_config.png", "Modification des Paramètres d'une Compétition (F3)", false},
    {6003, "Supprimer", "32x32_list_remove.png", "Suppression Compétitions (F6)", false},
    {-1, nullptr, nullptr, nullptr, false},
    {6004, "Concurrent", "32x32_juges.png", "Gestion des Concurrents (F4)", false},
    {6051, "Chronométrage", "32x32_chrono.png", "Chronométrage (F5)", false},
    {6052, "Liste de Départ", "32x32_bib.png", "Liste de Départ (F8)", false},
    {-1, nullptr, nullptr, nullptr, false},
    {6056, "Outils", "32x32_tools.png", "Outils (F7)", true},
    {6053, "Edition", "32x32_printer.png", "Edition (F9)", true},
    {-1, nullptr, nullptr, nullptr, false},
    {6005, "Import", "32x32_import.png", "Importation (F11)", false},
    {6006, "Export", "32x32_export.png", "Exportation (F10)", false},
};

// Builds a drop-down menu whose entries share one icon and use their label as help text. The
// caller hands the menu over to the toolbar.
wxMenu* DropMenu(std::initializer_list<std::pair<int, const char*>> items, const char* icon)
{
    auto* menu = new wxMenu;
    for (const auto& [id, label] : items)
        advMenu::AppendTo(menu, id, wxString::FromUTF8(label), wxString::FromUTF8(label), wxITEM_NORMAL, nullptr,
                          advBitmap(icon, wxBITMAP_TYPE_PNG));
    return menu;
}

} // namespace competitionGrid

namespace competitionGrid
{
// An installed hook replaces the system clipboard completely: if it has no read function the call
// fails without trying the system one. The text is changed only on success.
bool ReadClipboard(wxString& text)
{
    if (panelGridCompetition::Clipboard* clipboard = panelGridCompetition::ClipboardHook::Get())
        return clipboard->read && clipboard->read(text);
    // The locker closes the clipboard again on every way out, which leaves it free for other
    // programs.
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = data.GetText();
    return true;
}

bool WriteClipboard(const wxString& text)
{
    if (panelGridCompetition::Clipboard* clipboard = panelGridCompetition::ClipboardHook::Get())
        return clipboard->write && clipboard->write(text);
    wxClipboardLocker locker;
    // SetData takes over the data object, so it is not deleted here. When the clipboard cannot be
    // opened the object is not even created.
    return !!locker && wxTheClipboard->SetData(new wxTextDataObject(text));
}

void NotAvailable(const wxString& what)
{
    advPrompt::Box(what + wxString::FromUTF8(" : non disponible dans cette version !"), "Information",
                   wxOK | wxICON_INFORMATION);
}

// Opens the window another part of the program registered under `name`;
// without one, says the window is not available. False when nothing opened.
bool RunMaker(panelGridCompetition& list, const wxString& name, const myTimingLaunch::Choice& choice)
{
    if (const panelGridCompetition::WindowMaker maker = FindMaker(name))
        return maker(list, choice);
    NotAvailable(choice.title);
    return false;
}
} // namespace competitionGrid

// Builds the bar in the order wx needs: tools first, then the menus attached to them, then
// Realize. The final update sets which tools are enabled.
void panelGridCompetition::CreateCommandBar()
{
    m_toolBar = new advToolBar(
        advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT).SetName("toolbar_competition"));
    for (const CommandTool& tool : kCommandTools)
    {
        if (tool.id < 0)
        {
            m_toolBar->AddStretchableSpace();
            continue;
        }
        m_toolBar->AddToolBitmap(tool.id, wxString::FromUTF8(tool.label), advBitmap(tool.icon, wxBITMAP_TYPE_PNG),
                                 wxString::FromUTF8(tool.help), tool.dropDown ? wxITEM_DROPDOWN : wxITEM_NORMAL);
    }
    m_toolBar->SetDropdownMenu(
        commands::kOutils,
        DropMenu({{6057, "Duplication Entête"}, {6058, "Duplication Totale"}, {6059, "Dupli - Fusion"}},
                 "16x16_tools.png"));
    m_toolBar->SetDropdownMenu(commands::kEdition,
                               DropMenu({{6054, "Edition Valdrin"}, {6055, "Edition KVBSKI"}}, "16x16_printer.png"));
    m_toolBar->Realize();
    UpdateToolBar();
}

// Gathers the state of the node, the selection and the database into one input and lets
// ToolBarState decide on each tool. A challenge's list has no bar, so it returns at once there.
void panelGridCompetition::UpdateToolBar()
{
    if (!m_toolBar || !m_grid)
        return;
    commands::ToolInput input;
    input.db = m_node ? advXmlDocument::GetAttributeInherited(m_node, "db") : wxString();
    const sqlTable* shown = m_grid->GetTable();
    const wxArrayInt rows = m_grid->GetSelectedRowArray();
    input.selectedRows = static_cast<int>(rows.size());
    // One locked row among those selected is enough to mark the selection as locked.
    for (int row : rows)
        if (shown && row < shown->GetNbRows() && shown->GetCellByName("Evenement.Lock_flag", row) == "X")
            input.locked = true;
    // Activity, registration and codex are taken from the first selected row alone; -1 means that
    // nothing is selected.
    const int first = rows.empty() ? -1 : rows.front();
    if (shown && first >= 0 && first < shown->GetNbRows())
    {
        input.firstActivity = shown->GetCellByName("Evenement.Code_activite", first);
        // Only the lowest bit tells the registration: a state of 3 counts as set, a state of 2
        // does not.
        input.registration = (shown->GetCellIntByName("Evenement.Etat_inscription", first, 0) & 1) != 0;
        input.codexObligatoire = shown->GetCellByName("Epreuve.Codex_obligatoire", first);
    }
    myBaseContext* context = myApp::GetContext();
    sqlEngine* engine = context ? context->GetEngine() : nullptr;
    input.hasEngine = engine != nullptr;
    // Group, login and row rights are filled for these two web profiles only; for other databases
    // they keep their defaults.
    if (engine && (input.db == "web_kvb" || input.db == "web_qrx"))
    {
        input.schoolWeb = engine == context->GetWebQRX(false);
        input.nationalWeb = engine == context->GetWebKVB(false);
        input.group = engine->GetGroup();
        input.logged = !engine->GetProfile().empty();
        input.rowRights = first >= 0 && m_grid->HasRowRights(first);
    }
    const commands::ToolState state = commands::ToolBarState(input);
    for (const auto& [id, enabled] : state.enabled)
        m_toolBar->EnableTool(id, enabled);
    // The bar is laid out again only when the label really differs, because this method runs at
    // each change of selection.
    wxToolBarToolBase* startList = m_toolBar->FindById(commands::kListeDepart);
    if (startList && !state.startListLabel.empty() && startList->GetLabel() != state.startListLabel)
    {
        m_toolBar->SetToolNormalBitmap(commands::kListeDepart, startList->GetNormalBitmap());
        startList->SetLabel(state.startListLabel);
        m_toolBar->Realize();
    }
}

std::vector<int> panelGridCompetition::SelectedCodes() const
{
    const wxArrayInt codes = m_grid ? m_grid->GetSelectedCodes() : wxArrayInt();
    return std::vector<int>(codes.begin(), codes.end());
}

// Code under the grid cursor, which need not be a selected row. Commands on a single competition,
// such as edit and duplicate, use it; -1 means that there is no valid row.
int panelGridCompetition::CurrentCode() const
{
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    const int row = m_grid ? m_grid->GetGridCursorRow() : -1;
    if (!shown || row < 0 || row >= shown->GetNbRows())
        return -1;
    return shown->GetCellIntByName(kCode, row, 0);
}

// Companion of CurrentCode for the other columns. An empty text can mean an empty cell or no valid
// row.
wxString panelGridCompetition::CurrentCell(const wxString& column) const
{
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    const int row = m_grid ? m_grid->GetGridCursorRow() : -1;
    if (!shown || row < 0 || row >= shown->GetNbRows())
        return wxString();
    return shown->GetCellByName(column, row);
}

// Puts selection and cursor on a competition, usually after a reload, so that CurrentCode finds it
// again. Negative codes are ignored, which lets callers pass on a failed result.
void panelGridCompetition::SelectCompetition(int code)
{
    const sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    if (!shown || code < 0)
        return;
    const int column = shown->GetIndexColumn(kCode);
    // The loop goes on after a match: with the code on rows 4, 5 and 6 the cursor ends on row 6.
    for (int r = 0; column >= 0 && r < shown->GetNbRows(); ++r)
        if (!shown->IsCellNull(column, r) && shown->GetCellInt(column, r) == code)
        {
            m_grid->SelectRowOnce(r, false, true);
            m_grid->SetGridCursor(r, 0);
            m_grid->MakeCellVisible(r, 0);
        }
}

// Common entry for the menus and the toolbar. It returns whether the command did its work, and
// false for an id that is not a command of this list.
bool panelGridCompetition::RunCommand(int id)
{
    using commands::Command;
    switch (commands::CommandOf(id))
    {
    case Command::None: return false;
    case Command::ClosePane:
    {
        advAuiManager* manager = advAuiFrame::FindAuiManager(this);
        return manager && manager->CloseWindow(this);
    }
    case Command::Add: return AddCompetition();
    case Command::Edit: return EditParameters();
    case Command::Delete: return DeleteCompetitions();
    case Command::Competitors: return ManageCompetitors();
    case Command::Import: return ImportCompetition();
    case Command::ExportMenu:
    {
        // The menu can live on the stack because PopupMenu returns only after it has closed. The
        // chosen item comes back as a menu event of its own and passes through OnMenu.
        advMenu menu;
        advGridCompetition::AppendItems(&menu,
                                        commands::ExportMenu(CurrentCell("Evenement.Code_entite"),
                                                             wxURI(myBaseContext::GetClubSiteQRX()).GetServer()));
        return PopupMenu(&menu);
    }
    case Command::Save: return SaveSauvegarde();
    // The first flag selects the kind of tags, the second the transfer file in place of the XML
    // one.
    case Command::ExportXmlFIS: return ExportTransfer(false, false);
    case Command::ExportXmlKVB: return ExportTransfer(true, false);
    case Command::Transfer: return ExportTransfer(false, true);
    case Command::SearchCode:
    {
        // The entry accepts 0 to 999999, but 0 is also the starting value and is refused
        // afterwards.
        long code = 0;
        if (!advPrompt::Get().NumberEntry(this, "Saisie Code Course", wxString::FromUTF8("Code Evénement"), code, 0,
                                          999999) ||
            code <= 0)
            return false;
        return SearchCode(static_cast<int>(code));
    }
    case Command::SearchCodex: return SearchCodex(advPrompt::GetText(this, "Saisie Codex", "Codex"));
    case Command::Fixation: return FixationTotale();
    case Command::Reload: Reload(); return true;
    case Command::ConfigureMatrix: return ConfigureMatrix();
    case Command::SelectionMatrix:
    {
        // A challenge is one competition, so exactly one distinct code has to be selected; several
        // races of the same competition still count as one.
        const std::vector<int> codes = SelectedCodes();
        if (!advTools::Assert(codes.size() == 1))
            return false;
        wxBusyCursor busy;
        return ShowSelectionPane(codes.front());
    }
    case Command::ResultsQRX: return ShowResultsQRX();
    case Command::Lock: return LockCompetitions(true);
    case Command::Unlock: return LockCompetitions(false);
    case Command::DuplicateTotal: return DuplicateCompetition(true);
    case Command::DuplicateHeader: return DuplicateCompetition(false);
    case Command::Copy: return CopyCompetition();
    case Command::Paste: return PasteCompetition();
    case Command::Timing: return StartTiming();
    case Command::EditionList:
    {
        const std::vector<int> codes = SelectedCodes();
        if (codes.empty())
            return false;
        myTimingLaunch::Choice choice;
        // A code was found just above, so a table and at least one selected row exist and can be
        // read without another test.
        choice.code = codes.front();
        choice.activity =
            m_grid->GetTable()->GetCellByName("Evenement.Code_activite", m_grid->GetSelectedRowArray()[0]);
        choice.title = "Liste des Editions";
        return RunMaker(*this, "edition", choice);
    }
    // These four share the same checks; RunPlugin tells them apart by the id.
    case Command::SendClubQRX:
    case Command::StartList:
    case Command::EditionPlugin:
    case Command::DupliFusion: return RunPlugin(id) != -1;
    }
    return false;
}

// Runs a plugin command on the competition under the cursor and returns the plugin's result. The
// value -1 also stands for no valid row, no context or an unknown command.
int panelGridCompetition::RunPlugin(int id)
{
    const int code = CurrentCode();
    myBaseContext* context = myApp::GetContext();
    if (code < 0 || !context)
        return -1;
    // The plugins receive the native window handle as an untyped pointer, not the wx object.
    void* window = static_cast<void*>(GetHandle());
    wxBusyCursor busy;
    switch (commands::CommandOf(id))
    {
    case commands::Command::DupliFusion:
    {
        // This command reloads the list when it succeeds; the other three leave the rows as they
        // are.
        const int result = context->PluginDupliFusion(window, code);
        if (result != -1)
            Reload();
        return result;
    }
    case commands::Command::SendClubQRX: return context->PluginSendClubQRX(window, code);
    case commands::Command::StartList: return context->PluginStartlist(window, code);
    case commands::Command::EditionPlugin: return context->PluginEdition(window, code);
    default: return -1;
    }
}

// Adds a competition in one of three ways, depending on the node: a copy from the calendar, a race
// of a circuit on a chosen day, or a new one whose activity the user picks before the parameters
// window opens.
bool panelGridCompetition::AddCompetition()
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = myApp::GetAppBase();
    if (!base || !context)
        return false;
    const wxString db = m_node ? advXmlDocument::GetAttributeInherited(m_node, "db") : wxString();
    // In the calendar the row under the cursor is copied, and the list on display is not reloaded.
    if (db == "calend")
    {
        const int code = CurrentCode();
        return code != -1 && commands::CopyCalendar(*base, code) >= 0;
    }
    // Empties the tables held in memory, so that nothing of a previously loaded competition is
    // carried into the new one.
    for (const char* name : {"Evenement", "Epreuve"})
        if (sqlTable* table = base->GetTable(name))
            table->RemoveAllRows();
    const wxString entity = m_node ? advXmlDocument::GetAttributeInherited(m_node, "entite") : wxString();
    const wxString discipline = m_node ? advXmlDocument::GetAttributeInherited(m_node, "discipline") : wxString();
    if (entity == "QRX" && !discipline.empty())
    {
        // A race of the node's circuit on the chosen day.
        dialogChoixDate dialog(advContext().SetParent(this));
        if (dialog.ShowModal() != wxID_OK)
            return false;
        // The day comes from one control, hour and minute from the other. A time of 14:05 is
        // stored in the date and also passed as the text "14h05".
        wxDateTime when = dialog.GetDatePicker()->GetValue();
        const wxDateTime time = dialog.GetTimePicker()->GetValue();
        if (time.IsValid())
            when.SetHour(time.GetHour()).SetMinute(time.GetMinute());
        const int code =
            base->CreateEvenementQRX(sqlDate(when), wxString::Format("%02dh%02d", when.GetHour(), when.GetMinute()),
                                     discipline, advXmlDocument::GetAttributeInherited(m_node, "circuit"));
        // The new row must be in the grid before SelectCompetition can find it.
        Reload();
        advPrompt::Box(wxString::Format(wxString::FromUTF8("Compétition n°%d ajoutée ..."), code), "Information",
                       wxOK | wxICON_INFORMATION);
        SelectCompetition(code);
        return code >= 0;
    }
    const sqlTable* activities = base->LoadActivite(false);
    if (!activities || activities->GetNbRows() == 0)
        return false;
    // Activity proposed first: the one set on the node or an ancestor, or "QRX" for that entity
    // when none is set.
    wxString wanted = m_node ? advXmlDocument::GetAttributeInherited(m_node, "activite") : wxString();
    if (wanted.empty() && entity == "QRX")
        wanted = "QRX";
    wxArrayString labels;
    // The first activity is proposed unless the wanted one is found further down.
    int initial = 0;
    for (int r = 0; r < activities->GetNbRows(); ++r)
    {
        const wxString code = activities->GetCellByName("Code", r);
        // One label is added per row, so the index chosen in the dialog is also the row in the
        // activities table.
        labels.Add(activities->GetCellByName("Libelle", r) + " (" + code + ")");
        if (code == wanted && initial == 0)
            initial = r;
    }
    const int chosen = advPrompt::SingleChoice(wxString::FromUTF8("Sélection de l'Activité"),
                                               wxString::FromUTF8("Activité"), labels, initial);
    if (chosen < 0 || chosen >= activities->GetNbRows())
        return false;
    myTimingLaunch::Choice choice;
    // The code -1 stands for a competition that does not exist yet; EditParameters passes the real
    // code to the same windows.
    choice.code = -1;
    choice.activity = activities->GetCellByName("Code", chosen);
    choice.entity = entity;
    // This activity has its parameters window in a plugin, so no maker is looked up for it.
    if (choice.activity == "CHA-CMB")
    {
        if (context->PluginShowParamKVB(static_cast<void*>(GetHandle()), -1, choice.activity) == -1)
            return false;
        Reload();
        return true;
    }
    choice.title = wxString::FromUTF8("Paramètres de la Compétition");
    const wxString name = choice.activity == "QRX" ? "param_qrx" : "param_kvb";
    if (!RunMaker(*this, name, choice))
        return false;
    // Reached only when the maker reports success; a cancelled window leaves the list as it was.
    Reload();
    return true;
}

// Opens the parameters of the competition under the cursor and, when the window reports success,
// reloads the list and returns to the same competition.
bool panelGridCompetition::EditParameters()
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = myApp::GetAppBase();
    const int code = CurrentCode();
    if (!base || !context || code == -1)
        return false;
    myTimingLaunch::Choice choice;
    choice.code = code;
    choice.activity = CurrentCell("Evenement.Code_activite");
    choice.entity = CurrentCell("Evenement.Code_entite");
    choice.title = wxString::FromUTF8("Paramètres de la Compétition");
    // The competition and its race are loaded into the application database before a window that
    // works on them opens.
    base->LoadEvenement(code);
    base->LoadEpreuve(code, 0);
    if (choice.activity == "CHA-CMB")
    {
        if (context->PluginShowParamKVB(static_cast<void*>(GetHandle()), code, choice.activity) == -1)
            return false;
        Reload();
        return true;
    }
    // The activity alone is not enough here: the "param_qrx" window is used only by the national
    // group, and everyone else gets "param_kvb".
    const wxString name = choice.activity == "QRX" && context->IsNationalGroup() ? "param_qrx" : "param_kvb";
    if (!RunMaker(*this, name, choice))
        return false;
    Reload();
    SelectCompetition(code);
    return true;
}

// Works on all the selected competitions at once, not on the one under the cursor. The list is
// reloaded only if the deletion succeeded.
bool panelGridCompetition::DeleteCompetitions()
{
    myBase* base = myApp::GetAppBase();
    const std::vector<int> codes = SelectedCodes();
    if (!base || codes.empty())
        return false;
    wxBusyCursor busy;
    if (!commands::DeleteCompetitions(*base, codes))
        return false;
    Reload();
    return true;
}

bool panelGridCompetition::DuplicateCompetition(bool total)
{
    myBase* base = myApp::GetAppBase();
    const int code = CurrentCode();
    if (!base || code == -1)
        return false;
    wxBusyCursor busy;
    // The season is read from the cursor row before the reload, which may move the cursor's row to
    // another competition.
    const int copy = commands::DuplicateCompetition(*base, code, CurrentCell("Evenement.Code_saison"), total);
    // The list is reloaded whether or not the copy worked. After a failure the code is negative
    // and SelectCompetition does nothing.
    Reload();
    SelectCompetition(copy);
    return copy >= 0;
}

bool panelGridCompetition::LockCompetitions(bool lock)
{
    sqlEngine* engine = myApp::GetAppEngine();
    const std::vector<int> codes = SelectedCodes();
    if (!advTools::Assert(!codes.empty()) || !engine)
        return false;
    const bool done = commands::LockCompetitions(*engine, codes, lock);
    // The list shows what the database holds, whatever happened.
    Reload();
    // Locked rows carry a picture of their own, so the whole grid is redrawn.
    m_grid->ForceRefreshAll();
    return done;
}

// Saves the selected competitions in one file: a single one as .sav, several as .zip. The count is
// that of distinct competitions, so three races of one competition still give a .sav file.
bool panelGridCompetition::SaveSauvegarde()
{
    myBase* base = myApp::GetAppBase();
    const std::vector<int> codes = SelectedCodes();
    if (!advTools::Assert(!codes.empty()) || !base)
        return false;
    const bool one = codes.size() == 1;
    wxString path = commands::SaveFileName(codes);
    if (!advPrompt::Get().SaveFileChoice(this, one ? "Fichier SAV" : "Fichier ZIP",
                        one ? "Fichier SAV (*.sav)|*.sav" : "Fichier ZIP (*.zip)|*.zip", path))
        return false;
    // Set after the file dialog, so the wait cursor covers the work and not the user's choice.
    wxBusyCursor busy;
    return commands::SaveCompetitions(*base, path, codes);
}

bool panelGridCompetition::ExportTransfer(bool tagsKvb, bool transfer)
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = myApp::GetAppBase();
    const std::vector<int> codes = SelectedCodes();
    if (!advTools::Assert(!codes.empty()) || !base || !context)
        return false;
    const int code = codes.front();
    wxString stem;
    // The check runs before the user is asked for a file, so a refused export shows no dialog. It
    // also fills the stem from which the proposed file name is made.
    if (!commands::PrepareExport(*base, code, transfer, context->IsLoggedWebKVB(), stem))
        return false;
    wxString path = stem + (transfer ? ".sav" : ".xml");
    if (!advPrompt::Get().SaveFileChoice(this, transfer ? "Fichier SAV" : "Fichier XML",
                        transfer ? "Fichier SAV (*.sav)|*.sav" : "Fichier XML (*.xml)|*.xml", path))
        return false;
    wxBusyCursor busy;
    // The profile name goes only into a transfer; an XML export passes an empty text.
    return commands::RunExport(*base, path, code, transfer, tagsKvb,
                               transfer ? context->GetProfileNameKVB() : wxString());
}

bool panelGridCompetition::ImportCompetition()
{
    myBase* base = myApp::GetAppBase();
    if (!base)
        return false;
    wxString path;
    if (!advPrompt::Get().FileChoice(this, wxString::FromUTF8("Importation Compétition"),
                                     "Fichiers SAV, XML, ZIP (*.sav;*.xml;*.zip)|*.sav;*.xml;*.zip|Tous les fichiers "
                                     "(*.*)|*.*",
                                     path))
        return false;
    wxBusyCursor busy;
    // The kind of file is left to the import command, which receives just the path. A failed
    // import leaves the list without a reload.
    if (!commands::ImportCompetition(*base, path))
        return false;
    Reload();
    return true;
}

// Puts the first selected competition on the clipboard as backup text, which PasteCompetition can
// read back. An empty backup leaves the clipboard unchanged.
bool panelGridCompetition::CopyCompetition()
{
    myBase* base = myApp::GetAppBase();
    const std::vector<int> codes = SelectedCodes();
    if (!advTools::Assert(!codes.empty()) || !base)
        return false;
    wxBusyCursor busy;
    const wxString text = commands::BackupText(*base, codes.front());
    return !text.empty() && WriteClipboard(text);
}

bool panelGridCompetition::PasteCompetition()
{
    myBase* base = myApp::GetAppBase();
    wxString text;
    if (!base || !ReadClipboard(text))
        return false;
    wxBusyCursor busy;
    // Returns the code of the pasted competition, or a negative value when the text could not be
    // used; nothing is reloaded in that case.
    const int code = commands::PasteBackupText(*base, text);
    if (code < 0)
        return false;
    Reload();
    SelectCompetition(code);
    return true;
}

bool panelGridCompetition::ShowResultsQRX()
{
    myBase* base = myApp::GetAppBase();
    const int code = CurrentCode();
    if (!base || code == -1)
        return false;
    wxBusyCursor busy;
    // The address is put together from the site in the XML settings, the codex of the results and
    // the category grid of the current row. Without settings the site is empty.
    const wxString grid = CurrentCell("Epreuve.Code_grille_categorie");
    const advXmlDocument* settings = advApp::GetXmlSettings();
    const wxString site = settings ? settings->GetMainAttribute("technique_qrx", "server") : wxString();
    const wxString address = commands::ResultsAddressQRX(site, base->GetCodexResultatQRX(code, 1), grid);
    // The helper signals unusable parts with an empty address, so the browser is not started and
    // the user is told why.
    if (address.empty())
    {
        advPrompt::Box(wxString::FromUTF8("Adresse du site technique (https) non configurée ou codex vide !"),
                       "Information", wxOK | wxICON_INFORMATION);
        return false;
    }
    return advTools::OpenURL(address);
}

// Runs the matrix script for one selected competition: the script file is loaded first, then its
// OnConfiguration function is called with a table holding the code.
bool panelGridCompetition::ConfigureMatrix()
{
    const std::vector<int> codes = SelectedCodes();
    if (!advTools::Assert(codes.size() == 1))
        return false;
    wxBusyCursor busy;
    // The host outlives the command: what the script opens keeps working.
    auto* host = new luaApp(nullptr, -1, 10);
    // The script is read as CP1252 text, and its path is relative to the working directory. The
    // function called below is defined by it, so a failed load ends the command.
    if (!host->DoFile("./challenge/matrice.lua", wxFONTENCODING_CP1252))
        return false;
    luaTable record(luaTable::kReserve);
    record.SetInt("code_evenement", codes.front());
    return luaAppConsole::CallFunctionArgs(host->GetState(), "OnConfiguration", record, false);
}
