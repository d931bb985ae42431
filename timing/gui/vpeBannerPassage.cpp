/*
 * Builds three banners out of drawn objects: a clickable traffic light, the header of a passage
 * point with its buttons, and the result fields of a parallel run. Each Create first lets
 * vpeBanner set up the editor, then adds objects styled from one context and ends with FitInside.
 * The passage and parallel banners put each object in a matrix column and keep its id, through
 * which later setters and clicks find it again. Colours come as packed RGB numbers from
 * chronoBanners and are converted here for the drawing library.
 */
#include "vpeBannerPassage.h"

#include "advContext.h"
#include "advMessage.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "chronoAuiFrame.h"
#include "vpeObject.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeBannerLight, vpeBanner);
wxIMPLEMENT_DYNAMIC_CLASS(vpeBannerPassage, vpeBanner);
wxIMPLEMENT_DYNAMIC_CLASS(vpeBannerParallel, vpeBanner);

namespace
{
namespace B = chronoBanners;

// The casts keep the low eight bits of each shift: 0x12C080 gives red 0x12, green 0xC0 (from
// 0x12C0) and blue 0x80.
vpeColor Colour(uint32_t rgb)
{
    return vpeColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

wxColour TextColour(uint32_t rgb)
{
    return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                    static_cast<unsigned char>(rgb));
}

// Changes the caller's style and returns the same object, so that the calls can be chained.
vpeContext& Background(vpeContext& style, const B::Colours& colours)
{
    return style.SetBackgroundMode(vpeBACKGROUND_GRADIENT_VERT)
        .SetBackgroundColorStart(Colour(colours.start))
        .SetBackgroundColorEnd(Colour(colours.end));
}

// A frame object's background, and a text object's text colour.
void Paint(vpeObject* object, const B::Colours& colours)
{
    // The two casts are independent, so an object that is both a frame and a text gets background
    // and text colour. A null pointer fails both and nothing is painted.
    if (auto* frame = dynamic_cast<vpeObjectFrame*>(object))
    {
        frame->SetBkMode(vpeBACKGROUND_GRADIENT_VERT);
        frame->SetBkColorStart(Colour(colours.start));
        frame->SetBkColorEnd(Colour(colours.end));
    }
    if (auto* text = dynamic_cast<vpeObjectText*>(object))
        text->SetFontColor(TextColour(colours.text));
}

// The sink of the timing frame above the window (the log without one).
advMessage* SinkOf(wxWindow* window)
{
    chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(window);
    // The second lookup is tried only when the first finds no frame above the window.
    if (!frame)
        frame = chronoAuiFrame::FindChronoFrame(window);
    return frame ? frame->GetNotificationMessage() : nullptr;
}

// An object for a picture; when the picture cannot be loaded the object
// stays (empty) and one line says which file is missing.
vpeObject* CreatePicture(vpeEditor& editor, vpeContext& style, const wxString& file, wxWindow* window)
{
    // The style is passed by reference and keeps this picture afterwards; the next object made
    // from it has to set its own content.
    vpeObject* object = editor.CreateObject(style.SetImageObject(file));
    auto* image = dynamic_cast<vpeObjectImage*>(object);
    if (image && !image->GetImage())
        advMessage::Report(SinkOf(window), "Image introuvable : " + file, advMESSAGE_WARNING);
    return object;
}

// A height of zero or less, such as the -1 of a default size, becomes 32. Column widths and the
// font size are derived from this value.
int Height(const advContext& context)
{
    const int height = context.GetSize().GetHeight();
    return height > 0 ? height : 32;
}

// A new last column of the matrix holding the object.
void PlaceInNewColumn(advTemplateMatrix* matrix, vpeObject* object, int constant, int proportion)
{
    // Without a matrix or an object nothing is added, so callers need not test what they pass.
    if (!matrix || !object)
        return;
    matrix->AddColumns(constant, proportion, 1);
    // The count is read after the addition: a matrix of 1 column now has 2, and the object goes to
    // column index 1 in row 0.
    const int last = static_cast<int>(matrix->GetColumnCount()) - 1;
    matrix->AddCellAt(object, 0, last, 0, last, 0);
}

// -1 marks an absent object; the lookups and SetColours skip negative ids.
int IdOf(const vpeObject* object)
{
    return object ? object->GetId() : -1;
}
} // namespace

