// Page objects: what a page document holds and draws. The base carries what
// every kind shares (rectangle in tenths of a millimetre, identity in its
// document, parent and group links, type code, style bits, template node);
// the kinds add their style: frames (background, border pen, spacing,
// alignment), texts, images, lines, QR codes and charts.
//
// Every kind answers the class information of vpeObject, so a kind-of test
// against vpeObject holds for all of them; the kind itself is the type code.
// The document owns its objects (vpeContainer); an object borrows its
// document and its template node.
//
// Objects paint themselves on a device context in the device rectangle
// their engine gives them (vpeEditorEngine::DrawPage).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include "vpeContext.h"
#include "vpeConvert.h"

class vpeContainer;
class vpeEditorEngine;
class wxBitmap;
class wxBrush;
class wxDC;
class wxFont;
class wxImage;
class wxRegion;
class wxXmlNode;

// While it lives, the texts drawn on its device context leave their font
// and colour set for the next text, and the caller's come back once, when it
// ends; a text without a font of its own is still drawn in the caller's
// font. A page of many texts in one font then sets that font once instead of
// twice per text (each setting makes a font anew on a graphics context).
// The device's resolution is asked once per page: a window's device asks
// the display server, and each text would wait for its answer.
// Held on the drawing thread's stack (pages may nest, each for its own
// device); DrawPage makes one around its objects.
class vpeTextPage
{
public:
    explicit vpeTextPage(wxDC& dc);
    ~vpeTextPage();
    vpeTextPage(const vpeTextPage&) = delete;
    vpeTextPage& operator=(const vpeTextPage&) = delete;

    // The page being drawn on `dc` on this thread, or null.
    static const vpeTextPage* Of(const wxDC& dc);
    // Puts the caller's font back on the device when another is set.
    void RestoreFont() const;
    // The device's resolution, asked at the first call.
    wxSize GetPPI() const;

private:
    wxDC& m_dc;
    wxFont m_font;
    wxColour m_colour;
    const vpeTextPage* m_outer;
    mutable wxSize m_ppi;
};

// Selection handles, named by the sides of the object they touch; corners
// combine them. 0: inside on no handle; -1: outside (or invisible).
enum
{
    vpeHANDLE_OUTSIDE = -1,
    vpeHANDLE_NONE = 0,
    vpeHANDLE_TOP = 1,
    vpeHANDLE_RIGHT = 2,
    vpeHANDLE_BOTTOM = 4,
    vpeHANDLE_LEFT = 8,
    vpeHANDLE_TOP_LEFT = 9,
    vpeHANDLE_TOP_RIGHT = 3,
    vpeHANDLE_BOTTOM_RIGHT = 6,
    vpeHANDLE_BOTTOM_LEFT = 12
};

// Parts a natural size adds up: the content, the border, the inner spacing.
enum
{
    vpeSIZE_CONTENT = 1,
    vpeSIZE_BORDER = 2,
    vpeSIZE_SPACING = 4,
    vpeSIZE_ALL = 255
};

class vpeObject : public wxObject
{
public:
    explicit vpeObject(vpeContainer* container = nullptr) : m_container(container) {}
    // Retires the object for the scripts' handles: a handle made for it
    // finds nothing from now on, even when a new object takes its address.
    ~vpeObject() override;

