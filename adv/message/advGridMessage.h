// The message grid: a read-only advGrid showing one row per message line,
// styled by the line's type (font, icon, colours). It is the sink the user
// reads, on its own or inside a message panel. Worker threads may call
// AddLine, AddLines and SetProgression: the lines are posted to the window
// and added on the main thread in the order they were sent.
#pragma once

#include <atomic>

#include <memory>

#include "advBitmap.h"
#include "advGrid.h"
#include "advMessage.h"

class advMenu;

class advGridMessage : public advGrid, public advMessage
{
public:
    // Lines kept: beyond them the oldest scroll away.
    static constexpr int MAX_LINES = 5000;

    advGridMessage();
    explicit advGridMessage(const advContext& context);
    advGridMessage(const advGridMessage&) = delete;
    advGridMessage& operator=(const advGridMessage&) = delete;
    ~advGridMessage() override;

    // Uses the record's table when it has one (adding the "Type" and
    // "Text" columns it lacks), else an owned empty one.
    bool CreateFromContext(const advContext& context);
    // Registers the kind "gridmessage" and its creation.
    static void RegisterConstruction();

    // ---- advMessage ----
    void AddLine(const wxString& text, int type) override;
    void AddLines(const wxArrayString& lines) override;
    wxString GetProgression() const override;
    void SetProgression(const wxString& text) override;
    void Clear() override;
    void SetCancelled(bool cancelled) override { m_cancelled = cancelled; }
    bool IsRunning() const override { return !m_cancelled; }

    // The last table line; false with empty text and type 0 when none.
    bool GetLastLine(wxString& text, int& type) const;
    // Deletes the current table when owned and shows the new one.
    void SetTable(sqlTable* table, bool owns);
    sqlTable* GetMessageTable() const { return m_table; }

    // Main-thread work of the operations above.
    void DoAddLine(const wxString& text, int type);
    void DoAddLines(const wxArrayString& lines);
    void DoSetProgression(const wxString& text);
    // Reloads the grid from its table.
    void Reload();

    // Row height and text margin of a line type (0 for a plain line).
    static int RowHeightOf(int type);
    static int MarginOf(int type);
    const wxColour& TextColourOf(int type) const { return m_colours[2 * (type - 1)]; }
    const wxColour& BackgroundOf(int type) const { return m_colours[2 * (type - 1) + 1]; }
    const wxFont& FontOf(int type) const { return m_fonts[type - 1]; }
    const advBitmap& IconOf(int type) const { return m_icons[type - 1]; }

    advGridCellContext* PrepareCellContext(int row, int col, const wxGridCellAttr* attr, bool selected) override;
    void PopupContextMenu() override;
    // The two items of the message grid, then a separator.
    void AppendMessageItems(advMenu* menu);

    // Identifiers of the two context-menu items.
    static int IdClear();
    static int IdRefresh();

private:
    void InitStyles();
    void EnsureColumns(sqlTable& table);
    void OnMessageLine(advMessageEvent& event);
    void OnProgression(advMessageEvent& event);
    // Appends one row through the grid; its index, or -1.
    int AppendRow();

    sqlTable* m_table = nullptr;
    bool m_ownsTable = false;
    // Set by the cancel tool, read by the work's thread.
    std::atomic<bool> m_cancelled{false};
    int m_colType = -1;
    int m_colText = -1;
    wxColour m_colours[8];
    wxFont m_fonts[4];
    advBitmap m_icons[4];

    wxDECLARE_DYNAMIC_CLASS(advGridMessage);
};