// =================================================================== light

vpeBannerLight::vpeBannerLight() = default;

vpeBannerLight::vpeBannerLight(const advContext& context)
{
    Create(context);
}

bool vpeBannerLight::Create(const advContext& context)
{
    if (!vpeBanner::Create(context))
        return false;
    const int height = Height(context);
    vpeContext style = *m_editor->GetContext();
    Background(style, B::kBuilt)
        .SetObjStyle(3)
        .SetSpacing(0)
        .SetImageAdjust(3)
        .SetBorder(0)
        .SetRect(0, 0, height, height);
    // Must stay the first object created: GetImageObject fetches id 0, and the click handler
    // reacts to id 0 only.
    vpeObject* picture = CreatePicture(*m_editor, style, B::LightPicture(B::LIGHT_ORANGE), this);
    m_state = B::LIGHT_ORANGE;
    AddToolTipTemplate(picture, "./res/res_chrono.xml", "root/tooltip", "name", "chrono_feu");
    m_editor->Bind(OBJECT_LEFT_DOWN, &vpeBannerLight::OnObjectLeftDown, this);
    FitInside();
    return true;
}

vpeObjectImage* vpeBannerLight::GetImageObject() const
{
    return dynamic_cast<vpeObjectImage*>(m_editor->GetObject(0));
}

// An unknown state is refused before anything is stored, so the light keeps its last valid state.
bool vpeBannerLight::SetLight(int state)
{
    if (!B::IsLight(state))
        return false;
    m_state = state;
    return UpdateImage();
}

// Shows the picture of m_state; SetLight and a click both end here. A picture that cannot be
// loaded is reported but still returns true: false means that there is no image object or no file
// name for the state.
bool vpeBannerLight::UpdateImage()
{
    vpeObjectImage* picture = GetImageObject();
    const wxString file = B::LightPicture(m_state);
    if (!picture || file.empty())
        return false;
    picture->SetImageName(file);
    if (!picture->GetImage())
        advMessage::Report(SinkOf(this), "Image introuvable : " + file, advMESSAGE_WARNING);
    picture->Refresh(true);
    return true;
}

void vpeBannerLight::SetColours(const chronoBanners::Colours& colours)
{
    Paint(GetImageObject(), colours);
    UpdateVirtualSize();
}

void vpeBannerLight::OnObjectLeftDown(wxCommandEvent& event)
{
    if (event.GetId() != 0)
        return;
    // The state advances first, because UpdateImage derives the picture from it.
    m_state = B::NextLight(m_state);
    UpdateImage();
}

// =================================================================== passage

vpeBannerPassage::vpeBannerPassage() = default;

vpeBannerPassage::vpeBannerPassage(const advContext& context, chronoBannerOwner* owner)
{
    Create(context, owner);
}