    // Takes type, parent id, group id, rectangle, style and node.
    virtual void FromContext(const vpeContext& context);
    // A new object of the same kind, detached (id -1) but referring to the
    // same document and node; the caller owns it.
    virtual vpeObject* Clone() const;
    // Reset, then the other object's document, links, rectangle, style,
    // type and node (and each kind its own style); the id stays -1.
    virtual void Copy(const vpeObject& from);
    // The context that makes this object again (a page-default context with
    // the object's values); returns it.
    virtual vpeContext& ToContext(vpeContext& context) const;
    // Back to the detached state: no id, parent, group or document, empty
    // rectangle (style, type and node stay).
    virtual void Reset();
    // The object now belongs to the document: its shared pen, font and
    // picture are taken from that document's caches (copies between
    // documents, and the clipboard's, never point into another's caches).
    virtual void MoveToDocument(vpeContainer* document);
    // Moves the object's id to an existing page of its document; false
    // without a document, for a page that does not exist or an object on no
    // page.
    virtual bool SetPage(int page);
    // The page holding the object, -1 without a document or page.
    int GetPage() const;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetParentId() const { return m_parentId; }
    void SetParentId(int id) { m_parentId = id; }
    int GetGroupId() const { return m_groupId; }
    void SetGroupId(int id) { m_groupId = id; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    wxXmlNode* GetNode() const { return m_node; }
    void SetNode(wxXmlNode* node) { m_node = node; }
    vpeContainer* GetContainer() const { return m_container; }
    void SetContainer(vpeContainer* container) { m_container = container; }
    // The engine that owns the document, null without one.
    vpeEditorEngine* GetEngine() const;

    wxRect GetRect() const { return wxRect(m_x, m_y, m_width, m_height); }
    void SetRect(const wxRect& rect);
    void Offset(int dx, int dy);
    uint8_t GetStyle() const { return m_style; }
    void SetStyle(uint8_t style) { m_style = style; }
    bool IsVisible() const { return (m_style & 0x01) != 0; }
    bool IsPrintable() const { return (m_style & 0x08) != 0; }
    void SetVisible(bool on) { SetStyleBit(0x01, on); }
    void SetPrintable(bool on) { SetStyleBit(0x08, on); }
    // Bits carried, copied and exported with the style, read by no drawing.
    void SetFlag02(bool on) { SetStyleBit(0x02, on); }
    bool HasFlag02() const { return (m_style & 0x02) != 0; }
    void SetFlag04(bool on) { SetStyleBit(0x04, on); }
    bool HasFlag04() const { return (m_style & 0x04) != 0; }
    void SetFlag10(bool on) { SetStyleBit(0x10, on); }
    bool HasFlag10() const { return (m_style & 0x10) != 0; }
    bool Intersects(const wxRect& rect) const { return GetRect().Intersects(rect); }

    // ---------------------------------------------------------------- children
    // An object's children are the objects whose parent id is its id. They
    // are looked for either among the ids that follow the object's own in an
    // order list (a page's ascending ids, vpePage::GetIds), or among the ids
    // from the object's own + 1 to a last id (negative: the document's last
    // id). Without a document an object has no children.
    //
    // Appends the direct children to the list and returns its size; with an
    // order list that lacks the object's id, a report and nothing added.
    int GetChildren(std::vector<vpeObject*>& list, const std::vector<int>& order) const;
    int GetChildren(std::vector<vpeObject*>& list, int lastId = -1) const;
    // The rectangle widened to hold every descendant's (right and bottom
    // edges inclusive).
    wxRect GetBoundsWithChildren(const std::vector<int>& order) const;
    wxRect GetBoundsWithChildren(int lastId = -1) const;
    // The rectangle becomes the bounds of the descendants, from the
    // object's position (its own size set to 0 first). The order list must
    // start with the object's id (reported otherwise).
    void FitToChildren(const std::vector<int>& order);
    void FitToChildren(int lastId = -1);
    // Offset the object and every descendant.
    void OffsetWithChildren(int dx, int dy, const std::vector<int>& order);
    void OffsetWithChildren(int dx, int dy, int lastId = -1);
    // The object and every descendant onto the page (created when missing),
    // each offset by (dx, dy). False without a document or for a page
    // number the document refuses.
    bool MoveToPageWithChildren(int page, int dx, int dy, const std::vector<int>& order);
    bool MoveToPageWithChildren(int page, int dx, int dy, int lastId = -1);
    // 0 for the object's own id, 1 for its parent's, 2 for the
    // grandparent's...; -1 when the chain of parents ends (or loops) without
    // meeting the id.
    int GetAncestorDistance(int id) const;

    // ---------------------------------------------------------------- drawing (vpeObjectDraw.cpp)
    // Paints the object into the device rectangle its engine computed from
    // its page rectangle. The base draws a rectangle with a black pen on a
    // white brush; each kind draws itself.
    virtual void Draw(wxDC& dc, const wxRect& rect) const;
    // Draws the object at its place in device pixels and, when it is
    // selected, its handles (the focus handles for the engine's current
    // object).
    virtual void Paint(wxDC& dc, const vpeEditorEngine& engine) const;
    // In the document's selection.
    bool IsSelected() const;
    // Drawn as selected (highlight colours, handles): in the selection and
    // not being printed, since paper shows no editing marks.
    bool ShowsSelection() const;
    // The handle code under a device point for the object shown in the
    // device rectangle (vpeHANDLE_*).
    virtual int HitTestHandle(const wxPoint& point, const wxRect& rect) const;
    // The same for the object's own rectangle.
    virtual int HitTest(const wxPoint& point) const { return HitTestHandle(point, GetRect()); }
    // The eight handles around a device rectangle: blue, or yellow for the
    // focused object, outlined in red.
    virtual void DrawHandles(wxDC& dc, const wxRect& rect) const;
    virtual void DrawFocusHandles(wxDC& dc, const wxRect& rect) const;
    // Appends the eight handle squares around a device rectangle; draws
    // squares as handles (red, the brush one pixel in), all in two fills,
    // so a page paints the handles of a large selection at once.
    void AddHandleSquares(const wxRect& rect, std::vector<wxRect>& squares) const;
    static void DrawHandleSquares(wxDC& dc, const std::vector<wxRect>& squares, const wxBrush& brush);
    // One handle's rectangle around a device rectangle; empty, with a
    // report, for a code that names no handle.
    static wxRect GetHandleRect(int handle, const wxRect& rect, const wxSize& size);
    // The document's handle size (8 x 8 without a document).
    wxSize GetHandleSize() const;
    // The mouse cursor over a handle: the hand inside, the sizing arrows of
    // each side and corner, the arrow for anything else.
    static wxCursor GetCursor(int handle);
    static wxStockCursor GetCursorId(int handle);
    // Repaints the object on its engine's window now (nothing without one).
    virtual void Refresh(bool invalidate);
    // The area the object covers, for window shapes: its rectangle, scaled
    // from the source size to the target size when asked and they differ.
    virtual wxRegion GetRegion(const wxSize& target, const wxSize& source, bool scale) const;
    // x and width by the widths, y and height by the heights of target /
    // source (multiplied before divided); as is when not asked or equal.
    static wxRect ScaleRect(const wxRect& rect, const wxSize& target, const wxSize& source, bool scale);

protected:
    // The descendants, each once whatever the parent ids say.
    std::vector<vpeObject*> GetDescendants(const std::vector<int>* order, int lastId) const;
    wxRect BoundsWithChildren(const std::vector<int>* order, int lastId) const;
    void SetStyleBit(uint8_t bit, bool on) { m_style = static_cast<uint8_t>(on ? (m_style | bit) : (m_style & ~bit)); }
    // The handles with the given fill.
    void DrawHandleSet(wxDC& dc, const wxRect& rect, const wxBrush& brush) const;

    int32_t m_id = -1;
    int32_t m_parentId = -1;
    int32_t m_groupId = -1;
    vpeContainer* m_container = nullptr;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    uint8_t m_style = 0x09;
    int32_t m_type = 0;
    wxXmlNode* m_node = nullptr;

    wxDECLARE_DYNAMIC_CLASS(vpeObject);
};

// A rectangle with a background, a border drawn with a shared pen, inner
// spacing and an alignment; the base of the kinds that draw content.
class vpeObjectFrame : public vpeObject
{
public:
    explicit vpeObjectFrame(vpeContainer* container = nullptr);
    void FromContext(const vpeContext& context) override;
    vpeObject* Clone() const override;
    void Copy(const vpeObject& from) override;
    vpeContext& ToContext(vpeContext& context) const override;
    void MoveToDocument(vpeContainer* document) override;

