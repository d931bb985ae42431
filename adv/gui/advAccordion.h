// A book control whose pages stand one below the other as folds: each fold
// has a painted caption (gradient, optional texture, border, image, text,
// collapse or expand button) and, while expanded, its page below it.
//
// Captions are rendered once into pictures (one per caption state) whenever
// a style, a metric, the image list or the size changed; painting a fold only
// draws its picture, image, text and button.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/graphics.h>
#include <wx/panel.h>

#include "advContext.h"

// Declares a book control whose state is spread over three cooperating types. The control keeps
// what its captions share: the styles, the metrics computed from them, the finished pictures and a
// vector of folds in page order. A fold is a panel with the state of one page, and it may carry
// styles and pictures of its own that stand in for the shared ones. A style points back to the
// control it belongs to, so a change to it can reach that control. A flag records that metrics and
// pictures no longer match the settings, and UpdatePictures is the step that brings them up to
// date again.
class wxAccordion;

// These are separate bits to be combined in the window style, for example 1 | 4 = 5 for left
// buttons and bottom alignment. They fill the lowest four bits, so they do not collide with the
// wxBK_ orientation flags, which start at 0x10.
enum
{
    wxACCORDION_BUTTON_LEFT = 1,
    wxACCORDION_SINGLE_FOLD = 2,
    wxACCORDION_ALIGN_BOTTOM = 4,
    wxACCORDION_EXPANDED_FIRST = 8
};

// HitTest reports with these bits, not with the wxBK_HITTEST_ constants. Apart from NOWHERE the
// values differ: wxBK_HITTEST_ONICON is 0x2, which here means the caption, while the icon is 0x10.
enum
{
    wxACCORDION_HITTEST_NOWHERE = 0x1,
    wxACCORDION_HITTEST_ONCAPTION = 0x2,
    wxACCORDION_HITTEST_ONCAPTIONBORDER = 0x4,
    wxACCORDION_HITTEST_ONLABEL = 0x8,
    wxACCORDION_HITTEST_ONICON = 0x10,
    wxACCORDION_HITTEST_ONBUTTON = 0x20,
    wxACCORDION_HITTEST_ONPAGE = 0x40,
    wxACCORDION_HITTEST_ONPAGEBORDER = 0x80,
    wxACCORDION_HITTEST_ONPAGEMARGIN = 0x100
};

// The four types carry a wxBookCtrlEvent, so a handler reads the fold from GetSelection() and the
// earlier one from GetOldSelection(). Each declaration needs exactly one matching wxDEFINE_EVENT
// in a source file.
wxDECLARE_EVENT(wxEVT_ACCORDION_EXPANDING, wxBookCtrlEvent);
wxDECLARE_EVENT(wxEVT_ACCORDION_EXPANDED, wxBookCtrlEvent);
wxDECLARE_EVENT(wxEVT_ACCORDION_COLLAPSING, wxBookCtrlEvent);
wxDECLARE_EVENT(wxEVT_ACCORDION_COLLAPSED, wxBookCtrlEvent);

// The fully transparent colour (all four channels 0) stands for "no border".
bool wxAccordionIsTransparent(const wxColour& colour);

// One appearance of a caption.
class wxAccordionStyle
{
public:
    wxAccordionStyle();
    // The copy takes m_owner and m_pageStyle along with the look. A copy of an attached style
    // therefore points to the same accordion, and assigning a free-standing style over an attached
    // one clears the owner until SetOwner is called again.
    wxAccordionStyle(const wxAccordionStyle& other) = default;
    wxAccordionStyle& operator=(const wxAccordionStyle& other) = default;

    const wxGraphicsGradientStops& GetGradient() const { return m_gradient; }
    wxColour GetStartColour() const { return m_gradient.GetStartColour(); }
    wxColour GetEndColour() const { return m_gradient.GetEndColour(); }
    const wxColour& GetBorderColour() const { return m_border; }
    const wxBitmap& GetTexture() const { return m_texture; }
    const wxColour& GetTextColour() const { return m_text; }
    const wxFont& GetFont() const { return m_font; }

