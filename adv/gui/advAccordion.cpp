#include "advAccordion.h"

#include <algorithm>
#include <cmath>

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "advArtProvider.h"

wxDEFINE_EVENT(wxEVT_ACCORDION_EXPANDING, wxBookCtrlEvent);
wxDEFINE_EVENT(wxEVT_ACCORDION_EXPANDED, wxBookCtrlEvent);
wxDEFINE_EVENT(wxEVT_ACCORDION_COLLAPSING, wxBookCtrlEvent);
wxDEFINE_EVENT(wxEVT_ACCORDION_COLLAPSED, wxBookCtrlEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxAccordion, wxBookCtrlBase);

bool wxAccordionIsTransparent(const wxColour& colour)
{
    return !colour.IsOk() ||
           (colour.Red() == 0 && colour.Green() == 0 && colour.Blue() == 0 && colour.Alpha() == 0);
}

// ---------------------------------------------------------------- style

wxAccordionStyle::wxAccordionStyle()
    : m_gradient(*wxWHITE, *wxWHITE), m_border(*wxBLACK), m_text(*wxBLACK), m_font(*wxNORMAL_FONT)
{
}

void wxAccordionStyle::Touch()
{
    if (m_owner != nullptr)
        m_owner->MarkPicturesOutOfDate();
}

void wxAccordionStyle::SetStartColour(const wxColour& colour)
{
    if (colour == m_gradient.GetStartColour())
        return;
    m_gradient.SetStartColour(colour);
    Touch();
}

void wxAccordionStyle::SetEndColour(const wxColour& colour)
{
    if (colour == m_gradient.GetEndColour())
        return;
    m_gradient.SetEndColour(colour);
    Touch();
}

void wxAccordionStyle::AddStop(const wxColour& colour, float position)
{
    m_gradient.Add(colour, position);
    Touch();
}

void wxAccordionStyle::ResetStops()
{
    m_gradient = wxGraphicsGradientStops(m_gradient.GetStartColour(), m_gradient.GetEndColour());
    Touch();
}

void wxAccordionStyle::SetBorderColour(const wxColour& colour)
{
    if (m_pageStyle && m_owner != nullptr)
    {
        m_owner->SetPageBorderColour(colour);
        return;
    }
    if (colour == m_border)
        return;
    m_border = colour;
    Touch();
}

void wxAccordionStyle::SetTexture(const wxBitmap& texture)
{
    m_texture = texture;
    Touch();
}

void wxAccordionStyle::SetTextColour(const wxColour& colour)
{
    if (colour == m_text)
        return;
    m_text = colour;
    Touch();
}

void wxAccordionStyle::SetFont(const wxFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    Touch();
}

// ---------------------------------------------------------------- fold

wxAccordionFold::wxAccordionFold(wxAccordion* owner, wxWindow* page, bool collapsed)
    : wxPanel(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_owner(owner), m_page(page), m_collapsed(collapsed)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxAccordionFold::OnPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
                             wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK})
        Bind(type, &wxAccordionFold::OnMouse, this);
    Bind(wxEVT_MOTION, &wxAccordionFold::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxAccordionFold::OnLeave, this);
}

wxAccordionFold::~wxAccordionFold() = default;

void wxAccordionFold::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    m_owner->PaintFold(this, dc);
}

void wxAccordionFold::ForwardMouse(wxMouseEvent& event)
{
    wxMouseEvent forwarded(event);
    forwarded.SetPosition(event.GetPosition() + GetPosition());
    forwarded.SetEventObject(m_owner);
    forwarded.SetId(m_owner->GetId());
    m_owner->GetEventHandler()->ProcessEvent(forwarded);
}

void wxAccordionFold::OnMouse(wxMouseEvent& event)
{
    ForwardMouse(event);
}

void wxAccordionFold::OnMotion(wxMouseEvent& event)
{
    if (m_owner->GetHighlighting() == 1)
    {
        const bool hovered = event.GetPosition().y < m_owner->GetCaptionHeight();
        if (hovered != m_hovered)
        {
            m_hovered = hovered;
            Refresh();
        }
    }
    ForwardMouse(event);
}

void wxAccordionFold::OnLeave(wxMouseEvent&)
{
    if (m_owner->GetHighlighting() == 1 && m_hovered)
    {
        m_hovered = false;
        Refresh();
    }
}

// ---------------------------------------------------------------- accordion