    // Room the border takes: zero without pen, width or side; the whole
    // width for the four sides, half the width per side otherwise.
    wxSize GetBorderExtent() const;
    // Left + right, top + bottom spacing.
    wxSize GetSpacingExtent() const;
    const vpePen* GetPen() const { return m_pen; }
    // The pen's fields; without a pen: no sides, black, width 0, solid.
    int GetPenBorder() const { return m_pen ? m_pen->border : 0; }
    wxColour GetPenColor() const { return m_pen ? vpeToColour(m_pen->colour) : *wxBLACK; }
    int GetPenSize() const { return m_pen ? m_pen->width : 0; }
    int GetPenStyle() const { return m_pen ? m_pen->style : 100; }
    // Each takes the document's shared record with the one field changed;
    // nothing without a pen or a document.
    void SetPenBorder(int sides);
    void SetPenColor(const wxColour& colour);
    void SetPenSize(int width);
    void SetPenStyle(int style);
    // GetBorderExtent with the width in device pixels (rounded up to an even
    // number) in a paged document; GetSpacingExtent in device pixels.
    wxSize GetBorderExtentDevice() const;
    wxSize GetSpacingExtentDevice() const;
    int GetBackgroundMode() const { return m_backgroundMode; }
    const vpeColor& GetBackgroundColorStart() const { return m_backgroundStart; }
    const vpeColor& GetBackgroundColorEnd() const { return m_backgroundEnd; }
    // The editor's hover highlight: start and end exchanged (twice restores).
    void SwapBackgroundColors() { std::swap(m_backgroundStart, m_backgroundEnd); }
    int GetAlignHorz() const { return m_alignHorz; }
    int GetAlignVert() const { return m_alignVert; }
    int GetAlign() const { return m_alignHorz | m_alignVert; }
    void SetAlign(int bits) { m_alignHorz = bits & 0x300; m_alignVert = bits & 0xC00; }
    void SetBkMode(int mode) { m_backgroundMode = mode; }
    void SetBkColorStart(const vpeColor& colour) { m_backgroundStart = colour; }
    void SetBkColorEnd(const vpeColor& colour) { m_backgroundEnd = colour; }
    void SetTransparentColor(const vpeColor& colour) { m_transparent = colour; }
    void SetSpacing(int left, int right, int top, int bottom);
    const vpeColor& GetTransparentColor() const { return m_transparent; }
    int GetSpacingLeft() const { return m_spacingLeft; }
    int GetSpacingRight() const { return m_spacingRight; }
    int GetSpacingTop() const { return m_spacingTop; }
    int GetSpacingBottom() const { return m_spacingBottom; }

