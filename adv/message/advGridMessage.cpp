/*
 * Shows messages as grid rows over a table with a "Type" and a "Text" column, the newest last. The
 * public calls first offer their work to the Forward functions and do it directly only when these
 * decline; the message events end in the same Do methods. Single lines and progress go through the
 * grid and its model, while bulk lines and clearing change the table itself and then need Reload.
 * Drawing reads each row's type back to choose its look.
 */
#include "advGridMessage.h"

#include <wx/menu.h>

#include "advContext.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advString.h"
#include "advTools.h"
#include "sqlTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(advGridMessage, advGrid);

namespace
{
// Tested before the plain grid (rank 14), which it derives from.
constexpr int kGridMessageRank = 13;

wxObject* MakeGridMessage() { return new advGridMessage(); }
bool CreateGridMessageWindow(wxObject* object, const advContext& context)
{
    // The cast is unchecked: it relies on the creator being registered for this class's
    // wxCLASSINFO.
    return static_cast<advGridMessage*>(object)->CreateFromContext(context);
}

// The order is that of the fonts in InitStyles: entry 2, the warning, pairs the only 16-pixel icon
// with the only 12-point font.
const char* const kIcons[4] = {"adv32x32_dialog_info.png", "adv32x32_dialog_success.png",
                               "adv16x16_dialog_warning.png", "adv32x32_dialog_error.png"};
} // namespace

advGridMessage::advGridMessage() = default;

advGridMessage::advGridMessage(const advContext& context) { CreateFromContext(context); }

advGridMessage::~advGridMessage()
{
    // The grid's model points at the table: drop it first.
    wxGrid::SetTable(nullptr, false);
    // A table taken from the context, or set without ownership, is left to its owner.
    if (m_ownsTable)
        delete m_table;
}

void advGridMessage::RegisterConstruction()
{
    advContext::RegisterKind("gridmessage", &MakeGridMessage);
    advContext::RegisterCreator(kGridMessageRank, wxCLASSINFO(advGridMessage), &CreateGridMessageWindow);
}

int advGridMessage::IdClear()
{
    // Reserved at the first call and then shared by every message grid, so a menu can use the
    // identifier before or after a grid binds it.
    static const int id = wxWindow::NewControlId();
    return id;
}

int advGridMessage::IdRefresh()
{
    static const int id = wxWindow::NewControlId();
    return id;
}

void advGridMessage::InitStyles()
{
    const wxColour white(255, 255, 255);
    const wxColour colours[8] = {{0, 0, 200}, white, white, {0, 200, 0}, {255, 64, 0}, white, {200, 0, 0}, white};
    std::copy(std::begin(colours), std::end(colours), m_colours);
    const int points[4] = {14, 14, 12, 14};
    for (int i = 0; i < 4; ++i)
    {
        m_fonts[i] = wxFont(wxFontInfo(points[i]).FaceName("Arial Narrow").Bold());
        m_icons[i].Load(kIcons[i], wxBITMAP_TYPE_PNG);
    }
}

// Adds only what is missing, so a table that already holds lines keeps them. The cached positions
// serve the code that reads and writes the table directly, so this must run again whenever m_table
// is replaced.
void advGridMessage::EnsureColumns(sqlTable& table)
{
    if (table.GetIndexColumn("Type") < 0)
        table.AddColumnShort("Type");
    if (table.GetIndexColumn("Text") < 0)
        table.AddColumnChar("Text", 1);
    m_colType = table.GetIndexColumn("Type");
    m_colText = table.GetIndexColumn("Text");
}

bool advGridMessage::CreateFromContext(const advContext& context)
{
    InitStyles();
    if (context.GetSqlTable())
    {
        m_table = context.GetSqlTable();
        m_ownsTable = false;
    }
    else
    {
        m_table = new sqlTable(wxString());
        m_ownsTable = true;
    }
    // Must come before the base creation, which is asked to show "Text".
    EnsureColumns(*m_table);

    // The model shows "Text" only; "Type" steers the styling.
    advContext own(context);
    own.SetSqlTable(m_table).SetVisibleColumns("Text");
    if (!advGrid::CreateFromContext(own))
        return false;

    HideColLabels();
    HideRowLabels();
    EnableGridLines(false);
    SetSelectionMode(wxGridSelectRows);
    EnableEditing(false);
    // The last row must stay the newest: progress and GetLastLine both rely on it.
    sortable = false;
    stretchLastColumn = true;
    stretchThreshold = 120;
    SetDefaultCellFont(wxFont(wxFontInfo(10).FaceName("Arial Narrow").Bold()));

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Clear(); }, IdClear());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Reload(); }, IdRefresh());
    // Bound after the base creation, when the window has its final identifier, the same one that
    // is passed to the Forward functions.
    Bind(advEVT_MESSAGE_LINE, &advGridMessage::OnMessageLine, this, GetId());
    Bind(advEVT_MESSAGE_PROGRESSION, &advGridMessage::OnProgression, this, GetId());

    advTools::Assert(!m_ownsTable || m_table->GetNbRows() == 0);
    return true;
}