wxAccordion::wxAccordion(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
{
    Create(parent, id, pos, size, style, name);
}

wxAccordion::~wxAccordion() = default;

bool wxAccordion::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
{
    if (!wxBookCtrlBase::Create(parent, id, pos, size, style, name))
        return false;
    const advArtProvider* art = advArtProvider::Get();
    const wxColour text = art ? art->GetColourText() : *wxBLACK;
    const wxColour highlight = art ? art->GetColourHighlightText() : *wxWHITE;
    const wxFont font = GetFont();
    wxFont bold = font;
    bold.MakeBold();
    struct Default
    {
        wxColour start, end, border, text;
        wxFont font;
    };
    const Default defaults[6] = {
        {text, highlight, wxTransparentColour, *wxWHITE, font},
        {highlight, highlight, wxTransparentColour, *wxWHITE, font},
        {wxColour(255, 255, 150), *wxWHITE, wxTransparentColour, *wxBLACK, bold},
        {*wxWHITE, wxColour(255, 255, 150), wxTransparentColour, *wxBLACK, bold},
        {wxColour(128, 128, 128), wxColour(50, 50, 50), wxTransparentColour, *wxBLACK, font},
        {wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
         wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER), *wxBLACK, *wxNORMAL_FONT},
    };
    for (int i = 0; i < 6; ++i)
    {
        wxAccordionStyle& s = m_styles[i];
        s.SetOwner(nullptr, false);
        s.SetStartColour(defaults[i].start);
        s.SetEndColour(defaults[i].end);
        s.StoreBorderColour(defaults[i].border);
        s.SetTextColour(defaults[i].text);
        s.SetFont(defaults[i].font);
        s.SetOwner(this, i == 5);
    }

    SetBackgroundColour(parent->GetBackgroundColour());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(0, m_foldSpacing);
    sizer->Add(0, 0, (style & wxACCORDION_ALIGN_BOTTOM) ? 1 : 0);
    m_filler = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 1));
    m_filler->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_filler->SetForegroundColour(m_styles[0].GetBorderColour());
    m_filler->Hide();
    sizer->Add(m_filler, 0, wxEXPAND);
    SetSizer(sizer);
    m_filler->Bind(wxEVT_PAINT, &wxAccordion::OnFillerPaint, this);
    Bind(wxEVT_SIZE, &wxAccordion::OnSize, this);
    Bind(wxEVT_LEFT_UP, &wxAccordion::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &wxAccordion::OnLeftDClick, this);
    return true;
}

int wxAccordion::MarginHeight() const
{
    if (m_pageBorder == 0)
        return 0;
    return wxAccordionIsTransparent(m_styles[5].GetBorderColour()) ? m_pageBorder : m_pageBorder - 1;
}

bool wxAccordion::InsertPage(size_t n, wxWindow* page, const wxString& text, bool select, int imageId)
{
    wxSizer* sizer = GetSizer();
    if (sizer == nullptr || page == nullptr)
        return false;
    Freeze();
    const size_t previous = m_pages.size();
    auto* fold = new wxAccordionFold(this, page, !select);
    fold->m_caption = text;
    fold->m_image = imageId;
    if (n >= previous)
    {
        m_pages.push_back(page);
        m_folds.push_back(fold);
    }
    else
    {
        m_pages.insert(m_pages.begin() + static_cast<long>(n), page);
        m_folds.insert(m_folds.begin() + static_cast<long>(n), fold);
    }
    page->Reparent(fold);
    fold->SetBackgroundColour(GetBackgroundColour());
    auto* foldSizer = new wxBoxSizer(wxVERTICAL);
    foldSizer->Add(0, m_captionHeight);
    foldSizer->Add(0, MarginHeight());
    foldSizer->Add(page, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m_pageBorder);
    foldSizer->Show(static_cast<size_t>(1), select);
    foldSizer->Show(static_cast<size_t>(2), select);
    fold->SetSizer(foldSizer);
    const int flags = wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM;
    if (HasFlag(wxACCORDION_EXPANDED_FIRST))
    {
        sizer->Add(fold, select ? 1 : 0, flags, m_foldSpacing);
        Rearrange();
    }
    else
    {
        sizer->Detach(m_filler);
        if (n < previous)
            sizer->Insert(n + 2, fold, select ? 1 : 0, flags, m_foldSpacing);
        else
            sizer->Add(fold, select ? 1 : 0, flags, m_foldSpacing);
        sizer->Add(m_filler, 0, wxEXPAND);
    }
    if (select)
    {
        m_selection = static_cast<int>(std::min(n, previous));
        if (wxSizerItem* stretch = sizer->GetItem(static_cast<size_t>(1)))
            stretch->SetProportion(0);
    }
    else if (m_selection >= 0 && n <= static_cast<size_t>(m_selection) && n < previous)
        ++m_selection;
    Layout();
    Thaw();
    return true;
}

wxWindow* wxAccordion::DoRemovePage(size_t n)
{
    if (n >= m_folds.size())
        return nullptr;
    wxAccordionFold* fold = m_folds[n];
    wxWindow* page = fold->GetPage();
    GetSizer()->Detach(fold);
    if (page != nullptr)
    {
        if (wxSizer* foldSizer = fold->GetSizer())
            foldSizer->Detach(page);
        page->Reparent(this);
    }
    fold->Destroy();
    m_folds.erase(m_folds.begin() + static_cast<long>(n));
    if (m_selection == static_cast<int>(n))
        m_selection = -1;
    else if (m_selection > static_cast<int>(n))
        --m_selection;
    Layout();
    m_pages.erase(m_pages.begin() + static_cast<long>(n));
    return page;
}

wxRect wxAccordion::GetFoldRect(size_t n) const
{
    const wxAccordionFold* fold = GetFold(n);
    return fold ? fold->GetRect() : wxRect();
}

