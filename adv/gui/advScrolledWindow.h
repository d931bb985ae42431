// The scrollable panel of the widget layer: its content is either a template
// built from XML or a single layout matrix, laid out over the whole virtual
// (scrollable) area and laid out again whenever the window changes size.
// Without content it behaves as a plain scrolled window. Base of the duel
// bracket view and of the duel and parallel boards.
#pragma once

#include <memory>

#include <wx/scrolwin.h>

class advContext;
class advTemplateConsole;
class advTemplateMatrix;
class wxMenu;

class advScrolledWindow : public wxScrolledWindow
{
public:
    // Out of line: the members' types are complete only in the unit.
    advScrolledWindow();
    explicit advScrolledWindow(const advContext& context);
    ~advScrolledWindow() override;

    // Both scroll bars unless the record says; scroll rate 1 pixel.
    bool CreateFromContext(const advContext& context);

    // The template (created on request, without a page engine).
    advTemplateConsole* GetTemplate(bool create);
    // The matrix (created on request for the owner template), named after
    // this window's address.
    advTemplateMatrix* GetTemplateMatrix(bool create, advTemplateConsole* owner);
    // Loads the template panel of the file at the path (the element whose
    // attribute has the value) into the template.
    bool LoadTemplate(const wxString& file, const wxString& path, const wxString& attribute,
                      const wxString& value);
    // The window itself or its nearest ancestor that is a scrolled window.
    static advScrolledWindow* FindScrolledWindow(wxWindow* window);

    // Lays the content out in the virtual rectangle (the base's fit without content).
    void Fit() override;
    // Scrolls to the origin and lays the content out in the virtual rectangle.
    void FitInside() override;
    // "Template Control" and "Template Matrix" when there is a template.
    virtual void AppendContextMenu(wxMenu* menu);
    // Windows with something to save override it; this one reports that it was reached.
    virtual bool Save();

    // The command ids of the two context-menu entries.
    static int GetTemplateControlId();
    static int GetTemplateMatrixId();

private:
    bool HasContent() const { return m_template || m_matrix; }
    wxRect GetVirtualRect() const;
    void OnSize(wxSizeEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);

    std::unique_ptr<advTemplateConsole> m_template;
    std::unique_ptr<advTemplateMatrix> m_matrix;

    wxDECLARE_DYNAMIC_CLASS(advScrolledWindow);
};