    // ---------------------------------------------------------------- drawing (vpeObjectDraw.cpp)
    // Background, then border.
    void Draw(wxDC& dc, const wxRect& rect) const override;
    // A transparent frame covers only what it draws (the pixels that are not
    // its mask colour); any other its rectangle.
    wxRegion GetRegion(const wxSize& target, const wxSize& source, bool scale) const override;
    // The transparent colour, or when none is set the engine's (its default
    // without an engine).
    wxColour GetMaskColour() const;
    // The device rectangle less the spacings (converted by the engine when
    // the object has one).
    wxRect GetInnerRect(const wxRect& rect) const;
    // Plain fill or gradient over the rectangle; the highlight colour when
    // selected.
    void DrawBackground(wxDC& dc, const wxRect& rect) const;
    // The border sides, and the rectangle shrunk to the room they leave.
    void DrawBorder(wxDC& dc, wxRect& rect) const;

    // ---------------------------------------------------------------- text (vpeObjectText.cpp)
    // A text inside the rectangle's inner part, in the frame's alignment,
    // spacing and background: fitted, ellipsized and aligned on one line,
    // or split into lines at line feeds. Text objects draw their text with
    // it, charts their labels.
    void DrawText(wxDC& dc, const wxString& text, const wxRect& rect, const wxFont* font, const wxColour& colour,
                  int adjust) const;
    // Shrinks a copy of the font a pixel at a time (never below 2 pixels)
    // until the text fits the rectangle in the directions the adjust mode
    // asks; false when the mode asks no shrinking or there is no font. With
    // `extent`, the text's extent in the fitted font as drawn.
    bool FitFont(wxDC& dc, const wxString& text, const wxRect& rect, const wxFont* font, int adjust, wxFont& fitted,
                 wxSize* extent = nullptr) const;

protected:
    // The font as drawn: the engine's device font, or the font itself.
    wxFont DeviceFont(const wxFont& font) const;
    // The border and spacing parts of a natural size.
    wxSize FrameExtent(int flags) const;
    // The pen record changed by the function, through the document's cache.
    template <class Change>
    void ChangePen(Change change);
    // The border extent for a pen width.
    wxSize BorderExtentOf(int width) const;
    // A length in tenths of a millimetre as device pixels (as is without an
    // engine or in a window canvas).
    int ToDevice(int length) const;

