// The docking library's notebook and tool bar, made from a construction
// record. The tool bar sizes its pictures and text by the display class and
// keeps its default font and colours (advKeptAttributes): a timing window
// paints its bars again whenever the layout under them moves.
#pragma once

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>

#include "advKeptAttributes.h"

class advContext;

class advAuiNotebook : public wxAuiNotebook
{
public:
    advAuiNotebook() = default;
    explicit advAuiNotebook(const advContext& context);
    // Style default wxAUI_NB_DEFAULT_STYLE; the record's name is not used.
    bool CreateFromContext(const advContext& context);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(advAuiNotebook);
};

class advAuiToolBar : public advKeptAttributes<wxAuiToolBar>
{
public:
    advAuiToolBar() = default;
    explicit advAuiToolBar(const advContext& context);
    bool CreateFromContext(const advContext& context);

    // A bitmap of another size than the bar's is rescaled first.
    wxAuiToolBarItem* AddToolBitmap(int id, const wxString& label, const wxBitmap& bitmap,
                                    const wxString& shortHelp, wxItemKind kind = wxITEM_NORMAL);
    // The text size the bar's owner uses for what it draws on the bar.
    int GetFontSize() const { return m_fontSize; }
    // The edge tool pictures are brought to; -1 keeps them as they are.
    int GetBitmapSize() const { return m_bitmapSize; }

private:
    int m_bitmapSize = -1;
    int m_fontSize = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(advAuiToolBar);
};