bool wxAccordion::SendFoldEvent(wxEventType type, size_t n, int oldSelection)
{
    wxBookCtrlEvent event(type, GetId(), static_cast<int>(n), oldSelection);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

void wxAccordion::SetFoldState(wxAccordionFold* fold, bool expanded)
{
    fold->m_collapsed = !expanded;
    if (wxSizer* foldSizer = fold->GetSizer())
    {
        foldSizer->Show(static_cast<size_t>(1), expanded);
        foldSizer->Show(static_cast<size_t>(2), expanded);
    }
    if (wxSizerItem* item = GetSizer()->GetItem(fold))
        item->SetProportion(expanded && !fold->m_fixed ? 1 : 0);
}

void wxAccordion::UpdateStretch()
{
    wxSizer* sizer = GetSizer();
    bool share = false;
    for (wxAccordionFold* fold : m_folds)
        if (wxSizerItem* item = sizer->GetItem(fold); item != nullptr && item->GetProportion() > 0)
            share = true;
    if (wxSizerItem* stretch = sizer->GetItem(static_cast<size_t>(1)))
        stretch->SetProportion(share ? 0 : 1);
}

void wxAccordion::ApplyStyle(long style, size_t kept)
{
    if (style & wxACCORDION_SINGLE_FOLD)
        for (size_t i = 0; i < m_folds.size(); ++i)
            if (i != kept && !m_folds[i]->IsCollapsed())
                SetFoldState(m_folds[i], false);
    if (style & wxACCORDION_EXPANDED_FIRST)
        Rearrange();
    if (style & wxACCORDION_ALIGN_BOTTOM)
        UpdateStretch();
}

void wxAccordion::Rearrange()
{
    wxSizer* sizer = GetSizer();
    for (wxAccordionFold* fold : m_folds)
        sizer->Detach(fold);
    sizer->Detach(m_filler);
    const int flags = wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM;
    for (wxAccordionFold* fold : m_folds)
        if (!fold->IsCollapsed())
            sizer->Add(fold, fold->m_fixed ? 0 : 1, flags, m_foldSpacing);
    for (wxAccordionFold* fold : m_folds)
        if (fold->IsCollapsed())
            sizer->Add(fold, 0, flags, m_foldSpacing);
    sizer->Add(m_filler, 0, wxEXPAND);
}

void wxAccordion::RestorePageOrder()
{
    wxSizer* sizer = GetSizer();
    for (wxAccordionFold* fold : m_folds)
        sizer->Detach(fold);
    sizer->Detach(m_filler);
    for (wxAccordionFold* fold : m_folds)
        sizer->Add(fold, !fold->IsCollapsed() && !fold->m_fixed ? 1 : 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM,
                   m_foldSpacing);
    sizer->Add(m_filler, 0, wxEXPAND);
}

void wxAccordion::Toggle(size_t n, bool events)
{
    if (n >= m_folds.size())
        return;
    wxAccordionFold* fold = m_folds[n];
    const bool expanding = fold->IsCollapsed();
    if (events && !SendFoldEvent(expanding ? wxEVT_ACCORDION_EXPANDING : wxEVT_ACCORDION_COLLAPSING, n, m_selection))
        return;
    Freeze();
    SetFoldState(fold, expanding);
    const int old = m_selection;
    m_selection = static_cast<int>(n);
    ApplyStyle(GetWindowStyleFlag(), n);
    if (m_foldSpacing == 0 && n + 1 == m_folds.size())
        m_filler->Show(fold->IsCollapsed() && !wxAccordionIsTransparent(m_filler->GetForegroundColour()));
    Layout();
    Thaw();
    if (events)
        SendFoldEvent(expanding ? wxEVT_ACCORDION_EXPANDED : wxEVT_ACCORDION_COLLAPSED, n, old);
}

int wxAccordion::SetSelection(size_t n)
{
    const int old = m_selection;
    Toggle(n, true);
    return old;
}

int wxAccordion::ChangeSelection(size_t n)
{
    const int old = m_selection;
    Toggle(n, false);
    return old;
}

bool wxAccordion::Collapse(size_t n)
{
    if (!IsExpanded(n))
        return false;
    Toggle(n, false);
    return true;
}

bool wxAccordion::Expand(size_t n)
{
    if (!IsCollapsed(n))
        return false;
    Toggle(n, false);
    return true;
}

bool wxAccordion::IsCollapsed(size_t n) const
{
    return n < m_folds.size() && m_folds[n]->IsCollapsed();
}

bool wxAccordion::IsExpanded(size_t n) const
{
    return n < m_folds.size() && !m_folds[n]->IsCollapsed();
}

bool wxAccordion::EnableFold(size_t n)
{
    if (n >= m_folds.size())
        return false;
    m_folds[n]->m_enabled = true;
    m_folds[n]->Refresh();
    m_filler->SetForegroundColour(m_styles[0].GetBorderColour());
    m_filler->Refresh();
    return true;
}

bool wxAccordion::DisableFold(size_t n)
{
    if (n >= m_folds.size())
        return false;
    m_folds[n]->m_enabled = false;
    m_folds[n]->Refresh();
    wxColour line = m_styles[0].GetBorderColour();
    if (m_disabledLook == 1)
        line = m_styles[4].GetBorderColour();
    else
        line.MakeDisabled(static_cast<unsigned char>(m_disabledBrightness));
    m_filler->SetForegroundColour(line);
    m_filler->Refresh();
    Collapse(n);
    return true;
}

bool wxAccordion::IsFoldEnabled(size_t n) const
{
    return n < m_folds.size() && m_folds[n]->IsFoldEnabled();
}

bool wxAccordion::IsFoldDisabled(size_t n) const
{
    return n < m_folds.size() && !m_folds[n]->IsFoldEnabled();
}

wxAccordionStyle* wxAccordion::GetFoldCollapsedStyle(size_t n, bool create)
{
    if (n >= m_folds.size())
        return nullptr;
    wxAccordionFold* fold = m_folds[n];
    if (!fold->m_ownCollapsed && create)
    {
        fold->m_ownCollapsed = std::make_unique<wxAccordionStyle>(m_styles[0]);
        m_outOfDate = true;
    }
    return fold->m_ownCollapsed.get();
}

wxAccordionStyle* wxAccordion::GetFoldExpandedStyle(size_t n, bool create)
{
    if (n >= m_folds.size())
        return nullptr;
    wxAccordionFold* fold = m_folds[n];
    if (!fold->m_ownExpanded && create)
    {
        fold->m_ownExpanded = std::make_unique<wxAccordionStyle>(m_styles[1]);
        m_outOfDate = true;
    }
    return fold->m_ownExpanded.get();
}

bool wxAccordion::SetFoldFixed(size_t n)
{
    if (n >= m_folds.size())
        return false;
    wxAccordionFold* fold = m_folds[n];
    fold->m_fixed = true;
    if (wxSizerItem* item = GetSizer()->GetItem(fold))
        item->SetProportion(0);
    if (wxSizerItem* pageItem = fold->GetSizer()->GetItem(static_cast<size_t>(2)))
        pageItem->SetProportion(0);
    return true;
}

bool wxAccordion::SetFoldNarrow(size_t n)
{
    if (n >= m_folds.size())
        return false;
    wxAccordionFold* fold = m_folds[n];
    fold->m_narrow = true;
    if (wxSizerItem* pageItem = fold->GetSizer()->GetItem(static_cast<size_t>(2)))
        pageItem->SetFlag(pageItem->GetFlag() & ~wxEXPAND);
    return true;
}

bool wxAccordion::SetFoldFixedNarrow(size_t n)
{
    return SetFoldFixed(n) && SetFoldNarrow(n);
}

bool wxAccordion::SetPageText(size_t n, const wxString& text)
{
    if (n >= m_folds.size())
        return false;
    m_folds[n]->m_caption = text;
    m_folds[n]->Refresh();
    return true;
}

wxString wxAccordion::GetPageText(size_t n) const
{
    return n < m_folds.size() ? m_folds[n]->GetCaption() : wxString();
}

int wxAccordion::GetPageImage(size_t n) const
{
    return n < m_folds.size() ? m_folds[n]->GetImage() : -1;
}

bool wxAccordion::SetPageImage(size_t n, int image)
{
    if (n >= m_folds.size())
        return false;
    m_folds[n]->m_image = image;
    m_folds[n]->Refresh();
    return true;
}

void wxAccordion::SetWindowStyleFlag(long style)
{
    const long old = GetWindowStyleFlag();
    if (GetSizer() != nullptr && style != old)
    {
        m_outOfDate = true;
        ApplyStyle(style, m_selection >= 0 ? static_cast<size_t>(m_selection) : m_folds.size());
        if ((old & wxACCORDION_EXPANDED_FIRST) && !(style & wxACCORDION_EXPANDED_FIRST))
            RestorePageOrder();
        if (!(style & wxACCORDION_ALIGN_BOTTOM))
            if (wxSizerItem* stretch = GetSizer()->GetItem(static_cast<size_t>(1)))
                stretch->SetProportion(0);
    }
    wxBookCtrlBase::SetWindowStyleFlag(style);
    if (GetSizer() != nullptr)
        Layout();
}

bool wxAccordion::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxBookCtrlBase::SetBackgroundColour(colour);
    for (wxAccordionFold* fold : m_folds)
        fold->SetBackgroundColour(colour);
    return changed;
}