bool vpeBannerPassage::Create(const advContext& context, chronoBannerOwner* owner)
{
    if (!vpeBanner::Create(context))
        return false;
    // Without an explicit owner the parent is used if it implements chronoBannerOwner. Otherwise
    // the owner stays null: passage 1 is assumed below and clicks do nothing.
    m_owner = owner ? owner : dynamic_cast<chronoBannerOwner*>(context.GetParent());
    const int height = Height(context);
    advTemplateConsole* layout = m_editor->GetTemplate(true);
    advTemplateMatrix* matrix = layout ? layout->AddMatrix("1", "4", wxString(), wxString()) : nullptr;

    // One style serves all objects of the banner; each creation below replaces only its content,
    // so font, colours and alignment stay common.
    vpeContext style = *m_editor->GetContext();
    Background(style, B::kBuilt)
        .SetSpacing(0)
        .SetImageAdjust(3)
        .SetFontName("Calibri")
        .SetFontSize(height == 16 ? 10 : 12)
        .SetFontWeight(92)
        .SetObjStyle(3)
        .SetAlign(0x900)
        .SetFontColor(Colour(B::kBuilt.text))
        .SetPenSize(0);

    vpeObject* title = m_editor->CreateObject(style.SetTextObject(context.GetLabel()));
    m_ids.title = IdOf(title);
    AddToolTipText(title, "Configuration du Point de Passage", "./res/32x32_config.png");
    if (title && matrix)
        layout->AddCell(title, "a1", wxString(), wxString(), matrix);

    vpeObject* pending = m_editor->CreateObject(style.SetTextObject(wxString()));
    m_ids.pending = IdOf(pending);
    AddToolTipText(pending, "Impulsions en attente", wxString());
    // Fixed width, proportion 0: at height 32 this column takes 64 and each button after it 32.
    PlaceInNewColumn(matrix, pending, 2 * height, 0);

    const chronoAuiFrame* frame = chronoAuiFrame::FindChronoFrame(this);
    const int mode = frame ? frame->GetTimingMode() : chronoAuiFrame::MODE_STD;
    const int passage = m_owner ? m_owner->GetPassage() : 1;
    // Each call appends a column on the right, so the order of the calls below is the order of the
    // buttons on screen. The returned id is what connects a click with its action.
    auto picture = [&](const wxString& file, const wxString& tip, const wxString& tipImage) {
        vpeObject* object = CreatePicture(*m_editor, style, file, this);
        AddToolTipText(object, tip, tipImage);
        PlaceInNewColumn(matrix, object, height, 0);
        return IdOf(object);
    };
    // Passage and timing mode decide whether the absent and abandon buttons exist. A button left
    // out takes no column.
    if (B::HasDns(passage, mode))
        m_ids.dns =
            picture("./res/chrono32x32_out.png", wxString::FromUTF8("Absent au D\xC3\xA9part"), "./res/32x32_f11.png");
    if (B::HasDnf(passage, mode))
        m_ids.dnf = picture("./res/chrono32x32_out.png", "Abandon", "./res/32x32_f12.png");
    m_ids.manual = picture("./res/chrono32x32_hand.png", "Impulsion de Passage Manuelle", wxString());
    m_ids.cancel = picture("./res/chrono32x32_cancel.png", "Annulation Dernier Passage", wxString());
    m_ids.duplicate = picture("./res/chrono32x32_duplicate.png", "Duplication Dernier Passage", wxString());

    m_editor->Bind(OBJECT_LEFT_DOWN, &vpeBannerPassage::OnObjectLeftDown, this);
    FitInside();
    return true;
}

// An id below zero, or one whose object is not a text, gives null; the setters turn that into
// false.
vpeObjectText* vpeBannerPassage::GetText(int id) const
{
    return id >= 0 ? dynamic_cast<vpeObjectText*>(m_editor->GetObject(id)) : nullptr;
}

bool vpeBannerPassage::SetTitle(const wxString& title)
{
    vpeObjectText* text = GetText(m_ids.title);
    if (!text)
        return false;
    text->SetText(title);
    UpdateVirtualSize();
    return true;
}

// Writes the number of waiting impulses and colours its field, starting from the title's current
// colours so that the field can match the rest of the banner.
bool vpeBannerPassage::SetPendingCount(int count)
{
    vpeObjectText* title = GetText(m_ids.title);
    vpeObjectText* pending = GetText(m_ids.pending);
    if (!title || !pending)
        return false;
    const auto packed = [](const vpeColor& c) {
        // The reverse of Colour: 0x12, 0xC0 and 0x80 become 0x12C080. The widening casts come
        // before the shifts, which would not fit in eight bits.
        return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
    };
    const wxColour& titleText = title->GetFontColor();
    const B::Colours titleColours{packed(title->GetBackgroundColorStart()), packed(title->GetBackgroundColorEnd()),
                                  static_cast<uint32_t>(titleText.Red()) << 16 |
                                      static_cast<uint32_t>(titleText.Green()) << 8 | titleText.Blue()};
    // Stored only once both texts are found. SetColours reads it to decide whether the field may
    // be repainted.
    m_pending = count;
    Paint(pending, B::PendingColours(count, titleColours));
    pending->SetText(B::PendingText(count));
    UpdateVirtualSize();
    return true;
}

