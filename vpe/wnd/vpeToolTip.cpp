/*
 * Turns a registered Lua chunk into a page held by a hidden editor, then paints that page straight
 * onto a shaped frame. Create has to succeed first, since registering and popping up go through
 * the editor's template console. AddText and AddTemplate end in Register, which fills the
 * name-to-chunk map; Popup runs a chunk from it and starts the timer, whose event calls ShowNow to
 * measure, place, shape and paint. The contents share that one console, so ShowNow displays
 * whatever was built last.
 */
#include "vpeToolTip.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/utils.h>

#include "advContext.h"
#include "advDisplayList.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "vpeEditor.h"
#include "vpeToolTipRules.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeToolTip, wxFrame);

namespace
{
constexpr long kToolTipStyle = wxBORDER_NONE | wxFRAME_SHAPED | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;
// Shared by UpdateShape and PaintOn so that the drawn outline follows the edge of the window
// region: a client area of 220 by 70 gives a rounded rectangle of 212 by 62 at (4, 4).
constexpr int kShapeInset = 4;
} // namespace

vpeToolTip::vpeToolTip() = default;

vpeToolTip::vpeToolTip(const advContext& context)
{
    Create(context);
}

vpeToolTip::~vpeToolTip()
{
    m_timer.Stop();
}

wxPoint vpeToolTip::Pointer()
{
    const PointerSource source = PointerHook::Get();
    return source ? source() : wxGetMousePosition();
}

vpeToolTip* vpeToolTip::CreateFor(wxWindow* parent)
{
    if (!parent || !parent->GetHandle())
        return nullptr;
    auto* toolTip = new vpeToolTip();
    if (toolTip->Create(advContext().SetParent(parent)))
        return toolTip;
    // A top-level window goes through Destroy, not delete, so that wxWidgets can finish its
    // pending events first.
    toolTip->Destroy();
    return nullptr;
}

bool vpeToolTip::Create(const advContext& context)
{
    if (!wxFrame::Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(),
                         context.GetSize(), context.GetStyle(kToolTipStyle), context.GetName("vpeToolTip")))
        return false;
    m_editor = new vpeEditor(1, 1);
    m_editor->SetDocumentMode(0);
    m_editor->SetGraphicsMode(0);
    m_editor->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_editor->SetFitInsideOnSize(true);
    if (!m_editor->Create(advContext().SetParent(this)))
    {
        // Cleared because the methods that need a console take a null editor as the sign to give
        // up early.
        m_editor = nullptr;
        return false;
    }
    m_editor->Hide();
    m_timer.SetOwner(this);
    Hide();
    Bind(wxEVT_PAINT, &vpeToolTip::OnPaint, this);
    Bind(wxEVT_SIZE, &vpeToolTip::OnSize, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowNow(); });
    return true;
}

bool vpeToolTip::Register(const wxString& name, wxXmlNode* node, const wxString& head)
{
    advTemplateConsole* console = m_editor ? m_editor->GetTemplate(true) : nullptr;
    if (!advTools::Assert(!name.empty() && console != nullptr && node != nullptr))
        return false;
    wxString chunk = head;
    if (!advTools::Assert(console->NodeMain(node, &chunk)))
        return false;
    // Stored only after NodeMain succeeds, so a failed replacement leaves the earlier chunk under
    // this name.
    m_contents[name] = chunk;
    return true;
}

bool vpeToolTip::AddText(const wxString& name, const wxString& text, const wxString& image)
{
    advTemplateConsole* console = m_editor ? m_editor->GetTemplate(true) : nullptr;
    if (!advTools::Assert(!name.empty() && console != nullptr))
        return false;
    wxXmlNode* node = console->LoadXmlNode("./res/res_chrono.xml", "root/tooltip", "name", "single_text");
    // The values as literals that read back exactly, whatever they hold.
    const wxString head = "single_text = " + advTemplateConsole::QuoteString(text) + "\n" +
                          "single_image = " + advTemplateConsole::QuoteString(image) + "\n";
    return Register(name, node, head);
}