bool wxAccordion::Layout()
{
    UpdatePictures();
    return wxBookCtrlBase::Layout();
}

void wxAccordion::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (GetSizer() != nullptr)
        UpdatePictures();
    wxBookCtrlBase::Refresh(eraseBackground, rect);
}

void wxAccordion::SetStyleAt(int index, const wxAccordionStyle& style)
{
    m_styles[index] = style;
    m_styles[index].SetOwner(this, index == 5);
}

void wxAccordion::SetFoldSpacing(int spacing)
{
    spacing = std::max(spacing, 0);
    if (spacing == m_foldSpacing)
        return;
    m_foldSpacing = spacing;
    if (m_filler != nullptr)
        m_filler->Show(spacing == 0 && !m_folds.empty() && !wxAccordionIsTransparent(m_styles[0].GetBorderColour()));
    m_outOfDate = true;
    if (wxSizer* sizer = GetSizer())
    {
        if (wxSizerItem* top = sizer->GetItem(static_cast<size_t>(0)))
            top->AssignSpacer(0, spacing);
        for (wxAccordionFold* fold : m_folds)
            if (wxSizerItem* item = sizer->GetItem(fold))
                item->SetBorder(spacing);
    }
}

void wxAccordion::SetCornerRadius(double radius)
{
    m_cornerRadius = std::max(radius, 0.0);
    m_outOfDate = true;
}

void wxAccordion::SetGradientAngle(double angle)
{
    m_gradientAngle = angle;
    m_outOfDate = true;
}

void wxAccordion::SetCaptionJoinsPage(int on)
{
    m_captionJoinsPage = on;
    m_outOfDate = true;
}

void wxAccordion::SetMinCaptionHeight(int height)
{
    m_minCaptionHeight = std::max(height, 0);
    m_outOfDate = true;
}

void wxAccordion::SetImageMargins(const wxSize& margins)
{
    m_imageMargins = margins;
    m_outOfDate = true;
}

