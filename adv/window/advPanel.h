// The base of every panel of the program: built from a construction record,
// content from a template laid out again whenever the panel changes size, and
// the template rulers ("Gabarit") shown and hidden from the panel's context
// menu, through which one template matrix is inspected. Main thread only.
#pragma once

#include <wx/panel.h>

#include "advWindowTemplate.h"

class advContext;
class advTemplateMatrix;
class advTemplateRulerCorner;
class advTemplateRulerHorz;
class advTemplateRulerVer;
class wxMenu;

class advPanel : public advTemplateHost<wxPanel>
{
public:
    // Thickness of the rulers.
    static constexpr int RULER_SIZE = 24;
    // The matrix-selection range (101 identifiers) and the two ruler commands.
    static const int idSelectMatrixFirst;
    static const int idSelectMatrixLast;
    static const int idHideRulers;
    static const int idShowRulers;

    advPanel() = default;
    explicit advPanel(const advContext& context);
    advPanel(const advPanel&) = delete;
    advPanel& operator=(const advPanel&) = delete;

    // Default style wxTAB_TRAVERSAL, default name "advPanel"; the font is
    // scaled down on small display classes; the record's key is kept.
    bool CreateFromContext(const advContext& context);
    // Registers the "panel" construction kind and its creator (idempotent).
    static void RegisterKind();

    const wxString& GetKey() const { return m_key; }
    // Lays the template out in the area the rulers leave.
    void FitInside() override;

    static advPanel* FindPanel(wxWindow* window);

    // Panels holding settings override it; this one reports that it was
    // reached and answers that nothing was saved.
    virtual bool Save();
    // The ruler entries when the panel has a template.
    virtual void AppendContextMenu(wxMenu* menu);

    bool AreRulersShown() const { return m_rulersShown; }
    advTemplateRulerCorner* GetRulerCorner() const { return m_rulerCorner; }
    advTemplateRulerHorz* GetRulerHorz() const { return m_rulerHorz; }
    advTemplateRulerVer* GetRulerVer() const { return m_rulerVer; }

    // Creates the missing rulers for the matrix (the template's last one
    // when none is given); false (reported) without a matrix or when one
    // cannot be created.
    bool CreateRulers(advTemplateMatrix* matrix = nullptr);
    // Places the rulers and returns the content rectangle beside them.
    wxRect PlaceRulers();
    // Hides the rulers and returns the client rectangle.
    wxRect HideRulers();

private:
    void OnShowRulers(wxCommandEvent& event);
    void OnHideRulers(wxCommandEvent& event);
    void OnSelectMatrix(wxCommandEvent& event);

    wxString m_key;
    bool m_rulersShown = false;
    advTemplateRulerCorner* m_rulerCorner = nullptr;
    advTemplateRulerHorz* m_rulerHorz = nullptr;
    advTemplateRulerVer* m_rulerVer = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advPanel);
};