bool vpeToolTip::AddTemplate(const wxString& name, const wxString& file, const wxString& path,
                             const wxString& attribute, const wxString& value)
{
    advTemplateConsole* console = m_editor ? m_editor->GetTemplate(true) : nullptr;
    if (!advTools::Assert(!name.empty() && console != nullptr))
        return false;
    return Register(name, console->LoadXmlNode(file, path, attribute, value), wxString());
}

wxString vpeToolTip::GetChunk(const wxString& name) const
{
    const auto found = m_contents.find(name);
    return found == m_contents.end() ? wxString() : found->second;
}

bool vpeToolTip::Popup(const wxString& name, int delay)
{
    advTemplateConsole* console = m_editor && !name.empty() ? m_editor->GetTemplate(true) : nullptr;
    if (!console)
        return false;
    const wxString chunk = GetChunk(name);
    if (chunk.empty())
        return false;
    console->Reset();
    if (!console->RunCode(chunk))
        return false;
    // Starting a running timer restarts it, which is how a new Popup replaces a pending one. A
    // delay of 0 or -5 becomes 1 ms; wxTimer would read -1 as "reuse the previous interval".
    m_timer.StartOnce(std::max(delay, 1));
    return true;
}

void vpeToolTip::Dismiss()
{
    m_timer.Stop();
    Hide();
}

void vpeToolTip::ShowNow()
{
    advTemplateConsole* console = m_editor ? m_editor->GetTemplate(false) : nullptr;
    if (!console)
        return;
    console->FitInside(wxRect(0, 0, 1, 1), wxString(), true);
    const wxSize size = vpeToolTipRules::WindowSize(console->GetSizeComputeMax(wxString()));
    // The force flag asks for a resize even when the size is unchanged, so that OnSize can refit
    // the editor to new content.
    SetSize(wxRect(GetPosition(), size), wxSIZE_FORCE);

    const wxPoint pointer = Pointer();
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    const int index = advDisplayList::FindFromPoint(pointer);
    // A negative index means no display holds the pointer; the first display stands in, or the
    // main screen's size when the list is empty.
    const wxRect display =
        index >= 0 ? displays[index].geometry
                   : (displays.empty() ? wxRect(wxPoint(0, 0), wxGetDisplaySize()) : displays.front().geometry);
    Move(vpeToolTipRules::Place(pointer, size, display));
    UpdateShape();
    Show();
    // Paints at once, without waiting for the next paint event.
    wxClientDC dc(this);
    PaintOn(dc);
}

void vpeToolTip::UpdateShape()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    if (!m_shape || m_shape->GetSize() != client)
        m_shape = std::make_unique<wxBitmap>(client);
    {
        // The inner block releases the bitmap from the memory DC before wxRegion reads it.
        wxMemoryDC dc(*m_shape);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(wxRect(client));
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_SOLID));
        dc.DrawRoundedRectangle(wxRect(client).Deflate(kShapeInset), 4);
    }
    // Black counts as transparent here, so only the white rounded rectangle remains as window.
    SetShape(wxRegion(*m_shape, *wxBLACK));
}

void vpeToolTip::PaintOn(wxDC& dc)
{
    const wxRect client(GetClientSize());
    dc.GradientFillLinear(client, wxColour(255, 255, 240), *wxWHITE, wxDOWN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxGREY_PEN);
    dc.DrawRoundedRectangle(wxRect(client).Deflate(kShapeInset), 4);
    if (!m_editor)
        return;
    // Shifts the page inside the border; the origin is put back afterwards because the DC belongs
    // to the caller.
    dc.SetDeviceOrigin(vpeToolTipRules::kContentBorder, vpeToolTipRules::kContentBorder);
    m_editor->GetEngine()->DrawPage(dc, m_editor->GetPagePreview());
    dc.SetDeviceOrigin(0, 0);
}

void vpeToolTip::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    PaintOn(dc);
    event.Skip();
}

void vpeToolTip::OnSize(wxSizeEvent& event)
{
    if (m_editor && event.GetSize().x > 0 && event.GetSize().y > 0)
        m_editor->SetSize(wxRect(GetClientSize()).Deflate(vpeToolTipRules::kContentBorder));
    event.Skip();
}