void wxAccordion::SetTextMargins(const wxSize& margins)
{
    m_textMargins = margins;
    m_outOfDate = true;
}

void wxAccordion::SetButtonMargins(const wxSize& margins)
{
    m_buttonMargins = margins;
    m_outOfDate = true;
}

void wxAccordion::SetCollapseButton(const wxBitmap& bitmap)
{
    m_collapseButton = bitmap;
    m_outOfDate = true;
}

void wxAccordion::SetExpandButton(const wxBitmap& bitmap)
{
    m_expandButton = bitmap;
    m_outOfDate = true;
}

void wxAccordion::SetDisabledLook(int look)
{
    m_disabledLook = look;
    m_outOfDate = true;
}

void wxAccordion::SetHighlighting(int on)
{
    if (on == m_highlighting)
        return;
    m_highlighting = on;
    m_outOfDate = true;
}

void wxAccordion::SetDisabledBrightness(int brightness)
{
    brightness = std::clamp(brightness, 0, 255);
    if (brightness == m_disabledBrightness)
        return;
    m_disabledBrightness = brightness;
    m_outOfDate = true;
}

void wxAccordion::SetPageBorder(int border)
{
    border = std::max(border, 0);
    if (border == m_pageBorder)
        return;
    m_pageBorder = border;
    m_outOfDate = true;
    for (wxAccordionFold* fold : m_folds)
        if (wxSizer* foldSizer = fold->GetSizer())
        {
            if (wxSizerItem* margin = foldSizer->GetItem(static_cast<size_t>(1)))
                margin->AssignSpacer(0, MarginHeight());
            if (wxSizerItem* pageItem = foldSizer->GetItem(static_cast<size_t>(2)))
                pageItem->SetBorder(border);
        }
}

void wxAccordion::SetPageBorderColour(const wxColour& colour)
{
    const wxColour old = m_styles[5].GetBorderColour();
    if (colour == old)
        return;
    m_styles[5].StoreBorderColour(colour);
    m_outOfDate = true;
    if (m_pageBorder != 0 && wxAccordionIsTransparent(old) != wxAccordionIsTransparent(colour))
        for (wxAccordionFold* fold : m_folds)
            if (wxSizerItem* margin = fold->GetSizer() ? fold->GetSizer()->GetItem(static_cast<size_t>(1)) : nullptr)
                margin->AssignSpacer(0, MarginHeight());
}

void wxAccordion::SetPageCornerRadius(double radius)
{
    m_pageCornerRadius = std::max(radius, 0.0);
    m_outOfDate = true;
}

void wxAccordion::SetBackgroundBitmap(const wxBitmap& bitmap)
{
    m_backgroundBitmap = bitmap;
    m_outOfDate = true;
    Unbind(wxEVT_PAINT, &wxAccordion::OnBackgroundPaint, this);
    if (bitmap.IsOk())
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &wxAccordion::OnBackgroundPaint, this);
    }
    else
        SetBackgroundStyle(wxBG_STYLE_SYSTEM);
}

// ---------------------------------------------------------------- metrics and pictures

void wxAccordion::UpdatePictures()
{
    if (GetImageList() != m_seenImages)
    {
        m_seenImages = GetImageList();
        m_outOfDate = true;
    }
    if (!m_outOfDate || !m_collapseButton.IsOk() || !m_expandButton.IsOk())
        return;
    m_outOfDate = false;
    ComputeMetrics();
}

void wxAccordion::GradientPoints(double angle, double width, double height, wxPoint2DDouble& start,
                                 wxPoint2DDouble& end)
{
    double a = angle;
    if (a > 0)
        a = std::fmod(a, 360.0);
    else if (a < 0)
        a = 360.0 - std::fmod(-a, 360.0);
    if (a > 180)
        a -= 360;
    const double pi = 3.14159265;
    const double W = width;
    const double H = height;
    auto trig = [&](double degrees, double& s, double& c, double& tangent) {
        const double t = degrees * pi / 180.0;
        s = std::sin(t);
        c = std::cos(t);
        tangent = std::tan(t);
    };
    double s = 0, c = 0, tangent = 0;
    if (a == 0)
    {
        start = {0, 0};
        end = {0, H};
    }
    else if (a > 0 && a < 90)
    {
        trig(a, s, c, tangent);
        const double d = tangent * W + H;
        start = {0, 0};
        end = {s * c * d, c * c * d};
    }
    else if (a == 90)
    {
        start = {0, 0};
        end = {W, 0};
    }
    else if (a > 90 && a < 180)
    {
        trig(a - 90, s, c, tangent);
        const double d = tangent * H + W;
        start = {0, H};
        end = {c * c * d, H - s * c * d};
    }
    else if (a == 180)
    {
        start = {0, H};
        end = {0, 0};
    }
    else if (a < -90)
    {
        trig(-a - 90, s, c, tangent);
        const double d = tangent * H + W;
        start = {c * c * d, s * c * d};
        end = {0, 0};
    }
    else if (a == -90)
    {
        start = {W, 0};
        end = {0, 0};
    }
    else
    {
        trig(-a, s, c, tangent);
        const double d = tangent * W + H;
        start = {s * c * d, H - c * c * d};
        end = {0, H};
    }
}