void vpeBannerPassage::SetColours(const chronoBanners::Colours& colours)
{
    // While impulses are waiting, the pending field keeps its own colours. When the count changes,
    // SetPendingCount reads the title again, so colours set in the meantime are not lost.
    for (int id : {m_ids.title, m_ids.pending, m_ids.dns, m_ids.dnf, m_ids.manual, m_ids.cancel, m_ids.duplicate})
        if (id >= 0 && (id != m_ids.pending || m_pending == 0))
            Paint(m_editor->GetObject(id), colours);
    UpdateVirtualSize();
}

// Passes the clicked id with the full set of ids to RunClick, which acts on the owner; no banner
// state changes here.
void vpeBannerPassage::OnObjectLeftDown(wxCommandEvent& event)
{
    if (m_owner)
        B::RunClick(m_ids, event.GetId(), *m_owner);
}

// =================================================================== parallel

vpeBannerParallel::vpeBannerParallel() = default;

vpeBannerParallel::vpeBannerParallel(const advContext& context, int mode)
{
    Create(context, mode);
}

bool vpeBannerParallel::Create(const advContext& context, int mode)
{
    if (!vpeBanner::Create(context))
        return false;
    advTemplateConsole* layout = m_editor->GetTemplate(true);
    // An existing matrix is reused, otherwise an empty one is made. The row has to be added before
    // any object, since PlaceInNewColumn adds columns only and uses row 0.
    advTemplateMatrix* matrix = layout ? layout->GetTemplateMatrix() : nullptr;
    if (layout && !matrix)
        matrix = layout->AddMatrix(wxArrayInt(), wxArrayInt(), wxString(), wxString());
    if (matrix)
        matrix->AddRows(0, 1, 1);

    vpeContext style = *m_editor->GetContext();
    Background(style, B::kNeutral)
        .SetSpacing(0)
        .SetImageAdjust(0)
        .SetFontName("Calibri")
        .SetFontSize(12)
        .SetFontWeight(92)
        .SetObjStyle(3)
        .SetAlign(0x900)
        .SetFontColor(Colour(B::kNeutral.text))
        .SetPenSize(1)
        .SetBorder(0xff)
        .SetTextObject(wxString());
    // Created before the difference, so the time stands on its left. In a mode without passage
    // time there is no such column and SetPassageTime returns false.
    if (B::HasPassageTime(mode))
    {
        vpeObject* time = m_editor->CreateObject(style);
        m_timeId = IdOf(time);
        AddToolTipText(time, "Temps de Passage", wxString());
        PlaceInNewColumn(matrix, time, 0, 1);
    }
    vpeObject* difference = m_editor->CreateObject(style);
    m_diffId = IdOf(difference);
    AddToolTipText(difference, "Ecart de Temps", wxString());
    // Constant 0 and proportion 1, the same as for the time: with both fields present they share
    // the width equally, and alone the difference takes all of it.
    PlaceInNewColumn(matrix, difference, 0, 1);
    FitInside();
    return true;
}

vpeObjectText* vpeBannerParallel::GetText(int id) const
{
    return id >= 0 ? dynamic_cast<vpeObjectText*>(m_editor->GetObject(id)) : nullptr;
}

// Text and colours are set together before one repaint, so an old colour is not drawn with a new
// result. The flag selects the colours and does not affect the text.
bool vpeBannerParallel::SetResult(const wxString& text, int flag)
{
    vpeObjectText* difference = GetText(m_diffId);
    if (!difference)
        return false;
    difference->SetText(text);
    Paint(difference, B::DifferenceColours(flag));
    difference->Refresh(true);
    return true;
}

// Changes the text only; the colours given at creation stay, unlike in SetResult.
bool vpeBannerParallel::SetPassageTime(const wxString& text)
{
    vpeObjectText* time = GetText(m_timeId);
    if (!time)
        return false;
    time->SetText(text);
    time->Refresh(true);
    return true;
}
