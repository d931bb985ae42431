// The modeless dialog in which one page element is edited in a property
// grid: in node mode ("node_" rows) a report's data field (an XML element:
// its content and style attributes, the modified flag set by every change);
// in object mode (any other row) a live text, image or QR code object, set
// and repainted at once. Showing a node writes nothing to it: defaults are
// shown and written only when the user changes them. The grid is the
// control "pg" of the panel "vpe_property" (./res/res_chrono.xml).
// Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class vpeObject;
class vpeObjectImage;
class vpeObjectQRCode;
class vpeObjectText;
class wxColour;
class wxPGChoices;
class wxPGProperty;
class wxPropertyGridEvent;
class wxPropertyGridManager;
class wxVariant;
class wxXmlNode;

class vpeDialogProperty : public advDialog
{
public:
    explicit vpeDialogProperty(const advContext& context);

    // No modification and no row.
    void Clear();
    // The rows of a data field; `references` are the choices of its content.
    void FillNode(wxXmlNode* node, const wxPGChoices& references);
    void FillText(vpeObjectText* object);
    void FillImage(vpeObjectImage* object);
    void FillQRCode(vpeObjectQRCode* object);
    bool IsModified() const { return m_modified; }
    wxPropertyGridManager* GetGrid() const { return m_grid; }

    // Applies one changed row (node or object mode).
    void OnPropertyChanged(wxPropertyGridEvent& event);

    // The editor's property dialog and the frame's filling of it for the
    // focused object, installed with the window library.
    static void Install();

private:
    void Append(wxPGProperty* property, void* element);
    void AppendAlignment(int horizontal, int vertical, void* element, const char* prefix);
    void AppendBackground(int mode, const wxColour& start, const wxColour& end, void* element, const char* prefix);
    void AppendPen(int style, int size, const wxColour& colour, void* element, const char* prefix);
    // Whether the row's name is one of node mode; the node is changed.
    bool ApplyNode(const wxString& name, const wxVariant& value, wxXmlNode* node);
    // 1 applied, 0 a row of another kind of object, -1 an unknown row.
    int ApplyObject(const wxString& name, const wxVariant& value, vpeObject* object);

    wxPropertyGridManager* m_grid = nullptr;
    bool m_modified = false;
};