void wxAccordion::ComputeMetrics()
{
    const int oldHeight = m_captionHeight;
    int heights[PICTURE_COUNT] = {};
    {
        wxBitmap probe(1, 1);
        wxMemoryDC dc(probe);
        for (int i = 0; i < PICTURE_COUNT; ++i)
        {
            dc.SetFont(m_styles[i].GetFont());
            heights[i] = dc.GetFontMetrics().height;
        }
    }
    const int textNeed = *std::max_element(std::begin(heights), std::end(heights)) + 2 * m_textMargins.y;
    int iw = 0, ih = 0, imageNeed = 0;
    if (const wxImageList* images = GetImageList(); images != nullptr && images->GetImageCount() > 0)
    {
        images->GetSize(0, iw, ih);
        imageNeed = ih + 2 * m_imageMargins.y;
    }
    const int bw = std::max(m_collapseButton.IsOk() ? m_collapseButton.GetWidth() : 0,
                            m_expandButton.IsOk() ? m_expandButton.GetWidth() : 0);
    const int bh = std::max(m_collapseButton.IsOk() ? m_collapseButton.GetHeight() : 0,
                            m_expandButton.IsOk() ? m_expandButton.GetHeight() : 0);
    const int buttonNeed = bh + 2 * m_buttonMargins.y;
    const int H = std::max({m_minCaptionHeight, textNeed, imageNeed, buttonNeed});
    m_captionHeight = H;
    const int A = GetSize().x;
    const int imageGap = iw > 0 ? m_imageMargins.x : 0;
    const int buttonGap = bw > 0 ? m_buttonMargins.x : 0;
    m_textWidth = A - 2 * (m_foldSpacing + m_textMargins.x) - imageGap - buttonGap - bw - iw;
    int buttonX = 0, imageX = 0, textX = 0;
    if (HasFlag(wxACCORDION_BUTTON_LEFT))
    {
        buttonX = m_buttonMargins.x;
        imageX = buttonGap + m_imageMargins.x + bw;
        textX = m_textMargins.x + imageGap + buttonGap + bw + iw;
    }
    else
    {
        buttonX = A - 2 * m_foldSpacing - m_buttonMargins.x - bw;
        imageX = m_imageMargins.x;
        textX = m_textMargins.x + imageGap + iw;
    }
    m_buttonRect = wxRect(buttonX, (H - bh) / 2, bw, bh);
    m_iconRect = wxRect(imageX, (H - ih) / 2, iw, ih);
    // The text positions follow the picture order: collapsed, expanded,
    // collapsed highlighted, expanded highlighted, disabled.
    for (int i = 0; i < PICTURE_COUNT; ++i)
        m_textPositions[i] = wxPoint(textX, (H - heights[i]) / 2);
    if (H != oldHeight)
        for (wxAccordionFold* fold : m_folds)
            if (wxSizerItem* caption = fold->GetSizer() ? fold->GetSizer()->GetItem(static_cast<size_t>(0)) : nullptr)
                caption->AssignSpacer(0, H);

    const double width = A - 2 * m_foldSpacing;
    wxPoint2DDouble start, end;
    GradientPoints(m_gradientAngle, width, H, start, end);
    const int W = std::max(static_cast<int>(width), 1);
    const int h = std::max(H, 1);
    const bool line = m_captionJoinsPage == 0;
    m_pictures[PICTURE_COLLAPSED] = RenderPicture(W, h, m_cornerRadius, start, end, m_styles[0], false, SHAPE_ROUNDED);
    m_pictures[PICTURE_EXPANDED] = RenderPicture(W, h, m_cornerRadius, start, end, m_styles[1], line, SHAPE_TOP_ROUNDED);
    m_pictures[PICTURE_COLLAPSED_HIGHLIGHT] =
        RenderPicture(W, h, m_cornerRadius, start, end, m_styles[2], false, SHAPE_ROUNDED);
    m_pictures[PICTURE_EXPANDED_HIGHLIGHT] =
        RenderPicture(W, h, m_cornerRadius, start, end, m_styles[3], line, SHAPE_TOP_ROUNDED);
    m_pictures[PICTURE_DISABLED] = RenderPicture(W, h, m_cornerRadius, start, end, m_styles[4], false, SHAPE_ROUNDED);
    for (wxAccordionFold* fold : m_folds)
    {
        if (fold->m_ownCollapsed)
            fold->m_ownCollapsedPicture = std::make_unique<wxBitmap>(
                RenderPicture(W, h, m_cornerRadius, start, end, *fold->m_ownCollapsed, false, SHAPE_ROUNDED));
        if (fold->m_ownExpanded)
            fold->m_ownExpandedPicture = std::make_unique<wxBitmap>(
                RenderPicture(W, h, m_cornerRadius, start, end, *fold->m_ownExpanded, false, SHAPE_ROUNDED));
    }
}