    int32_t m_backgroundMode = vpeBACKGROUND_TRANSPARENT;
    vpeColor m_backgroundStart{255, 255, 255, 255};
    vpeColor m_backgroundEnd{255, 255, 255, 255};
    vpeColor m_transparent{0, 0, 0, 0};
    const vpePen* m_pen = nullptr; // the document's cached record
    int32_t m_spacingLeft = 0, m_spacingRight = 0, m_spacingTop = 0, m_spacingBottom = 0;
    int32_t m_alignHorz = 0;
    int32_t m_alignVert = 0x800;

private:
    // FitFont, remembered for the last text, area, font, mode and device:
    // banners and boards repaint the same texts often, and each fitting
    // measures the text once per pixel of height it removes.
    // The case also keeps the font set on the device and, for one line, the
    // line as shown and its extent.
    struct FitMemo;
    const FitMemo& FitFontRemembered(wxDC& dc, const wxString& text, const wxRect& rect, const wxFont* font,
                                     int adjust) const;
    mutable std::shared_ptr<const FitMemo> m_fitMemo;
};

class vpeObjectText : public vpeObjectFrame
{
public:
    explicit vpeObjectText(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_TEXT; }
    void FromContext(const vpeContext& context) override;
    vpeObject* Clone() const override;
    void Copy(const vpeObject& from) override;
    vpeContext& ToContext(vpeContext& context) const override;
    void MoveToDocument(vpeContainer* document) override;

    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text; }
    // Replaces the text and repaints the object.
    void SetLabel(const wxString& text);
    int GetFontAdjust() const { return m_adjust; }
    void SetFontAdjust(int mode) { m_adjust = mode; }
    const vpeFont& GetFontRecord() const { return m_font; }
    // The document's shared font (null without a document).
    const wxFont* GetFont() const { return m_fontObject; }
    const wxColour& GetFontColor() const { return m_textColour; }
    void SetFontColor(const wxColour& colour) { m_textColour = colour; }
    double GetFontOrientation() const { return m_orientation; }
    bool IsRotated() const { return m_rotated; }
    // Angles below a thousandth of a degree are stored as 0 (not rotated).
    void SetFontOrientation(double degrees);
    // The document's shared font for the font's face, size, weight, style
    // and underline (nothing without a document).
    void SetFont(const wxFont& font);
    // The same with one field of the current font changed (nothing without
    // a font or a document); styles and weights in the record numbering.
    void SetFontStyle(int style);
    void SetFontWeight(int weight);
    // The current font at that pixel height.
    void SetFontPixelSize(int height);
    // Flags vpeSIZE_*: the text's extent (measured by the engine), the
    // border, the spacing.
    wxSize GetNaturalSize(int flags) const;
    int GetNaturalHeight(int flags) const;

