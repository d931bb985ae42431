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
#include <utility>

#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include "vpeContext.h"

class vpeContainer;
class vpeEditorEngine;
class wxDC;
class wxXmlNode;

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
    ~vpeObject() override = default;

    // Takes type, parent id, group id, rectangle, style and node.
    virtual void FromContext(const vpeContext& context);
    // Back to the detached state: no id, parent, group or document, empty
    // rectangle (style, type and node stay).
    virtual void Reset();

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

    // Paints the object into the device rectangle its engine computed from
    // its page rectangle. The base draws a rectangle with a black pen on a
    // white brush; each kind draws itself.
    virtual void Draw(wxDC& dc, const wxRect& rect);

protected:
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

    // Room the border takes: zero without pen, width or side; the whole
    // width for the four sides, half the width per side otherwise.
    wxSize GetBorderExtent() const;
    // Left + right, top + bottom spacing.
    wxSize GetSpacingExtent() const;
    const vpePen* GetPen() const { return m_pen; }
    int GetBackgroundMode() const { return m_backgroundMode; }
    const vpeColor& GetBackgroundColorStart() const { return m_backgroundStart; }
    const vpeColor& GetBackgroundColorEnd() const { return m_backgroundEnd; }
    // The editor's hover highlight: start and end exchanged (twice restores).
    void SwapBackgroundColors() { std::swap(m_backgroundStart, m_backgroundEnd); }
    int GetAlignHorz() const { return m_alignHorz; }
    int GetAlignVert() const { return m_alignVert; }

protected:
    // The border and spacing parts of a natural size.
    wxSize FrameExtent(int flags) const;

    int32_t m_backgroundMode = vpeBACKGROUND_TRANSPARENT;
    vpeColor m_backgroundStart{255, 255, 255, 255};
    vpeColor m_backgroundEnd{255, 255, 255, 255};
    vpeColor m_transparent{0, 0, 0, 0};
    const vpePen* m_pen = nullptr; // the document's cached record
    int32_t m_spacingLeft = 0, m_spacingRight = 0, m_spacingTop = 0, m_spacingBottom = 0;
    int32_t m_alignHorz = 0;
    int32_t m_alignVert = 0x800;
};

class vpeObjectText : public vpeObjectFrame
{
public:
    explicit vpeObjectText(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_TEXT; }
    void FromContext(const vpeContext& context) override;

    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text; }
    void SetLabel(const wxString& text) { m_text = text; }
    int GetFontAdjust() const { return m_adjust; }
    const vpeFont& GetFontRecord() const { return m_font; }
    void SetFontColor(const vpeColor& colour) { m_font.colour = colour; }
    // Flags vpeSIZE_*: the text's extent (measured by the engine's drawing
    // side; zero here), the border, the spacing.
    wxSize GetNaturalSize(int flags) const;
    int GetNaturalHeight(int flags) const;

private:
    wxString m_text;
    vpeFont m_font;
    int32_t m_adjust = 0;
};

class vpeObjectImage : public vpeObjectFrame
{
public:
    explicit vpeObjectImage(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_IMAGE; }
    void FromContext(const vpeContext& context) override;

    void SetImageName(const wxString& name) { m_imageName = name; }
    const wxString& GetImageName() const { return m_imageName; }
    int GetImageAdjust() const { return m_adjust; }
    void SetImageAdjust(int mode) { m_adjust = mode; }
    int GetImageType() const { return m_imageType; }
    // Pixel size of the loaded picture; 0 x 0 without one.
    wxSize GetImageSize() const { return m_imageSize; }
    // Flags vpeSIZE_*: the picture's size, the border, the spacing.
    wxSize GetNaturalSize(int flags) const;

private:
    wxString m_imageName;
    wxSize m_imageSize{0, 0};
    int32_t m_adjust = 3;
    int32_t m_imageType = 50;
};

class vpeObjectLine : public vpeObject
{
public:
    explicit vpeObjectLine(vpeContainer* container = nullptr) : vpeObject(container) { m_type = vpeOBJECT_LINE; }
    void FromContext(const vpeContext& context) override;

    // Needs the engine (else 0 x 0 and a report); with vpeSIZE_BORDER the
    // line width in both directions.
    wxSize GetNaturalSize(int flags) const;
    const vpeColor& GetColour() const { return m_colour; }
    int GetWidth() const { return m_lineWidth; }
    int GetPenStyle() const { return m_penStyle; }
    int GetLines() const { return m_lines; }

private:
    vpeColor m_colour{0, 0, 0, 255};
    int32_t m_lineWidth = 1;
    int32_t m_penStyle = 100;
    int32_t m_lines = 0;
};

class vpeObjectQRCode : public vpeObjectFrame
{
public:
    explicit vpeObjectQRCode(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_QRCODE; }
    void FromContext(const vpeContext& context) override;
    const wxString& GetText() const { return m_text; }

private:
    wxString m_text;
};

class vpeObjectChart : public vpeObjectFrame
{
public:
    explicit vpeObjectChart(vpeContainer* container = nullptr) : vpeObjectFrame(container) { m_type = vpeOBJECT_CHART; }
    void FromContext(const vpeContext& context) override;
};