// ---------------------------------------------------------------- the sink

void advGridMessage::AddLine(const wxString& text, int type)
{
    // True means the line was taken over; adding it here as well would show it twice.
    if (!ForwardLine(GetEventHandler(), GetId(), this, text, type))
        DoAddLine(text, type);
}

void advGridMessage::AddLines(const wxArrayString& lines)
{
    if (!ForwardLines(GetEventHandler(), GetId(), this, lines))
        DoAddLines(lines);
}

void advGridMessage::SetProgression(const wxString& text)
{
    if (!ForwardProgression(GetEventHandler(), GetId(), this, text))
        DoSetProgression(text);
}

wxString advGridMessage::GetProgression() const
{
    auto* self = const_cast<advGridMessage*>(this);
    const int rows = self->GetNumberRows();
    advGridTableBase* model = GetTableBase();
    if (rows <= 0 || !model)
        return wxString();
    return model->GetCellByName("Text", rows - 1);
}

void advGridMessage::Clear()
{
    if (!m_table)
        return;
    // The rows leave the table without the grid being told, so Reload has to follow before the row
    // count agrees.
    m_table->RemoveAllRows();
    Reload();
    advTools::Assert(GetNumberRows() == 0);
    m_cancelled = false;
}

bool advGridMessage::GetLastLine(wxString& text, int& type) const
{
    text.clear();
    type = 0;
    if (!m_table || m_table->GetNbRows() == 0)
        return false;
    const int last = m_table->GetNbRows() - 1;
    text = m_table->GetCell(m_colText, last);
    type = m_table->GetCellShort(m_colType, last);
    return true;
}

void advGridMessage::SetTable(sqlTable* table, bool owns)
{
    // Only the ownership changes here. Going on would delete an owned table and then put it back
    // in use.
    if (table == m_table)
    {
        m_ownsTable = owns;
        return;
    }
    // The model lets go of the old table before it may be deleted. A null new table leaves the
    // model detached.
    if (advGridTableBase* model = GetTableBase())
        model->SetTable(nullptr, wxString());
    if (m_ownsTable)
        delete m_table;
    m_table = table;
    m_ownsTable = owns;
    if (m_table)
    {
        EnsureColumns(*m_table);
        if (advGridTableBase* model = GetTableBase())
            model->SetTable(m_table, "Text");
    }
    Reload();
}

void advGridMessage::Reload() { SynchronizeRowsSrc(false); }

// ---------------------------------------------------------------- main-thread work

int advGridMessage::AppendRow()
{
    if (!AppendRows(1))
        return -1;
    return GetNumberRows() - 1;
}

int advGridMessage::RowHeightOf(int type)
{
    if (type < advMESSAGE_INFO || type > advMESSAGE_ERROR)
        return 0;
    // The heights fit the icons: 16 pixels for a warning, 32 for the other three. Types outside
    // the range give 0, which leaves the row at its default height.
    return type == advMESSAGE_WARNING ? 16 : 32;
}

int advGridMessage::MarginOf(int type)
{
    const int height = RowHeightOf(type);
    // Two pixels separate icon and text: 18 for a warning, 34 for an error, 0 without an icon.
    return height ? height + 2 : 0;
}