    void SetStartColour(const wxColour& colour);
    void SetEndColour(const wxColour& colour);
    void AddStop(const wxColour& colour, float position);
    void ResetStops();
    // The page style hands its border colour to the accordion's page border.
    void SetBorderColour(const wxColour& colour);
    void SetTexture(const wxBitmap& texture);
    void SetTextColour(const wxColour& colour);
    void SetFont(const wxFont& font);

    // Stores a plain back pointer without marking pictures out of date or passing on the border
    // colour. The style does not own the accordion, so the accordion has to outlive its use
    // through this pointer.
    void SetOwner(wxAccordion* owner, bool pageStyle)
    {
        m_owner = owner;
        m_pageStyle = pageStyle;
    }
    bool IsPageStyle() const { return m_pageStyle; }
    // Stores the border colour without passing it on (the accordion's own use).
    void StoreBorderColour(const wxColour& colour) { m_border = colour; }

private:
    void Touch();

    wxGraphicsGradientStops m_gradient;
    wxColour m_border;
    wxBitmap m_texture;
    wxColour m_text;
    wxFont m_font;
    // Null for a free-standing style, such as one a caller fills in before handing it to the
    // accordion.
    wxAccordion* m_owner = nullptr;
    bool m_pageStyle = false;
};

// Apart from the client number, the fold's own fields have no public setters. The accordion writes
// them directly as a friend, because a change of state usually also concerns layout and pictures,
// which the fold does not manage.
class wxAccordionFold : public wxPanel
{
public:
    wxAccordionFold(wxAccordion* owner, wxWindow* page, bool collapsed);
    ~wxAccordionFold() override;

    wxWindow* GetPage() const { return m_page; }
    const wxRect& GetLabelRect() const { return m_labelRect; }
    const wxString& GetCaption() const { return m_caption; }
    int GetImage() const { return m_image; }
    int GetClientNumber() const { return m_clientNumber; }
    // Only stores the number, with no relayout or repaint. It is separate from the page index,
    // which is the fold's position in the accordion's m_folds.
    void SetClientNumber(int number) { m_clientNumber = number; }
    bool IsCollapsed() const { return m_collapsed; }
    bool IsNarrow() const { return m_narrow; }
    bool IsFixed() const { return m_fixed; }
    bool IsFoldEnabled() const { return m_enabled; }
    bool IsHovered() const { return m_hovered; }

private:
    friend class wxAccordion;
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void ForwardMouse(wxMouseEvent& event);

    wxAccordion* m_owner;
    wxWindow* m_page;
    wxRect m_labelRect;
    wxString m_caption;
    // -1 equals wxBookCtrlBase::NO_IMAGE, so a new fold has no image.
    int m_image = -1;
    int m_clientNumber = -1;
    // Has no default value here, like m_owner and m_page, so the constructor must set it.
    bool m_collapsed;
    bool m_narrow = false;
    bool m_fixed = false;
    bool m_enabled = true;
    bool m_hovered = false;
    // Null while the fold has no collapsed style of its own. The fold owns the object, so a
    // pointer to it becomes invalid when the fold is destroyed.
    std::unique_ptr<wxAccordionStyle> m_ownCollapsed;
    std::unique_ptr<wxAccordionStyle> m_ownExpanded;
    // Own pictures exist for the collapsed and expanded states alone. The highlighted and disabled
    // states have no counterpart in the fold, just the accordion's shared pictures.
    std::unique_ptr<wxBitmap> m_ownCollapsedPicture;
    std::unique_ptr<wxBitmap> m_ownExpandedPicture;
};