wxBitmap wxAccordion::RenderPicture(int W, int H, double r, const wxPoint2DDouble& start, const wxPoint2DDouble& end,
                                    const wxAccordionStyle& style, bool bottomLine, Shape shape)
{
    wxBitmap shapeBitmap(W, H, 1);
    {
        wxMemoryDC dc(shapeBitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRoundedRectangle(0, 0, W, H, r);
        if (shape == SHAPE_TOP_ROUNDED)
            dc.DrawRectangle(0, H / 2, W, H);
        else if (shape == SHAPE_BOTTOM_ROUNDED)
            dc.DrawRectangle(0, 0, W, H / 2);
    }
    wxBitmap border;
    if (!wxAccordionIsTransparent(style.GetBorderColour()))
    {
        wxBitmap outline(W, H, 1);
        {
            wxMemoryDC dc(outline);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawRoundedRectangle(0, 0, W, H, r);
            if (shape == SHAPE_TOP_ROUNDED)
            {
                dc.SetPen(*wxWHITE_PEN);
                dc.SetBrush(*wxWHITE_BRUSH);
                dc.DrawRectangle(0, H / 2, W, H);
                dc.SetPen(*wxBLACK_PEN);
                dc.DrawLine(0, H / 2, 0, H);
                dc.DrawLine(W - 1, H / 2, W - 1, H);
                if (bottomLine)
                    dc.DrawLine(0, H - 1, W - 1, H - 1);
            }
            else if (shape == SHAPE_BOTTOM_ROUNDED)
            {
                dc.SetPen(*wxWHITE_PEN);
                dc.SetBrush(*wxWHITE_BRUSH);
                dc.DrawRectangle(0, 0, W, H / 2);
                dc.SetPen(*wxBLACK_PEN);
                dc.DrawLine(0, 0, 0, H / 2);
                dc.DrawLine(W - 1, 0, W - 1, H / 2);
            }
            if (!bottomLine)
            {
                const int k = static_cast<int>(r + 0.5);
                dc.SetPen(*wxWHITE_PEN);
                dc.DrawLine(k + 1, H - 1, W - k - 1, H - 1);
            }
        }
        border = wxBitmap(W, H);
        {
            wxMemoryDC dc(border);
            dc.SetBackground(wxBrush(style.GetBorderColour()));
            dc.Clear();
        }
        border.SetMask(new wxMask(outline, *wxWHITE));
    }
    wxBitmap picture(W, H);
    {
        wxMemoryDC dc(picture);
        if (std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc)); gc)
        {
            wxGraphicsPath path = gc->CreatePath();
            path.MoveToPoint(0, 0);
            path.AddLineToPoint(W, 0);
            path.AddLineToPoint(W, H);
            path.AddLineToPoint(0, H);
            path.CloseSubpath();
            gc->SetBrush(gc->CreateLinearGradientBrush(start.m_x, start.m_y, end.m_x, end.m_y, style.GetGradient()));
            gc->FillPath(path, wxWINDING_RULE);
        }
        const wxBitmap& texture = style.GetTexture();
        if (texture.IsOk() && texture.GetWidth() > 0 && texture.GetHeight() > 0)
            for (int y = 0; y < H; y += texture.GetHeight())
                for (int x = 0; x < W; x += texture.GetWidth())
                    dc.DrawBitmap(texture, x, y, true);
        if (border.IsOk())
            dc.DrawBitmap(border, 0, 0, true);
    }
    picture.SetMask(new wxMask(shapeBitmap, *wxWHITE));
    return picture;
}

// ---------------------------------------------------------------- painting

void wxAccordion::PaintFold(wxAccordionFold* fold, wxDC& dc)
{
    UpdatePictures();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxBitmap* picture = nullptr;
    const wxAccordionStyle* style = nullptr;
    Picture position = PICTURE_COLLAPSED;
    if (fold->IsCollapsed())
    {
        if (!fold->IsFoldEnabled())
        {
            picture = &m_pictures[PICTURE_DISABLED];
            style = &m_styles[4];
            position = PICTURE_DISABLED;
        }
        else if (fold->IsHovered())
        {
            picture = &m_pictures[PICTURE_COLLAPSED_HIGHLIGHT];
            style = &m_styles[2];
            position = PICTURE_COLLAPSED_HIGHLIGHT;
        }
        else
        {
            picture = fold->m_ownCollapsedPicture ? fold->m_ownCollapsedPicture.get() : &m_pictures[PICTURE_COLLAPSED];
            style = fold->m_ownCollapsed ? fold->m_ownCollapsed.get() : &m_styles[0];
        }
    }
    else if (fold->IsHovered())
    {
        picture = &m_pictures[PICTURE_EXPANDED_HIGHLIGHT];
        style = &m_styles[3];
        position = PICTURE_EXPANDED_HIGHLIGHT;
    }
    else
    {
        picture = fold->m_ownExpandedPicture ? fold->m_ownExpandedPicture.get() : &m_pictures[PICTURE_EXPANDED];
        style = fold->m_ownExpanded ? fold->m_ownExpanded.get() : &m_styles[1];
        position = PICTURE_EXPANDED;
    }
    if (picture->IsOk())
        dc.DrawBitmap(*picture, 0, 0, true);
    if (fold->GetImage() != -1)
        if (wxImageList* images = GetImageList())
            images->Draw(fold->GetImage(), dc, m_iconRect.x, m_iconRect.y, wxIMAGELIST_DRAW_TRANSPARENT);
    dc.SetFont(style->GetFont());
    dc.SetTextForeground(style->GetTextColour());
    const wxString text = wxControl::Ellipsize(fold->GetCaption(), dc, wxELLIPSIZE_MIDDLE, std::max(m_textWidth, 0),
                                               wxELLIPSIZE_FLAGS_NONE);
    const wxPoint at = m_textPositions[position];
    fold->m_labelRect = wxRect(at, dc.GetTextExtent(text));
    dc.DrawText(text, at);
    const wxBitmap& button = fold->IsCollapsed() ? m_expandButton : m_collapseButton;
    if (button.IsOk())
        dc.DrawBitmap(button, m_buttonRect.x, m_buttonRect.y, true);
}