    // ---------------------------------------------------------------- drawing (vpeObjectText.cpp)
    // Background, border, then the text inside.
    void Draw(wxDC& dc, const wxRect& rect) const override;
    // The text turned by the angle from the inner rectangle's top-left corner.
    void DrawRotated(wxDC& dc, const wxString& text, double angle, const wxRect& rect, const wxFont* font,
                     const wxColour& colour) const;

private:
    wxString m_text;
    vpeFont m_font;
    const wxFont* m_fontObject = nullptr; // the document's cached font
    int32_t m_adjust = 0;
    bool m_rotated = false;
    double m_orientation = 0.0;
    wxColour m_textColour{0, 0, 0};
};

class vpeObjectImage : public vpeObjectFrame
{
public:
    explicit vpeObjectImage(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_IMAGE; }
    void FromContext(const vpeContext& context) override;
    vpeObject* Clone() const override;
    void Copy(const vpeObject& from) override;
    vpeContext& ToContext(vpeContext& context) const override;
    void MoveToDocument(vpeContainer* document) override;

    // Takes the document's cached picture of the file (null when it cannot
    // be loaded).
    void SetImageName(const wxString& name);
    const wxString& GetImageName() const { return m_imageName; }
    const wxImage* GetImage() const { return m_image; }
    int GetImageAdjust() const { return m_adjust; }
    void SetImageAdjust(int mode) { m_adjust = mode; }
    int GetImageType() const { return m_imageType; }
    // Pixel size of the loaded picture; 0 x 0 without one.
    wxSize GetImageSize() const;
    // Flags vpeSIZE_*: the picture's size, the border, the spacing.
    wxSize GetNaturalSize(int flags) const;

    // ---------------------------------------------------------------- drawing (vpeObjectDraw.cpp)
    // Background, border, then the picture fitted in the inner rectangle.
    void Draw(wxDC& dc, const wxRect& rect) const override;
    // A transparent image with a zero-width pen covers the picture's pixels
    // that are not the mask colour; otherwise as a frame.
    wxRegion GetRegion(const wxSize& target, const wxSize& source, bool scale) const override;
    // Size of a picture drawn into an area by an adjust mode; (0, 0) for a
    // mode outside 0-4 (mode 0: the picture's own size).
    static wxSize FitSize(int mode, const wxSize& picture, const wxSize& area);
    // Where a drawn size stands in an area by the alignment bits.
    static wxPoint GetAlignOffset(int align, const wxSize& drawn, const wxSize& area);

private:
    wxString m_imageName;
    const wxImage* m_image = nullptr; // the document's cached picture
    int32_t m_adjust = 3;
    int32_t m_imageType = 50;
};

class vpeObjectLine : public vpeObject
{
public:
    explicit vpeObjectLine(vpeContainer* container = nullptr) : vpeObject(container) { m_type = vpeOBJECT_LINE; }
    void FromContext(const vpeContext& context) override;
    vpeObject* Clone() const override;
    void Copy(const vpeObject& from) override;
    vpeContext& ToContext(vpeContext& context) const override;

    // Needs the engine (else 0 x 0 and a report); with vpeSIZE_BORDER the
    // line width in both directions.
    wxSize GetNaturalSize(int flags) const;
    const vpeColor& GetColour() const { return m_colour; }
    int GetWidth() const { return m_lineWidth; }
    int GetPenStyle() const { return m_penStyle; }
    int GetLines() const { return m_lines; }
    void SetLines(int flags) { m_lines = flags; }

