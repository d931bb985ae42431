/*
 * Creates the docking notebook and tool bar from a construction record, either at once through the
 * constructor taking the record or in two steps with the default constructor and
 * CreateFromContext. Creating the tool bar also fixes its picture and text sizes. AddToolBitmap
 * fits its pictures to that size, so tools are added after creation.
 */
#include "advAuiWidgets.h"

#include "advAppServices.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"

wxIMPLEMENT_DYNAMIC_CLASS(advAuiNotebook, wxAuiNotebook);
wxIMPLEMENT_DYNAMIC_CLASS(advAuiToolBar, wxAuiToolBar);

advAuiNotebook::advAuiNotebook(const advContext& context) { CreateFromContext(context); }

bool advAuiNotebook::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(wxAUI_NB_DEFAULT_STYLE));
}

advAuiToolBar::advAuiToolBar(const advContext& context) { CreateFromContext(context); }

bool advAuiToolBar::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(), context.GetStyle(0)))
        return false;
    // The tool bar's Create takes no name: the context's is given after.
    if (const wxString name = context.GetName(wxString()); !name.empty())
        SetName(name);
    const int displayClass = advAppServices::DisplayClass(context.GetParent());
    // Classes 1 and 2 share 16-pixel pictures and differ only in text, 12 against 16. Any other
    // class, including 0 when no application is registered, gets the large sizes.
    if (displayClass == 1 || displayClass == 2)
    {
        SetToolBitmapSize(wxSize(16, 16));
        m_bitmapSize = 16;
        m_fontSize = displayClass == 1 ? 12 : 16;
    }
    else
    {
        SetToolBitmapSize(wxSize(32, 32));
        m_bitmapSize = -1;
        m_fontSize = 24;
    }
    return true;
}

wxAuiToolBarItem* advAuiToolBar::AddToolBitmap(int id, const wxString& label, const wxBitmap& bitmap,
                                               const wxString& shortHelp, wxItemKind kind)
{
    return AddTool(id, label, advToolBar::FitIcon(bitmap, m_bitmapSize), shortHelp, kind);
}