class wxAccordion : public wxBookCtrlBase
{
public:
    // The caption pictures, in order.
    enum Picture
    {
        // The values 0 to 4 run in the same order as the first five entries of m_styles:
        // PICTURE_DISABLED is 4, and GetDisabledStyle returns m_styles[4]. Reordering one side
        // means reordering the other.
        PICTURE_COLLAPSED,
        PICTURE_EXPANDED,
        PICTURE_COLLAPSED_HIGHLIGHT,
        PICTURE_EXPANDED_HIGHLIGHT,
        PICTURE_DISABLED,
        // Must stay last: its value, 5, sizes m_pictures and m_textPositions. It is not a picture
        // itself and must not be passed to GetPicture or GetTextPosition.
        PICTURE_COUNT
    };
    enum Shape
    {
        SHAPE_ROUNDED,
        SHAPE_TOP_ROUNDED,
        SHAPE_BOTTOM_ROUNDED
    };

    // Supports two-step creation: until Create has run there is no window, and m_filler is null.
    wxAccordion() = default;
    wxAccordion(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxAccordion");
    ~wxAccordion() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxAccordion");

    // ---------------------------------------------------------------- book control
    bool InsertPage(size_t n, wxWindow* page, const wxString& text, bool select = false,
                    int imageId = NO_IMAGE) override;
    // Both toggle fold n (SetSelection with events) and return the previous selection.
    int SetSelection(size_t n) override;
    // Because the call toggles, a second call with the same n undoes the first, whereas selecting
    // the current page of an ordinary book control leaves it shown.
    int ChangeSelection(size_t n) override;
    int HitTest(const wxPoint& point, long* flags = nullptr) const override;
    bool SetPageText(size_t n, const wxString& text) override;
    wxString GetPageText(size_t n) const override;
    int GetPageImage(size_t n) const override;
    bool SetPageImage(size_t n, int image) override;
    void SetWindowStyleFlag(long style) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool Layout() override;
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // ---------------------------------------------------------------- folds
    bool Collapse(size_t n);
    bool Expand(size_t n);
    bool IsCollapsed(size_t n) const;
    bool IsExpanded(size_t n) const;
    bool EnableFold(size_t n);
    bool DisableFold(size_t n);
    bool IsFoldEnabled(size_t n) const;
    bool IsFoldDisabled(size_t n) const;
    // With create false no style is made, so the caller must be ready for a null result when the
    // fold has none of its own.
    wxAccordionStyle* GetFoldCollapsedStyle(size_t n, bool create);
    wxAccordionStyle* GetFoldExpandedStyle(size_t n, bool create);
    bool SetFoldFixed(size_t n);
    bool SetFoldNarrow(size_t n);
    bool SetFoldFixedNarrow(size_t n);
    // The bounds check also covers a failed search: wxNOT_FOUND (-1) converted to size_t becomes
    // the largest value, which is never below the size, so the result is null.
    wxAccordionFold* GetFold(size_t n) const { return n < m_folds.size() ? m_folds[n] : nullptr; }
    // The fold's rectangle in accordion coordinates (empty for a missing fold).
    wxRect GetFoldRect(size_t n) const;

    // ---------------------------------------------------------------- appearance
    wxAccordionStyle& GetCollapsedStyle() { return m_styles[0]; }
    wxAccordionStyle& GetExpandedStyle() { return m_styles[1]; }
    wxAccordionStyle& GetCollapsedHighlightStyle() { return m_styles[2]; }
    wxAccordionStyle& GetExpandedHighlightStyle() { return m_styles[3]; }
    wxAccordionStyle& GetDisabledStyle() { return m_styles[4]; }
    wxAccordionStyle& GetPageStyle() { return m_styles[5]; }
    // Whole styles go through SetStyleAt instead of a plain assignment to the reference from the
    // getter, since that assignment would also overwrite the owner pointer and the page flag.
    void SetCollapsedStyle(const wxAccordionStyle& style) { SetStyleAt(0, style); }
    void SetExpandedStyle(const wxAccordionStyle& style) { SetStyleAt(1, style); }
    void SetCollapsedHighlightStyle(const wxAccordionStyle& style) { SetStyleAt(2, style); }
    void SetExpandedHighlightStyle(const wxAccordionStyle& style) { SetStyleAt(3, style); }
    void SetDisabledStyle(const wxAccordionStyle& style) { SetStyleAt(4, style); }
    void SetPageStyle(const wxAccordionStyle& style) { SetStyleAt(5, style); }

    int GetCaptionHeight() const { return m_captionHeight; }
    void SetFoldSpacing(int spacing);
    int GetFoldSpacing() const { return m_foldSpacing; }
    // Only stores the value; the pictures are not marked out of date.
    void SetCaptionToggles(int on) { m_captionToggles = on; }
    int GetCaptionToggles() const { return m_captionToggles; }
    void SetCornerRadius(double radius);
    double GetCornerRadius() const { return m_cornerRadius; }
    void SetGradientAngle(double angle);
    double GetGradientAngle() const { return m_gradientAngle; }
    void SetCaptionJoinsPage(int on);
    int GetCaptionJoinsPage() const { return m_captionJoinsPage; }
    void SetMinCaptionHeight(int height);
    int GetMinCaptionHeight() const { return m_minCaptionHeight; }
    void SetImageMargins(const wxSize& margins);
    wxSize GetImageMargins() const { return m_imageMargins; }
    void SetTextMargins(const wxSize& margins);
    wxSize GetTextMargins() const { return m_textMargins; }
    void SetButtonMargins(const wxSize& margins);
    wxSize GetButtonMargins() const { return m_buttonMargins; }
    void SetCollapseButton(const wxBitmap& bitmap);
    const wxBitmap& GetCollapseButton() const { return m_collapseButton; }
    void SetExpandButton(const wxBitmap& bitmap);
    const wxBitmap& GetExpandButton() const { return m_expandButton; }
    void SetDisabledLook(int look);
    int GetDisabledLook() const { return m_disabledLook; }
    void SetHighlighting(int on);
    int GetHighlighting() const { return m_highlighting; }
    void SetDisabledBrightness(int brightness);
    int GetDisabledBrightness() const { return m_disabledBrightness; }
    void SetPageBorder(int border);
    int GetPageBorder() const { return m_pageBorder; }
    void SetPageCornerRadius(double radius);
    double GetPageCornerRadius() const { return m_pageCornerRadius; }
    void SetBackgroundBitmap(const wxBitmap& bitmap);
    const wxBitmap& GetBackgroundBitmap() const { return m_backgroundBitmap; }
    // The page style's border colour: decides the fold margins and the page hit flags.
    void SetPageBorderColour(const wxColour& colour);

    // ---------------------------------------------------------------- computed
    const wxRect& GetButtonRect() const { return m_buttonRect; }
    const wxRect& GetIconRect() const { return m_iconRect; }
    // There is one position per picture because the five styles can have different fonts, and so
    // different text heights. The index is not checked and must be below PICTURE_COUNT.
    wxPoint GetTextPosition(Picture picture) const { return m_textPositions[picture]; }
    int GetTextWidth() const { return m_textWidth; }
    const wxBitmap& GetPicture(Picture picture) const { return m_pictures[picture]; }
    bool ArePicturesOutOfDate() const { return m_outOfDate; }
    // Sets the flag and nothing more, so several changes in a row can share one recomputation in
    // the next UpdatePictures.
    void MarkPicturesOutOfDate() { m_outOfDate = true; }
    // Recomputes the caption metrics and pictures when they are out of date
    // (only while both buttons are valid bitmaps).
    void UpdatePictures();
    wxWindow* GetFiller() const { return m_filler; }

    // The gradient's start and end points on a W x H caption at the angle (degrees).
    static void GradientPoints(double angle, double width, double height, wxPoint2DDouble& start,
                               wxPoint2DDouble& end);
    // The picture of a caption of the given size.
    static wxBitmap RenderPicture(int width, int height, double radius, const wxPoint2DDouble& start,
                                  const wxPoint2DDouble& end, const wxAccordionStyle& style, bool bottomLine,
                                  Shape shape);

    // What a left button release and a left double click at the point do.
    void ClickAt(const wxPoint& point);
    void DoubleClickAt(const wxPoint& point);

protected:
    // The base class calls this for both RemovePage and DeletePage, and the latter deletes the
    // returned window. The fold must leave m_folds in the same step, or later indices would no
    // longer match the base class's pages.
    wxWindow* DoRemovePage(size_t n) override;

private:
    friend class wxAccordionFold;
    // The index runs from 0 to 5 in the order of the style getters, with 5 for the page style.
    void SetStyleAt(int index, const wxAccordionStyle& style);
    // Two calls on the same fold restore its state, which is what makes refreshing an expanded
    // fold by toggling it twice possible.
    void Toggle(size_t n, bool events);
    // Takes the wanted state, not a change, and in the opposite sense to the fold's field:
    // expanded true corresponds to m_collapsed false.
    void SetFoldState(wxAccordionFold* fold, bool expanded);
    void ApplyStyle(long style, size_t kept);
    void Rearrange();
    void RestorePageOrder();
    void UpdateStretch();
    int MarginHeight() const;
    void ComputeMetrics();
    void PaintFold(wxAccordionFold* fold, wxDC& dc);
    bool SendFoldEvent(wxEventType type, size_t n, int oldSelection);
    void OnSize(wxSizeEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnFillerPaint(wxPaintEvent& event);
    void OnBackgroundPaint(wxPaintEvent& event);

    // The index n in the public methods is a position in this vector. With
    // wxACCORDION_EXPANDED_FIRST the order on screen can differ, so do not derive n from where a
    // fold stands. The pointers do not own the folds: erasing an entry destroys no window.
    std::vector<wxAccordionFold*> m_folds; // page order
    // Starts true so that the first UpdatePictures with valid buttons does the work.
    bool m_outOfDate = true;
    // Not owned. It serves to notice a changed image list by comparison, since this class does not
    // override SetImageList.
    const wxImageList* m_seenImages = nullptr;
    wxPanel* m_filler = nullptr;
    // One height serves the captions of all folds. The initial 20 equals the default minimum and
    // holds until metrics are computed.
    int m_captionHeight = 20;
    wxRect m_buttonRect;
    wxRect m_iconRect;
    wxPoint m_textPositions[PICTURE_COUNT];
    int m_textWidth = 0;
    wxBitmap m_pictures[PICTURE_COUNT];
    int m_foldSpacing = 5;
    int m_captionToggles = 0;
    double m_cornerRadius = 0;
    double m_gradientAngle = 0;
    int m_captionJoinsPage = 0;
    int m_minCaptionHeight = 20;
    wxSize m_imageMargins{5, 5};
    wxSize m_textMargins{5, 5};
    wxSize m_buttonMargins{5, 5};
    // A default wxBitmap is not valid, and UpdatePictures does nothing until this one and
    // m_expandButton both are.
    wxBitmap m_collapseButton;
    wxBitmap m_expandButton;
    int m_disabledLook = 0;
    int m_highlighting = 0;
    int m_disabledBrightness = 60;
    int m_pageBorder = 5;
    double m_pageCornerRadius = 0;
    wxBitmap m_backgroundBitmap;
    // One entry more than PICTURE_COUNT: the sixth is the page style, which has no caption
    // picture. A loop over pictures must stop at 5, not 6.
    wxAccordionStyle m_styles[6];

    // Lets wxWidgets create the class by name, which requires the default constructor above and a
    // matching wxIMPLEMENT_DYNAMIC_CLASS in a source file.
    wxDECLARE_DYNAMIC_CLASS(wxAccordion);
};

// The accordion created from a construction record.
class advAccordion : public wxAccordion
{
public:
    advAccordion() = default;
    // Being explicit, it keeps a construction record from turning silently into a window where an
    // accordion is expected.
    explicit advAccordion(const advContext& context);
    size_t CollapseAll();
    size_t ExpandAll();
    // Toggles every expanded fold twice without events, laying it out again.
    size_t RefreshExpanded();
};