    // The lines its flags name (the falling diagonal without flags).
    void Draw(wxDC& dc, const wxRect& rect) const override;

private:
    vpeColor m_colour{0, 0, 0, 255};
    int32_t m_lineWidth = 4;
    int32_t m_penStyle = 100;
    int32_t m_lines = 0;
};

// A QR code symbol of its text (libqrencode, level M, 8-bit UTF-8 bytes,
// the smallest version that holds them), drawn module by module without a
// quiet zone. The symbol is made when first needed and kept until the text
// changes; copies take the text, never the symbol.
class vpeObjectQRCode : public vpeObjectFrame
{
public:
    explicit vpeObjectQRCode(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_QRCODE; }
    void FromContext(const vpeContext& context) override;
    vpeObject* Clone() const override;
    void Copy(const vpeObject& from) override;
    vpeContext& ToContext(vpeContext& context) const override;
    // The base's reset, the symbol dropped and the text emptied.
    void Reset() override;
    const wxString& GetText() const { return m_text; }
    // The new text; the symbol of the old one is dropped.
    void SetText(const wxString& text);
    // Modules per side of the symbol held now (0 when none is held).
    int GetSymbolWidth() const;

    // ---------------------------------------------------------------- drawing (vpeObjectQRCode.cpp)
    // Background, border, then the symbol's dark modules in black, as large
    // as whole pixels allow and centred in what the border leaves; none when
    // the text is empty, cannot be encoded or the symbol does not fit.
    void Draw(wxDC& dc, const wxRect& rect) const override;
    // The symbol at the object's size (device pixels in a paged document):
    // the background start colour behind modules of the pen colour. Null
    // for an empty text or one that cannot be encoded.
    std::unique_ptr<wxBitmap> GetQRBitmap() const;
    // A symbol of any text as a bitmap of the size; null when the text
    // cannot be encoded or the size is empty.
    static std::unique_ptr<wxBitmap> MakeQRBitmap(const wxString& text, int width, int height,
                                                  const wxColour& background, const wxColour& modules);
    // The same saved as an image file of the type; false when there is no
    // bitmap or the file cannot be written.
    static bool SaveQRImage(const wxString& path, wxBitmapType type, const wxString& text, int width, int height,
                            const wxColour& background, const wxColour& modules);

private:
    // libqrencode's symbol, freed with QRcode_free.
    struct Symbol;
    struct SymbolFree
    {
        void operator()(Symbol* symbol) const;
    };
    using SymbolPtr = std::unique_ptr<Symbol, SymbolFree>;
    static SymbolPtr Encode(const wxString& text);
    // The symbol of the text, encoded on first use.
    const Symbol* GetSymbol() const;

    wxString m_text;
    mutable SymbolPtr m_symbol;
};

// A course profile: columns from the base line up to the terrain, coloured
// by steepness and labelled with length, gradient and altitude.
class vpeObjectChart : public vpeObjectFrame
{
public:
    explicit vpeObjectChart(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_CHART; }
    void FromContext(const vpeContext& context) override;
    vpeObject* Clone() const override;

    // ---------------------------------------------------------------- drawing (vpeObjectChart.cpp)
    // The built-in profile, through DrawProfile.
    void Draw(wxDC& dc, const wxRect& rect) const override;
    // Takes the scale of the built-in profile, draws background and border,
    // then each segment over the rectangle; the labels leave the chart with
    // the last one's alignment (centred at the top).
    virtual void DrawProfile(wxDC& dc, const wxRect& rect);
    // The colour of a segment of the gradient in per cent.
    static wxColour GradientColour(double gradient);
    double GetDistanceSpan() const { return m_span; }
    double GetAltitudeRange() const { return m_range; }
    double GetAltitudeBase() const { return m_base; }

private:
    // One column with its three labels.
    void DrawSegment(wxDC& dc, const wxRect& rect, const wxColour& colour, double d0, double d1, double a0, double a1,
                     double gradient, const wxFont* font);

    double m_span = 0.0;
    double m_range = 0.0;
    double m_base = 0.0;
};