void wxAccordion::OnFillerPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_filler);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(wxPen(m_filler->GetForegroundColour(), 1));
    const int r = static_cast<int>(m_cornerRadius);
    const int W = GetSize().x - 2 * m_foldSpacing;
    dc.DrawLine(r, 0, W - r, 0);
}

void wxAccordion::OnBackgroundPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.Clear();
    const int w = m_backgroundBitmap.GetWidth();
    const int h = m_backgroundBitmap.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const wxSize size = GetSize();
    for (int y = 0; y < size.y; y += h)
        for (int x = 0; x < size.x; x += w)
            dc.DrawBitmap(m_backgroundBitmap, x, y, true);
}

void wxAccordion::OnSize(wxSizeEvent& event)
{
    m_outOfDate = true;
    event.Skip();
}

// ---------------------------------------------------------------- hit testing and clicks

int wxAccordion::HitTest(const wxPoint& point, long* flags) const
{
    long result = 0;
    int index = -1;
    for (size_t i = 0; i < m_folds.size(); ++i)
        if (m_folds[i]->GetRect().Contains(point))
        {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0)
    {
        if (flags != nullptr)
            *flags = wxACCORDION_HITTEST_NOWHERE;
        return -1;
    }
    const wxAccordionFold* fold = m_folds[static_cast<size_t>(index)];
    const wxRect rect = fold->GetRect();
    const wxPoint local = point - rect.GetPosition();
    if (local.y < m_captionHeight)
    {
        result |= wxACCORDION_HITTEST_ONCAPTION;
        const wxColour& border = fold->IsCollapsed() ? m_styles[0].GetBorderColour() : m_styles[1].GetBorderColour();
        if (!wxAccordionIsTransparent(border) &&
            (local.y == 0 || local.x == 0 || local.y == m_captionHeight - 1 || local.x == rect.width - 1))
            result |= wxACCORDION_HITTEST_ONCAPTIONBORDER;
        if (m_buttonRect.Contains(local))
            result |= wxACCORDION_HITTEST_ONBUTTON;
        if (m_iconRect.Contains(local))
            result |= wxACCORDION_HITTEST_ONICON;
        if (fold->GetLabelRect().Contains(local))
            result |= wxACCORDION_HITTEST_ONLABEL;
    }
    else
    {
        result |= wxACCORDION_HITTEST_ONPAGE;
        if (m_pageBorder > 0)
        {
            const bool visible = !wxAccordionIsTransparent(m_styles[5].GetBorderColour());
            if (local.x == 0 || local.y == rect.height - 1 || local.x == rect.width - 1)
                result |= visible ? wxACCORDION_HITTEST_ONPAGEBORDER : wxACCORDION_HITTEST_ONPAGEMARGIN;
            else if (local.x < m_pageBorder || local.y - m_captionHeight < MarginHeight() ||
                     rect.height - local.y <= m_pageBorder || rect.width - local.x <= m_pageBorder)
                result |= wxACCORDION_HITTEST_ONPAGEMARGIN;
        }
    }
    if (flags != nullptr)
        *flags = result;
    return index;
}

void wxAccordion::ClickAt(const wxPoint& point)
{
    long flags = 0;
    const int index = HitTest(point, &flags);
    if (index < 0 || !m_folds[static_cast<size_t>(index)]->IsFoldEnabled())
        return;
    const wxAccordionFold* fold = m_folds[static_cast<size_t>(index)];
    const wxBitmap* button = nullptr;
    if (fold->IsCollapsed())
        button = &m_expandButton;
    else if (flags & wxACCORDION_HITTEST_ONCAPTION)
        button = &m_collapseButton;
    else
        return;
    if (!button->IsOk() || m_captionToggles != 0 || (flags & wxACCORDION_HITTEST_ONBUTTON))
        SetSelection(static_cast<size_t>(index));
}

void wxAccordion::DoubleClickAt(const wxPoint& point)
{
    long flags = 0;
    const int index = HitTest(point, &flags);
    if (index < 0 || !m_folds[static_cast<size_t>(index)]->IsFoldEnabled())
        return;
    const wxAccordionFold* fold = m_folds[static_cast<size_t>(index)];
    if (m_captionToggles == 0 && !(flags & wxACCORDION_HITTEST_ONBUTTON) &&
        ((fold->IsCollapsed() && m_expandButton.IsOk()) ||
         ((flags & wxACCORDION_HITTEST_ONCAPTION) && m_collapseButton.IsOk())))
        SetSelection(static_cast<size_t>(index));
}

void wxAccordion::OnLeftUp(wxMouseEvent& event)
{
    ClickAt(event.GetPosition());
}

void wxAccordion::OnLeftDClick(wxMouseEvent& event)
{
    DoubleClickAt(event.GetPosition());
}

// ---------------------------------------------------------------- framework wrapper

advAccordion::advAccordion(const advContext& context)
{
    Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(), context.GetStyle(0),
           context.GetName("advAccordion"));
}

size_t advAccordion::CollapseAll()
{
    for (size_t i = 0; i < GetPageCount(); ++i)
        Collapse(i);
    return GetPageCount();
}

size_t advAccordion::ExpandAll()
{
    for (size_t i = 0; i < GetPageCount(); ++i)
        Expand(i);
    return GetPageCount();
}

size_t advAccordion::RefreshExpanded()
{
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (IsExpanded(i))
        {
            ChangeSelection(i);
            ChangeSelection(i);
        }
    return GetPageCount();
}