// Each line of the text becomes a row of the same type, and an empty text still makes one blank
// row. With the table at MAX_LINES, a text of three lines drops the three oldest rows, one before
// each append.
void advGridMessage::DoAddLine(const wxString& text, int type)
{
    advGridTableBase* model = GetTableBase();
    if (!m_table || !model)
        return;
    wxArrayString parts;
    if (text.empty())
        parts.Add(wxString());
    else
        advString::Split(parts, text, '\n');

    // One layout and one repaint per call, not one per grid change: a
    // shown grid otherwise talks to the display several times per line.
    BeginBatch();
    int last = -1;
    for (wxString part : parts)
    {
        // The oldest rows go one by one: the grid is told of each removal
        // and never reloaded whole, so long imports stay linear.
        while (m_table->GetNbRows() >= MAX_LINES && GetNumberRows() > 0)
            DeleteRows(0, 1);
        const int row = AppendRow();
        if (row < 0)
            continue;
        // Text with "\r\n" endings keeps the "\r" after the split at "\n".
        part.Replace("\r", wxString());
        model->SetCellShortByName("Type", row, static_cast<int16_t>(type));
        model->SetCellByName("Text", row, part);
        SetGridCursor(row, 0);
        const int height = RowHeightOf(type);
        if (height && GetRowSize(row) != height)
            SetRowSize(row, height);
        last = row;
    }
    EndBatch();
    // Scrolls once, after the batch, and only if the cursor really reached the new row, since a
    // handler can veto the move.
    if (last >= 0 && GetGridCursorRow() == last)
        MakeCellVisible(last, 0);
}

// Fills the table behind the grid's back and reloads once, which suits many lines better than a
// grid change per row. Lines are stored whole, without splitting, as plain ones.
void advGridMessage::DoAddLines(const wxArrayString& lines)
{
    if (!m_table)
        return;
    for (const wxString& line : lines)
    {
        const int row = m_table->AddRow();
        m_table->SetCellShort(m_colType, row, advMESSAGE_PLAIN);
        m_table->SetCell(m_colText, row, line);
    }
    // The limit may be passed while filling, then the front is cut in one go: 10 rows below
    // MAX_LINES plus 30 new lines gives an excess of 20, so the 20 oldest go.
    const int excess = m_table->GetNbRows() - MAX_LINES;
    if (excess > 0)
        m_table->RemoveRowAt(0, excess);
    Reload();
    if (GetNumberRows() > 0)
        RefreshRow(GetNumberRows() - 1);
}

// Overwrites the text of the last row, whatever message it holds, and leaves its type and height
// alone. An empty grid first gets a row.
void advGridMessage::DoSetProgression(const wxString& text)
{
    advGridTableBase* model = GetTableBase();
    if (!model)
        return;
    int row = GetNumberRows() - 1;
    if (row < 0)
        row = AppendRow();
    if (row < 0)
        return;
    model->SetCellByName("Text", row, text);
    RefreshRow(row);
}

void advGridMessage::OnMessageLine(advMessageEvent& event) { DoAddLine(event.GetString(), event.GetInt()); }

void advGridMessage::OnProgression(advMessageEvent& event) { DoSetProgression(event.GetString()); }

// ---------------------------------------------------------------- drawing and menu

advGridCellContext* advGridMessage::PrepareCellContext(int row, int col, const wxGridCellAttr* attr, bool selected)
{
    advGridCellContext* c = advGrid::PrepareCellContext(row, col, attr, selected);
    advGridTableBase* model = GetTableBase();
    if (!c || !model)
        return c;
    const int type = model->GetCellShortByName("Type", row, 0);
    // Selected cells and a disabled grid keep the colours chosen by the base class, so both states
    // stay visible on typed rows.
    const bool plainColours = !selected && IsThisEnabled();
    if (type >= advMESSAGE_INFO && type <= advMESSAGE_ERROR)
    {
        c->font = FontOf(type);
        // Clearing first leaves the type's icon as the only bitmap, whatever the base class had
        // put there.
        c->bitmaps.Clear();
        c->bitmaps.Add(IconOf(type), wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
        c->marginLeft = MarginOf(type);
        if (plainColours)
        {
            c->bkColorStart = BackgroundOf(type);
            c->bkColorEnd = wxNullColour;
            c->textColor = TextColourOf(type);
        }
    }
    else if (plainColours)
    {
        c->bkColorStart = *wxWHITE;
        c->bkColorEnd = wxNullColour;
        c->textColor = *wxBLACK;
    }
    return c;
}

void advGridMessage::AppendMessageItems(advMenu* menu)
{
    menu->AppendBitmap(IdClear(), "Effacement des messages", "Effacement des messages",
                       advBitmap("16x16_clear.png", wxBITMAP_TYPE_PNG));
    menu->AppendBitmap(IdRefresh(), "Rafraichissement des messages", "Rafraichissement des messages",
                       advBitmap("16x16_refresh.png", wxBITMAP_TYPE_PNG));
    menu->AppendSeparator();
}

void advGridMessage::PopupContextMenu()
{
    advMenu menu;
    // The message items come first, above what the grid adds. The menu can live on the stack
    // because PopupMenu returns only once it is closed.
    AppendMessageItems(&menu);
    AppendContextMenu(&menu);
    PopupMenu(&menu);
}
