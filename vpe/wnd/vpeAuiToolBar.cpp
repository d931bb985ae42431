/*
 * Paints a title strip as a tool bar's background. The art provider passes wxAUI's background
 * calls to PaintStrip, which fills the colours and then lets an embedded editor draw the text and
 * icon on the same device context. CreateStrip has to create the bar, then the editor inside it,
 * then the text before the icon, because the other methods look the two up as objects 0 and 1.
 * Content can be stacked with PushContent, and PopContent puts it back through SetContent.
 */
#include "vpeAuiToolBar.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "advContext.h"
#include "advTools.h"
#include "vpeConvert.h"
#include "vpeEditor.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeAuiToolBar, advAuiToolBar);

// The editor object exists from the start, though without a window, so m_editor is not null in the
// other methods. Equal start and end colours make the first gradient look plain.
vpeAuiToolBar::vpeAuiToolBar()
    : m_editor(new vpeEditor(1, 1)), m_start(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
      m_end(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
      m_textColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT))
{
}

vpeAuiToolBar::vpeAuiToolBar(const advContext& context) : vpeAuiToolBar()
{
    CreateStrip(context);
}

vpeAuiToolBar::~vpeAuiToolBar()
{
    // Once the editor has a window it is a child of the bar and the toolkit deletes it; deleting
    // it here as well would free it twice.
    if (!m_editor->GetHandle())
        delete m_editor;
}

bool vpeAuiToolBar::CreateStrip(const advContext& context)
{
    if (!CreateFromContext(context))
        return false;
    m_editor->SetDocumentMode(0);
    m_editor->SetGraphicsMode(vpeGRAPHICS_STD);
    advContext record;
    record.SetParent(this).SetStyle(0x300002);
    if (!m_editor->Create(record))
        return false;
    // The bar takes ownership of the provider and deletes the one it had.
    SetArtProvider(new vpeAuiToolBarArt);
    m_editor->SetFixedScale();
    // One record, the editor's own, describes both objects in turn. The text must be created
    // before SetImageObject turns the record over to the icon. Both rectangles are only starting
    // values, since PaintStrip sets them again.
    vpeContext& base = *m_editor->GetContext();
    base.SetTextObject(wxString())
        .SetFontName("Calibri")
        .SetFontSize(14)
        .SetFontWeight(92)
        .SetRect(1, 1, 700, 30)
        .SetFontColor(vpeFromColour(m_textColour))
        .SetAlign(2304)
        .SetBackgroundMode(vpeBACKGROUND_TRANSPARENT)
        .SetSpacing(0);
    m_editor->CreateObject(base);
    base.SetImageObject(wxString()).SetRect(4, 0, 32, 32).SetImageAdjust(3).SetAlign(2304).SetBackgroundMode(
        vpeBACKGROUND_TRANSPARENT);
    m_editor->CreateObject(base);
    return true;
}

void vpeAuiToolBar::SetContent(const vpeToolBarContent& content)
{
    if (auto* text = static_cast<vpeObjectText*>(m_editor->GetObjectText(0)))
    {
        text->SetText(content.text);
        if (content.textColour.IsOk())
        {
            m_textColour = content.textColour;
            text->SetFontColor(m_textColour);
        }
    }
    if (!content.image.empty())
        if (auto* image = static_cast<vpeObjectImage*>(m_editor->GetObjectImage(1)))
            image->SetImageName(content.image);
    // A valid start colour brings in all three background values together, so a valid start with
    // an invalid end switches the strip from a gradient to a solid fill.
    if (content.backgroundStart.IsOk())
    {
        m_start = content.backgroundStart;
        m_end = content.backgroundEnd;
        m_direction = content.direction;
    }
    Refresh();
}

vpeToolBarContent vpeAuiToolBar::GetContent() const
{
    vpeToolBarContent content;
    if (auto* text = static_cast<vpeObjectText*>(m_editor->GetObjectText(0)))
        content.text = text->GetText();
    if (auto* image = static_cast<vpeObjectImage*>(m_editor->GetObjectImage(1)))
        content.image = image->GetImageName();
    content.backgroundStart = m_start;
    content.backgroundEnd = m_end;
    content.direction = m_direction;
    content.textColour = m_textColour;
    return content;
}

int vpeAuiToolBar::PushContent()
{
    m_saved.push_back(GetContent());
    // The index of the entry just added: 0 for the first push, 1 for the second.
    return static_cast<int>(m_saved.size()) - 1;
}

bool vpeAuiToolBar::PopContent()
{
    if (!advTools::Assert(!m_saved.empty()))
        return false;
    // Copied, not referenced, because pop_back destroys the entry before SetContent reads it.
    const vpeToolBarContent content = m_saved.back();
    m_saved.pop_back();
    SetContent(content);
    return true;
}

void vpeAuiToolBar::PaintStrip(wxDC& dc, const wxRect& rect)
{
    // An invalid start colour leaves the background unpainted.
    if (m_start.IsOk())
    {
        if (!m_end.IsOk())
        {
            dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
            dc.SetBrush(wxBrush(m_start));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(rect);
        }
        else
            dc.GradientFillLinear(rect, m_start, m_end, static_cast<wxDirection>(m_direction));
    }
    // The background is already painted here, so a bar without objects or editor window still
    // shows its colours.
    if (m_editor->GetCountObjects() < 1 || !m_editor->GetHandle())
        return;
    const wxRect client = GetClientRect();
    // The layout is redone at every paint and so follows the bar's size. In a client area of 300 x
    // 40 the text gets all of it, and the icon stays at x = 4, 32 wide, and becomes 40 high.
    m_editor->SetSize(client);
    if (vpeObject* text = m_editor->GetObject(0))
        text->SetRect(client);
    if (vpeObject* icon = m_editor->GetObject(1))
        icon->SetRect(wxRect(4, client.y, 32, client.height));
    m_editor->Draw(dc);
}

void vpeAuiToolBarArt::DrawBackground(wxDC& dc, wxWindow* window, const wxRect& rect)
{
    // The provider stores no bar and can therefore be cloned freely; the window passed in tells
    // which strip to paint, and any other kind of window gets the default art.
    if (auto* bar = wxDynamicCast(window, vpeAuiToolBar))
        bar->PaintStrip(dc, rect);
    else
        wxAuiDefaultToolBarArt::DrawBackground(dc, window, rect);
}

// wxAUI calls this one instead for bars with the plain background style, so both overrides are
// needed for the strip to show in either case.
void vpeAuiToolBarArt::DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect)
{
    if (auto* bar = wxDynamicCast(window, vpeAuiToolBar))
        bar->PaintStrip(dc, rect);
    else
        wxAuiDefaultToolBarArt::DrawPlainBackground(dc, window, rect);
}
